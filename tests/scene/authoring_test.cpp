// Authored values the game cannot work with are reported with the object's name when the scene is
// built, and the game runs on with values that work.
#include <gtest/gtest.h>

#include "blocks/blocks_maker.h"
#include "core/game_manager.h"
#include "platform/log.h"
#include "presentation/sound_controller.h"
#include "ship/bullet_controller.h"
#include "ship/gun_controller.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"

using platform::CapturingLogSink;
using platform::LogLevel;

TEST_F(GameTest, AuthoringErrorsAreReportedWithTheObjectsNameAndTheGameRunsOn) {
    CapturingLogSink log;
    ShipController* ship = nullptr;
    GunController* gun = nullptr;
    // The callback spoils the scene while it is being set up, and the game then runs on what it
    // left. It plants five faults: three numbers out of range on existing objects and a new ship,
    // one on a new gun, and one emptied template.
    LoadGame(TestLayout(field_tuning::cameraOrthographicSize, {2, 4}), [&](platform::Scene& s) {
        gm->activeBlocks = 0;
        game.hub.rows[1]->blockTemplate = {};
        game.sound->initialPoolSize = 0;
        platform::GameObject& shipObject = s.CreateObject("Bad Ship");
        ship = &shipObject.AddComponent<ShipController>();
        ship->movementSpeed = -3;
        platform::GameObject& gunObject = s.CreateObject("Bad Gun", &shipObject.transform);
        gun = &gunObject.AddComponent<GunController>();
        gun->startSpeed = -9.5f;
        // The total of five errors below leaves no room for an extra report about this gun, so it
        // gets a working template and only its speed is wrong.
        gun->bulletTemplate = [](platform::Scene& scene) -> platform::GameObject& {
            platform::GameObject& bullet = scene.CreateObject("Bullet");
            bullet.AddComponent<BulletController>();
            return bullet;
        };
        // The bad startSpeed must be reported even though the gun is disabled here.
        gun->SetEnabled(false);
        ship->guns = {gun};
    });
    const char* expected[] = {
        R"(Authoring error on "GameManager": activeBlocks is 0, but a row needs at least one block; 4 is used.)",
        R"(Missing authored link "blockTemplate" on "Row 1": set it in the scene; the component is stopped.)",
        R"(Authoring error on "SoundController": initialPoolSize is 0, but the pool of audio sources needs at least one; 15 is used.)",
        R"(Authoring error on "Bad Ship": movementSpeed is -3, but a speed cannot be negative; 1 is used.)",
        R"(Authoring error on "Bad Gun": startSpeed is -9.5, but a speed cannot be negative; 5 is used.)",
    };
    for (const char* line : expected) EXPECT_EQ(log.Count(LogLevel::Error, line), 1) << line;
    // Together with the loop above, this proves that nothing beyond the five expected lines was
    // logged as an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    EXPECT_EQ(gm->CurrentNrBlocks(), 4);
    // The replacement is written back to the authored field itself, so later readers see 15 and
    // not 0.
    EXPECT_EQ(game.sound->initialPoolSize, 15);
    EXPECT_EQ(ship->movementSpeed, 1);
    EXPECT_EQ(gun->StartSpeed(), 5);

    // The game starts and runs past a recycling of the rows; the row without a template stays empty.
    gm->SetSelectedShip(ship->gameObject());
    gm->StartGame();
    // At 60 frames a second this is 720 frames, or twelve seconds of play.
    Step(60 * 12);
    // Four is the value put in place of the authored 0, so the correction reaches the blocks
    // actually made.
    EXPECT_EQ(game.hub.rows[0]->Blocks().size(), 4u);
    EXPECT_TRUE(game.hub.rows[1]->Blocks().empty());
}
