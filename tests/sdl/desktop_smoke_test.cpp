// The built executables run as a person runs them. The desktop game plays unattended with SDL's
// offscreen driver and the software renderer: a fixed number of frames, a scripted pointer, and
// screenshots at set moments, which must show a picture and a field that moves.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_data_dir.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr together
};

Outcome RunCommand(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, n);
    int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// A PNG's pixels as 0xAABBGGRR; empty when it cannot be read.
std::vector<uint32_t> ReadPng(const std::string& path, int& width, int& height) {
    std::vector<uint32_t> pixels;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return pixels;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return pixels;
    width = rgba->w;
    height = rgba->h;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) +
                                                            static_cast<ptrdiff_t>(y) * rgba->pitch);
        pixels.insert(pixels.end(), row, row + width);
    }
    SDL_FreeSurface(rgba);
    return pixels;
}

bool Differ(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return true;
    return false;
}

// Share of the pixels far from the picture's most common colour (the background).
double ShareOffBackground(const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    uint32_t common = sorted[0];
    size_t best = 0;
    for (size_t i = 0, j = 0; i < sorted.size(); i = j) {
        for (j = i; j < sorted.size() && sorted[j] == sorted[i]; ++j) {
        }
        if (j - i > best) {
            best = j - i;
            common = sorted[i];
        }
    }
    size_t off = 0;
    for (uint32_t p : pixels) off += Differ(p, common);
    return static_cast<double>(off) / static_cast<double>(pixels.size());
}

double ShareChanged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i) changed += Differ(a[i], b[i]);
    return static_cast<double>(changed) / static_cast<double>(a.size());
}

const std::string kDesktop = BLOCKFALL_DESKTOP_EXE;
const std::string kHeadless = BLOCKFALL_HEADLESS_EXE;

}  // namespace

TEST(DesktopSmokeTest, ScriptedOffscreenRunShowsAFieldThatMoves) {
    TempDataDir folder("smoke");
    const std::string dir = folder.Path().string();
    // A press starts the game; then the ship is held and swept left and right.
    std::ofstream(dir + "/pointer.txt") << "0 0.5 0.15\n0.3 up\n0.6 0.5 0.15\n1.5 0.2 0.15\n2.5 0.8 0.15\n";
    Outcome run =
        RunCommand(kDesktop + " --offscreen --frames 240 --seed 7 --data-dir " + dir + " --pointer-script " +
                   dir + "/pointer.txt --screenshot " + dir + "/shot.png --screenshot-at 1.5,2.5,3.9");
    ASSERT_EQ(run.status, 0) << run.output;

    std::vector<std::vector<uint32_t>> shots;
    for (int i = 1; i <= 3; ++i) {
        int width = 0, height = 0;
        shots.push_back(ReadPng(dir + "/shot-" + std::to_string(i) + ".png", width, height));
        ASSERT_FALSE(shots.back().empty()) << "shot " << i << ": " << IMG_GetError();
        EXPECT_EQ(width, 540);
        EXPECT_EQ(height, 960);
        EXPECT_GT(ShareOffBackground(shots.back()), 0.03) << "shot " << i << " is blank";
    }
    EXPECT_GT(ShareChanged(shots[0], shots[1]), 0.01) << "the field stood still between shots 1 and 2";
    EXPECT_GT(ShareChanged(shots[1], shots[2]), 0.01) << "the field stood still between shots 2 and 3";
}

TEST(DesktopSmokeTest, EscapeOrAQuitRequestEndsTheRunWithTheSaveWhole) {
    TempDataDir folder("leave");
    const std::string dir = folder.Path().string();
    // Escape with nothing open, a second in: the run ends there, not at its last frame.
    std::ofstream(dir + "/escape.txt") << "1 key escape\n";
    Outcome escaped = RunCommand(kDesktop + " --offscreen --frames 600 --frame-stats --data-dir " + dir +
                                 " --pointer-script " + dir + "/escape.txt");
    ASSERT_EQ(escaped.status, 0) << escaped.output;
    EXPECT_NE(escaped.output.find("frames 61 in"), std::string::npos) << escaped.output;

    // A quit request from outside (the window manager's close, a SIGTERM) ends it as cleanly: status
    // 0, the save file whole and no temporary twin left behind. The request is sent once the game
    // runs: its first frame saves the new record's id (a start under the sanitizers on a busy machine
    // can take longer than any fixed wait).
    std::filesystem::remove(dir + "/data.dat");
    Outcome closed =
        RunCommand("sh -c '" + kDesktop + " --offscreen --quit-after 20 --data-dir " + dir +
                   " & pid=$!; i=0; while [ ! -e " + dir + "/data.dat ] && [ $i -lt 400 ]; do sleep 0.05;" +
                   " i=$((i+1)); done; kill -TERM $pid; wait $pid'");
    EXPECT_EQ(closed.status, 0) << closed.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/data.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/data.tmp"));
}

TEST(DesktopSmokeTest, MenuExplainsALockedShipTakesAScreenshotAndThePlayAreaStartsAGame) {
    TempDataDir folder("menu");
    const std::string dir = folder.Path().string();
    // A tap on the second (locked) ship, a right click, then a tap on the play area below the menu.
    std::ofstream(dir + "/pointer.txt") << "1.0 0.5 0.44\n1.1 up\n1.8 right down\n1.9 right up\n"
                                           "2.4 0.5 0.15\n2.5 up\n";
    Outcome run =
        RunCommand(kDesktop + " --offscreen --frames 240 --seed 7 --data-dir " + dir + " --pointer-script " +
                   dir + "/pointer.txt --screenshot " + dir + "/shot.png --screenshot-at 0.9,1.6,3.9");
    ASSERT_EQ(run.status, 0) << run.output;

    int width = 0, height = 0;
    std::vector<std::vector<uint32_t>> shots;
    for (int i = 1; i <= 3; ++i) {
        shots.push_back(ReadPng(dir + "/shot-" + std::to_string(i) + ".png", width, height));
        ASSERT_EQ(shots.back().size(), 540u * 960u) << "shot " << i << ": " << IMG_GetError();
    }
    // The line under the ship row (canvas 656..706 up from the bottom) shows the lock text only after
    // the tap.
    auto band = [](const std::vector<uint32_t>& shot) {
        constexpr ptrdiff_t kWidth = 540, kTop = 607 * kWidth, kBottom = 632 * kWidth;
        return std::vector<uint32_t>(shot.begin() + kTop, shot.begin() + kBottom);
    };
    EXPECT_LT(ShareOffBackground(band(shots[0])), 0.005) << "the lock text shows before any tap";
    EXPECT_GT(ShareOffBackground(band(shots[1])), 0.05) << "the locked ship did not explain itself";
    // The right click saved the view as drawn.
    std::vector<uint32_t> saved = ReadPng(dir + "/screenshot0.png", width, height);
    ASSERT_FALSE(saved.empty()) << IMG_GetError();
    EXPECT_EQ(width, 540);
    EXPECT_EQ(height, 960);
    EXPECT_LT(ShareChanged(saved, shots[1]), 0.05) << "screenshot0.png is not the menu";
    // The game started and the menu went away.
    EXPECT_GT(ShareChanged(shots[1], shots[2]), 0.1) << "the menu is still up";
}

TEST(DesktopSmokeTest, WithoutADisplayItSaysSoAndEnds) {
    Outcome run =
        RunCommand("env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY " + kDesktop + " --frames 5");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("there is no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--offscreen"), std::string::npos) << run.output;
}

TEST(ExecutablesTest, BadOptionsGetOnePlainLineAndStatus2) {
    TempDataDir folder("options");
    const std::string dir = folder.Path().string();
    std::ofstream(dir + "/empty.txt") << "# nothing but a comment\n";
    struct Case {
        std::string command, says;
    } cases[] = {
        {kDesktop + " --quit-after -1", "--quit-after: give a number of seconds above 0"},
        {kDesktop + " --quit-after 1e400", "--quit-after: give a number of seconds above 0"},
        {kDesktop + " --seed ten", "--seed: give a whole number"},
        {kDesktop + " --frames 0", "--frames: give a number of frames from 1"},
        {kDesktop + " --max-fps fast", "--max-fps: give a number of frames per second"},
        {kDesktop + " --window 100", "--window: give a size such as 540x960"},
        {kDesktop + " --no-such-option", "not expected: --no-such-option"},
        {kDesktop + " --pointer-script " + dir, "is a folder"},
        {kDesktop + " --pointer-script " + dir + "/empty.txt", "has no steps"},
        {kHeadless + " --seconds 1e12", "--seconds: give a number of seconds from 0 to 604800"},
        {kHeadless + " --seconds soon", "--seconds: give a number of seconds"},
        {kHeadless + " --pointer-script " + dir, "is a folder"},
        {kHeadless + " --pointer-script " + dir + "/empty.txt", "has no steps"},
        {kHeadless + " --pointer-script " + dir + "/missing.txt", "is not a file that can be read"},
    };
    for (const Case& c : cases) {
        Outcome run = RunCommand(c.command);
        EXPECT_EQ(run.status, 2) << c.command << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.command << "\n" << run.output;
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "not one line: " << run.output;
        EXPECT_LT(run.output.size(), 200u) << run.output;
    }
}

TEST(ExecutablesTest, HelpAndVersionEndWithStatus0) {
    Outcome help = RunCommand(kDesktop + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Controls:"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("Escape"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("Saves: "), std::string::npos) << help.output;
    for (const std::string& exe : {kDesktop, kHeadless}) {
        Outcome version = RunCommand(exe + " --version");
        EXPECT_EQ(version.status, 0) << exe;
        EXPECT_NE(version.output.find(BLOCKFALL_VERSION), std::string::npos) << version.output;
    }
}
