// The ship chooser of the main menu: the stored ship is handed to the game before the first frame, an
// unlocked ship is chosen and remembered with one press, a locked one says how to unlock it for four
// seconds.
#include <gtest/gtest.h>

#include "progression/ship_select_controller.h"
#include "ship/ship_controller.h"
#include "support/menu_fixture.h"

using platform::RectTransform;

namespace {

class ShipSelectTest : public MenuTest {
  protected:
    ShipSelectController& Ships() { return *game.menu.ships; }
    bool LockShown(int i) { return Ships().locks[static_cast<size_t>(i)]->ActiveSelf(); }
    // The slot the selection marker sits on, or -1.
    int MarkedSlot() {
        platform::Vec2 marker = Ships().selection->PivotOnCanvas();
        for (int i = 0; i < ShipSelectController::kShipCount; ++i)
            if (Ships().shipsUIElement[static_cast<size_t>(i)]->PivotOnCanvas() == marker) return i;
        return -1;
    }
    ShipController* Spawned(int i) {
        return Ships().SpawnedShips()[static_cast<size_t>(i)]->GetComponent<ShipController>();
    }
    float LockTextAlpha() { return game.menu.lockText->color.a; }
};

}  // namespace

TEST_F(ShipSelectTest, AFreshRecordOffersTheFirstShipOnly) {
    LoadMenu();
    EXPECT_FALSE(LockShown(0));
    EXPECT_TRUE(LockShown(1));
    EXPECT_TRUE(LockShown(2));
    EXPECT_EQ(MarkedSlot(), 0);
    ASSERT_EQ(Ships().SpawnedShips().size(), 3u);
    EXPECT_EQ(gm->Ship(), Spawned(0));
    EXPECT_TRUE(Spawned(0)->gameObject().ActiveSelf());
    EXPECT_FALSE(Spawned(1)->gameObject().ActiveSelf());
    for (int i = 0; i < 3; ++i) {  // each slot shows its own ship's picture
        auto* image =
            Ships().shipsUIElement[static_cast<size_t>(i)]->gameObject().GetComponent<platform::UIImage>();
        EXPECT_EQ(image->sprite.image, Spawned(i)->shipSprite.image) << i;
    }
}

TEST_F(ShipSelectTest, StoredChoiceIsRestoredAndOneOutOfReachFallsBackToTheFirstShip) {
    struct Case {
        std::array<bool, 3> unlocked;
        uint8_t selected;
        int shown;
    } cases[] = {
        {{true, true, true}, 2, 2},   {{true, true, false}, 1, 1}, {{true, true, false}, 2, 0},  // locked
        {{true, true, true}, 3, 0},  // no such ship
        {{true, true, true}, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.selected));
        TALMO::Data d;
        d.unlockedShips = c.unlocked;
        d.selectedShip = c.selected;
        LoadMenu(d);
        EXPECT_EQ(MarkedSlot(), c.shown);
        EXPECT_EQ(gm->Ship(), Spawned(c.shown));
        EXPECT_EQ(Stored().selectedShip, c.selected);  // kept until the player chooses
        for (int i = 0; i < 3; ++i) EXPECT_EQ(LockShown(i), !c.unlocked[static_cast<size_t>(i)]);
    }
}

TEST_F(ShipSelectTest, PressingAnUnlockedShipChoosesAndSavesItOnceWithoutStartingAGame) {
    TALMO::Data d;
    d.unlockedShips = {true, true, false};
    LoadMenu(d);
    Tap(*game.menu.slots[0]);  // the ship already chosen: nothing changes, nothing is saved
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(gm->Ship(), Spawned(0));

    Tap(*game.menu.slots[1]);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Stored().selectedShip, 1);
    EXPECT_EQ(MarkedSlot(), 1);
    EXPECT_EQ(gm->Ship(), Spawned(1));
    EXPECT_TRUE(Spawned(1)->gameObject().ActiveSelf());
    EXPECT_FALSE(Spawned(0)->gameObject().ActiveSelf());
    EXPECT_FALSE(gm->GameStarted());
    EXPECT_TRUE(game.menu.root->ActiveSelf());

    LoadGame();  // the next scene load finds the choice
    Step();
    EXPECT_EQ(gm->Ship(), game.menu.ships->SpawnedShips()[1]->GetComponent<ShipController>());
}

TEST_F(ShipSelectTest, ALockedShipExplainsItselfAndTheTextFadesOutInFourSeconds) {
    LoadMenu();
    EXPECT_EQ(LockTextAlpha(), 0);
    Tap(*game.menu.slots[1]);
    EXPECT_EQ(game.menu.lockText->text, "Unlock this ship at 100k high score");
    EXPECT_NEAR(LockTextAlpha(), 1 - 1.0f / 60 * 0.25f, 1e-4);  // shown on the release, faded one frame
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(gm->Ship(), Spawned(0));
    EXPECT_EQ(MarkedSlot(), 0);

    Step(120);  // two seconds in, a second press makes it opaque again
    EXPECT_NEAR(LockTextAlpha(), 0.5f, 0.01f);
    Ships().SelectShip(1);
    EXPECT_EQ(LockTextAlpha(), 1);
    Step(239);
    EXPECT_GT(LockTextAlpha(), 0);
    Step(2);
    EXPECT_LE(LockTextAlpha(), 0);
    const float gone = LockTextAlpha();
    Step(60);
    EXPECT_EQ(LockTextAlpha(), gone);  // nothing changes once it is out

    Tap(*game.menu.slots[2]);
    EXPECT_EQ(game.menu.lockText->text, "Rate us to unlock this ship");
    EXPECT_GT(LockTextAlpha(), 0.99f);
    EXPECT_FALSE(gm->GameStarted());
}

TEST_F(ShipSelectTest, AShipUnlockedWhileTheMenuShowsCanBeChosenAtOnceAndKeepsItsLockIcon) {
    LoadMenu();
    TALMO::DataManager::StoredData().unlockedShips[2] = true;  // the rate prompt was pressed
    Tap(*game.menu.slots[2]);
    EXPECT_EQ(gm->Ship(), Spawned(2));
    EXPECT_EQ(Stored().selectedShip, 2);
    EXPECT_TRUE(LockShown(2));  // until the scene is loaded again
    LoadGame();
    Step();
    EXPECT_FALSE(game.menu.ships->locks[2]->ActiveSelf());
}
