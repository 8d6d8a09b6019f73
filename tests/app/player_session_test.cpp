// The whole game as a player meets it, from the menu to leaving, against the bundled score server run
// as its own process: the hall of fame from the menu, games through the widening to the loss, the
// end-of-game screen's double points and upgrades, a new best entered by name, posted, and shown in
// the hall of fame, replay, Escape. The input is only what a player gives (presses where the screen
// shows something, a held and moving pointer steered by the bot during a game, typed text and keys);
// the house ads, the save record and the sound are those of the desktop game. What is checked is what
// the player sees, what stays on disk and what the server holds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/game_manager.h"
#include "game_bot.h"
#include "online/hall_of_fame_controller.h"
#include "online/highscore_controller.h"
#include "online/score.h"
#include "online/score_asset.h"
#include "persistence/data_manager.h"
#include "platform/curl_http_client.h"
#include "platform/house_ads.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/storage.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "presentation/main_menu_controller.h"
#include "progression/end_game_controller.h"
#include "progression/score_controller.h"
#include "progression/upgrade_ui_controller.h"
#include "scene/game_scene.h"
#include "settings.h"
#include "support/score_server_process.h"
#include "support/temp_data_dir.h"

namespace Input = platform::Input;
using platform::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Sets an environment variable for the test's life and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) before = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (before)
            ::setenv(name, before->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name;
    std::optional<std::string> before;
};

class PlayerSessionTest : public ::testing::Test {
  protected:
    PlayerSessionTest() {
        platform::Time::Reset();
        platform::Random::Seed(6);
        platform::Screen::SetSize(540, 960);  // the desktop's first window
        Input::SetPrimary(false, {});
        Input::EndFrame();
        platform::VideoAdsService::Install(&ads.Videos());
        platform::MobileAdsSdk::Install(&ads.Mobile());
    }
    ~PlayerSessionTest() override {
        scene.Load([](platform::Scene&) {});  // the game goes before the ads and the save folder
        platform::VideoAdsService::Install(nullptr);
        platform::MobileAdsSdk::Install(nullptr);
    }

    GameManager& Game() const { return *scene.FindObjectOfType<GameManager>(); }
    template <typename T>
    T& Find() const {
        T* found = scene.FindObjectOfType<T>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    template <typename T>
    static bool Showing(const T& component) {
        return component.gameObject().ActiveInHierarchy();
    }

    // One frame; the bot holds and steers the pointer when steering. A frame waiting on the server
    // also lets a little real time pass, as a frame does on the desktop.
    void Frame(bool realTime = false) {
        if (steering) bot.Steer(scene);
        scene.Tick(kFrame);
        seconds += kFrame;
        if (realTime) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Frames until done() holds or maxSeconds of game time have passed; whether it held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds, bool realTime = false) {
        for (double end = seconds + maxSeconds; seconds < end; Frame(realTime))
            if (done()) return true;
        return done();
    }
    // Frames until the server's answer has come and done() holds (at most about ten seconds).
    bool AwaitServer(const std::function<bool()>& done) { return RunUntil(done, 40, true); }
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
    // A press in the middle of what the player sees of an element.
    void Tap(const platform::Component& element) {
        Tap(element.gameObject().GetComponent<platform::RectTransform>()->CanvasRect().Center());
    }
    // A press on the button whose label reads `label`, where it shows; fails when none shows.
    void TapLabel(const std::string& label) {
        for (const platform::Renderer* renderer : scene.Renderers()) {
            const auto* text = dynamic_cast<const platform::UIText*>(renderer);
            if (!text || text->text != label || !Showing(*text)) continue;
            for (platform::Transform* at = &text->gameObject().transform; at; at = at->Parent())
                if (const auto* button = at->gameObject().GetComponent<platform::Button>()) {
                    Tap(*button);
                    return;
                }
        }
        ADD_FAILURE() << "no button reading \"" << label << "\" shows";
    }
    void PressKey(platform::Key key) {
        Input::PressKey(key);
        Input::ReleaseKey(key);
        Frame();
    }
    // Lets a house ad that came up play out, skipping it as soon as it lets the player; a rewarded
    // one is watched to its end.
    void PastTheAds(bool watch = false) {
        EXPECT_TRUE(RunUntil(
            [&] {
                if (!ads.BlocksInput()) return true;
                if (!watch) Tap({890, 1760});
                return false;
            },
            60));
    }
    // Plays a game from the menu: a press on the play area, then the bot holds and steers through the
    // opening and the widening until the ship is lost. The game's score.
    double PlayAGame() {
        Tap({540, 300});
        EXPECT_TRUE(Game().GameStarted());
        steering = true;
        EXPECT_TRUE(RunUntil([&] { return Game().ShipExplodedAt() >= 0; }, 900))
            << "the ship lived 15 minutes";
        steering = false;
        Input::SetPrimary(false, Input::PrimaryPosition());
        EXPECT_GT(Game().ShipExplodedAt(), 31) << "the game ended before the widening";
        EXPECT_EQ(Game().CurrentNrBlocks(), 5);
        return Game().scoreController->Score().Value();
    }
    // Buys the next fire-rate level on the end-of-game screen if the banked points pay for it.
    bool BuyAFireRateLevel() {
        auto& upgrades = Find<UpgradeUIController>();
        if (!upgrades.fireRateButton->Interactable()) return false;
        const uint16_t level = Record().SpeedUpgradeLevel;
        const double banked = Record().UpgradePoints;
        Tap(*upgrades.fireRateButton);
        EXPECT_EQ(Record().SpeedUpgradeLevel, level + 1);
        EXPECT_EQ(Record().UpgradePoints, banked - GameManager::PointsNeededForUpgrade(level));
        return true;
    }
    // The list the server holds, read as the game reads it, through a client of the test's own.
    std::optional<ScoresContainer> ServerList() const {
        platform::CurlHttpClient client;
        platform::HttpRequest request = platform::HttpRequest::Get(server.Url());
        request.SetHeader("Authorization", server.Secret());
        const auto id = client.Start(std::move(request));
        for (int i = 0; i < 1000 && !client.Finished(id); ++i) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        platform::HttpResponse response = client.Take(id);
        EXPECT_TRUE(response.Succeeded()) << response.error;
        return ReadScoreList(response.body);
    }
    // The record as it stands on disk, read from the file itself (a second store would take the place
    // of the live one).
    static TALMO::Data Record() {
        const TALMO::DataManager& store = *TALMO::DataManager::Instance();
        TALMO::Data record;
        std::string error;
        EXPECT_TRUE(
            TALMO::DataManager::DecodeFile(platform::Storage::ReadBytes(store.GetPathForName(store.fileName)),
                                           settings::SaveFileKey(), record, error))
            << error;
        return record;
    }

    TempDataDir folder{"player-session"};
    ScoreServerProcess server{BLOCKFALL_SCORES_EXE, folder.Path()};
    ScopedEnv url{"BLOCKFALL_SCORE_URL", server.Url()};
    ScopedEnv secret{"BLOCKFALL_SCORE_AUTH", server.Secret()};
    platform::HouseAds ads{{.loadSeconds = 0.5, .seed = 5}};
    platform::Scene scene;
    GameBot bot;
    bool steering = false;
    double seconds = 0;
};

}  // namespace

TEST_F(PlayerSessionTest, FromTheMenuThroughGamesANewBestAndTheHallOfFameToLeaving) {
    ASSERT_NE(server.Port(), 0) << "the score server did not start";
    const std::string name = "Tester";

    // First launch: the menu over a field that stands still until the player presses.
    scene.Load(BuildGameScene);
    Wait(1);
    auto& menu = Find<MainMenuController>();
    ASSERT_TRUE(Showing(menu));
    EXPECT_FALSE(Game().GameStarted());

    // The ranking button opens the hall of fame, which asks the server: nobody has played yet.
    auto& emptyHall = Find<HallOfFameController>();
    Tap(*menu.rankingButton);
    ASSERT_TRUE(Showing(emptyHall));
    EXPECT_TRUE(AwaitServer([&] { return emptyHall.status->text == HallOfFameController::kEmptyText; }))
        << emptyHall.status->text;
    // Escape closes it, back to the menu.
    PressKey(platform::Key::Escape);
    EXPECT_FALSE(Showing(emptyHall));
    EXPECT_TRUE(Showing(Find<MainMenuController>()));

    // Games until one beats the best so far (never the first: there is no best before it). Between
    // them: the end-of-game screen, its double points for a rewarded video, an upgrade bought with
    // the banked points, and PLAY AGAIN back to the menu.
    double best = 0, newBest = 0;
    bool doubled = false, bought = false;
    for (int game = 1; game <= 4 && newBest == 0; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const double score = PlayAGame();
        Wait(0.2);
        if (Find<HighscoreController>().Shown()) {
            EXPECT_GT(game, 1);
            EXPECT_GT(score, best);
            newBest = score;
            break;
        }
        Wait(0.8);
        auto& endGame = Find<EndGameController>();
        ASSERT_TRUE(endGame.Shown());
        best = std::max(best, score);
        EXPECT_EQ(Record().gamesPlayed, game);
        EXPECT_EQ(Record().HighScore, best);
        PastTheAds();

        auto& upgrades = Find<UpgradeUIController>();
        if (!doubled && upgrades.doublePointsButton->ActiveInHierarchy()) {
            const double banked = Record().UpgradePoints;
            Tap(*upgrades.doublePointsButton->GetComponent<platform::RectTransform>());
            if (ads.BlocksInput()) {  // the video was ready: watched to its end, the game's points again
                PastTheAds(true);
                Wait(0.2);
                EXPECT_EQ(Record().UpgradePoints, banked + score);
                doubled = true;
            }
        }
        bought = bought || BuyAFireRateLevel();

        TapLabel("PLAY AGAIN");
        Wait(0.6);
        EXPECT_TRUE(Showing(Find<MainMenuController>()));
        EXPECT_FALSE(Game().GameStarted());
    }
    ASSERT_GT(newBest, 0) << "no game beat the first";
    EXPECT_TRUE(doubled) << "no rewarded video was ready after any game";

    // The new best: the player types a name and presses Enter; it is posted, and the hall of fame
    // opens with it, as the server lists it.
    auto& entry = Find<HighscoreController>();
    auto& hallOfFame = Find<HallOfFameController>();  // of this game's scene
    Tap(*entry.nameField);
    Input::AddText(name);
    Frame();
    PressKey(platform::Key::Enter);
    EXPECT_TRUE(entry.Done());
    EXPECT_TRUE(AwaitServer([&] {
        if (!Showing(hallOfFame) || !hallOfFame.scoreAsset->Container()) return false;
        const auto& shown = hallOfFame.scoreAsset->Container()->scores;
        return std::any_of(shown.begin(), shown.end(), [&](const Score& s) { return s.name == name; });
    })) << "the hall of fame never showed the new best";
    EXPECT_EQ(hallOfFame.status->text, "");
    std::optional<ScoresContainer> listed = ServerList();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->scores.size(), 1u);
    EXPECT_EQ(listed->scores[0].name, name);
    EXPECT_EQ(listed->scores[0].value, newBest);
    EXPECT_EQ(listed->scores[0].id, Record().userId);
    EXPECT_EQ(Record().HighScore, newBest);

    // Closing the hall of fame leads on to the end-of-game screen; PLAY AGAIN to the menu.
    PressKey(platform::Key::Escape);
    EXPECT_FALSE(Showing(hallOfFame));
    Wait(1);
    EXPECT_TRUE(Find<EndGameController>().Shown());
    PastTheAds();
    bought = bought || BuyAFireRateLevel();
    EXPECT_TRUE(bought) << "no upgrade could be bought after any game";
    TapLabel("PLAY AGAIN");
    Wait(0.6);
    EXPECT_TRUE(Showing(Find<MainMenuController>()));

    // Escape with nothing open: the player leaves, and nothing was lost.
    const int games = Record().gamesPlayed;
    PressKey(platform::Key::Escape);
    EXPECT_TRUE(scene.LeaveRequested());
    EXPECT_EQ(Record().HighScore, newBest);
    EXPECT_EQ(Record().gamesPlayed, games);
}
