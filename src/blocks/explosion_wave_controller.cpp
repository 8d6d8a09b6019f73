/*
 * Plays one wave per activation: enabling restarts the age, each frame draws the curves at age
 * over duration, and the object goes back to the pool once its time is up.
 */
#include "blocks/explosion_wave_controller.h"

#include <cassert>

#include "platform/time.h"

void ExplosionWaveController::Awake() {
    RequireLink(waveSprite, "waveSprite");
    effectPool = platform::EffectPool::Of(scene());
}

void ExplosionWaveController::Setup(float newScrollSpeed) { scrollSpeed = newScrollSpeed; }

void ExplosionWaveController::OnEnable() {
    _duration = 0;
    UpdateVisual();
}

void ExplosionWaveController::UpdateVisual() {
    float t = _duration / duration;
    float s = scaleOverLifetime.Evaluate(t);
    transform().localScale = {s, s, s};
    waveSprite->color = {1, 1, 1, colorAlphaOverLifetime.Evaluate(t)};
}

void ExplosionWaveController::Update() {
    // The visual of a frame shows the age before this frame's advance.
    UpdateVisual();
    float dt = platform::Time::DeltaTime();
    transform().Translate({0, scrollSpeed * dt, 0});
    _duration += dt;
    // With a duration of 1 and frames of 0.4 s, ages 0, 0.4 and 0.8 are drawn; reaching 1.2
    // despawns undrawn.
    if (_duration >= duration) {
        _duration = 0;
        if (!effectPool) effectPool = platform::EffectPool::Of(scene());
        assert(effectPool && "ExplosionWaveController: the scene needs an EffectPool");
        effectPool->Despawn(gameObject());
    }
}
