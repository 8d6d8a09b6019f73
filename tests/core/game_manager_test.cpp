/*
 * Drives the game hub frame by frame in a scene without rows and checks the stage clock, the view,
 * block health, upgrade prices, ship selection and the end of a run. The fixture tests start with
 * Build, which can write a saved record first, then loads the scene and selects a ship; Step then
 * advances the frames, sixty to a second. Stage time stands still until StartGame, so the tests of
 * the opening call it before they count frames. Results are read back from the hub, the camera,
 * the screens and the stored record, while a subscription made in Build counts the resize events.
 */
#include "core/game_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>

#include "online/highscore_controller.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "platform/time.h"
#include "presentation/camera_shake.h"
#include "progression/end_game_controller.h"
#include "progression/score_controller.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"
#include "support/storage_fault.h"

using namespace platform;

namespace {
// The game without rows, with a constant difficulty and two plain ships.
class GameManagerTest : public GameTest {
  protected:
    // With a userId, a record is first saved through a scene that holds just the data manager, so
    // that LoadGame then meets an existing save. With the empty default nothing is seeded.
    void Build(float halfHeight = 3, const std::string& userId = "") {
        if (!userId.empty()) {
            TALMO::Data seed;
            seed.userId = userId;
            scene.Load([&](Scene& s) { s.CreateObject("store").AddComponent<TALMO::DataManager>(); });
            TALMO::DataManager::StoredData() = seed;
            TALMO::DataManager::Instance()->Save();
            // Puts the file's time at the clock's epoch, so that a later save shows as a changed
            // time even when it comes within the same clock tick.
            std::filesystem::last_write_time(folder / "data.dat", std::filesystem::file_time_type{});
        }
        LoadGame(TestLayout(halfHeight), [&](Scene& s) {
            gm->difficultyCurve = AnimationCurve::Constant(3.7f);
            gm->progressiveBlockHealthMultiplier = 500;  // the hub's own default, not the field's 1
            for (GameObject** ship : {&ship0, &ship1}) {
                *ship = &s.CreateObject("ship");
                (*ship)->AddComponent<ShipController>();
            }
        });
        // Subscribing comes after LoadGame, so resizes counts only the events raised from here on
        // and starts each test at 0.
        resizeCounter = gm->OnScreenResize.Subscribe([this] { ++resizes; });
        gm->SetSelectedShip(*ship0);
    }

    GameObject* ship0 = nullptr;
    GameObject* ship1 = nullptr;
    int resizes = 0;
    Subscription resizeCounter;
};
}  // namespace

TEST_F(GameManagerTest, NewRecordGetsAPlayerIdBeforeTheFirstFrameAndIsSaved) {
    Build();
    EXPECT_TRUE(TALMO::DataManager::StoredData().userId.empty());
    Step();
    // A copy, not a reference: after the reload below it must still hold the old id to compare
    // with.
    const std::string id = TALMO::DataManager::StoredData().userId;
    EXPECT_TRUE(
        std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    // The id survives a reload of the scene: it was written out.
    scene.RequestReload();
    Step();
    EXPECT_EQ(TALMO::DataManager::StoredData().userId, id);
}

TEST_F(GameManagerTest, RecordWithAnIdIsNeitherChangedNorSaved) {
    Build(3, "player-one");
    auto before = std::filesystem::last_write_time(folder / "data.dat");
    Step(3);
    EXPECT_EQ(TALMO::DataManager::StoredData().userId, "player-one");
    EXPECT_EQ(std::filesystem::last_write_time(folder / "data.dat"), before);
}

TEST_F(GameManagerTest, ExtentsOfTheViewAndTheScreenSizeTakenAtCreation) {
    // A half height of 4 on a 1080 by 1920 screen gives a half width of 4 * 1080 / 1920 = 2.25.
    Build(4);
    ScreenWorldSize extents = gm->ScreenSizeInWorldCoords();
    EXPECT_FLOAT_EQ(extents.LeftScreenMargin().x, -2.25f);
    EXPECT_FLOAT_EQ(extents.LeftScreenMargin().y, -4);
    EXPECT_FLOAT_EQ(extents.RightScreenMargin().x, 2.25f);
    EXPECT_FLOAT_EQ(extents.RightScreenMargin().y, 4);
    EXPECT_FLOAT_EQ(extents.Width(), 4.5f);
    Screen::SetSize(1920, 1080);  // the device turns
    EXPECT_EQ(gm->GetScreenSizePixels(), (Vec2{1080, 1920}));
    EXPECT_EQ(resizes, 0);  // nobody had subscribed when the extents were first computed
}

TEST_F(GameManagerTest, StageClockStandsStillUntilTheGameStarts) {
    Build();
    Step(120);
    EXPECT_EQ(gm->StageTime(), 0);
    gm->StartGame();
    Step(60);
    EXPECT_NEAR(gm->StageTime(), 1.0f, 1e-4);
}

TEST_F(GameManagerTest, OpeningEndsAfterThirtySecondsAndTheViewWidensOnceToItsFinalSize) {
    Build(3);
    gm->StartGame();
    // At sixty frames a second 1799 frames are one short of the thirty seconds, so the values
    // checked next are the last ones of the opening.
    Step(1799);  // 29.98 s
    EXPECT_EQ(gm->CurrentNrBlocks(), 4);
    EXPECT_EQ(camera->orthographicSize, 3);
    Step();  // 30 s: the count changes in the frame of the first widening step
    EXPECT_EQ(gm->CurrentNrBlocks(), 5);
    EXPECT_GT(camera->orthographicSize, 3);
    EXPECT_FLOAT_EQ(gm->ScreenSizeInWorldCoords().Width(), 3.375f);  // extents wait for the end

    // Starts at 1 because the Step above already made the first widening step. Going from 3 to 4
    // takes about sixty frames, and the bound of 200 ends the loop if the event never comes.
    int frames = 1;
    while (resizes == 0 && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames, 61, 1);  // about one second at one unit per second
    EXPECT_EQ(camera->orthographicSize, 4.0f);
    EXPECT_FLOAT_EQ(gm->ScreenSizeInWorldCoords().Width(), 4.5f);
    // Five more seconds would reveal a resize event that is raised again after the view has
    // reached its size.
    Step(300);
    EXPECT_EQ(resizes, 1);
}

TEST_F(GameManagerTest, EdgesAfterTheWideningComeFromTheCameraAtRestWhileItShakes) {
    Build(3);
    gm->StartGame();
    // About 20 frames of widening are left here. The shake lasts 0.4 s, or 24 frames, so starting
    // it now makes it outlast the widening and the edges are computed while the camera is
    // displaced.
    Step(1800 + 40);  // two thirds into the widening
    gm->ShipExploded();
    Step();
    ASSERT_NE(camera->transform().localPosition.x, 0);  // shaking
    while (resizes == 0) Step();
    ASSERT_NE(camera->transform().localPosition.x, 0);  // still shaking when the edges are computed
    EXPECT_FLOAT_EQ(gm->ScreenSizeInWorldCoords().LeftScreenMargin().x, -2.25f);
    EXPECT_FLOAT_EQ(gm->ScreenSizeInWorldCoords().RightScreenMargin().x, 2.25f);
    EXPECT_FLOAT_EQ(gm->ScreenSizeInWorldCoords().LeftScreenMargin().y, -4);
}

TEST_F(GameManagerTest, CameraAlreadyWideEnoughIsSetToTheFieldSizeAtOnce) {
    // A half height of 6 is already above the final 4, so there is nothing to widen: the size is
    // set in the frame that ends the opening, with a single resize event.
    Build(6);
    gm->StartGame();
    Step(1800);
    EXPECT_EQ(camera->orthographicSize, 4.0f);
    EXPECT_EQ(resizes, 1);
}

TEST_F(GameManagerTest, ProgressiveBlockHealth) {
    Build();
    // The difficulty is cut to a whole number before it is multiplied: 3.7 gives 3 * 500 = 1500,
    // not 1850. Below 1 the product would be 0, and the result is held at 1.
    struct Case {
        float difficulty;
        int64_t expected;
    } cases[] = {{3.7f, 1500}, {1.0f, 500}, {0.99f, 1}, {0.0f, 1}, {12.2f, 6000}};
    for (const Case& c : cases) {
        // The hub was built with another curve, so these cases also show that the curve is read at
        // the time of the call.
        gm->difficultyCurve = AnimationCurve::Constant(c.difficulty);
        EXPECT_EQ(gm->GetProgressiveBlockHealth().BaseValue(), c.expected) << c.difficulty;
    }
    gm->progressiveBlockHealthMultiplier = 2;
    gm->difficultyCurve = AnimationCurve::Constant(3);
    EXPECT_EQ(gm->GetProgressiveBlockHealth().BaseValue(), 6);
}

TEST(UpgradePriceTest, GrowsWithTheSquareOfTheNextLevel) {
    // With n as the next level the price is 130 * n * (n * 1.61): level 1 has n = 2 and costs 260
    // * 3.22 = 837.2, four times the 209.3 of level 0. The last case pins the price at 0 for the
    // largest uint16_t.
    struct Case {
        uint16_t level;
        double price;
    } cases[] = {{0, 130 * 1.61}, {1, 260 * (2 * 1.61)}, {9, 1300 * (10 * 1.61)}, {65535, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GameManager::PointsNeededForUpgrade(c.level), c.price) << c.level;
}

TEST_F(GameManagerTest, SelectingAShipHidesThePreviousOne) {
    Build();
    EXPECT_TRUE(ship0->ActiveSelf());
    gm->SetSelectedShip(*ship1);
    EXPECT_FALSE(ship0->ActiveSelf());
    EXPECT_TRUE(ship1->ActiveSelf());
    EXPECT_EQ(gm->Ship(), ship1->GetComponent<ShipController>());
}

TEST_F(GameManagerTest, EndOfGameBanksTheScoreAndShowsTheEndScreenOnTheFirstRun) {
    Build();
    Step();
    gm->StartGame();
    gm->AddScore(250);
    gm->ShipExploded();
    auto* end = gm->endGameController;
    EXPECT_TRUE(end->Shown());
    EXPECT_FALSE(gm->highscoreController->Shown());
    EXPECT_EQ(end->addedPoints->text, "+250");
    // The points are stored as the high score too, yet the name entry stays hidden: on the first
    // run the end screen takes precedence.
    EXPECT_EQ(TALMO::DataManager::StoredData().HighScore, 250);
    Step(100);
    EXPECT_GT(gm->StageTime(), 1.6f);  // the field keeps running behind the screens
}

TEST_F(GameManagerTest, NewBestShowsTheNameEntryAndTheCameraShakesForAMoment) {
    Build();
    Step();
    TALMO::Data& data = TALMO::DataManager::StoredData();
    // Both lines are needed to reach the name entry: the run must not be the first, and the old
    // best must lie below the 250 points.
    data.FirstRun = false;
    data.HighScore = 100;
    gm->StartGame();
    gm->AddScore(250);
    gm->ShipExploded();
    EXPECT_TRUE(gm->highscoreController->Shown());
    EXPECT_FALSE(gm->endGameController->Shown());
    EXPECT_EQ(gm->endGameController->addedPoints->text, "+250");  // set up for when the name entry hands over
    EXPECT_EQ(data.HighScore, 250);

    float widest = 0;
    // Twenty frames stay within the 24 of the shake. The widest offset is taken because a single
    // frame may happen to lie close to the centre.
    for (int i = 0; i < 20; ++i) {
        Step();
        widest = std::max(widest, std::abs(camera->transform().localPosition.x));
    }
    EXPECT_GT(widest, 0.05f);
    EXPECT_LE(widest, 0.2f);
    Step(20);  // 0.4 s of shaking are over
    // Compared exactly, so the shake must put the camera back at its resting place and leave no
    // remainder behind.
    EXPECT_EQ(camera->transform().localPosition, (Vec3{0, 0, -10}));
    EXPECT_FALSE(gm->endGameController->Shown());  // the entry waits for the player's submit or skip
}

TEST_F(GameManagerTest, AnEndingWhoseSaveFailsStillRunsAndItsPointsGoOutWithTheNextSave) {
    Build(3, "player-one");
    Step();
    gm->StartGame();
    gm->AddScore(250);
    CapturingLogSink log;
    {
        // The fault ends with this block, so only the save of the ending fails. One hit means that
        // the write is tried once and not repeated.
        StorageFault fault(Storage::Operation::Write);
        gm->ShipExploded();
        EXPECT_EQ(fault.Hits(), 1);
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "The save of \"data\" failed (writing ", true), 1);
    EXPECT_TRUE(gm->endGameController->Shown());
    EXPECT_EQ(gm->endGameController->addedPoints->text, "+250");
    float widest = 0;
    for (int i = 0; i < 10; ++i) {
        Step();
        widest = std::max(widest, std::abs(camera->transform().localPosition.x));
    }
    EXPECT_GT(widest, 0.05f);  // the shake runs
    // The points are banked in memory although the write failed, which is what lets a later save
    // carry them.
    EXPECT_EQ(TALMO::DataManager::StoredData().UpgradePoints, 250);

    gm->DoubleScore();  // the next save that succeeds takes the banked points along
    scene.RequestReload();
    Step();
    // The 250 banked points plus the 250 added by doubling. The run is still counted once, and the
    // high score is not doubled.
    EXPECT_EQ(TALMO::DataManager::StoredData().UpgradePoints, 500);
    EXPECT_EQ(TALMO::DataManager::StoredData().HighScore, 250);
    EXPECT_EQ(TALMO::DataManager::StoredData().gamesPlayed, 1);
}

TEST_F(GameManagerTest, BaseDpsOfTheTopLevelsStopsAtThe32BitTop) {
    Build();
    Step();
    TALMO::Data& data = TALMO::DataManager::StoredData();
    // The levels go in before the ship is selected, because selection is what sets the ship up
    // with them.
    data.SpeedUpgradeLevel = 65535;
    data.PowerUpgradeLevel = 65535;
    gm->SetSelectedShip(*ship1);  // set up with the levels above
    EXPECT_EQ(gm->GetCurrentShipBaseDPS(), INT32_MAX);
    // Health scales with the ship's base DPS, then with the whole part of the difficulty 3.7 and
    // the hub's multiplier of 500. The product is about 3.2 * 10^12, so it has to be computed in
    // 64 bits.
    EXPECT_EQ(gm->GetProgressiveBlockHealth().BaseValue(), int64_t{INT32_MAX} * 3 * 500);
}
