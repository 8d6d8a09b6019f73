// The ship's explosion as seen: a ship that leaves a running game leaves sparks and a ring behind;
// the spare ships the hangar hides before any game leave nothing.
#include "scene/ship_wreck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_manager.h"
#include "platform/effect_pool.h"
#include "platform/storage.h"
#include "scene/game_scene.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"

namespace {

class ShipWreckTest : public GameTest {
  protected:
    ShipWreckTest() {
        LoadGame();
        Step(2);
    }
    ShipWreck& WreckOf(ShipController& ship) { return *ship.gameObject().GetComponent<ShipWreck>(); }
};

TEST_F(ShipWreckTest, OnlyAShipLeavingARunningGameLeavesAWreck) {
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->Ship(), nullptr);
    ShipWreck& wreck = WreckOf(*gm->Ship());
    platform::EffectPool& pool = *platform::EffectPool::Of(scene);
    EXPECT_EQ(wreck.Shown(), 0) << "hiding the spare ships before a game is no explosion";
    EXPECT_EQ(pool.SpawnedCount(wreck.sparks), 0);

    gm->StartGame();
    Step(5);
    gm->Ship()->gameObject().SetActive(false);  // what the explosion does to the ship
    EXPECT_EQ(wreck.Shown(), 1);
    EXPECT_EQ(pool.SpawnedCount(wreck.sparks), 1);
    EXPECT_EQ(pool.SpawnedCount(wreck.ring), 1);

    Step(120);  // both effects go back to the pool by themselves
    EXPECT_EQ(pool.SpawnedCount(wreck.sparks), 0);
    EXPECT_EQ(pool.SpawnedCount(wreck.ring), 0);
}

}  // namespace
