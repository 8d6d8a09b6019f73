/*
 * Keeps the screen size and input state in file-level variables that the backend's setters write
 * and the game's getters read. Held states and positions persist from frame to frame, while
 * presses, wheel turns and typed text accumulate until EndFrame clears them. EndFrame must
 * therefore run after the game has read a frame and before input for the next one arrives.
 */
#include "platform/input.h"

#include <string>

namespace platform {
namespace {
constexpr int kKeys = 3;
// In the order of the Key enumerators, whose values index this table and the two key arrays.
constexpr char kKeyCharacters[kKeys] = {'\x1b', '\r', '\b'};

float screenWidth = 1080, screenHeight = 1920;
bool held = false, pressed = false;
bool secondaryHeld = false, secondaryPressed = false;
Vec2 position;
float wheel = 0;
Vec2 wheelPosition;
bool keyHeld[kKeys] = {}, keyPressed[kKeys] = {};
bool textEntryWanted = false;

// Room for a burst of typing, so that a frame's text allocates nothing.
std::string& Typed() {
    static std::string typed = [] {
        std::string s;
        s.reserve(256);
        return s;
    }();
    return typed;
}
int IndexOf(Key key) { return static_cast<int>(key); }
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
bool Input::SecondaryHeld() { return secondaryHeld; }
bool Input::SecondaryPressedThisFrame() { return secondaryPressed; }
float Input::WheelThisFrame() { return wheel; }
Vec2 Input::WheelPosition() { return wheelPosition; }
bool Input::KeyPressedThisFrame(Key key) { return keyPressed[IndexOf(key)]; }
bool Input::KeyHeld(Key key) { return keyHeld[IndexOf(key)]; }
std::string_view Input::TypedThisFrame() { return Typed(); }
bool Input::TextEntryWanted() { return textEntryWanted; }
void Input::SetTextEntryWanted(bool wanted) { textEntryWanted = wanted; }

void Input::SetPrimary(bool isHeld, Vec2 screenPosition) {
    // Only ever sets the edge, so a press and release within one frame is still seen. A repeated
    // call with the button held adds no new edge.
    if (isHeld && !held) pressed = true;
    held = isHeld;
    position = screenPosition;
}
void Input::SetSecondary(bool isHeld) {
    if (isHeld && !secondaryHeld) secondaryPressed = true;
    secondaryHeld = isHeld;
}
void Input::AddWheel(float notches, Vec2 screenPosition) {
    wheel += notches;
    wheelPosition = screenPosition;
}
void Input::PressKey(Key key) {
    int i = IndexOf(key);
    if (i < 0 || i >= kKeys) return;
    keyHeld[i] = true;
    // Set even when the key is already held, which is what makes repeats count as presses.
    keyPressed[i] = true;
    Typed().push_back(kKeyCharacters[i]);
}
void Input::ReleaseKey(Key key) {
    int i = IndexOf(key);
    if (i >= 0 && i < kKeys) keyHeld[i] = false;
}
void Input::ReleaseButtonsAndKeys() {
    secondaryHeld = false;
    // The loop variable hides the file-level held, so the primary pointer's state is left as it
    // is.
    for (bool& held : keyHeld) held = false;
}
void Input::AddText(std::string_view utf8) {
    // The unsigned comparison lets the bytes of multi-byte UTF-8 characters, 0x80 and up, through.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) Typed().push_back(c);
}
void Input::EndFrame() {
    pressed = false;
    secondaryPressed = false;
    wheel = 0;
    for (bool& k : keyPressed) k = false;
    Typed().clear();
}

}  // namespace platform
