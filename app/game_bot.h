// A simple player for the headless runner: starts the game, then steers under the nearest row's
// gap, or its weakest block, and keeps the pointer held.
#pragma once

#include "platform/scene.h"

class GameManager;

class GameBot {
  public:
    // Sets the pointer for the coming frame.
    void Steer(platform::Scene& scene);

  private:
    GameManager* gameManager = nullptr;
    int loadSeen = 0;
};
