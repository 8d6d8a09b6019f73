// Plays the game's sound effects from a pool of ready-made audio sources.
//
// Callers name a sound (SoundClipName) and, optionally, a world position; the controller picks one of
// the clips authored for that name, takes an idle source from its pool, plays the clip on it and takes
// the source back in the first frame after it has finished. Nothing plays while the save record's
// Sound flag is off. Sources are made in advance; the pool only grows (with a warning) when it runs dry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/instance_pool.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "presentation/sound_clip_name.h"

// Which clips belong to a name (authored). Every entry needs at least one clip.
struct AudioClipDictionary {
    SoundClipName name = SoundClipName::None;
    std::vector<std::shared_ptr<const platform::AudioClip>> audio;
};

// One pooled audio source: the instance's transform, its source and its scene object.
struct AudioProvider {
    platform::Transform* transform = nullptr;
    platform::AudioSource* source = nullptr;
    platform::GameObject* go = nullptr;
};

// The pool of audio sources, made from a template, on the platform's instance pool. Idle sources are
// inactive; the one returned last is handed out first.
class InternalSoundCache {
  public:
    // Makes size idle sources in scene (at least one).
    InternalSoundCache(platform::Scene& scene, platform::Template itemTemplate, int32_t size);

    // Hands out an active source placed at position (in its parent's space when isLocal, else in the
    // world). An empty pool first grows by its initial size and logs a warning.
    platform::AudioSource& Spawn(platform::Vec3 position, bool isLocal);
    // Takes back a source handed out by Spawn and deactivates it; anything else is refused with a warning.
    void Return(platform::AudioSource& audioSource);
    // Makes sources up front until the pool holds at least total.
    void Reserve(int32_t total) { cache.Reserve(total); }

    // Sources waiting on the stack.
    int IdleCount() const { return cache.IdleCount(); }
    // Sources handed out and not yet returned.
    int InUseCount() const { return cache.TakenCount(); }
    // Every source the pool has made.
    int Count() const { return cache.Count(); }

  private:
    platform::InstancePool<AudioProvider> cache;
};

class SoundController : public platform::Component {
  public:
    // Authored settings, set by the scene.
    std::vector<AudioClipDictionary> sounds;  // names must be unique
    platform::Template audioSourceTemplate;   // an object with one AudioSource; the pool's item
    int32_t initialPoolSize = 15;             // sources made at start, and added each time the pool runs dry

    // A one-shot sound at the world origin.
    void Play(SoundClipName clipToPlay);
    // A one-shot sound with its source at a world position.
    void PlayAt(SoundClipName clipToPlay, platform::Vec3 position);
    // A looping sound at the world origin, registered under its name until StopMusic. A name that is
    // already looping has its old source stopped and replaced.
    void PlayMusic(SoundClipName clipToPlay);
    // Stops the looping sound of that name, or every looping sound for None.
    void StopMusic(SoundClipName name);
    // Bound to UI buttons: Play(Click).
    void OnClick();

    // Read by tests.
    const InternalSoundCache& SoundCache() const { return *internalSoundCache; }
    const std::vector<platform::AudioSource*>& ActiveSources() const { return activeAudioSources; }
    platform::AudioSource* LoopingSource(SoundClipName name) const;

  protected:
    void Awake() override;
    // Returns the one-shots that have stopped playing to the pool.
    void Update() override;

  private:
    // The clip to play for a name that has clips: the only one, or one at random.
    std::shared_ptr<const platform::AudioClip> GetClipByEnum(SoundClipName clipToPlay) const;
    void InternalPlay(SoundClipName clipToPlay, platform::Vec3 position, bool loops);
    bool HasClips(SoundClipName name) const;
    void StopLoop(platform::AudioSource*& source);

    std::array<std::vector<std::shared_ptr<const platform::AudioClip>>, SoundClipNameCount> cachedSounds;
    std::unique_ptr<InternalSoundCache> internalSoundCache;
    std::vector<platform::AudioSource*> activeAudioSources;                  // one-shots now playing
    std::array<platform::AudioSource*, SoundClipNameCount> loopingSounds{};  // by name; null: none
};
