// The desktop game: the game scene in a portrait window.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_services.h"
#include "platform/storage.h"
#include "scene/game_scene.h"
#include "settings.h"

namespace {

// Pairs --screenshot files with --screenshot-at times: one file per time, or one file numbered for
// several times ("shot.png" at 2,5 gives "shot-1.png" and "shot-2.png"). With no time, the file is
// taken when --quit-after ends the run (or one second in). Empty message when the pairing is sound.
std::string ScheduleScreenshots(const std::vector<std::string>& files, const std::vector<double>& times,
                                double quitAfter, std::vector<platform::sdl::ScheduledScreenshot>& out) {
    if (files.empty()) return times.empty() ? "" : "--screenshot-at needs --screenshot FILE";
    if (times.empty()) {
        if (files.size() > 1) return "several --screenshot files need as many --screenshot-at times";
        out.push_back({quitAfter > 0 ? quitAfter : 1.0, files[0]});
    } else if (files.size() == times.size()) {
        for (size_t i = 0; i < files.size(); ++i) out.push_back({times[i], files[i]});
    } else if (files.size() == 1) {
        std::filesystem::path file(files[0]);
        for (size_t i = 0; i < times.size(); ++i) {
            std::string name = file.stem().string() + "-" + std::to_string(i + 1) + file.extension().string();
            out.push_back({times[i], (file.parent_path() / name).string()});
        }
    } else {
        return "give one --screenshot file, or one per --screenshot-at time";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{settings::ProductName() + ": blocks fall, the ship at the bottom shoots them"};
    std::string dataDir;
    double quitAfter = 0;
    std::vector<std::string> screenshotFiles;
    std::vector<double> screenshotTimes;
    uint64_t seed = 0;
    bool software = false;
    cli.add_option("--data-dir", dataDir, "Folder for the save files (default: the user's data folder)")
        ->type_name("DIR");
    cli.add_option("--quit-after", quitAfter, "End by itself after this many seconds of real time")
        ->check(CLI::PositiveNumber)
        ->type_name("SECONDS");
    cli.add_option("--screenshot", screenshotFiles, "Save a PNG of the view to FILE (may repeat)")
        ->type_name("FILE");
    cli.add_option("--screenshot-at", screenshotTimes, "When to save the screenshots, e.g. 2 or 2,5,9")
        ->delimiter(',')
        ->check(CLI::NonNegativeNumber)
        ->type_name("SECONDS");
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source (default: a fresh one)");
    cli.add_flag("--software", software, "Draw with SDL's software renderer");
    CLI11_PARSE(cli, argc, argv);

    platform::sdl::RunConfig run{quitAfter, {}};
    if (std::string problem =
            ScheduleScreenshots(screenshotFiles, screenshotTimes, quitAfter, run.screenshots);
        !problem.empty()) {
        platform::Log::Error(problem);
        return 2;
    }
    if (!dataDir.empty()) platform::Storage::SetDataDir(dataDir);
    platform::Random::Seed(*seedOption ? seed : std::random_device{}());

    platform::sdl::App app({.title = settings::ProductName(), .softwareRenderer = software});
    if (!app.Ready()) return 1;
    platform::SdlAudioDevice audio;
    platform::AudioDevice::Install(&audio);
    platform::sdl::SdlUrlOpener urlOpener;
    platform::UrlOpener::Install(&urlOpener);
    platform::sdl::SdlScreenCapture screenCapture(app);
    platform::ScreenCapture::Install(&screenCapture);
    platform::Scene scene;       // declared after the devices, so it is gone before them
    scene.Load(BuildGameScene);  // after the window: the game reads the view's size when it is made
    return app.Run(scene, run);
}
