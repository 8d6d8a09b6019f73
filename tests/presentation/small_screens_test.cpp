// The rate prompt (as the end of every fifth game brings it up), the tutorial slider and the
// screenshot taker, in the authored game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/headless/scripted_services.h"
#include "platform/log.h"
#include "platform/ui_widgets.h"
#include "presentation/rate_this_app.h"
#include "presentation/screenshot.h"
#include "presentation/tutorial_slider_controller.h"
#include "progression/end_game_controller.h"
#include "progression/ship_select_controller.h"
#include "settings.h"
#include "ship/ship_controller.h"
#include "support/menu_fixture.h"

using platform::Button;
using platform::GameObject;

namespace {

// Each test calls LoadWithPanel before anything else, since panel and rate stay null until it has
// run. A test then presses the prompt's buttons by their object names, or calls the component
// directly, and reads the saved record, the save count and the opened links.
class RatePanelTest : public MenuTest {
  protected:
    // The game over `stored`, played to the end of its fifth game, whose end screen brings up the
    // rate prompt.
    void LoadWithPanel(TALMO::Data stored = {}) {
        // Set over whatever record the caller passed: with four games stored, the one played below
        // is the fifth.
        stored.gamesPlayed = 4;
        LoadMenu(stored);
        panel = game.hub.endScreen.rateUs;
        rate = game.hub.rate;
        gm->StartGame();
        gm->Ship()->gameObject().SetActive(false);  // as a block reaching the ship ends the game
        gm->ShipExploded();
        Step(30);
        ASSERT_TRUE(panel->ActiveInHierarchy());
        // Counting starts with the prompt open, so a later "one save" or "no saves" speaks of the
        // prompt's buttons alone and not of the end of the game.
        saves = 0;
    }
    // The first match in the order of ButtonsUnder. A missing name throws, as there is no button
    // to refer to, and the test then fails with the name in the message.
    Button& ButtonNamed(const std::string& name) {
        for (Button* b : ButtonsUnder(*panel))
            if (b->gameObject().name == name) return *b;
        throw std::runtime_error("no button " + name);
    }
    // Walks the tree depth first: the object's own button, then those of each child in order.
    // Whether an object is active is not looked at.
    static std::vector<Button*> ButtonsUnder(GameObject& object) {
        std::vector<Button*> found;
        if (auto* b = object.GetComponent<Button>()) found.push_back(b);
        for (auto* child : object.transform.Children()) {
            auto more = ButtonsUnder(child->gameObject());
            found.insert(found.end(), more.begin(), more.end());
        }
        return found;
    }

    // Keeps the links asked for in `opened`, in order; a test sets `fail` to act out a system that
    // cannot open them.
    platform::ScriptedUrlOpener links;
    GameObject* panel = nullptr;
    RateThisApp* rate = nullptr;
};

}  // namespace

TEST_F(RatePanelTest, TitleNamesTheGameAndARatePressUnlocksTheThirdShipSavesHidesAndOpensTheStore) {
    LoadWithPanel();
    EXPECT_EQ(rate->title->text, "Rate " + settings::ProductName());
    Tap(ButtonNamed("Rate"));
    EXPECT_TRUE(Stored().rateItNever);
    // Ships count from 0, so index 2 is the third.
    EXPECT_TRUE(Stored().unlockedShips[2]);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(panel->ActiveSelf());
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], "market://details?id=" + settings::StoreId());
    EXPECT_TRUE(game.hub.endGame->Shown());  // under it the end screen waits for PLAY AGAIN

    // The next game's chooser offers the third ship.
    const int loads = scene.LoadCount();
    Tap(*game.hub.endScreen.replay);
    Step(40);  // the outro, then the scene anew
    // Fatal if the scene was not loaded again, because the checks after it are about the new
    // scene's chooser.
    ASSERT_EQ(scene.LoadCount(), loads + 1);
    EXPECT_FALSE(game.menu.ships->locks[2]->ActiveSelf());
    Tap(*game.menu.slots[2]);
    EXPECT_EQ(Stored().selectedShip, 2);
    EXPECT_EQ(&gm->Ship()->gameObject(), game.menu.ships->SpawnedShips()[2]);
}

TEST_F(RatePanelTest, TheBackKeyClosesThePromptLikeLater) {
    LoadWithPanel();
    // Pressed and released before a single step, so the one frame must still notice the key.
    platform::Input::PressKey(platform::Key::Escape);
    platform::Input::ReleaseKey(platform::Key::Escape);
    Step();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_TRUE(game.hub.endGame->Shown());
    // The prompt uses the key up: the same press must not also ask to leave the game.
    EXPECT_FALSE(scene.LeaveRequested());
    EXPECT_FALSE(Stored().unlockedShips[2]);
}

TEST_F(RatePanelTest, APressWithTheShipAlreadyUnlockedStillSavesHidesAndOpens) {
    TALMO::Data d;
    // First and third ships open, second locked, so the press has nothing left to unlock.
    d.unlockedShips = {true, false, true};
    LoadWithPanel(d);
    rate->androidID = "";  // the link is then the bare store prefix
    rate->OnRatePressed();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(panel->ActiveSelf());
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], "market://details?id=");
}

TEST_F(RatePanelTest, ALinkTheSystemCannotOpenIsAWarningAndTheGameGoesOn) {
    LoadWithPanel();
    links.fail = true;
    // Made after the game has loaded and ended, so only what the press logs is counted.
    platform::CapturingLogSink log;
    rate->OnRatePressed();
    // The text stops where the store id begins, so the check does not depend on the id in use.
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, "Could not open the link market://details?id=", true),
              1);
    // The reward does not wait for the link to open.
    EXPECT_TRUE(Stored().unlockedShips[2]);
    EXPECT_FALSE(panel->ActiveSelf());
    Step(10);
}

TEST_F(RatePanelTest, LaterOnlyClosesThePrompt) {
    LoadWithPanel();
    Tap(ButtonNamed("Later"));
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(Stored().unlockedShips[2]);
    EXPECT_TRUE(links.opened.empty());
}

// The five points fit 0.5 + 0.5 * sin(2t): a quarter pi gives sin(pi/2) = 1 and so 1, three
// quarters give -1 and so 0.
TEST(TutorialSliderTest, SweepsFromTheMiddleToOneAtAQuarterPiAndToZeroAtThreeQuarters) {
    constexpr float pi = std::numbers::pi_v<float>;
    EXPECT_FLOAT_EQ(TutorialSliderController::ValueAt(0), 0.5f);
    EXPECT_NEAR(TutorialSliderController::ValueAt(pi / 4), 1, 1e-6);
    EXPECT_NEAR(TutorialSliderController::ValueAt(pi / 2), 0.5f, 1e-6);
    EXPECT_NEAR(TutorialSliderController::ValueAt(3 * pi / 4), 0, 1e-6);
    EXPECT_NEAR(TutorialSliderController::ValueAt(pi), 0.5f, 1e-6);  // one sweep there and back
}

TEST_F(MenuTest, TheMenuSliderFollowsTheGameClock) {
    LoadMenu();
    platform::UISlider& slider = *game.menu.tutorial->tutorialSlider;
    // 47 frames of 1/60 s end at 0.8 s (of which one already ran), near the top of the sweep.
    Step(47);
    EXPECT_NEAR(slider.Value(), TutorialSliderController::ValueAt(platform::Time::GameTime()), 1e-6);
    EXPECT_GT(slider.Value(), 0.99f);
    // 94 frames last about 1.57 s, half of the pi-second sweep, which takes the slider from near
    // its top to near its bottom.
    Step(94);  // 2.35 s
    EXPECT_LT(slider.Value(), 0.01f);
}

namespace {

class ScreenshotTest : public MenuTest {
  protected:
    // Each change of the button gets a frame of its own; without the step a release and the next
    // press would fall together and no new press would be seen.
    void Right(bool held) {
        platform::Input::SetSecondary(held);
        Step();
    }
    // The stream is a temporary, so the file is written and closed by the end of the statement.
    void Touch(const std::string& name) { std::ofstream(folder / name) << "png"; }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const std::string& path : capture.captured)
            names.push_back(std::filesystem::path(path).filename().string());
        return names;
    }
    platform::ScriptedScreenCapture capture;
};

}  // namespace

TEST_F(ScreenshotTest, EachSecondaryPressSavesOneFileAndHoldingSavesNoMore) {
    LoadMenu();
    Right(true);
    Step(30);  // held
    Right(false);
    Right(true);
    Right(false);
    TapAt({540, 300});  // the primary button takes none
    EXPECT_EQ(Names(), (std::vector<std::string>{"screenshot0.png", "screenshot1.png"}));
    EXPECT_EQ(capture.captured[0], (folder / "screenshot0.png").string());
}

TEST_F(ScreenshotTest, AScreenshotNeverReplacesOneFromAnEarlierGame) {
    // These must exist before the menu loads, to stand for an earlier game's files.
    Touch("screenshot0.png");
    Touch("screenshot1.png");
    Touch("screenshot3.png");
    LoadMenu();
    Right(true);
    Right(false);
    Right(true);
    Right(false);
    // The first press passes over 0 and 1 to the free 2; the second finds 3 taken and uses 4,
    // which leaves the counter one past it, at 5.
    EXPECT_EQ(Names(), (std::vector<std::string>{"screenshot2.png", "screenshot4.png"}));
    EXPECT_EQ(game.screenshot->counter, 5);
}
