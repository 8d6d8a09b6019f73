// Screen size and pointer input, written by the backend before each frame and read by the game.
#pragma once

#include "platform/math.h"

namespace platform {

namespace Screen {
// Size in pixels of the area the game is drawn into (the letterboxed view in a window).
float Width();
float Height();
void SetSize(float width, float height);
}  // namespace Screen

namespace Input {
// Whether the primary pointer (first touch or left mouse button) is held down.
bool PrimaryHeld();
// Screen position of the primary pointer in pixels, origin at the bottom-left corner.
Vec2 PrimaryPosition();
// Whether the primary pointer went down during this frame.
bool PrimaryPressedThisFrame();
// Backend (or test) side: the pointer as it stands for the coming frame.
void SetPrimary(bool held, Vec2 screenPosition);
// Called once a frame has consumed the input (clears the press edge).
void EndFrame();
}  // namespace Input

}  // namespace platform
