#include "platform/input.h"

namespace platform {
namespace {
float screenWidth = 1080, screenHeight = 1920;
bool held = false, pressed = false;
Vec2 position;
}  // namespace

float Screen::Width() { return screenWidth; }
float Screen::Height() { return screenHeight; }
void Screen::SetSize(float width, float height) {
    screenWidth = width;
    screenHeight = height;
}

bool Input::PrimaryHeld() { return held; }
Vec2 Input::PrimaryPosition() { return position; }
bool Input::PrimaryPressedThisFrame() { return pressed; }
void Input::SetPrimary(bool isHeld, Vec2 screenPosition) {
    if (isHeld && !held) pressed = true;
    held = isHeld;
    position = screenPosition;
}
void Input::EndFrame() { pressed = false; }

}  // namespace platform
