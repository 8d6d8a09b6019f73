// The game's sound effects, synthesized in code, and the audio source the sound pool is made of.
#pragma once

#include <vector>

#include "platform/scene.h"
#include "presentation/sound_controller.h"

// The clip table for SoundController::sounds: Shoot (three variants), BlockExplode (three variants),
// ShipExplode, Click and PowerUp. Made once per run, each clip's samples synthesized the first time it
// is played (the same samples every run); later calls share the same clips.
std::vector<AudioClipDictionary> MakeSoundClips();

// An object named "AudioSource" with one AudioSource component: the SoundController's pool item.
platform::Template MakeAudioSourceTemplate();
