// The desktop game killed outright (SIGKILL: nothing of the game runs after it) at random moments of a
// session and started again: each start must find the player's best score and id as the runs before
// left them, whatever the kill cut short (the start, a game, the save at its end).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "persistence/data.h"
#include "persistence/data_manager.h"
#include "platform/storage.h"
#include "settings.h"
#include "support/temp_data_dir.h"

namespace {

const std::string kDesktop = BLOCKFALL_DESKTOP_EXE;

// Starts command under sh, the game taking sh's place, and returns its process id.
pid_t Start(const std::string& command) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", ("exec " + command + " >/dev/null 2>&1").c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The record in the folder's save file, as the game reads it.
TALMO::Data ReadSave(const std::filesystem::path& folder) {
    TALMO::Data record;
    std::string error;
    const std::string bytes = platform::Storage::ReadBytes((folder / "data.dat").string());
    EXPECT_TRUE(TALMO::DataManager::DecodeFile(bytes, settings::SaveFileKey(), record, error)) << error;
    return record;
}

}  // namespace

TEST(DesktopKillTest, AGameKilledAtRandomMomentsKeepsTheBestScoreAndTheIdWhenStartedAgain) {
    TempDataDir folder("killed");
    const std::string dir = folder.string();
    // The player's record: a best score no short game reaches, and no id yet (the first frame of the
    // first run gives it one and saves).
    TALMO::Data progress;
    progress.HighScore = 5000;
    progress.FirstRun = false;
    platform::Storage::WriteBytes(
        (folder / "data.dat").string(),
        TALMO::DataManager::Scramble(TALMO::ToJsonText(progress), settings::SaveFileKey()));
    // A tap starts a game; the ship is then held off the middle of a lane, so a row soon takes it and
    // the game ends (about 4 s of game time) and banks its points.
    std::ofstream(dir + "/play.txt") << "0.5 0.5 0.3\n0.6 up\n0.7 0.3 0.15\n";
    const std::string game = kDesktop + " --offscreen --software --seed 5 --data-dir " + dir +
                             " --pointer-script " + dir + "/play.txt --frames ";

    // A whole session first, to the end of its game and beyond, timed: the kills fall within as long.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(ExitStatus(Start(game + "360")), 0);
    const auto session =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    TALMO::Data before = ReadSave(folder.Path());
    ASSERT_FALSE(before.userId.empty());
    ASSERT_EQ(before.gamesPlayed, progress.gamesPlayed + 1) << "the session's game did not end";

    const std::string killed = game + "100000";
    const std::string restart = kDesktop + " --offscreen --software --frames 3 --data-dir " + dir;
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<long> moment(0, session.count());
    // Bounded by a count and a time budget (the timing differs from machine to machine, what is checked
    // does not).
    const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int kills = 0;
    for (; kills < 12 && (kills < 3 || std::chrono::steady_clock::now() < budget); ++kills) {
        const long waitMs = moment(rng);
        SCOPED_TRACE("kill " + std::to_string(kills) + ", " + std::to_string(waitMs) + " ms after the start");
        const pid_t pid = Start(killed);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(ExitStatus(pid), -1) << "the game ended by itself";

        // Started again (a few frames, then ended as a player would), the game reads what is there.
        ASSERT_EQ(ExitStatus(Start(restart)), 0);
        EXPECT_FALSE(std::filesystem::exists(folder / "data.tmp"));
        const TALMO::Data after = ReadSave(folder.Path());
        EXPECT_EQ(after.userId, before.userId);
        EXPECT_EQ(after.HighScore, progress.HighScore);
        // Each game that ended was counted and banked once, or not yet: never lost after it was.
        EXPECT_GE(after.gamesPlayed, before.gamesPlayed);
        EXPECT_GE(after.UpgradePoints, before.UpgradePoints);
        before = after;
    }
    RecordProperty("kills", kills);
    RecordProperty("session_ms", static_cast<int>(session.count()));
}
