// Plays the shot sound when particles of its object's burst enter one of the burst's trigger volumes.
// Nothing sets it up by itself: a scene that uses it calls Setup with the game manager.
#pragma once

#include "platform/event.h"
#include "platform/particles.h"
#include "platform/scene.h"

class GameManager;
class SoundController;

class ParticleSpawnSensor : public platform::Component {
  public:
    // Takes the burst on this object and the game's sound controller; later calls only refresh them.
    void Setup(GameManager& gameManager);

  private:
    void OnParticleTrigger(int enteredCount);

    platform::ParticleBurst* ps = nullptr;
    SoundController* soundCtrl = nullptr;
    platform::Transform* cachedTransform = nullptr;
    bool subscribedToTrigger = false;
};
