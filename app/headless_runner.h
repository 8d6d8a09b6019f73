// Runs the game scene without a window at a fixed frame time and reports what happened.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "pointer_script.h"

namespace headless {

using scripted::ParsePointerScript;
using scripted::PointerStep;

struct Options {
    // The longest run taken: a week of game time (about half an hour of work for the runner).
    static constexpr double kMaxSeconds = 7 * 24 * 3600;
    double seconds = 60;  // 0 .. kMaxSeconds
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    std::vector<PointerStep> pointer{PointerStep{}};  // held still near the ship by default
    double allocationWarmup = 10;                     // seconds before allocations are counted
    // When set, called before every frame in place of the pointer script (a bot steering the pointer).
    std::function<void(platform::Scene&)> beforeFrame;
    // When set, asked before every frame; true ends the run there (before `seconds` are up).
    std::function<bool()> stopWhen;
};

struct Report {
    long frames = 0;
    double gameSeconds = 0;
    double frameMicrosMean = 0;
    double frameMicrosP99 = 0;
    double allocationsPerFrame = 0;
    long allocatingFrames = 0;  // frames after the warm-up that allocated at all (growth, saves)
    // Game figures, filled by the game's reporter.
    using Figures = std::vector<std::pair<std::string, double>>;
    Figures figures;
    // One entry per game of a series, in order (empty for a single game).
    std::vector<Figures> games;

    std::string ToJson() const;
    std::string ToText() const;
};

// A save folder made fresh for one run under the system's temporary folder ($TMPDIR, else /tmp),
// used as the game's data folder while it lives and removed with everything in it when it goes, so
// runs never read or change the player's saves. Throws std::runtime_error when it cannot be made.
class FreshDataDir {
  public:
    FreshDataDir();
    ~FreshDataDir();
    FreshDataDir(const FreshDataDir&) = delete;
    FreshDataDir& operator=(const FreshDataDir&) = delete;
    const std::string& Path() const { return path; }

  private:
    std::string path;
};

// Loads the scene with builder and runs it for options.seconds, or until stopWhen says so or the player
// leaves (Escape with nothing open to close); reporter adds the game's own figures at the end.
Report Run(const Options& options, const platform::Scene::Builder& builder,
           const std::function<void(platform::Scene&, Report&)>& reporter);

}  // namespace headless
