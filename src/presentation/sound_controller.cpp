/*
 * Turns a sound name into a playing source taken from a pool. Awake copies the authored clips into
 * an array indexed by name and builds the pool. The play calls pass HasClips and then
 * InternalPlay, which picks a clip, starts it and files the source in activeAudioSources or, for a
 * loop, in loopingSounds. Update gives finished one-shots back, while a loop goes back only
 * through StopLoop. A source must leave its list when it is returned, or it would be handed back
 * twice.
 */
#include "presentation/sound_controller.h"

#include <algorithm>
#include <cassert>

#include "persistence/data_manager.h"
#include "platform/authoring.h"
#include "platform/log.h"
#include "platform/random.h"

namespace {
// Gives -1 for a value outside the enum, such as one cast from a stray integer, so that it can be
// rejected before it is used as an index. None is accepted and maps to 5, which has its own place
// in the arrays.
int IndexOf(SoundClipName name) {
    auto i = static_cast<int>(name);
    return i >= 0 && i < SoundClipNameCount ? i : -1;
}
}  // namespace

// ---------------------------------------------------------------- InternalSoundCache

InternalSoundCache::InternalSoundCache(platform::Scene& scene, platform::Template itemTemplate, int32_t size)
    : cache(
          scene, std::move(itemTemplate),
          [](platform::GameObject& go) {
              auto* source = go.GetComponent<platform::AudioSource>();
              assert(source && "the audioSourceTemplate must make an object with an AudioSource");
              return AudioProvider{&go.transform, source, &go};
          },
          size, "Audio Internal Cache Resized! Use a bigger initial size to avoid resizing during game") {
    cache.Reserve(std::max(size, 1));
}

platform::AudioSource& InternalSoundCache::Spawn(platform::Vec3 position, bool isLocal) {
    return *cache
                .Take([&](AudioProvider& provider) {
                    if (isLocal)
                        provider.transform->localPosition = position;
                    else
                        provider.transform->SetPosition(position);
                })
                .source;
}

void InternalSoundCache::Return(platform::AudioSource& audioSource) {
    if (cache.Return(audioSource.gameObject()) != platform::PoolReturn::Returned)
        platform::Log::Warning("Tried to return to cache an foreign item!");
}

// ---------------------------------------------------------------- SoundController

void SoundController::Awake() {
    for (const AudioClipDictionary& entry : sounds) {
        int i = IndexOf(entry.name);
        // The asserts stop a debug build; where NDEBUG removes them, the check before the
        // assignment handles the same cases.
        assert(i >= 0 && cachedSounds[static_cast<size_t>(i)].empty() &&
               "each name may appear once in sounds");
        assert(!entry.audio.empty() && "every entry of sounds needs at least one clip");
        // A repeated name keeps its first clips; an entry without clips stays unplayable.
        if (i < 0 || !cachedSounds[static_cast<size_t>(i)].empty()) continue;
        cachedSounds[static_cast<size_t>(i)] = entry.audio;
    }
    if (!RequireLink(audioSourceTemplate, "audioSourceTemplate")) return;
    initialPoolSize = platform::RequireAtLeast(*this, "initialPoolSize", initialPoolSize, 1, 15,
                                               "the pool of audio sources needs at least one");
    internalSoundCache = std::make_unique<InternalSoundCache>(scene(), audioSourceTemplate, initialPoolSize);
    activeAudioSources.clear();
    activeAudioSources.reserve(static_cast<size_t>(internalSoundCache->Count()));
    loopingSounds.fill(nullptr);
}

void SoundController::Update() {
    // Walking from the back means an erase shifts only entries already visited, so none is
    // skipped. The test runs before the decrement: three sources are visited as 2, 1, 0, and an
    // empty list not at all.
    for (size_t i = activeAudioSources.size(); i-- > 0;) {
        platform::AudioSource* source = activeAudioSources[i];
        if (source->IsPlaying()) continue;
        internalSoundCache->Return(*source);
        // Keep the others in start order: later frames return them last-started first, and that
        // order decides which source the pool hands out next.
        activeAudioSources.erase(activeAudioSources.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void SoundController::Play(SoundClipName clipToPlay) {
    if (HasClips(clipToPlay)) InternalPlay(clipToPlay, {}, false);
}

void SoundController::PlayAt(SoundClipName clipToPlay, platform::Vec3 position) {
    if (HasClips(clipToPlay)) InternalPlay(clipToPlay, position, false);
}

void SoundController::PlayMusic(SoundClipName clipToPlay) {
    if (HasClips(clipToPlay)) InternalPlay(clipToPlay, {}, true);
}

void SoundController::StopMusic(SoundClipName name) {
    if (name == SoundClipName::None) {
        // Taken by reference so that StopLoop clears the array entry itself; a copy would leave a
        // pointer to a source already back in the pool.
        for (platform::AudioSource*& source : loopingSounds) StopLoop(source);
        return;
    }
    int i = IndexOf(name);
    if (i >= 0) StopLoop(loopingSounds[static_cast<size_t>(i)]);
}

void SoundController::OnClick() { Play(SoundClipName::Click); }

platform::AudioSource* SoundController::LoopingSource(SoundClipName name) const {
    int i = IndexOf(name);
    return i >= 0 ? loopingSounds[static_cast<size_t>(i)] : nullptr;
}

std::shared_ptr<const platform::AudioClip> SoundController::GetClipByEnum(SoundClipName clipToPlay) const {
    // The name must have passed HasClips: a -1 cast to size_t would index far outside the array,
    // and an empty list has no clip to pick.
    const auto& clips = cachedSounds[static_cast<size_t>(IndexOf(clipToPlay))];
    if (clips.size() == 1) return clips.front();
    // The upper bound of the integer Range is excluded, so three clips give 0, 1 or 2.
    return clips[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(clips.size())))];
}

void SoundController::InternalPlay(SoundClipName clipToPlay, platform::Vec3 position, bool loops) {
    if (Stopped()) return;
    // The flag is read at each start; this check leaves sounds that are already playing alone.
    if (!TALMO::DataManager::StoredData().Sound) return;

    platform::AudioSource& source = internalSoundCache->Spawn(position, false);
    source.clip = GetClipByEnum(clipToPlay);
    source.Play();
    source.SetLoop(loops);

    if (!loops) {
        // Spawn has already run, so Count includes any growth it caused. If 15 one-shots use up a
        // pool of 15, the next one makes it grow to 30, and the list reserves 30 in one step.
        if (activeAudioSources.size() == activeAudioSources.capacity())
            activeAudioSources.reserve(static_cast<size_t>(internalSoundCache->Count()));
        activeAudioSources.push_back(&source);
        return;
    }
    // The old loop is stopped before its entry is overwritten; otherwise it would play on with
    // nothing left pointing to it. The new source was taken while the old one was still out, so
    // the two are different sources.
    platform::AudioSource*& registered = loopingSounds[static_cast<size_t>(IndexOf(clipToPlay))];
    StopLoop(registered);
    registered = &source;
}

bool SoundController::HasClips(SoundClipName name) const {
    int i = IndexOf(name);
    return i >= 0 && !cachedSounds[static_cast<size_t>(i)].empty();
}

// A null entry means that nothing loops under that name, so stopping it does nothing. Clearing the
// pointer at the end makes a second stop harmless, as the source is not returned again.
void SoundController::StopLoop(platform::AudioSource*& source) {
    if (!source) return;
    source->Stop();
    internalSoundCache->Return(*source);
    source = nullptr;
}
