// The desktop game: the game scene in a portrait window.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cli_support.h"
#include "platform/house_ads.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_services.h"
#include "platform/storage.h"
#include "pointer_script.h"
#include "scene/game_scene.h"
#include "settings.h"

namespace {

// Pairs --screenshot files with --screenshot-at times: one file per time, or one file numbered for
// several times ("shot.png" at 2,5 gives "shot-1.png" and "shot-2.png"). With no time, the file is
// taken when --quit-after ends the run (or one second in). Empty message when the pairing is sound.
std::string ScheduleScreenshots(const std::vector<std::string>& files, const std::vector<double>& times,
                                double quitAfter, std::vector<platform::sdl::ScheduledScreenshot>& out) {
    // Times without a file are an error. With neither option the message is empty and out stays as
    // it was, so no screenshot is scheduled.
    if (files.empty()) return times.empty() ? "" : "--screenshot-at needs --screenshot FILE";
    if (times.empty()) {
        if (files.size() > 1) return "several --screenshot files need as many --screenshot-at times";
        // Run passes the moment of the last frame here when --frames is given, so quitAfter is not
        // always the --quit-after value.
        out.push_back({quitAfter > 0 ? quitAfter : 1.0, files[0]});
    } else if (files.size() == times.size()) {
        // Files and times pair by position, in the order they were given; nothing is sorted.
        for (size_t i = 0; i < files.size(); ++i) out.push_back({times[i], files[i]});
    } else if (files.size() == 1) {
        // The number goes between stem and extension, and the folder is kept: "out/shot.png" at
        // 2,5 gives "out/shot-1.png" and "out/shot-2.png".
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

// Where the saves go when --data-dir is not given (the folder is made at the first start).
std::string DefaultSaveFolder() {
    // XDG_DATA_HOME wins over HOME, and a variable set to empty text counts as not set.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return (std::filesystem::path(xdg) / "blockfall").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (std::filesystem::path(home) / ".local/share/blockfall").string();
    // With neither variable set the result is a phrase for the help text, not a path, so it must
    // not be opened as a folder.
    return "the user's data folder ($XDG_DATA_HOME/blockfall or ~/.local/share/blockfall)";
}

// Put together at run time because the last line names the save folder, which depends on the
// environment.
std::string HelpFooter() {
    return "Controls:\n"
           "  hold the left mouse button (or a finger) and move   the ship follows and fires\n"
           "  press the play area (below the menu's buttons)      start a game\n"
           "  menu buttons                                        sound on/off, effects HD/SD, ranking, ship "
           "choice\n"
           "  after a game                                        buy upgrades, then PLAY AGAIN\n"
           "  right mouse button                                  save a screenshot (screenshotN.png, saves "
           "folder)\n"
           "  Escape                                              close an open panel, else quit\n"
           "\n"
           "Saves: " +
           DefaultSaveFolder() + " (data.dat), unless --data-dir says otherwise.";
}

// Changes only the ASCII letters a to z; other bytes, such as those of UTF-8 letters, pass through
// untouched. The text is taken by value, so the caller's string stays as it is.
std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

// The program; main only turns an exception nothing else caught into a message and a failure status.
static int Run(int argc, char** argv) {
    CLI::App cli{settings::ProductName() + ": blocks fall, the ship at the bottom shoots them", "blockfall"};
    // The parser writes into these variables through references, so they must live until Parse has
    // run. Their first values stand for an option not given: the checks refuse 0 for --quit-after,
    // --frames and --max-fps, so 0 there can only mean "not set".
    std::string dataDir, pointerScript;
    double quitAfter = 0, maxFps = 0;
    long frames = 0;
    std::vector<std::string> screenshotFiles;
    std::vector<double> screenshotTimes;
    uint64_t seed = 0;
    bool software = false, offscreen = false, frameStats = false, verbose = false;
    cli.add_option("--data-dir", dataDir, "Folder for the save files (default below)")->type_name("DIR");
    // The handle is kept so that --frames can exclude this option: a run ends either by real time
    // or by a count of frames, and giving both is a usage error.
    auto* quitOption =
        cli.add_option("--quit-after", quitAfter, "End by itself after this many seconds of real time")
            ->check(cli_support::NumberIn(0, 86400, "a number of seconds", true))
            ->type_name("SECONDS");
    cli.add_option("--frames", frames,
                   "Run exactly N frames of 1/60 s of game time each, as fast as they draw, then end "
                   "(scripted runs: --screenshot-at and the pointer script count game time)")
        ->check(cli_support::WholeNumberIn(1, 10'000'000, "a number of frames"))
        ->excludes(quitOption)
        ->type_name("N");
    cli.add_option("--screenshot", screenshotFiles, "Save a PNG of the view to FILE (may repeat)")
        ->type_name("FILE");
    // The comma splits one argument into several values, so "2,5,9" gives three times.
    cli.add_option("--screenshot-at", screenshotTimes, "When to save the screenshots, e.g. 2 or 2,5,9")
        ->delimiter(',')
        ->check(cli_support::NumberIn(0, 86400, "a number of seconds"))
        ->type_name("SECONDS");
    cli.add_option("--pointer-script", pointerScript,
                   "Drive the pointer from FILE: lines \"SECONDS X Y\" hold it at (X, Y) of the view, 0..1 "
                   "across and up; \"SECONDS up\" lets go")
        ->type_name("FILE");
    // The handle is needed later to see whether the option was given, since 0 is a valid seed and
    // cannot stand for "none".
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source (default: a fresh one)")
                           ->check(cli_support::WholeNumberIn(0, UINT64_MAX, "a whole number"))
                           ->type_name("N");
    cli.add_option("--max-fps", maxFps, "Frames per second at most (default: the display's refresh rate)")
        ->check(cli_support::NumberIn(10, 1000, "a number of frames per second"))
        ->type_name("N");
    std::string windowSize;
    cli.add_option("--window", windowSize,
                   "Size of the first window, e.g. 540x960 (default: the screen's usable height, at 9:16)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // The fourth conversion is there to catch trailing text: "540x960" fills three
                // values and passes, "540x960px" fills four and is refused, and "540x" fills only
                // two.
                int w = 0, h = 0;
                char x = 0, extra = 0;
                if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 &&
                    (x == 'x' || x == 'X') && w >= 90 && h >= 160 && w <= 8192 && h <= 8192)
                    return "";
                return "give a size such as 540x960 (from 90x160 to 8192x8192), not \"" + text + "\"";
            },
            ""))
        ->type_name("WxH");
    cli.add_flag("--software", software, "Draw with SDL's software renderer");
    cli.add_flag("--offscreen", offscreen,
                 "Run without a display, drawing into a window nobody sees (with --frames or --quit-after)");
    cli.add_flag("--frame-stats", frameStats,
                 "At the end, print frames per second, frame intervals and the game's work per frame");
    cli.add_flag("--verbose", verbose, "Show the game's informational log lines too");
    cli.set_version_flag("--version", settings::ProductName() + " " + BLOCKFALL_VERSION);
    cli.footer(HelpFooter());
    // Only -1 goes on. Help, version and usage errors leave here, before a log sink is set or a
    // window is opened.
    if (int status = cli_support::Parse(cli, argc, argv); status >= 0) return status;

    // Without --verbose this sink replaces the log's own and drops Info lines. The text is a
    // string_view, which need not end in a null character, so its length is passed to the format.
    if (!verbose)
        platform::Log::SetSink([](platform::LogLevel level, std::string_view text) {
            if (level == platform::LogLevel::Info) return;
            std::fprintf(stderr, "%s%.*s\n", level == platform::LogLevel::Error ? "error: " : "warning: ",
                         static_cast<int>(text.size()), text.data());
        });
    platform::sdl::RunConfig run;
    run.quitAfterSeconds = quitAfter;
    run.frames = frames;
    run.maxFramesPerSecond = maxFps;
    // Frames count from 0, so the last of 120 frames at 1/60 s falls at 119/60, about 1.98 s. A
    // screenshot without a time is scheduled for that moment rather than for the end of the last
    // frame.
    double lastMoment = frames > 0 ? static_cast<double>(frames - 1) * run.fixedFrameTime : quitAfter;
    if (std::string problem =
            ScheduleScreenshots(screenshotFiles, screenshotTimes, lastMoment, run.screenshots);
        !problem.empty()) {
        std::fprintf(stderr, "blockfall: %s (see --help)\n", problem.c_str());
        return 2;
    }
    // The beforeFrame callback below holds a reference to this local variable, so it must stay in
    // scope until app.Run has returned.
    std::unique_ptr<scripted::PointerPlayer> pointer;
    if (!pointerScript.empty()) {
        std::string error;
        // The script is read before the window is made, so a file that cannot be used ends the
        // program with a message and status 2, as a usage error does.
        auto steps = scripted::ReadPointerScript(pointerScript, error);
        if (!steps) {
            std::fprintf(stderr, "blockfall: %s\n", error.c_str());
            return 2;
        }
        pointer = std::make_unique<scripted::PointerPlayer>(std::move(*steps));
        run.beforeFrame = [&pointer](double now) { pointer->Advance(now); };
    }
    // Set before the scene is loaded, so that the game finds the chosen folder from its start.
    // Without --data-dir, Storage keeps its own default.
    if (!dataDir.empty()) platform::Storage::SetDataDir(dataDir);
    // The option tests true when it was given on the command line, so --seed 0 is honoured and not
    // replaced by a fresh seed.
    platform::Random::Seed(*seedOption ? seed : std::random_device{}());

    int windowWidth = 540, windowHeight = 960;
    // The text has already passed the option's check, so both numbers are there. The starred
    // conversion skips the x without storing it; without --window the 540 by 960 above stays.
    if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%d%*c%d", &windowWidth, &windowHeight);
    // The window is fitted to the display only when it is visible and no size was asked for.
    // Running offscreen turns the software renderer on even without --software.
    platform::sdl::App app({.title = settings::ProductName(),
                            .width = windowWidth,
                            .height = windowHeight,
                            .sizeToDisplay = !offscreen && windowSize.empty(),
                            .offscreen = offscreen,
                            .softwareRenderer = software || offscreen});
    // Tested before Ready so that a missing display gets its own advice; other failed starts
    // return 1 with no message from here.
    if (app.NoDisplay()) {
        std::fprintf(stderr,
                     "blockfall: there is no display to show the game on (no X11 or Wayland session was "
                     "found). Start it from a desktop session, or add --offscreen to run it unseen.\n");
        return 1;
    }
    if (!app.Ready()) return 1;
    // Install is given the address of a local object, here and below, so these objects must stay
    // in this scope while the scene runs. Locals are destroyed in reverse order, which makes the
    // order of declaration matter.
    platform::SdlAudioDevice audio;
    platform::AudioDevice::Install(&audio);
    platform::sdl::SdlUrlOpener urlOpener;
    platform::UrlOpener::Install(&urlOpener);
    platform::sdl::SdlScreenCapture screenCapture(app);
    platform::ScreenCapture::Install(&screenCapture);
    // No ad network here: house ads for the game itself, shown over the view.
    platform::HouseAds houseAds({.enabled = settings::AdsEnabled(),
                                 .testMode = settings::AdsTestMode(),
                                 .loadSeconds = settings::AdLoadSeconds(),
                                 .fillRate = settings::AdFillRate(),
                                 .failureRate = settings::AdFailureRate(),
                                 .seed = std::random_device{}(),
                                 .title = UpperCase(settings::ProductName())});
    platform::VideoAdsService::Install(&houseAds.Videos());
    platform::MobileAdsSdk::Install(&houseAds.Mobile());
    app.SetOverlay(&houseAds);
    if (pointer) pointer->SetOverlay(&houseAds);
    platform::Scene scene;       // declared after the devices, so it is gone before them
    scene.Load(BuildGameScene);  // after the window: the game reads the view's size when it is made
    int status = app.Run(scene, run);
    // Printed after the run whatever its status, and to stdout, while the error messages go to
    // stderr.
    if (frameStats) std::fputs(app.Stats().Report().c_str(), stdout);
    return status;
}

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        // argv[0] is read only when argc is above 0, since a program can be started with no
        // arguments at all. Both handlers fall through to status 1.
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "blockfall", e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error\n", argc > 0 ? argv[0] : "blockfall");
    }
    return 1;
}
