// Orthographic camera. The view is 2 × orthographicSize high and as wide as the screen's aspect gives.
// Screen points are pixels from the bottom-left corner; viewport points run 0..1 across and up;
// z of a screen or viewport point is the depth from the camera's plane.
#pragma once

#include "platform/scene.h"

namespace platform {

class Camera : public Component {
  public:
    float orthographicSize = 5;  // half the view's height in world units
    Color background{0.05f, 0.06f, 0.1f, 1};

    float Aspect() const;  // screen width / height
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
};

}  // namespace platform
