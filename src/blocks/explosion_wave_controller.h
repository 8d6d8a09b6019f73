// A wave: a white sprite whose size and transparency follow authored curves over a fixed duration,
// scrolling with the field; it returns itself to the effect pool at the end. Spawned by dying blocks
// and by collected pickups.
#pragma once

#include "platform/curve.h"
#include "platform/effect_pool.h"
#include "platform/renderer.h"
#include "platform/scene.h"

class ExplosionWaveController : public platform::Component {
  public:
    // Authored settings.
    float duration = 1.0f;                            // lifetime in seconds
    platform::AnimationCurve scaleOverLifetime;       // uniform scale by normalised age [0, 1)
    platform::AnimationCurve colorAlphaOverLifetime;  // alpha by normalised age
    platform::SpriteRenderer* waveSprite = nullptr;   // draws the wave

    // Called by the spawner right after spawning.
    void Setup(float scrollSpeed);

    // Age in seconds since the last activation (read by tests).
    float Age() const { return _duration; }
    // World units per second given by the last Setup (read by tests).
    float ScrollSpeed() const { return scrollSpeed; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void UpdateVisual();

    float _duration = 0;
    float scrollSpeed = 0;
    platform::EffectPool* effectPool = nullptr;
};
