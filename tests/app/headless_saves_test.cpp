// The headless runner without --data-dir: it plays from a fresh save in a temporary folder that it
// removes at exit, so the player's saves stay as they were and a seed gives the same report each run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "persistence/data_manager.h"
#include "platform/json.h"
#include "platform/storage.h"
#include "settings.h"
#include "support/temp_data_dir.h"

namespace {

std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// The report without the wall-clock figures, which differ from run to run.
platform::json::Value GameFigures(const std::string& report) {
    std::string error;
    std::optional<platform::json::Value> value = platform::json::Parse(report, error);
    EXPECT_TRUE(value.has_value()) << error << ": " << report;
    platform::json::Value figures = platform::json::Value::Object();
    if (value)
        for (const auto& member : value->Members())
            if (member.key.rfind("frame_us", 0) != 0) figures.Set(member.key, member.value);
    return figures;
}

}  // namespace

TEST(HeadlessRunnerTest, WithoutADataFolderItPlaysAFreshSaveAndLeavesThePlayersAlone) {
    TempDataDir root("runner-home");
    const std::filesystem::path xdg = root / "xdg", tmp = root / "tmp";
    std::filesystem::create_directories(xdg / "blockfall");
    std::filesystem::create_directories(tmp);
    // The player's save: progress, and no id yet (a run on it would write one at its first frame).
    TALMO::Data progress;
    progress.HighScore = 5000;
    progress.FirstRun = false;
    progress.PowerUpgradeLevel = 9;
    const std::string players =
        TALMO::DataManager::Scramble(TALMO::ToJsonText(progress), settings::SaveFileKey());
    platform::Storage::WriteBytes((xdg / "blockfall" / "data.dat").string(), players);

    const std::string command = "env HOME=" + (root / "home").string() + " XDG_DATA_HOME=" + xdg.string() +
                                " TMPDIR=" + tmp.string() + " " BLOCKFALL_HEADLESS_EXE +
                                " --seconds 20 --seed 3 --json";
    int status = -1;
    const std::string first = RunCommand(command, status);
    ASSERT_EQ(status, 0) << first;
    const std::string second = RunCommand(command, status);
    ASSERT_EQ(status, 0) << second;

    EXPECT_EQ(GameFigures(first), GameFigures(second)) << first << second;
    EXPECT_EQ(platform::Storage::ReadBytes((xdg / "blockfall" / "data.dat").string()), players);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(xdg / "blockfall"), {}),
              1);  // no twin either
    EXPECT_FALSE(std::filesystem::exists(root / "home"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));  // the run's own folder went with it
}
