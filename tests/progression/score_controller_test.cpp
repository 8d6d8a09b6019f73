#include "progression/score_controller.h"

#include <filesystem>
#include <string>

#include "persistence/data_manager.h"
#include "platform/storage.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"
#include "support/temp_data_dir.h"

using namespace platform;
using TALMO::Data;
using TALMO::DataManager;

namespace {
// A save store in a fresh folder and the score keeper with its label and (inactive) new-best marker.
class ScoreControllerTest : public SceneTest {
  protected:
    // A fresh scene (a new game) whose stored record starts as given.
    void Build(const Data& stored) {
        scene.Load([&](Scene& s) {
            s.CreateObject("store").AddComponent<DataManager>();
            GameObject& label = s.CreateObject("score");
            label.AddComponent<RectTransform>();
            scoreLabel = &label.AddComponent<UIText>();
            scoreLabel->text = "0";
            newBest = &s.CreateObject("new best");
            newBest->SetActive(false);
            score = &label.AddComponent<ScoreController>();
            score->scoreLabel = scoreLabel;
            score->newBest = newBest;
        });
        DataManager::StoredData() = stored;
    }
    static Data Stored(double best, bool firstRun = false) {
        Data d;
        d.HighScore = best;
        d.FirstRun = firstRun;
        return d;
    }
    // The record as written to disk, read by a new store. Call it last: the game's store is no longer
    // the reachable one afterwards.
    static Data OnDisk() {
        Scene other;
        other.Load([](Scene& s) { s.CreateObject("store").AddComponent<DataManager>(); });
        return DataManager::StoredData();
    }

    TempDataDir folder{"score"};
    ScoreController* score = nullptr;
    UIText* scoreLabel = nullptr;
    GameObject* newBest = nullptr;
};
}  // namespace

TEST_F(ScoreControllerTest, FirstGameNeverLightsTheMarkerButStillBanksTheBest) {
    Build(Stored(0, /*firstRun=*/true));
    score->AddScore(2e6);
    EXPECT_FALSE(newBest->ActiveSelf());
    EXPECT_FALSE(score->NewBestAchieved());
    score->SaveScore();
    const Data& d = DataManager::StoredData();
    EXPECT_EQ(d.HighScore, 2e6);
    EXPECT_FALSE(d.FirstRun);
    EXPECT_TRUE(d.unlockedShips[1]);
    EXPECT_FALSE(score->NewBestAchieved()) << "the end-of-game screen follows, not the name entry";
}

TEST_F(ScoreControllerTest, OnlyAScoreAboveTheStoredBestIsANewBest) {
    Build(Stored(500));
    score->AddScore(300);
    score->AddScore(200);  // equal to the best
    EXPECT_FALSE(newBest->ActiveSelf());
    EXPECT_FALSE(score->NewBestAchieved());
    score->AddScore(1);
    EXPECT_TRUE(newBest->ActiveSelf());
    EXPECT_TRUE(score->NewBestAchieved());
    EXPECT_EQ(DataManager::StoredData().HighScore, 500) << "the best is raised only when the game is banked";
}

TEST_F(ScoreControllerTest, SaveScoreBanksTheGameAndWritesTheRecord) {
    struct Case {
        double best;
        double points;
        bool firstRun;
        double bestAfter;
        bool unlocked;
    };
    const Case cases[] = {
        {0, 100000, false, 100000, false},       // exactly the threshold does not unlock
        {0, 100000.5, false, 100000.5, true},    // anything above does
        {200000, 150000, false, 200000, false},  // not a new best: no unlock, the best stays
        {150000, 150000, false, 150000, false},  // equal is not a new best
        {0, 0, true, 0, false},                  // a game of nothing still counts and ends the first run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Data before = Stored(c.best, c.firstRun);
        before.UpgradePoints = 40;
        before.gamesPlayed = 6;
        Build(before);
        if (c.points > 0) score->AddScore(c.points);
        score->SaveScore();
        for (const Data& d : {DataManager::StoredData(), OnDisk()}) {
            EXPECT_EQ(d.HighScore, c.bestAfter);
            EXPECT_EQ(d.unlockedShips[1], c.unlocked);
            EXPECT_FALSE(d.FirstRun);
            EXPECT_EQ(d.UpgradePoints, 40 + c.points);
            EXPECT_EQ(d.gamesPlayed, 7);
        }
    }
}

TEST_F(ScoreControllerTest, DoubledSaveCountsThePointsTwiceAndKeepsTheBest) {
    Data before = Stored(100);
    before.UpgradePoints = 7;
    Build(before);
    score->AddScore(500);
    score->SaveScore();
    score->DoubleScoreSave();
    for (const Data& d : {DataManager::StoredData(), OnDisk()}) {
        EXPECT_EQ(d.UpgradePoints, 1007);
        EXPECT_EQ(d.HighScore, 500);
        EXPECT_EQ(d.gamesPlayed, 1);
    }
    EXPECT_EQ(score->Score().Value(), 1000);
    EXPECT_EQ(scoreLabel->text, "500") << "the label is not updated";
}

TEST_F(ScoreControllerTest, LabelShowsTheShortFormAndPulsesBackToRest) {
    Build(Stored(1e9));
    Step(2);
    EXPECT_EQ(scoreLabel->text, "0") << "the scene's text stays until the first gain";
    EXPECT_EQ(scoreLabel->transform().localScale, (Vec3{1, 1, 1}));
    score->AddScore(1234);
    EXPECT_EQ(scoreLabel->text, "1.23K");
    EXPECT_FLOAT_EQ(score->Multiplier(), 1.2f);
    Step();
    float expected = 1.2f - 1.0f / 60;
    EXPECT_EQ(scoreLabel->transform().localScale, (Vec3{expected, expected, expected}));
    Step(30);
    float rest = score->Multiplier();
    EXPECT_LE(rest, 1.0f);
    EXPECT_GT(rest, 1.0f - 1.0f / 60);
    scoreLabel->transform().localScale = {3, 3, 3};  // the pulse sets the scale every frame
    Step(60);
    EXPECT_EQ(score->Multiplier(), rest) << "the factor does not creep back up";
    EXPECT_EQ(scoreLabel->transform().localScale, (Vec3{rest, rest, rest}));
}
