// Runs the game scene without a window at a fixed frame time and reports what happened.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace headless {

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

struct Options {
    double seconds = 60;
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    std::vector<PointerStep> pointer{{0, true, 0.5f, 0.15f}};  // held still near the ship by default
    double allocationWarmup = 10;                              // seconds before allocations are counted
    // When set, called before every frame in place of the pointer script (a bot steering the pointer).
    std::function<void(platform::Scene&)> beforeFrame;
};

struct Report {
    long frames = 0;
    double gameSeconds = 0;
    double frameMicrosMean = 0;
    double frameMicrosP99 = 0;
    double allocationsPerFrame = 0;
    long allocatingFrames = 0;  // frames after the warm-up that allocated at all (growth, saves)
    // Game figures, filled by the game's reporter.
    std::vector<std::pair<std::string, double>> figures;

    std::string ToJson() const;
    std::string ToText() const;
};

// Loads the scene with builder and runs it; reporter adds the game's own figures at the end.
Report Run(const Options& options, const platform::Scene::Builder& builder,
           const std::function<void(platform::Scene&, Report&)>& reporter);

}  // namespace headless
