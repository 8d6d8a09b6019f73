// A player's whole session on the played scene, from the first launch to leaving: the input is only
// what a player gives (presses, a held and moving pointer, keys), the pointer steered by the bot while
// a game runs; the house ads are live as on the desktop, and the save record is the real file. What is
// checked is what the player sees and what stays on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "blocks/big_number.h"
#include "blocks/blocks_maker.h"
#include "core/game_manager.h"
#include "game_bot.h"
#include "online/highscore_controller.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/house_ads.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "presentation/main_menu_controller.h"
#include "progression/end_game_controller.h"
#include "progression/score_controller.h"
#include "scene/game_scene.h"
#include "settings.h"
#include "ship/ship_controller.h"
#include "support/temp_data_dir.h"

namespace Input = platform::Input;
using platform::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SessionTest : public ::testing::Test {
  protected:
    SessionTest() {
        platform::Time::Reset();
        platform::Random::Seed(6);            // the second game beats the first: the name entry comes once
        platform::Screen::SetSize(540, 960);  // the desktop's first window
        Input::SetPrimary(false, {});
        Input::EndFrame();
        platform::VideoAdsService::Install(&ads.Videos());
        platform::MobileAdsSdk::Install(&ads.Mobile());
    }
    ~SessionTest() override {
        scene.Load([](platform::Scene&) {});  // the game goes before the ads and the save folder
        platform::VideoAdsService::Install(nullptr);
        platform::MobileAdsSdk::Install(nullptr);
    }

    GameManager& Game() const { return *scene.FindObjectOfType<GameManager>(); }

    // One frame; the bot holds and steers the pointer when steering.
    void Frame() {
        if (steering) bot.Steer(scene);
        scene.Tick(kFrame);
        seconds += kFrame;
    }
    // Frames until done() holds or maxSeconds have passed; whether it held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        for (double end = seconds + maxSeconds; seconds < end; Frame())
            if (done()) return true;
        return done();
    }
    void Wait(double s) {
        RunUntil([] { return false; }, s);
    }
    // A press and release at a canvas point (1080 x 1920 units, from the bottom left). While an ad
    // covers the view the press goes to it, as the desktop backend hands it on.
    void Tap(Vec2 canvas) {
        if (ads.BlocksInput()) {
            ads.Press(canvas);
            Frame();
            return;
        }
        Vec2 screen{canvas.x / platform::kCanvasSize.x * platform::Screen::Width(),
                    canvas.y / platform::kCanvasSize.y * platform::Screen::Height()};
        Input::SetPrimary(true, screen);
        Frame();
        Input::SetPrimary(false, screen);
        Frame();
    }
    void PressKey(platform::Key key) {
        Input::PressKey(key);
        Input::ReleaseKey(key);
        Frame();
    }
    // The record as it stands on disk, read from the file itself: a second store would take the place
    // of the live one, whose record the game still reads.
    static TALMO::Data SavedRecord() {
        const TALMO::DataManager& store = *TALMO::DataManager::Instance();
        TALMO::Data record;
        std::string error;
        EXPECT_TRUE(
            TALMO::DataManager::DecodeFile(platform::Storage::ReadBytes(store.GetPathForName(store.fileName)),
                                           settings::SaveFileKey(), record, error))
            << error;
        return record;
    }

    TempDataDir folder{"session"};
    platform::HouseAds ads{{.loadSeconds = 0.5, .seed = 5}};
    platform::Scene scene;
    GameBot bot;
    bool steering = false;
    double seconds = 0;
};

}  // namespace

TEST_F(SessionTest, FirstLaunchPlayLoseReplayAndLeave) {
    // First launch: the field stands still until the player presses.
    scene.Load(BuildGameScene);
    const float rowAtStart = Game().blockMaker.front()->transform().Position().y;
    Wait(2);
    EXPECT_FALSE(Game().GameStarted());
    EXPECT_EQ(Game().blockMaker.front()->transform().Position().y, rowAtStart);

    double best = 0;
    bool adSeen = false;
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        // Press the play area under the menu to play, then hold and steer through the opening and the
        // widening until the ship is lost.
        Tap({540, 300});
        ASSERT_TRUE(Game().GameStarted());
        steering = true;
        ASSERT_TRUE(RunUntil([&] { return Game().ShipExplodedAt() >= 0; }, 900))
            << "the ship lived 15 minutes";
        steering = false;
        Input::SetPrimary(false, Input::PrimaryPosition());
        const double score = Game().scoreController->Score().Value();
        ASSERT_GT(Game().ShipExplodedAt(), 31) << "the game ended before the widening";
        EXPECT_EQ(Game().CurrentNrBlocks(), 5);
        EXPECT_FLOAT_EQ(scene.MainCamera()->orthographicSize, Game().cameraFieldSize);
        EXPECT_GT(score, 0);

        // The name entry for a new best (never on the very first game), which the player skips, then
        // the end-of-game screen; the game is banked either way.
        Wait(0.2);
        const bool newBest = game > 1 && score > best;
        EXPECT_EQ(scene.FindObjectOfType<HighscoreController>()->Shown(), newBest);
        if (newBest) Tap({770, 700});  // SKIP
        Wait(0.8);
        EXPECT_TRUE(scene.FindObjectOfType<EndGameController>()->Shown());
        best = std::max(best, score);
        TALMO::Data saved = SavedRecord();
        EXPECT_EQ(saved.gamesPlayed, game);
        EXPECT_EQ(saved.HighScore, best);

        // A house ad may come first: the player skips it as soon as it lets them.
        EXPECT_TRUE(RunUntil(
            [&] {
                if (!ads.BlocksInput()) return true;
                adSeen = true;
                Tap({890, 1760});
                return false;
            },
            60));
        // Play again (the screen's button): the outro, then a fresh, idle field under the main menu,
        // which shows the best so far, the record carried over.
        Tap({540, 190});
        EXPECT_EQ(scene.LoadCount(), game);
        Wait(0.6);
        EXPECT_EQ(scene.LoadCount(), game + 1);
        EXPECT_FALSE(Game().GameStarted());
        EXPECT_EQ(Game().scoreController->Score().Value(), 0);
        const MainMenuController& menu = *scene.FindObjectOfType<MainMenuController>();
        EXPECT_TRUE(menu.gameObject().ActiveInHierarchy());
        EXPECT_EQ(menu.highScore->text, BigNumber(best).ToString());
    }

    EXPECT_TRUE(adSeen) << "no house ad came between the games";

    // Escape with nothing open: the player leaves, and nothing was lost.
    PressKey(platform::Key::Escape);
    EXPECT_TRUE(scene.LeaveRequested());
    EXPECT_EQ(SavedRecord().HighScore, best);
    EXPECT_EQ(SavedRecord().gamesPlayed, 2);
}
