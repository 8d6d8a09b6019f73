#include "headless_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "allocation_counter.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/time.h"

namespace headless {

std::optional<std::vector<PointerStep>> ParsePointerScript(const std::string& text, std::string& error) {
    std::vector<PointerStep> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        PointerStep step;
        std::string second;
        if (!(in >> step.time)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank line
            error = "line " + std::to_string(number) + ": expected a time in seconds";
            return std::nullopt;
        }
        if (!(in >> second)) {
            error = "line " + std::to_string(number) + ": expected \"X Y\" or \"up\"";
            return std::nullopt;
        }
        if (second == "up") {
            step.held = false;
        } else {
            try {
                step.x = std::stof(second);
            } catch (...) {
                error = "line " + std::to_string(number) + ": bad x \"" + second + "\"";
                return std::nullopt;
            }
            if (!(in >> step.y)) {
                error = "line " + std::to_string(number) + ": expected a y after x";
                return std::nullopt;
            }
        }
        if (step.time < 0 || (!steps.empty() && step.time < steps.back().time)) {
            error = "line " + std::to_string(number) + ": times must not go back";
            return std::nullopt;
        }
        steps.push_back(step);
    }
    return steps;
}

Report Run(const Options& options, const platform::Scene::Builder& builder,
           const std::function<void(platform::Scene&, Report&)>& reporter) {
    using Clock = std::chrono::steady_clock;
    platform::Time::Reset();
    platform::Random::Seed(options.seed);
    platform::Screen::SetSize(1080, 1920);
    platform::Input::SetPrimary(false, {});

    platform::Scene scene;
    scene.Load(builder);

    const long frames = std::max(0L, static_cast<long>(options.seconds / options.frameTime + 0.5));
    const long warmupFrames = static_cast<long>(options.allocationWarmup / options.frameTime + 0.5);
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(frames));
    uint64_t allocations = 0;
    long countedFrames = 0;
    long allocatingFrames = 0;
    size_t nextStep = 0;

    for (long frame = 0; frame < frames; ++frame) {
        double now = static_cast<double>(frame) * options.frameTime;
        if (options.beforeFrame) options.beforeFrame(scene);
        while (!options.beforeFrame && nextStep < options.pointer.size() &&
               options.pointer[nextStep].time <= now) {
            const PointerStep& s = options.pointer[nextStep++];
            platform::Input::SetPrimary(s.held,
                                        {s.x * platform::Screen::Width(), s.y * platform::Screen::Height()});
        }
        uint64_t before = allocation_counter::Count();
        auto start = Clock::now();
        scene.Tick(options.frameTime);
        auto end = Clock::now();
        uint64_t made = allocation_counter::Count() - before;
        if (frame >= warmupFrames) {
            allocations += made;
            allocatingFrames += made > 0;
            ++countedFrames;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }

    Report report;
    report.frames = frames;
    report.gameSeconds = platform::Time::GameTimeExact();
    if (!micros.empty()) {
        double sum = 0;
        for (double m : micros) sum += m;
        report.frameMicrosMean = sum / static_cast<double>(micros.size());
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        report.frameMicrosP99 = sorted[std::min(
            sorted.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(sorted.size())))];
    }
    report.allocationsPerFrame =
        countedFrames ? static_cast<double>(allocations) / static_cast<double>(countedFrames) : 0;
    report.allocatingFrames = allocatingFrames;
    if (reporter) reporter(scene, report);
    return report;
}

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
    for (const auto& [key, value] : figures) json += ", \"" + key + "\": " + Number(value);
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
        label.resize(std::max<size_t>(label.size(), 23), ' ');
        text += label + Number(value) + "\n";
    }
    return text;
}

}  // namespace headless
