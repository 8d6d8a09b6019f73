// Screen size and input (pointer, secondary mouse button, wheel, keys, typed text), written by the
// backend (or a test, or a script) before each frame and read by the game during it. Edges ("this
// frame") last until EndFrame, which the scene calls at the end of each Tick.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/math.h"

namespace platform {

namespace Screen {
// Size in pixels of the area the game is drawn into (the letterboxed view in a window).
float Width();
float Height();
void SetSize(float width, float height);
}  // namespace Screen

// The keys the game reads. Typing keys reach text fields through Input::TypedThisFrame.
enum class Key : uint8_t { Escape, Enter, Backspace };

namespace Input {
// Whether the primary pointer (first touch or left mouse button) is held down.
bool PrimaryHeld();
// Screen position of the primary pointer in pixels, origin at the bottom-left corner.
Vec2 PrimaryPosition();
// Whether the primary pointer went down during this frame (it may be up again already).
bool PrimaryPressedThisFrame();
// Whether the secondary mouse button (the right one, button index 1) is held / went down this frame.
bool SecondaryHeld();
bool SecondaryPressedThisFrame();
// Wheel notches turned this frame (positive: away from the player, which scrolls a list up), and the
// screen position of the pointer when it turned.
float WheelThisFrame();
Vec2 WheelPosition();
// Whether key went down this frame (held keys repeat: each repeat counts as going down again).
bool KeyPressedThisFrame(Key key);
bool KeyHeld(Key key);
// What was typed this frame, in order, as UTF-8: text, with Backspace as '\b', Enter as '\r' and
// Escape as '\x1b' at the point where they were pressed. Valid until EndFrame.
std::string_view TypedThisFrame();
// Whether a text field has the keyboard: the backend then turns on text entry (SDL text input, the
// on-screen keyboard of a phone), and Escape goes to the field rather than closing the game.
bool TextEntryWanted();
void SetTextEntryWanted(bool wanted);

// Backend (or test) side, for the coming frame.
void SetPrimary(bool held, Vec2 screenPosition);
void SetSecondary(bool held);
void AddWheel(float notches, Vec2 screenPosition);
// A key going down (repeat: a held key repeating) or up; a key going down also adds its character.
void PressKey(Key key);
void ReleaseKey(Key key);
// Lets go of the secondary button and every key, for a window that lost the focus and may never see
// their releases.
void ReleaseButtonsAndKeys();
// Text typed (UTF-8, as SDL's text input gives it); control characters in it are dropped.
void AddText(std::string_view utf8);
// Called once a frame has consumed the input (clears the edges, the wheel and the typed text).
void EndFrame();
}  // namespace Input

}  // namespace platform
