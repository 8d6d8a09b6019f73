#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "core/game_manager.h"
#include "game_bot.h"
#include "game_report.h"
#include "headless_runner.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "progression/end_game_controller.h"
#include "progression/upgrade_ui_controller.h"
#include "scene/game_scene.h"
#include "ship/ship_controller.h"
#include "support/temp_data_dir.h"

using headless::ParsePointerScript;
using headless::PointerStep;

TEST(PointerScriptTest, ReadsHoldsReleasesAndComments) {
    std::string error;
    auto steps = ParsePointerScript("# warm up\n0 0.5 0.2\n\n1.5 0.1 0.2  # left\n3 up\n", error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[1].time, 1.5);
    EXPECT_FLOAT_EQ((*steps)[1].x, 0.1f);
    EXPECT_TRUE((*steps)[1].held);
    EXPECT_FALSE((*steps)[2].held);

    // The release lifts the pointer where it was held, so a scripted tap clicks what it pressed.
    platform::Screen::SetSize(1080, 1920);
    scripted::PointerPlayer player(*steps);
    player.Advance(1.5);
    EXPECT_TRUE(platform::Input::PrimaryHeld());
    player.Advance(3);
    EXPECT_FALSE(platform::Input::PrimaryHeld());
    EXPECT_EQ(platform::Input::PrimaryPosition(), (platform::Vec2{108, 384}));
}

TEST(PointerScriptTest, KeysTextSecondaryButtonAndWheelReachTheInput) {
    std::string error;
    auto steps = ParsePointerScript(
        "0 0.5 0.5\n0 up\n0.5 text Ann Lee  # a name\n0.5 key backspace\n0.5 key enter\n"
        "0.5 right down\n0.5 wheel -2 0.5 0.25\n1 right up\n",
        error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 8u);
    EXPECT_EQ((*steps)[2].text, "Ann Lee  ");
    platform::Screen::SetSize(1080, 1920);
    platform::Input::EndFrame();
    scripted::PointerPlayer player(*steps);
    player.Advance(0.5);
    EXPECT_EQ(platform::Input::TypedThisFrame(), "Ann Lee  \b\r");
    EXPECT_TRUE(platform::Input::KeyPressedThisFrame(platform::Key::Enter));
    EXPECT_TRUE(platform::Input::SecondaryHeld());
    EXPECT_FLOAT_EQ(platform::Input::WheelThisFrame(), -2);
    EXPECT_EQ(platform::Input::WheelPosition(), (platform::Vec2{540, 480}));
    platform::Input::EndFrame();
    player.Advance(1);
    EXPECT_FALSE(platform::Input::SecondaryHeld());
    EXPECT_TRUE(platform::Input::TypedThisFrame().empty());
}

TEST(PointerScriptTest, WhileAnOverlayBlocksInputItTakesThePressesAndEscapeAndTheGameSeesThePointerLetGo) {
    struct Overlay : platform::ScreenOverlay {
        bool blocks = false;
        std::vector<platform::Vec2> presses;
        int backs = 0;
        bool BlocksInput() const override { return blocks; }
        void Draw(platform::DrawList&) const override {}
        void Press(platform::Vec2 at) override { presses.push_back(at); }
        void Back() override { ++backs; }
    } overlay;
    std::string error;
    auto steps = ParsePointerScript(
        "0 0.5 0.1\n0.8 up\n1 0.25 0.75\n1.5 0.3 0.75\n2 up\n2.5 key escape\n3 0.5 0.5\n3 key escape\n",
        error);
    ASSERT_TRUE(steps) << error;
    platform::Screen::SetSize(1080, 1920);
    scripted::PointerPlayer player(*steps);
    player.SetOverlay(&overlay);
    player.Advance(0);
    EXPECT_TRUE(platform::Input::PrimaryHeld());
    overlay.blocks = true;  // an ad comes up under the held pointer
    player.Advance(0.5);
    EXPECT_FALSE(platform::Input::PrimaryHeld());
    EXPECT_TRUE(overlay.presses.empty()) << "holding on is no press";
    player.Advance(2);  // released, pressed, moved while held, released
    ASSERT_EQ(overlay.presses.size(), 1u);
    EXPECT_EQ(overlay.presses[0], (platform::Vec2{270, 1440}));  // canvas units
    EXPECT_FALSE(platform::Input::PrimaryHeld());
    player.Advance(2.5);  // Escape goes to the ad, not to the screen under it
    EXPECT_EQ(overlay.backs, 1);
    EXPECT_FALSE(platform::Input::KeyPressedThisFrame(platform::Key::Escape));
    platform::Input::EndFrame();
    overlay.blocks = false;  // the ad is over: the game has the pointer and the keys again
    player.Advance(3);
    EXPECT_TRUE(platform::Input::PrimaryHeld());
    EXPECT_EQ(platform::Input::PrimaryPosition(), (platform::Vec2{540, 960}));
    EXPECT_TRUE(platform::Input::KeyPressedThisFrame(platform::Key::Escape));
    EXPECT_EQ(overlay.backs, 1);
    platform::Input::EndFrame();
    platform::Input::SetPrimary(false, {});
}

TEST(PointerScriptTest, RefusesMalformedLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"left 0.5 0.5\n", "line 1: expected a time in seconds"},
        {"0 0.5 0.5\n1\n", "line 2: expected \"X Y\" or \"up\""},
        {"0 half 0.5\n", "line 1: bad x \"half\""},
        // Found by fuzzing: stof reads "nan" and "inf", which once gave a pointer nowhere on the view.
        {"0nan 1", "line 1: bad x \"nan\""},
        {"0 inf 0.5\n", "line 1: bad x \"inf\""},
        {"0 -INFINITY 0.5\n", "line 1: bad x \"-INFINITY\""},
        {"0 0.5\n", "line 1: expected a y after x"},
        {"2 0.5 0.5\n1 up\n", "line 2: times must not go back"},
        {"0 key space\n", "line 1: expected escape, enter or backspace after key"},
        {"0 right\n", "line 1: expected down or up after right"},
        {"0 wheel 1 0.5\n", "line 1: expected NOTCHES X Y after wheel"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParsePointerScript(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(PointerScriptTest, ReadingAFileRefusesFoldersEmptyScriptsAndMissingFiles) {
    TempDataDir folder("script");
    const std::string dir = folder.Path().string();
    std::ofstream(dir + "/empty.txt") << "\n# only a comment\n";
    std::ofstream(dir + "/good.txt") << "0 0.5 0.2\n1 up\n";
    struct Case {
        std::string path, error;
    } cases[] = {
        {dir, "the pointer script " + dir + " is a folder, not a file"},
        {dir + "/empty.txt", "the pointer script " + dir + "/empty.txt has no steps"},
        {dir + "/missing.txt", "the pointer script " + dir + "/missing.txt is not a file that can be read"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(scripted::ReadPointerScript(c.path, error)) << c.path;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
    std::string error;
    auto steps = scripted::ReadPointerScript(dir + "/good.txt", error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(steps->size(), 2u);
}

// The end screen's own buttons pressed by a script, as a bot or a smoke run does: a level is bought
// with the banked points, and PLAY AGAIN starts the next game with it. A release lands where the
// pointer was last held, so a press and release on a button is a click.
TEST(PointerScriptTest, AScriptBuysALevelAndReplaysThroughTheEndScreensButtons) {
    TempDataDir folder("script-buttons");
    platform::Time::Reset();
    platform::Random::Seed(2);
    platform::Screen::SetSize(1080, 1920);
    platform::Input::SetPrimary(false, {});
    platform::Input::EndFrame();
    platform::Scene scene;
    GameParts game;
    scene.Load([&game](platform::Scene& s) { game = BuildGame(s); });
    TALMO::DataManager::StoredData().UpgradePoints = GameManager::PointsNeededForUpgrade(1);
    ASSERT_TRUE(TALMO::DataManager::Instance()->Save());
    scene.Tick(1.0f / 60);  // the stored ship is chosen before the first frame
    const int32_t baseFireRate = game.hub.gameManager->Ship()->CurrentBaseFireRate();

    double now = 0;
    auto play = [&](scripted::PointerPlayer& player, double seconds) {
        for (double end = now + seconds; now < end; now += 1.0 / 60) {
            player.Advance(now);
            scene.Tick(1.0f / 60);
            platform::Input::EndFrame();
        }
    };
    auto script = [](const std::string& text) {
        std::string error;
        auto steps = ParsePointerScript(text, error);
        EXPECT_TRUE(steps) << error;
        return scripted::PointerPlayer(steps.value_or(std::vector<PointerStep>{}));
    };
    // Press to start, then hold still until the ship is lost.
    scripted::PointerPlayer start = script("0 0.5 0.2\n");
    for (int second = 0; second < 900 && game.hub.gameManager->ShipExplodedAt() < 0; ++second) play(start, 1);
    ASSERT_GE(game.hub.gameManager->ShipExplodedAt(), 0) << "the ship lived 15 minutes";
    play(start, 1);
    ASSERT_TRUE(game.hub.endGame->Shown());

    // Viewport points (0..1 across and up) of the buttons' centres.
    auto at = [](const platform::Button& button) {
        platform::Vec2 c = button.gameObject().GetComponent<platform::RectTransform>()->CanvasRect().Center();
        return std::to_string(c.x / platform::kCanvasSize.x) + " " +
               std::to_string(c.y / platform::kCanvasSize.y);
    };
    const std::string replayAt = at(*game.hub.endScreen.replay);
    ASSERT_TRUE(game.hub.endScreen.fireRate->Interactable());
    scripted::PointerPlayer buy = script("0 up\n0.5 " + at(*game.hub.endScreen.fireRate) + "\n0.6 up\n");
    now = 0;
    play(buy, 1);
    EXPECT_EQ(TALMO::DataManager::StoredData().SpeedUpgradeLevel, 2);
    EXPECT_EQ(game.hub.endScreen.upgrades->fireRateLevel->text, "LEVEL 2");

    scripted::PointerPlayer replay = script("0 " + replayAt + "\n0.1 up\n");
    now = 0;
    play(replay, 0.3);
    EXPECT_EQ(scene.LoadCount(), 1) << "the outro plays first";
    play(replay, 0.5);
    ASSERT_EQ(scene.LoadCount(), 2);
    EXPECT_FALSE(game.hub.gameManager->GameStarted());
    EXPECT_GT(game.hub.gameManager->Ship()->CurrentBaseFireRate(), baseFireRate);
    platform::Input::SetPrimary(false, {});
}

namespace {
std::map<std::string, double> Figures(const headless::Report& report) {
    return {report.figures.begin(), report.figures.end()};
}
}  // namespace

// A whole game played by the bot: it starts, scores, ends, banks the score into the save record that
// the next run reads, and the camera is back at rest after its shake; no frame of play allocates.
TEST(WholeGameTest, BotGameEndsAndBanksItsScoreForTheNextRun) {
    TempDataDir folder("runner");
    headless::Options options;
    options.seconds = 240;
    options.seed = 3;
    GameBot bot;
    options.beforeFrame = [&bot](platform::Scene& scene) { bot.Steer(scene); };
    platform::Vec3 cameraAtEnd{1, 1, 1};
    GameReport game;
    headless::Report report =
        headless::Run(options, BuildGameScene, [&](platform::Scene& scene, headless::Report& r) {
            game.AddFigures(scene, r);
            cameraAtEnd = scene.MainCamera()->transform().localPosition;
        });
    auto figures = Figures(report);
    EXPECT_EQ(report.frames, 240 * 60);
    ASSERT_EQ(figures["ship_exploded"], 1) << "the bot survived four minutes; the test wants a finished game";
    EXPECT_GT(figures["score"], 0);
    EXPECT_GT(figures["survival_seconds"], 5);
    EXPECT_EQ(cameraAtEnd, (platform::Vec3{0, 0, -10}));
    // Once warm, play allocates nothing: the one frame that may is the ending's, which writes the save.
    EXPECT_LE(report.allocatingFrames, 1);

    platform::Scene next;
    next.Load([](platform::Scene& s) { s.CreateObject("store").AddComponent<TALMO::DataManager>(); });
    const TALMO::Data& saved = TALMO::DataManager::StoredData();
    EXPECT_EQ(saved.gamesPlayed, 1);
    EXPECT_FALSE(saved.FirstRun);
    EXPECT_EQ(saved.HighScore, figures["score"]);
    EXPECT_EQ(saved.UpgradePoints, figures["score"]);
    EXPECT_EQ(saved.userId.size(), 36u);
}
