// The headless audio device: no sound, only timing. A source plays for its clip's length on the game
// clock (Time::GameTime); a looping source plays until it is stopped. It is the default device when
// none is installed and the SDL device's stand-in when no output device opens, so it lives in this
// header alone and needs no library of its own.
#pragma once

#include <cmath>
#include <vector>

#include "platform/audio.h"
#include "platform/time.h"

namespace platform {

class HeadlessAudioDevice final : public AudioDevice {
  public:
    HeadlessAudioDevice() { voices.reserve(64); }

    void Play(AudioSource& source) override {
        size_t v = Slot(source);
        voices[v] = {Time::GameTimeExact(), source.clip ? source.clip->Length() : 0.0,
                     source.clip != nullptr};
    }
    void Stop(AudioSource& source) override {
        int v = VoiceOf(source);
        if (v >= 0) voices[static_cast<size_t>(v)].playing = false;
    }
    bool IsPlaying(const AudioSource& source) const override {
        int v = VoiceOf(source);
        if (v < 0) return false;
        const Voice& voice = voices[static_cast<size_t>(v)];
        if (!voice.playing) return false;
        return source.Loop() || Time::GameTimeExact() - voice.start < voice.length;
    }
    void LoopChanged(AudioSource& source) override {
        int v = VoiceOf(source);
        if (v < 0 || source.Loop()) return;
        // Looping turned off: the pass now under way is the last one.
        Voice& voice = voices[static_cast<size_t>(v)];
        double elapsed = Time::GameTimeExact() - voice.start;
        if (voice.playing && voice.length > 0 && elapsed >= voice.length)
            voice.start += std::floor(elapsed / voice.length) * voice.length;
    }
    void Release(AudioSource& source) override { ReleaseVoice(source); }

  private:
    struct Voice {
        double start = 0;   // game time the clip started
        double length = 0;  // seconds
        bool playing = false;
    };
    size_t Slot(AudioSource& source) {
        auto v = static_cast<size_t>(AcquireVoice(source));
        if (v >= voices.size()) voices.resize(v + 1);
        return v;
    }
    std::vector<Voice> voices;
};

}  // namespace platform
