// A row of blocks that scrolls down, recycles 12 units up with fresh health, and refits after the
// view widens. (Placeholder: filled in with the blocks.)
#pragma once

#include "platform/scene.h"

class GameManager;

class BlocksMaker : public platform::Component {
public:
    // Called once per game by GameManager::StartGame.
    void Setup(GameManager& gameManager);
    // Called every frame of a started game by the game manager.
    void SelfUpdate();
};
