/*
 * Ties a burst's trigger event to the shot sound, played once per event at this object's position,
 * however many particles entered; it stays silent until Setup has run.
 */
#include "blocks/particle_spawn_sensor.h"

#include <cassert>

#include "core/game_manager.h"
#include "presentation/sound_controller.h"

void ParticleSpawnSensor::Setup(GameManager& gameManager) {
    ps = gameObject().GetComponent<platform::ParticleBurst>();
    assert(ps && "ParticleSpawnSensor: its object needs a ParticleBurst");
    soundCtrl = gameManager.GetSoundController();
    cachedTransform = &transform();
    // A second subscription would play the sound twice per event.
    if (!subscribedToTrigger)
        ps->OnParticleTrigger.Subscribe(*this, [this](int entered) { OnParticleTrigger(entered); });
    subscribedToTrigger = true;
}

void ParticleSpawnSensor::OnParticleTrigger(int enteredCount) {
    if (enteredCount > 0 && soundCtrl) soundCtrl->PlayAt(SoundClipName::Shoot, cachedTransform->Position());
}
