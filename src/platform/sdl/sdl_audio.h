// The SDL audio device: clips mixed by SDL2_mixer, one mixer channel per audio source.
//
// Make one at start-up, install it, and keep it alive until the scene is gone:
//     platform::SdlAudioDevice audio;
//     platform::AudioDevice::Install(&audio);
// When no output device opens, one warning is logged and sources keep the headless timing, so the
// game runs the same, silently.
#pragma once

#include <memory>
#include <thread>

#include "platform/audio.h"

namespace platform {

class SdlAudioDevice final : public AudioDevice {
  public:
    // Opens the default output device (44100 Hz, 16-bit, stereo).
    SdlAudioDevice();
    ~SdlAudioDevice() override;

    // Whether an output device opened (false: silent, headless timing).
    bool IsOpen() const;
    // Mixer channels allocated so far (0 while silent).
    int ChannelCount() const;

    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;
    void LoopChanged(AudioSource& source) override;
    void Release(AudioSource& source) override;

  private:
    struct Mixer;
    std::unique_ptr<Mixer> mixer;  // null while silent
    std::unique_ptr<AudioDevice> silent;
    std::thread stopping;  // stops the audio subsystem after a failed open
};

}  // namespace platform
