// Scripted pointer input for unattended runs (the headless runner, the desktop game's smoke runs):
// a list of steps read from a small text file, applied as the run's clock passes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/screen_overlay.h"

namespace scripted {

// What a step does at its time.
enum class StepAction : uint8_t {
    Pointer,    // the primary pointer held at (x, y), or released (held false)
    Key,        // key pressed (and let go again)
    Text,       // text typed
    Secondary,  // the secondary mouse button held, or released (held false)
    Wheel,      // the wheel turned by notches at (x, y)
};

// One step of a script, applied from `time` on. Points are viewport units (0..1 across and up).
struct PointerStep {
    double time = 0;
    bool held = true;
    float x = 0.5f, y = 0.15f;
    StepAction action = StepAction::Pointer;
    platform::Key key = platform::Key::Escape;
    std::string text;
    float notches = 0;
};

// Reads a pointer script: one step a line, '#' starts a comment:
//   SECONDS X Y                  holds the pointer at (X, Y), viewport units 0..1 across and up
//   SECONDS up                   releases it where it is
//   SECONDS key escape|enter|backspace
//   SECONDS text WORDS           types WORDS (the rest of the line after one space)
//   SECONDS right down|up        holds or releases the secondary mouse button
//   SECONDS wheel NOTCHES X Y    turns the wheel at (X, Y); positive scrolls a list up
// Gives none and an error text on a malformed line.
std::optional<std::vector<PointerStep>> ParsePointerScript(const std::string& text, std::string& error);

// Reads and parses the script file at path. Refuses (none, with a one-line reason naming the file)
// what is not a readable regular file, and a script without a single step.
std::optional<std::vector<PointerStep>> ReadPointerScript(const std::string& path, std::string& error);

// Applies a script's steps to platform::Input as time passes, in viewport units of the current
// platform::Screen size. With an overlay set, the pointer meets it as a player's does: while it blocks
// input its presses go to it and the game sees the pointer released.
class PointerPlayer {
  public:
    explicit PointerPlayer(std::vector<PointerStep> steps) : steps(std::move(steps)) {}
    void SetOverlay(platform::ScreenOverlay* value) { overlay = value; }
    // Applies every step due by `now` (seconds since the run began), in order.
    void Advance(double now);
    bool Empty() const { return steps.empty(); }

  private:
    bool OverlayBlocks() const { return overlay && overlay->BlocksInput(); }

    std::vector<PointerStep> steps;
    size_t next = 0;
    bool held = false;  // the script's pointer, whoever it reaches
    platform::ScreenOverlay* overlay = nullptr;
};

}  // namespace scripted
