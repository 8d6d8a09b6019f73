// Scripted pointer input for unattended runs (the headless runner, the desktop game's smoke runs):
// a list of steps read from a small text file, applied as the run's clock passes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scripted {

// Holds the pointer from `time` on: down at viewport point (x, y), or released.
struct PointerStep {
    double time = 0;
    bool held = true;
    float x = 0.5f, y = 0.15f;
};

// Reads a pointer script: one step a line, "SECONDS X Y" (viewport units, 0..1 across and up) holds
// the pointer there, "SECONDS up" releases it; '#' starts a comment. Gives none and an error text
// on a malformed line.
std::optional<std::vector<PointerStep>> ParsePointerScript(const std::string& text, std::string& error);

// Reads and parses the script file at path. Refuses (none, with a one-line reason naming the file)
// what is not a readable regular file, and a script without a single step.
std::optional<std::vector<PointerStep>> ReadPointerScript(const std::string& path, std::string& error);

// Applies a script's steps to platform::Input as time passes, in viewport units of the current
// platform::Screen size.
class PointerPlayer {
  public:
    explicit PointerPlayer(std::vector<PointerStep> steps) : steps(std::move(steps)) {}
    // Applies every step due by `now` (seconds since the run began), in order.
    void Advance(double now);
    bool Empty() const { return steps.empty(); }

  private:
    std::vector<PointerStep> steps;
    size_t next = 0;
};

}  // namespace scripted
