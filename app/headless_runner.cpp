/*
 * Runs a scene frame by frame at a fixed time step and measures the work each tick takes. Run
 * resets the shared clock, random source, screen and input, loads the scene, then loops: first the
 * hook or the pointer script sets the input, then the scene ticks under a timer and an allocation
 * count. The totals become a Report, to which the caller's reporter may add figures before the
 * scene goes away. The Report can be written as JSON or as aligned text. FreshDataDir supplies a
 * throwaway save folder and has to exist before the run that uses it.
 */
#include "headless_runner.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "allocation_counter.h"
#include "platform/duration_histogram.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "platform/time.h"

namespace headless {

FreshDataDir::FreshDataDir() {
    std::error_code failure;
    std::filesystem::path temp = std::filesystem::temp_directory_path(failure);
    // The overload with an error code does not throw, so a missing or unusable temporary folder
    // leads to this fallback.
    if (failure) temp = "/tmp";
    std::string pattern = (temp / "blockfall-run-XXXXXX").string();
    // mkdtemp writes the name it chose over the X characters, so it needs the string's own buffer,
    // and pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary save folder in " + temp.string());
    path = pattern;
    platform::Storage::SetDataDir(path);
}

FreshDataDir::~FreshDataDir() {
    platform::Storage::SetDataDir("");
    std::error_code ignored;
    // Failures are dropped through the error code, since throwing from a destructor would end the
    // program.
    std::filesystem::remove_all(path, ignored);
}

Report Run(const Options& options, const platform::Scene::Builder& builder,
           const std::function<void(platform::Scene&, Report&)>& reporter) {
    using Clock = std::chrono::steady_clock;
    // This state is global and may hold values from an earlier run. It is reset before the load so
    // that whatever the builder reads or draws at random starts from the same point for the same
    // seed.
    platform::Time::Reset();
    platform::Random::Seed(options.seed);
    platform::Screen::SetSize(1080, 1920);
    platform::Input::SetPrimary(false, {});

    platform::Scene scene;
    scene.Load(builder);

    const double seconds = std::clamp(options.seconds, 0.0, Options::kMaxSeconds);
    // Rounding matters because frameTime is a float slightly above 1/60: 60 seconds divide to
    // about 3599.9998, which truncation would turn into 3599 frames instead of 3600.
    const long frames = std::lround(seconds / options.frameTime);
    const long warmupFrames = std::lround(options.allocationWarmup / options.frameTime);
    platform::DurationHistogram frameTimes;  // bounded memory however long the run
    uint64_t allocations = 0;
    long countedFrames = 0;
    long allocatingFrames = 0;
    scripted::PointerPlayer pointer(options.pointer);

    long frame = 0;
    // Until the time is up, the caller's condition holds, or the player left (Escape with nothing open).
    for (; frame < frames && !(options.stopWhen && options.stopWhen()) && !scene.LeaveRequested(); ++frame) {
        // Computed from the frame number, so rounding errors do not add up over a long run.
        double now = static_cast<double>(frame) * options.frameTime;
        if (options.beforeFrame) options.beforeFrame(scene);
        if (!options.beforeFrame) pointer.Advance(now);
        // The count and the clock enclose only the tick, which keeps the bot, the script and the
        // histogram out of the figures.
        uint64_t before = allocation_counter::Count();
        auto start = Clock::now();
        scene.Tick(options.frameTime);
        auto end = Clock::now();
        uint64_t made = allocation_counter::Count() - before;
        // The default warm-up of 10 seconds skips the first 600 frames. A run no longer than that
        // counts none, and the average below is then reported as 0.
        if (frame >= warmupFrames) {
            allocations += made;
            allocatingFrames += made > 0;
            ++countedFrames;
        }
        frameTimes.Add(std::chrono::duration<double>(end - start).count());
    }

    Report report;
    report.frames = frame;
    report.gameSeconds = platform::Time::GameTimeExact();
    report.frameMicrosMean = frameTimes.Mean() * 1e6;
    report.frameMicrosP99 = frameTimes.Percentile(0.99) * 1e6;
    report.allocationsPerFrame =
        countedFrames ? static_cast<double>(allocations) / static_cast<double>(countedFrames) : 0;
    report.allocatingFrames = allocatingFrames;
    if (reporter) reporter(scene, report);
    return report;
}

// Six significant digits: 0.5 stays 0.5, while 1234567 becomes 1.23457e+06.
static std::string Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

std::string Report::ToJson() const {
    std::string json =
        "{\"frames\": " + std::to_string(frames) + ", \"game_seconds\": " + Number(gameSeconds) +
        ", \"frame_us_mean\": " + Number(frameMicrosMean) + ", \"frame_us_p99\": " + Number(frameMicrosP99) +
        ", \"allocations_per_frame\": " + Number(allocationsPerFrame) +
        ", \"allocating_frames\": " + std::to_string(allocatingFrames);
    // Each field starts with its own comma, so a list can be appended directly after the fixed
    // fields. Keys are written without escaping and must not contain quotes or backslashes.
    auto fields = [](const Figures& list) {
        std::string text;
        for (const auto& [key, value] : list) text += ", \"" + key + "\": " + Number(value);
        return text;
    };
    json += fields(figures);
    if (!games.empty()) {
        json += ", \"games\": [";
        // substr(2) removes the comma and space before the first field, so an entry needs at least
        // one figure; on an empty one it would throw.
        for (size_t i = 0; i < games.size(); ++i)
            json += (i ? ", {" : "{") + fields(games[i]).substr(2) + "}";
        json += "]";
    }
    return json + "}";
}

std::string Report::ToText() const {
    std::string text = "frames                 " + std::to_string(frames) + "\n" + "game seconds           " +
                       Number(gameSeconds) + "\n" + "frame time mean (us)   " + Number(frameMicrosMean) +
                       "\n" + "frame time p99 (us)    " + Number(frameMicrosP99) + "\n" +
                       "allocations per frame  " + Number(allocationsPerFrame) + "\n" +
                       "allocating frames      " + std::to_string(allocatingFrames) + "\n";
    for (const auto& [key, value] : figures) {
        std::string label = key;
        std::replace(label.begin(), label.end(), '_', ' ');
        // Pads to the 23 columns of the fixed labels above: "median score" has 12 characters and
        // gets 11 spaces. The max keeps a longer label from being cut.
        label.resize(std::max<size_t>(label.size(), 23), ' ');
        text += label + Number(value) + "\n";
    }
    for (size_t i = 0; i < games.size(); ++i) {
        text += "game " + std::to_string(i + 1);
        for (const auto& [key, value] : games[i]) text += "  " + key + " " + Number(value);
        text += "\n";
    }
    return text;
}

}  // namespace headless
