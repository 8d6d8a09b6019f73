#include "scene/ship_wreck.h"

#include "blocks/explosion_controller.h"
#include "blocks/explosion_wave_controller.h"
#include "core/game_manager.h"

void ShipWreck::Start() {
    gameManager = scene().FindObjectOfType<GameManager>();
    // The wreck's effects are made now, so the frame the ship explodes in builds none.
    if (platform::EffectPool* pool = platform::EffectPool::Of(scene())) {
        if (ring) pool->Reserve(ring, 1);
        if (sparks) pool->Reserve(sparks, 1);
    }
}

void ShipWreck::OnDisable() {
    // The chooser hides spare ships before any game; only a ship leaving a running game is a wreck.
    if (!gameManager || !gameManager->GameStarted()) return;
    platform::EffectPool* pool = platform::EffectPool::Of(scene());
    if (!pool) return;
    platform::Vec3 at = transform().Position();
    // The ship stays put on the screen, so its wreck does not scroll with the field.
    if (ring) {
        platform::GameObject& wave = pool->Spawn(ring, at + platform::Vec3{0, 0, 1});
        if (auto* controller = wave.GetComponent<ExplosionWaveController>()) controller->Setup(0);
    }
    if (sparks) {
        platform::GameObject& burst = pool->Spawn(sparks, at + platform::Vec3{0, 0, -1});
        if (auto* controller = burst.GetComponent<ExplosionController>()) controller->Setup(color, 0);
    }
    ++shown;
}
