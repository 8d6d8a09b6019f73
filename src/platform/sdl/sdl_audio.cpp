#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/log.h"
#include "platform/sdl/library_noise.h"

namespace platform {

namespace {
constexpr int OutputChannels = 2;
constexpr int ChunkFrames = 512;  // ~12 ms of latency at 44100 Hz
constexpr int MinMixerChannels = 16;

}  // namespace

// The open mixer: converted clips and the state of each source's channel (voice i plays on channel i).
struct SdlAudioDevice::Mixer {
    struct Chunk {
        std::shared_ptr<const AudioClip> clip;
        std::vector<Uint8> pcm;  // the clip in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        std::shared_ptr<const AudioClip> clip;  // keeps the clip's chunk alive while it may play
        Mix_Chunk* chunk = nullptr;
        Uint64 startTicks = 0;
    };

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    int mixerChannels = 0;
    std::vector<Chunk> chunks;
    std::vector<Voice> voices;

    ~Mixer() {
        Mix_HaltChannel(-1);
        for (Chunk& c : chunks) Mix_FreeChunk(c.chunk);
    }

    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
        for (Chunk& c : chunks)
            if (c.clip->Id() == clip->Id()) return c.chunk;
        // Forget clips nobody holds any more (a reloaded scene may bring new ones).
        std::erase_if(chunks, [](Chunk& c) {
            if (c.clip.use_count() > 1) return false;
            Mix_FreeChunk(c.chunk);
            return true;
        });
        Chunk made;
        made.clip = clip;
        const std::vector<int16_t>& samples = clip->Samples();
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, AudioClip::SampleRate, format,
                              static_cast<Uint8>(channels), frequency) < 0)
            return nullptr;
        auto bytes = static_cast<int>(samples.size() * sizeof(int16_t));
        made.pcm.resize(static_cast<size_t>(bytes) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
        std::copy_n(reinterpret_cast<const Uint8*>(samples.data()), bytes, made.pcm.data());
        Uint32 length = static_cast<Uint32>(bytes);
        if (cvt.needed) {
            cvt.buf = made.pcm.data();
            cvt.len = bytes;
            if (SDL_ConvertAudio(&cvt) < 0) return nullptr;
            length = static_cast<Uint32>(cvt.len_cvt);
        }
        made.pcm.resize(length);
        made.chunk = Mix_QuickLoad_RAW(made.pcm.data(), length);
        if (!made.chunk) return nullptr;
        chunks.push_back(std::move(made));
        return chunks.back().chunk;
    }

    void EnsureChannel(int channel) {
        if (channel < mixerChannels) return;
        mixerChannels = Mix_AllocateChannels(std::max({channel + 1, MinMixerChannels, mixerChannels * 2}));
        if (static_cast<size_t>(mixerChannels) > voices.size())
            voices.resize(static_cast<size_t>(mixerChannels));
    }
};

SdlAudioDevice::SdlAudioDevice() {
    std::string failure;
    sdl::RouteLibraryMessagesToLog();
    // (Mix_GetError is SDL_GetError.)
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!started || Mix_OpenAudio(AudioClip::SampleRate, AUDIO_S16SYS, OutputChannels, ChunkFrames) < 0)
        failure = SDL_GetError();
    if (!failure.empty()) {
        Log::Warning("No audio device could be opened (" + failure + "); the game runs without sound");
        silent = std::make_unique<HeadlessAudioDevice>();
#ifndef __EMSCRIPTEN__
        // Nothing is left for the audio subsystem to do, but SDL's ALSA backend keeps a thread watching
        // for devices: it wakes every 100 ms and lists the devices every 5 s, which on a machine without
        // sound took a tenth of a core and set back frames that were due. Stopping the subsystem joins
        // that thread, up to 100 ms, so it is stopped on a thread of its own rather than holding up the
        // start; only the audio subsystem's own state is touched there.
        if (started) stopping = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
#endif
        return;
    }
    mixer = std::make_unique<Mixer>();
    Mix_QuerySpec(&mixer->frequency, &mixer->format, &mixer->channels);
    mixer->mixerChannels = Mix_AllocateChannels(0);
    mixer->EnsureChannel(0);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (stopping.joinable()) stopping.join();
    if (!mixer) return;
    mixer.reset();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::IsOpen() const { return mixer != nullptr; }

int SdlAudioDevice::ChannelCount() const { return mixer ? mixer->mixerChannels : 0; }

void SdlAudioDevice::Play(AudioSource& source) {
    if (!mixer) return silent->Play(source);
    int channel = AcquireVoice(source);
    mixer->EnsureChannel(channel);
    Mixer::Voice& voice = mixer->voices[static_cast<size_t>(channel)];
    voice.clip = source.clip;
    voice.chunk = source.clip ? mixer->ChunkFor(source.clip) : nullptr;
    voice.startTicks = SDL_GetTicks64();
    if (!voice.chunk) {
        Mix_HaltChannel(channel);
        return;
    }
    float volume = std::clamp(source.volume, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, voice.chunk, source.Loop() ? -1 : 0);
}

void SdlAudioDevice::Stop(AudioSource& source) {
    if (!mixer) return silent->Stop(source);
    int channel = VoiceOf(source);
    if (channel >= 0) Mix_HaltChannel(channel);
}

bool SdlAudioDevice::IsPlaying(const AudioSource& source) const {
    if (!mixer) return silent->IsPlaying(source);
    int channel = VoiceOf(source);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlAudioDevice::LoopChanged(AudioSource& source) {
    if (!mixer) return silent->LoopChanged(source);
    int channel = VoiceOf(source);
    if (channel < 0 || !Mix_Playing(channel)) return;
    Mixer::Voice& voice = mixer->voices[static_cast<size_t>(channel)];
    if (source.Loop()) {
        // The mixer fixes the loop count when a channel starts, so start again, looping. Sources are
        // normally told to loop right after Play, before anything has been heard.
        Mix_PlayChannel(channel, voice.chunk, -1);
        voice.startTicks = SDL_GetTicks64();
        return;
    }
    // Let the pass under way finish.
    double length = voice.clip->Length();
    if (length <= 0) return;
    double elapsed = static_cast<double>(SDL_GetTicks64() - voice.startTicks) / 1000.0;
    double remaining = length - std::fmod(elapsed, length);
    Mix_ExpireChannel(channel, std::max(1, static_cast<int>(std::ceil(remaining * 1000.0))));
}

void SdlAudioDevice::Release(AudioSource& source) {
    if (!mixer) return silent->Release(source);
    int channel = ReleaseVoice(source);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    mixer->voices[static_cast<size_t>(channel)] = {};
}

}  // namespace platform
