// blockfall-headless: the game scene at a fixed frame time, without a window or an audio device.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>

#include "balance_plot.h"
#include "cli_support.h"
#include "game_bot.h"
#include "game_report.h"
#include "game_series.h"
#include "headless_runner.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "pointer_script.h"
#include "scene/game_scene.h"

// Many games in a row, the bot playing them all; writes the balance report when asked to.
static int RunSeries(const headless::Options& options, headless::SeriesOptions series, int ship,
                     bool secondsGiven, const std::string& balancePath, bool json) {
    // A negative ship means the option was not given; series.ship then stays empty and the ship in
    // the record is kept.
    if (ship >= 0) series.ship = ship;
    // In a series the given time limits one game. PlaySeries works out the length of the whole run
    // itself and overwrites options.seconds in its own copy.
    if (secondsGiven) series.maxGameSeconds = options.seconds;
    std::vector<headless::GameResult> results;
    headless::Report report = headless::PlaySeries(options, series, results);
    if (!balancePath.empty()) {
        std::ofstream file(balancePath);
        file << headless::BalancePlot(results);
        // Flushing here brings out write errors that would otherwise surface only when the file
        // closes, unseen. A file that failed to open is caught by the same test. On failure the
        // report is not printed.
        if (!file.flush()) {
            std::fprintf(stderr, "blockfall-headless: cannot write the balance report %s\n",
                         balancePath.c_str());
            return 1;
        }
    }
    std::fputs((json ? report.ToJson() + "\n" : report.ToText()).c_str(), stdout);
    return 0;
}

// The program; main only turns an exception nothing else caught into a message and a failure status.
static int Run(int argc, char** argv) {
    // The order below matters: parse, quieten the log, choose the save folder, read the script,
    // and only then start a scene. Bad input found after parsing returns 2, a balance report that
    // cannot be written returns 1.
    CLI::App app{"Blockfall headless runner: plays the game scene at 1/60 s per frame and reports.",
                 "blockfall-headless"};
    headless::Options options;
    bool json = false, verbose = false;
    std::string dataDir, pointerScript;
    app.add_option("--seconds", options.seconds, "Seconds of game time to run (default 60, at most a week)")
        ->check(cli_support::NumberIn(0, headless::Options::kMaxSeconds, "a number of seconds"))
        ->type_name("SECONDS");
    app.add_option("--seed", options.seed, "Seed of the random source")
        ->check(cli_support::WholeNumberIn(0, UINT64_MAX, "a whole number"))
        ->type_name("N");
    app.add_option("--data-dir", dataDir,
                   "Folder of the save files (default: a fresh temporary folder, removed at exit)")
        ->type_name("DIR");
    app.add_option(
           "--pointer-script", pointerScript,
           "File of pointer steps: \"SECONDS X Y\" holds the pointer at viewport (X, Y), \"SECONDS up\" "
           "releases it")
        ->type_name("FILE");
    bool bot = false;
    app.add_flag("--bot", bot,
                 "Let a simple bot play: it steers under a column it can open through the next row in "
                 "time and fetches passing power-ups");
    headless::SeriesOptions series;
    std::string balancePath;
    // Lies outside the range --ship accepts, so it can stand for "not given".
    int ship = -1;
    std::vector<uint16_t> levels;
    auto* gamesOption =
        app.add_option(
               "--games", series.games,
               "Let the bot play this many games in a row (after each it presses the upgrades card's buttons "
               "and PLAY AGAIN, as a player does); with it, "
               "--seconds caps each game (default 900)")
            ->check(cli_support::WholeNumberIn(1, 100000, "a number of games"))
            ->type_name("N");
    app.add_flag("--fresh", series.fresh, "Start every game of --games from a new save record");
    app.add_option("--ship", ship, "Play this ship (0, 1 or 2) in --games, unlocking it in the record")
        ->check(cli_support::WholeNumberIn(0, 2, "a ship"))
        ->type_name("K");
    // Takes exactly two values or none: 3,5 means fire rate 3 and damage 5. The upper limit is the
    // largest number a uint16_t holds.
    app.add_option("--levels", levels,
                   "Put these upgrade levels (fire rate, damage) in the record before every game of --games")
        ->expected(2)
        ->delimiter(',')
        ->check(cli_support::WholeNumberIn(1, 65535, "an upgrade level"))
        ->type_name("SPEED,POWER");
    app.add_option("--balance", balancePath,
                   "Write the balance report of --games (the field over the stage clock, the games over "
                   "the series) to this SVG file")
        ->type_name("FILE");
    app.add_flag("--json", json, "Print the report as one JSON object");
    app.add_flag("--verbose", verbose, "Show the game's log");
    app.set_version_flag("--version", std::string("blockfall-headless ") + BLOCKFALL_VERSION);
    // A status of zero or more ends the program with that status; a negative one means carry on.
    if (int status = cli_support::Parse(app, argc, argv); status >= 0) return status;

    // Without --verbose, only errors get through, and they go to stderr so that they do not mix
    // with a report read from stdout. The length is passed to the format because a string_view
    // need not end in a null character.
    if (!verbose)
        platform::Log::SetSink([](platform::LogLevel level, std::string_view text) {
            if (level == platform::LogLevel::Error)
                std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(text.size()), text.data());
        });
    // Without a folder of its own, a run plays from a fresh save and leaves the player's alone.
    std::optional<headless::FreshDataDir> freshSaves;
    // freshSaves lives until this function returns, so the folder is removed only after the game
    // has finished with it. With --data-dir it stays empty and the given folder is kept.
    if (dataDir.empty())
        freshSaves.emplace();
    else
        platform::Storage::SetDataDir(dataDir);
    if (!pointerScript.empty()) {
        std::string error;
        auto steps = scripted::ReadPointerScript(pointerScript, error);
        if (!steps) {
            std::fprintf(stderr, "blockfall-headless: %s\n", error.c_str());
            return 2;
        }
        // Replaces the default step instead of adding to it. The steps play only when no
        // beforeFrame hook is set, so --bot and --games leave them unused.
        options.pointer = std::move(*steps);
    }

    // The parser accepts only a pair, so a list that is not empty has both elements.
    if (!levels.empty()) series.levels = std::make_pair(levels[0], levels[1]);
    // Asks whether the option was given, not for its value: the default is already 1, and --games
    // 1 must still run as a series.
    if (gamesOption->count() > 0)
        return RunSeries(options, series, ship, app.count("--seconds") > 0, balancePath, json);
    // Options that only a series uses are refused here; otherwise a single game would run and
    // silently ignore them.
    if (series.fresh || ship >= 0 || series.levels || !balancePath.empty()) {
        std::fprintf(stderr, "blockfall-headless: --fresh, --ship, --levels and --balance need --games\n");
        return 2;
    }

    // The hook keeps a reference to this bot, so it has to be declared outside the if and outlive
    // the run.
    GameBot player;
    if (bot) options.beforeFrame = [&player](platform::Scene& scene) { player.Steer(scene); };
    GameReport game;
    // The reporter runs inside headless::Run while the scene still exists, which is why GameReport
    // gets its figures through a callback and not afterwards.
    headless::Report report =
        headless::Run(options, BuildGameScene,
                      [&](platform::Scene& scene, headless::Report& r) { game.AddFigures(scene, r); });
    std::fputs((json ? report.ToJson() + "\n" : report.ToText()).c_str(), stdout);
    return 0;
}

// Catching here also guarantees that the stack unwinds, so a FreshDataDir removes its folder after
// an error; an uncaught exception may end the program without running destructors.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        // argc can be 0, in which case argv[0] is null and must not be printed.
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "blockfall", e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error\n", argc > 0 ? argv[0] : "blockfall");
    }
    return 1;
}
