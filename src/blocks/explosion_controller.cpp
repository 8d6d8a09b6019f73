/*
 * Tints a spawned burst, scrolls it each frame and returns it to the effect pool after one
 * particle lifetime; Setup has to run for each spawn, as it sets the speed and starts that
 * countdown.
 */
#include "blocks/explosion_controller.h"

#include <cassert>

#include "platform/time.h"

void ExplosionController::Awake() {
    RequireLink(explosionParticles, "explosionParticles");
    effectPool = platform::EffectPool::Of(scene());
}

void ExplosionController::Setup(platform::Color color, float newScrollSpeed) {
    if (Stopped()) return;
    scrollSpeed = newScrollSpeed;
    explosionParticles->startColor = color;
    StartRoutine(DisableAfter(explosionParticles->startLifetime));
}

platform::Routine ExplosionController::DisableAfter(float startLifetime) {
    co_await platform::WaitSeconds{startLifetime};
    // A pool that was missing when Awake ran is looked up again here.
    if (!effectPool) effectPool = platform::EffectPool::Of(scene());
    assert(effectPool && "ExplosionController: the scene needs an EffectPool");
    effectPool->Despawn(gameObject());
}

void ExplosionController::Update() {
    transform().Translate({0, scrollSpeed * platform::Time::DeltaTime(), 0});
}
