// The ship breaking apart, for the eye only: when the ship's object is switched off during a game
// (which only its explosion does), a burst of sparks in the hull's colour and a ring are spawned
// where it was. It changes nothing of the game, and does nothing in a scene without a game manager
// or an effect pool.
#pragma once

#include "platform/effect_pool.h"
#include "platform/math.h"
#include "platform/scene.h"

class GameManager;

class ShipWreck : public platform::Component {
  public:
    // Authored settings.
    platform::EffectTemplate sparks;  // carries an ExplosionController
    platform::EffectTemplate ring;    // carries an ExplosionWaveController
    platform::Color color;            // the sparks' colour

    // How many wrecks this component has shown (read by tests).
    int Shown() const { return shown; }

  protected:
    void Start() override;
    void OnDisable() override;

  private:
    GameManager* gameManager = nullptr;
    int shown = 0;
};
