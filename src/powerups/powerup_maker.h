// The power-up spawner paired with a row. (Placeholder: filled in with the pickups.)
#pragma once

#include "platform/scene.h"

class GameManager;

class PowerupMaker : public platform::Component {
public:
    void Setup(GameManager& gm);
    void SelfUpdate();
};
