// The end-of-game screen and its upgrades panel in the played game's scene, driven by presses on
// its buttons, with both ad services and the clock scripted.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ads/admob_controller.h"
#include "core/game_manager.h"
#include "persistence/data_manager.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "presentation/rate_this_app.h"
#include "progression/end_game_controller.h"
#include "progression/score_controller.h"
#include "progression/upgrade_ui_controller.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"

using namespace platform;
using TALMO::Data;
using TALMO::DataManager;

namespace {

class EndScreenTest : public GameTest {
  protected:
    void SetUp() override {
        LoadGame();
        Step();  // the hangar picks the ship
    }

    EndScreen& Screen() { return game.hub.endScreen; }
    UpgradeUIController& Upgrades() { return *Screen().upgrades; }

    // Plays a game of `points` from the record as it stands, ends it as a block reaching the ship
    // does (the ship and its guns go) and lets the screen come in.
    void EndGame(double points) {
        gm->StartGame();
        if (points > 0) gm->AddScore(points);
        gm->Ship()->gameObject().SetActive(false);
        gm->ShipExploded();
        Step(30);  // the intro has settled
    }
    // A fresh scene: the next game.
    void NextGame() {
        scene.RequestReload();
        Step(2);
    }

    void Tap(const GameObject& object) {
        Vec2 at = object.GetComponent<RectTransform>()->CanvasRect().Center();
        Input::SetPrimary(true, at);
        Step();
        Input::SetPrimary(false, at);
        Step();
    }
    void Tap(const Button* button) { Tap(button->gameObject()); }

    static Data& Stored() { return DataManager::StoredData(); }
    static std::string PriceText(uint16_t level) {
        return BigNumber(GameManager::PointsNeededForUpgrade(level)).ToString("", "\n<size=10>PTS</size>");
    }
    bool OfferShown() { return Upgrades().doublePointsButton->ActiveSelf(); }
    bool NoticeShown() { return Upgrades().rewardAdUnavailable->ActiveSelf(); }
};

}  // namespace

TEST_F(EndScreenTest, TheRatePanelComesWithEveryFifthGameUnlessThePlayerHasRated) {
    struct Case {
        int gamesBefore;
        bool rateItNever;
        bool shown;
    };
    for (Case c : std::vector<Case>{
             {3, false, false}, {4, false, true}, {5, false, false}, {9, false, true}, {4, true, false}}) {
        Stored().gamesPlayed = c.gamesBefore;
        Stored().rateItNever = c.rateItNever;
        EXPECT_FALSE(Screen().rateUs->ActiveSelf());
        EndGame(10);
        EXPECT_TRUE(Screen().controller->Shown());
        EXPECT_EQ(Screen().rateUs->ActiveSelf(), c.shown)
            << "game " << c.gamesBefore + 1 << (c.rateItNever ? ", rated" : "");
        NextGame();
    }
}

TEST_F(EndScreenTest, TheRatePromptsLaterLeavesTheScreenAsItWas) {
    Stored().gamesPlayed = 4;
    Stored().UpgradePoints = GameManager::PointsNeededForUpgrade(1);
    EndGame(0);
    ASSERT_TRUE(Screen().rateUs->ActiveSelf());
    ASSERT_NE(Screen().rateUs->GetComponent<RateThisApp>(), nullptr);
    // The prompt covers the screen: a press on a buy button under it buys nothing.
    Tap(Screen().fireRate);
    EXPECT_EQ(Stored().SpeedUpgradeLevel, 1);
    const GameObject* later = nullptr;
    for (const Transform* card : Screen().rateUs->transform.Children())
        for (const Transform* child : card->Children())
            if (child->gameObject().name == "Later") later = &child->gameObject();
    ASSERT_NE(later, nullptr);
    Tap(*later);
    EXPECT_FALSE(Screen().rateUs->ActiveSelf());
    EXPECT_FALSE(Stored().rateItNever);
    Tap(Screen().fireRate);
    EXPECT_EQ(Stored().SpeedUpgradeLevel, 2);
}

TEST_F(EndScreenTest, EscapeClosesTheRatePromptThenPlaysAgainAndQuitsOnlyFromTheMenu) {
    auto escape = [this] {
        Input::PressKey(Key::Escape);
        Input::ReleaseKey(Key::Escape);
        Step();
    };
    Stored().gamesPlayed = 4;
    EndGame(10);
    ASSERT_TRUE(Screen().rateUs->ActiveSelf());
    escape();  // the prompt over the screen goes, as with LATER
    EXPECT_FALSE(Screen().rateUs->ActiveSelf());
    EXPECT_FALSE(Stored().rateItNever);
    EXPECT_TRUE(Screen().controller->Shown());
    EXPECT_FALSE(Screen().controller->Replaying());

    const int loads = scene.LoadCount();
    escape();  // the screen: as PLAY AGAIN
    EXPECT_TRUE(Screen().controller->Replaying());
    escape();  // during the outro: nothing more
    EXPECT_FALSE(scene.LeaveRequested());
    Step(40);
    EXPECT_EQ(scene.LoadCount(), loads + 1);
    EXPECT_FALSE(gm->GameStarted());
    ASSERT_NE(game.menu.root, nullptr);
    EXPECT_TRUE(game.menu.root->ActiveSelf());
    EXPECT_FALSE(scene.LeaveRequested());
    escape();  // the menu with nothing open: the player leaves
    EXPECT_TRUE(scene.LeaveRequested());
}

// Every line shown (on the screen and on the rate prompt over it, the notice under the offer too) lies
// inside the card or tile it is drawn on, across clear of its rounded rim. The canvas keeps its size in
// every window (the view is letterboxed to 9:16), so this holds at every size the game is played at.
TEST_F(EndScreenTest, EveryLineFitsTheCardOrTileItIsDrawnOn) {
    Stored().gamesPlayed = 4;
    Stored().UpgradePoints = 123456;
    EndGame(10);
    ASSERT_TRUE(Screen().rateUs->ActiveSelf());
    Upgrades().rewardAdUnavailable->SetActive(true);
    constexpr float kRim = 16;
    int checked = 0;
    std::vector<const Transform*> open{&Screen().panel->transform};
    while (!open.empty()) {
        const Transform* at = open.back();
        open.pop_back();
        for (const Transform* child : at->Children())
            if (child->gameObject().ActiveSelf()) open.push_back(child);
        const auto* label = at->gameObject().GetComponent<UIText>();
        if (!label || label->text.empty()) continue;
        const Transform* back = at->Parent();
        while (back && !back->gameObject().GetComponent<UIImage>()) back = back->Parent();
        ASSERT_NE(back, nullptr) << label->text;
        const Rect within = back->gameObject().GetComponent<RectTransform>()->CanvasRect();
        const auto& rect = *at->gameObject().GetComponent<RectTransform>();
        const Rect box = rect.CanvasRect();
        const Vec2 scale = rect.CanvasScale();
        const float width = label->PreferredSize().x * scale.x, height = label->PreferredSize().y * scale.y;
        float left = box.Center().x - width / 2;
        if (label->alignment == TextAlignment::Left) left = box.min.x;
        if (label->alignment == TextAlignment::Right) left = box.max.x - width;
        SCOPED_TRACE(label->text + " on " + back->gameObject().name);
        EXPECT_GE(left, within.min.x + kRim);
        EXPECT_LE(left + width, within.max.x - kRim);
        EXPECT_GE(box.Center().y - height / 2, within.min.y);  // the lines are centred on the element
        EXPECT_LE(box.Center().y + height / 2, within.max.y);
        ++checked;
    }
    EXPECT_GT(checked, 15);
}

// The result card ends a little under the last thing it shows: with the offer (and room for the line
// under it), or, without it (a game of no points, or once its video has played), under the caption.
TEST_F(EndScreenTest, TheResultCardHasNoEmptyBandWithoutTheOffer) {
    // The card of this scene (a new game builds a new one).
    auto resultCard = [this]() -> const RectTransform& {
        return *Upgrades().doublePointsButton->transform.Parent()->gameObject().GetComponent<RectTransform>();
    };
    // Canvas units between the card's bottom edge and the lowest of its pieces shown.
    auto bandUnder = [&resultCard] {
        const RectTransform& card = resultCard();
        float lowest = card.CanvasRect().max.y;
        for (const Transform* piece : card.transform().Children())
            if (piece->gameObject().ActiveSelf())
                lowest =
                    std::min(lowest, piece->gameObject().GetComponent<RectTransform>()->CanvasRect().min.y);
        return lowest - card.CanvasRect().min.y;
    };
    videoAds.ready = {"rewardedVideo"};
    EndGame(500);
    ASSERT_TRUE(OfferShown());
    EXPECT_GE(bandUnder(), 40);  // the room for the notice under the offer
    EXPECT_LE(bandUnder(), 90);
    const float centre = resultCard().CanvasRect().Center().y;
    Tap(Screen().doublePoints);
    ASSERT_FALSE(OfferShown());
    EXPECT_GE(bandUnder(), 0);
    EXPECT_LE(bandUnder(), 40);
    EXPECT_FLOAT_EQ(resultCard().CanvasRect().Center().y, centre);
    videoAds.Finish(AdShowResult::Finished);
    NextGame();

    EndGame(0);  // nothing to double: no offer
    EXPECT_FALSE(OfferShown());
    EXPECT_GE(bandUnder(), 0);
    EXPECT_LE(bandUnder(), 40);
}

TEST_F(EndScreenTest, TheAddedPointsInTheShortForm) {
    for (auto [points, text] : std::vector<std::pair<double, std::string>>{
             {0, "+0"}, {250, "+250"}, {1234.5, "+1.23K"}, {2.5e9, "+2.50B"}}) {
        EndGame(points);
        EXPECT_EQ(Screen().controller->addedPoints->text, text);
        NextGame();
    }
}

TEST_F(EndScreenTest, AFailedVideoIsFollowedByOneInterstitialAndNoOtherResultIs) {
    struct Case {
        bool videoReady;
        AdShowResult result;
        int interstitials;
    };
    for (Case c : std::vector<Case>{{true, AdShowResult::Failed, 1},
                                    {true, AdShowResult::Skipped, 0},
                                    {true, AdShowResult::Finished, 0},
                                    {false, AdShowResult::Failed, 0}}) {
        utcClock.AdvanceMinutes(10);  // past both ads' intervals
        videoAds.ready.clear();
        if (c.videoReady) videoAds.ready = {"video"};
        mobileAds.Last().FinishLoad();
        const size_t videosBefore = videoAds.shown.size();
        EndGame(50);
        ASSERT_EQ(videoAds.shown.size(), videosBefore + (c.videoReady ? 1 : 0));
        if (c.videoReady) {
            EXPECT_EQ(videoAds.shown.back().placement, "video");
            videoAds.Finish(c.result);
        }
        Step(10);
        EXPECT_EQ(mobileAds.Last().shows, c.interstitials) << static_cast<int>(c.result);
        NextGame();
    }
}

TEST_F(EndScreenTest, ReplayPlaysTheOutroThenStartsAFreshGameWithTheBoughtLevelsHalfASecondLater) {
    Stored().UpgradePoints = GameManager::PointsNeededForUpgrade(1);
    EndGame(0);
    Tap(Screen().fireRate);
    const int loads = scene.LoadCount();
    Tap(Screen().panel->transform.Children()[0]->gameObject());  // the title: no reload, nothing
    EXPECT_EQ(scene.LoadCount(), loads);
    EXPECT_TRUE(gm->GameStarted());

    Tap(Screen().replay);
    ASSERT_NE(Screen().animator->Current(), nullptr);
    EXPECT_EQ(Screen().animator->Current()->trigger, "Outro");
    EXPECT_TRUE(Screen().controller->Replaying());
    // The release frame started it; frames of 1/8 s reach the half second on the fourth.
    Step(3, 0.125f);
    EXPECT_EQ(scene.LoadCount(), loads);
    Step(1, 0.125f);
    EXPECT_EQ(scene.LoadCount(), loads + 1);

    Step();
    EXPECT_FALSE(gm->GameStarted());
    EXPECT_FALSE(Screen().controller->Shown());
    EXPECT_EQ(gm->Ship()->CurrentBaseFireRate(), 2);
}

TEST_F(EndScreenTest, AFreshRecordShowsLevelOneAndItsPricesAndNothingCanBeBought) {
    EndGame(0);
    UpgradeUIController& u = Upgrades();
    EXPECT_EQ(u.fireRateLevel->text, "LEVEL 1");
    EXPECT_EQ(u.damageLevel->text, "LEVEL 1");
    EXPECT_EQ(u.fireRateUpgradeText->text, "837\n<size=10>PTS</size>");
    EXPECT_EQ(u.damageUpgradeText->text, "837\n<size=10>PTS</size>");
    EXPECT_EQ(u.totalPointsText->text, "0");
    EXPECT_FALSE(u.fireRateButton->Interactable());
    EXPECT_FALSE(u.damageRateButton->Interactable());
    Tap(Screen().fireRate);
    Tap(Screen().damage);
    EXPECT_EQ(Stored().SpeedUpgradeLevel, 1);
    EXPECT_EQ(Stored().PowerUpgradeLevel, 1);
    // The price's second line is drawn smaller than the number above it.
    const auto& runs = u.fireRateUpgradeText->Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, "PTS");
    EXPECT_EQ(runs[1].line, 1);
    EXPECT_LT(runs[1].size, runs[0].size);
    // A game of no points has nothing to double.
    EXPECT_FALSE(OfferShown());
}

TEST_F(EndScreenTest, PointsEqualToAPriceBuyItAndOnePurchaseCanLeaveTheOtherUnaffordable) {
    const double price = GameManager::PointsNeededForUpgrade(1);
    Stored().UpgradePoints = 1.5 * price - 100;
    EndGame(100);  // banks the last 100: one and a half prices
    EXPECT_TRUE(Screen().fireRate->Interactable());
    EXPECT_TRUE(Screen().damage->Interactable());

    Tap(Screen().damage);
    EXPECT_EQ(Stored().PowerUpgradeLevel, 2);
    EXPECT_EQ(Upgrades().damageLevel->text, "LEVEL 2");
    EXPECT_EQ(Upgrades().damageUpgradeText->text, PriceText(2));
    EXPECT_EQ(Upgrades().totalPointsText->text, BigNumber(0.5 * price).ToString());
    EXPECT_FALSE(Screen().damage->Interactable());
    EXPECT_FALSE(Screen().fireRate->Interactable()) << "the same refresh re-tests the other upgrade";

    NextGame();
    Stored().UpgradePoints = price;
    EndGame(0);
    EXPECT_TRUE(Screen().fireRate->Interactable()) << "a price equal to the points can be paid";
    Tap(Screen().fireRate);
    EXPECT_EQ(Stored().SpeedUpgradeLevel, 2);
    EXPECT_EQ(Stored().UpgradePoints, 0);
    EXPECT_EQ(Upgrades().totalPointsText->text, "0");
    EXPECT_FALSE(Screen().fireRate->Interactable());
}

TEST_F(EndScreenTest, TheTopLevelShowsAsTheLastAndCannotBeBought) {
    Stored().SpeedUpgradeLevel = UINT16_MAX;
    Stored().PowerUpgradeLevel = UINT16_MAX - 1;
    Stored().UpgradePoints = 1e15;
    EndGame(0);
    EXPECT_EQ(Upgrades().fireRateLevel->text, "LEVEL 65535 MAX");
    EXPECT_EQ(Upgrades().fireRateUpgradeText->text, "MAX");
    EXPECT_FALSE(Screen().fireRate->Interactable());
    Tap(Screen().fireRate);
    EXPECT_EQ(Stored().SpeedUpgradeLevel, UINT16_MAX);
    EXPECT_EQ(Stored().UpgradePoints, 1e15);

    // The level before it is priced and bought as any other, and then it is the top one.
    EXPECT_EQ(Upgrades().damageUpgradeText->text, PriceText(UINT16_MAX - 1));
    Tap(Screen().damage);
    EXPECT_EQ(Stored().PowerUpgradeLevel, UINT16_MAX);
    EXPECT_EQ(Upgrades().damageLevel->text, "LEVEL 65535 MAX");
    EXPECT_FALSE(Screen().damage->Interactable());
}

TEST_F(EndScreenTest, TheRewardedVideosThreeResults) {
    struct Case {
        AdShowResult result;
        std::string score;  // the HUD's score label afterwards
        double points;      // upgrade points afterwards
        bool notice;
        std::string added;  // the screen's points banked
    };
    for (const Case& c : std::vector<Case>{{AdShowResult::Finished, "1000", 1000, false, "+1000"},
                                           {AdShowResult::Skipped, "500", 500, false, "+500"},
                                           {AdShowResult::Failed, "500", 500, true, "+500"}}) {
        Stored().UpgradePoints = 0;
        videoAds.ready = {"rewardedVideo"};
        EndGame(500);
        ASSERT_TRUE(OfferShown());
        EXPECT_FALSE(Screen().fireRate->Interactable());  // 500 is under the first price
        Tap(Screen().doublePoints);
        ASSERT_EQ(videoAds.Pending(), 1);
        EXPECT_EQ(videoAds.shown.back().placement, "rewardedVideo");
        EXPECT_FALSE(OfferShown()) << "the offer goes once the video shows";
        videoAds.Finish(c.result);
        EXPECT_EQ(game.hub.hud.scoreLabel->text, c.score);
        EXPECT_EQ(Screen().controller->addedPoints->text, c.added);
        EXPECT_EQ(Stored().UpgradePoints, c.points);
        EXPECT_EQ(Upgrades().totalPointsText->text, BigNumber(c.points).ToString());
        EXPECT_EQ(Screen().fireRate->Interactable(), c.points >= GameManager::PointsNeededForUpgrade(1));
        EXPECT_EQ(NoticeShown(), c.notice);
        EXPECT_FALSE(OfferShown());
        NextGame();
    }
}

TEST_F(EndScreenTest, ARewardedVideoNotReadyTellsThePlayerAndKeepsTheOfferForAnotherTry) {
    EndGame(500);
    Tap(Screen().doublePoints);
    EXPECT_TRUE(NoticeShown());
    EXPECT_TRUE(OfferShown());
    EXPECT_EQ(videoAds.Pending(), 0);
    EXPECT_EQ(Stored().UpgradePoints, 500);

    videoAds.ready = {"rewardedVideo"};  // it has loaded since
    Tap(Screen().doublePoints);
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(OfferShown());
    videoAds.Finish(AdShowResult::Finished);
    EXPECT_EQ(Stored().UpgradePoints, 1000);
    EXPECT_EQ(game.hub.hud.scoreLabel->text, "1000");
}
