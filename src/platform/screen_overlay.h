// Pictures over the view, above the scene and its canvas (ads). While it blocks input (a full-screen
// ad shows) the desktop backend hands it the presses of the primary pointer and the back key (Escape),
// and the game sees the pointer released and no Escape, so nothing under it (the play surface,
// buttons, the screen an Escape would close) gets input.
#pragma once

#include "platform/math.h"
#include "platform/renderer.h"

namespace platform {

class ScreenOverlay {
  public:
    virtual ~ScreenOverlay() = default;

    // Whether it covers the view and takes every press.
    virtual bool BlocksInput() const = 0;
    // Whether its picture is opaque over the whole view, so nothing under it needs drawing.
    virtual bool HidesView() const { return false; }
    // Appends its picture in DrawSpace::Canvas, in drawing order (called every drawn frame).
    virtual void Draw(DrawList& list) const = 0;
    // A press of the primary pointer at a canvas point, while it blocks input.
    virtual void Press(Vec2 canvasPoint) = 0;
    // The back key (Escape), while it blocks input.
    virtual void Back() = 0;
};

}  // namespace platform
