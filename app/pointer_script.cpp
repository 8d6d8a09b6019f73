/*
 * Turns a text of timed input steps into a list and plays it back against the game's input.
 * ReadPointerScript loads the file and adds its path to any message, while ParsePointerScript
 * checks the lines one at a time and stops at the first bad one. The parser guarantees times that
 * do not go back, and PointerPlayer::Advance relies on this: it walks the list once with a growing
 * clock and applies the steps that have come due. While an overlay blocks the view, pointer steps
 * and Escape go to the overlay instead of the game.
 */
#include "pointer_script.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "platform/input.h"
#include "platform/ui.h"

namespace scripted {

// On failure error is set and nothing is returned, not even the steps read so far. A text with
// only blank lines or comments succeeds with an empty list.
std::optional<std::vector<PointerStep>> ParsePointerScript(const std::string& text, std::string& error) {
    std::vector<PointerStep> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Without a '#', find gives npos and the whole line is kept. The cut comes before any
        // parsing, so a text step ends at a '#' too.
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        PointerStep step;
        std::string second;
        if (!(in >> step.time)) {
            // Reading a time fails both on an empty line and on a bad one; only a line with
            // something other than white space is an error.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank line
            error = "line " + std::to_string(number) + ": expected a time in seconds";
            return std::nullopt;
        }
        if (!(in >> second)) {
            error = "line " + std::to_string(number) + ": expected \"X Y\" or \"up\"";
            return std::nullopt;
        }
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        if (second == "up") {
            step.held = false;
        } else if (second == "key") {
            step.action = StepAction::Key;
            std::string name;
            in >> name;
            if (name == "escape")
                step.key = platform::Key::Escape;
            else if (name == "enter")
                step.key = platform::Key::Enter;
            else if (name == "backspace")
                step.key = platform::Key::Backspace;
            else
                return fail("expected escape, enter or backspace after key");
        } else if (second == "text") {
            step.action = StepAction::Text;
            // Takes the rest of the line with its inner spaces, which >> would split. Just the one
            // separating space is dropped, so two spaces before "hi" leave " hi".
            std::getline(in, step.text);
            if (!step.text.empty() && step.text.front() == ' ') step.text.erase(0, 1);
            // The file is read in binary, so lines ending in CR LF still carry the '\r' here.
            while (!step.text.empty() && (step.text.back() == '\r' || step.text.back() == '\n'))
                step.text.pop_back();
        } else if (second == "right") {
            step.action = StepAction::Secondary;
            std::string state;
            in >> state;
            if (state != "down" && state != "up") return fail("expected down or up after right");
            step.held = state == "down";
        } else if (second == "wheel") {
            step.action = StepAction::Wheel;
            if (!(in >> step.notches >> step.x >> step.y)) return fail("expected NOTCHES X Y after wheel");
        } else {
            // stof throws when there is no number or it is out of range. Both cases become NaN, so
            // the finite check below reports every bad x with one message.
            try {
                step.x = std::stof(second);
            } catch (...) {
                step.x = std::numeric_limits<float>::quiet_NaN();
            }
            // stof also takes "nan" and "inf", which are no point of the view.
            if (!std::isfinite(step.x)) {
                error = "line " + std::to_string(number) + ": bad x \"" + second + "\"";
                return std::nullopt;
            }
            if (!(in >> step.y)) {
                error = "line " + std::to_string(number) + ": expected a y after x";
                return std::nullopt;
            }
        }
        // Equal times are allowed, so several steps can share a moment: 1, 1, 2 passes and 2, 1 is
        // refused.
        if (step.time < 0 || (!steps.empty() && step.time < steps.back().time)) {
            error = "line " + std::to_string(number) + ": times must not go back";
            return std::nullopt;
        }
        steps.push_back(step);
    }
    return steps;
}

std::optional<std::vector<PointerStep>> ReadPointerScript(const std::string& path, std::string& error) {
    std::error_code failure;
    // Checked before opening, because on Linux a folder can be opened as a stream and fails only
    // when read. The error code keeps a bad path from throwing.
    if (!std::filesystem::is_regular_file(path, failure)) {
        error = "the pointer script " + path +
                (std::filesystem::is_directory(path, failure) ? " is a folder, not a file"
                                                              : " is not a file that can be read");
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string content;
    if (file) content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) {
        error = "the pointer script " + path + " could not be read";
        return std::nullopt;
    }
    std::string parseError;
    auto steps = ParsePointerScript(content, parseError);
    if (!steps) {
        error = "the pointer script " + path + ", " + parseError;
        return std::nullopt;
    }
    // The parser accepts an empty list, but a script file that does nothing is taken for a
    // mistake.
    if (steps->empty()) {
        error = "the pointer script " + path + " has no steps (lines \"SECONDS X Y\" or \"SECONDS up\")";
        return std::nullopt;
    }
    return steps;
}

void PointerPlayer::Advance(double now) {
    // An overlay that came up while the pointer was held takes the view: the game lets go.
    if (OverlayBlocks() && platform::Input::PrimaryHeld())
        platform::Input::SetPrimary(false, platform::Input::PrimaryPosition());
    // Plays every step due by now, in order, and next remembers where to go on. At 60 frames a
    // second a step at 0.01 s waits for frame 1, at about 0.0167 s. Steps due together are all
    // applied before the same tick.
    while (next < steps.size() && steps[next].time <= now) {
        const PointerStep& s = steps[next++];
        // Script positions are fractions of the view: 0.5 0.25 on a 1080 by 1920 screen is the
        // pixel 540, 480.
        platform::Vec2 at{s.x * platform::Screen::Width(), s.y * platform::Screen::Height()};
        switch (s.action) {
            case StepAction::Pointer: {
                // held follows the script, not the input. When an overlay has forced a release, a
                // script that still holds the pointer therefore makes no new press on the overlay;
                // it must go up and down again first.
                const bool pressed = s.held && !held;  // a move while held is no new press
                held = s.held;
                // A release happens where the pointer is, as a finger lifts: a button pressed by the
                // script is then clicked rather than let go elsewhere.
                if (!OverlayBlocks())
                    platform::Input::SetPrimary(s.held, s.held ? at : platform::Input::PrimaryPosition());
                else if (pressed)
                    overlay->Press(platform::ScreenToCanvasPoint(at));
                break;
            }
            case StepAction::Key:
                // Only Escape is diverted to the overlay; other keys reach the game's input even
                // while one is up.
                if (s.key == platform::Key::Escape && OverlayBlocks()) {
                    overlay->Back();  // as a full-screen ad takes a player's Escape
                    break;
                }
                // A key step is a whole keystroke: down and up are both sent before the next tick,
                // so a script cannot hold a key.
                platform::Input::PressKey(s.key);
                platform::Input::ReleaseKey(s.key);
                break;
            case StepAction::Text:
                platform::Input::AddText(s.text);
                break;
            case StepAction::Secondary:
                // Unlike the pointer, the secondary button, text and wheel are passed on without
                // asking whether an overlay blocks.
                platform::Input::SetSecondary(s.held);
                break;
            case StepAction::Wheel:
                platform::Input::AddWheel(s.notches, at);
                break;
        }
    }
}

}  // namespace scripted
