// Sound output: clips of PCM samples, the audio-source component that plays them, and the device
// interface that backends implement.
//
// An audio source asks the installed AudioDevice to play, stop and report on it. With no device
// installed, the headless device is used: a source plays for its clip's length on the game clock
// (Time::GameTime), a looping source until it is stopped. The SDL device mixes the clips for real and
// behaves like the headless one when no output device could be opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {

// A sound: mono 16-bit PCM at 44100 Hz. Immutable once made; share it through shared_ptr. A clip may
// be given the way to make its samples instead of the samples: they are made the first time they are
// asked for (on the frame thread), so sounds made in code cost nothing until one is played.
class AudioClip {
  public:
    static constexpr int SampleRate = 44100;

    AudioClip(std::string name, std::vector<int16_t> samples);
    // make gives sampleCount samples (a longer result is cut, a shorter one ends in silence).
    AudioClip(std::string name, size_t sampleCount, std::function<std::vector<int16_t>()> make);

    const std::string& Name() const { return name; }
    const std::vector<int16_t>& Samples() const;
    // Duration in seconds.
    float Length() const { return static_cast<float>(sampleCount) / static_cast<float>(SampleRate); }
    // Unique per clip made in this run (backends key their caches by it).
    uint64_t Id() const { return id; }
    // Whether the samples exist yet.
    bool Made() const { return !make; }

  private:
    std::string name;
    mutable std::vector<int16_t> samples;
    mutable std::function<std::vector<int16_t>()> make;
    size_t sampleCount;
    uint64_t id;
};

class AudioDevice;

// Plays one clip at a time. Stopped when its object is deactivated or destroyed.
class AudioSource : public Component {
  public:
    AudioSource() = default;
    ~AudioSource() override;

    std::shared_ptr<const AudioClip> clip;  // what Play starts
    float volume = 1;                       // 0..1, taken when Play starts

    // Starts the clip from its beginning (restarting it if playing). Does nothing without a clip or
    // while the source is not active and enabled.
    void Play();
    void Stop();
    bool IsPlaying() const;

    bool Loop() const { return loop; }
    // May change while playing: turning looping off lets the current pass finish.
    void SetLoop(bool value);

  protected:
    void OnDisable() override { Stop(); }

  private:
    friend class AudioDevice;
    bool loop = false;
    uint64_t voiceDevice = 0;  // serial of the device that gave the voice below (0: none)
    int voice = -1;
};

// Where audio sources are heard. One device is installed for the whole program; an installed device
// must stay installed (and alive) until the scenes whose sources used it are gone.
class AudioDevice {
  public:
    AudioDevice();
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Starts source.clip from its beginning with the source's volume and loop flag.
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual bool IsPlaying(const AudioSource& source) const = 0;
    // The loop flag of the source changed (it may be playing).
    virtual void LoopChanged(AudioSource& source) = 0;
    // The source is going away: stop it and forget it.
    virtual void Release(AudioSource& source) = 0;

    // Makes device the one every source uses from now on; null puts the headless default back.
    // The device is not owned. A device that is destroyed while installed uninstalls itself.
    static void Install(AudioDevice* device);
    static AudioDevice& Current();

  protected:
    // Voices are small per-source slots a device numbers from 0; a source keeps its voice until it
    // is released. Indices freed by released sources are reused first.
    // The voice of source on this device, or -1 if it has none here.
    int VoiceOf(const AudioSource& source) const;
    // The voice of source, given one if it has none here.
    int AcquireVoice(AudioSource& source);
    // Frees the voice of source (if it has one here); returns the freed index or -1.
    int ReleaseVoice(AudioSource& source);
    // One more than the highest voice index ever given.
    int VoiceCapacity() const { return voiceCount; }

  private:
    uint64_t serial;
    int voiceCount = 0;
    std::vector<int> freeVoices;
};

}  // namespace platform
