// A simple player for the headless runner: starts the game, then, before each row reaches the ship,
// steers under the column that is cheapest to open through that row and the one behind it (one it can
// open in time, from which the row behind can still be got through), stays there while the row
// passes, and keeps the pointer held. Once the way through that row is open it
// fetches a power-up that passes, when there is time to get back under the gap before the row.
#pragma once

#include "platform/scene.h"

class GameManager;
class ShipController;
class BlockController;

class GameBot {
  public:
    // Sets the pointer for the coming frame.
    void Steer(platform::Scene& scene);

  private:
    // Where the ship goes to put a main gun under the block at blockX.
    float AimMainGun(const ShipController& ship, float blockX) const;
    // Distance between a row's centre and the ship's at which they touch, with a margin.
    float RowReach(const ShipController& ship) const;
    // Where to go instead of gapX for a pickup about to pass (gapX itself when none is worth it).
    float PowerUpDetour(const ShipController& ship, float threatY, float gapX) const;

    GameManager* gameManager = nullptr;
    int loadSeen = 0;
    const BlockController* chosen = nullptr;  // the block the ship is shooting its way through
    float heldX = 0;                          // the gap chosen for the row level with the ship
};
