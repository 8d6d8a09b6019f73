// The particle burst of a dead block: tinted with the block's full-health colour, scrolling with the
// field, and returned to the effect pool once its particles have lived their lifetime.
#pragma once

#include "platform/effect_pool.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/scene.h"

class ExplosionController : public platform::Component {
  public:
    // Authored: the burst on this effect (it plays when the instance is activated).
    platform::ParticleBurst* explosionParticles = nullptr;

    // Called by the spawner right after spawning: the particles take color (they are emitted on the
    // next frame), the effect scrolls at scrollSpeed and despawns after the particles' lifetime.
    void Setup(platform::Color color, float scrollSpeed);

    // World units per second given by the last Setup (read by tests).
    float ScrollSpeed() const { return scrollSpeed; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    platform::Routine DisableAfter(float startLifetime);

    float scrollSpeed = 0;
    platform::EffectPool* effectPool = nullptr;
};
