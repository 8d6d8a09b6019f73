/*
 * Forwards what a source is asked to do to the current device, which is the installed one or a
 * headless default made on first use. A source carries its voice index together with the serial of
 * the device that gave it, and a device uses the index only when that serial is its own. Clips
 * built from a function make their samples on the first Samples call.
 */
#include "platform/audio.h"

#include <atomic>

#include "platform/headless/headless_audio.h"

namespace platform {

namespace {
std::atomic<uint64_t> nextClipId{1};
// Starts at 1 because a source holds 0 while it has no voice.
std::atomic<uint64_t> nextDeviceSerial{1};
AudioDevice* installed = nullptr;

AudioDevice& DefaultDevice() {
    // Never destroyed, so sources that outlive static destruction order still find it.
    static HeadlessAudioDevice* device = new HeadlessAudioDevice;
    return *device;
}
}  // namespace

// ---------------------------------------------------------------- AudioClip

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples)
    : name(std::move(name)),
      samples(std::move(samples)),
      sampleCount(this->samples.size()),
      id(nextClipId++) {}

AudioClip::AudioClip(std::string name, size_t sampleCount, std::function<std::vector<int16_t>()> make)
    : name(std::move(name)), make(std::move(make)), sampleCount(sampleCount), id(nextClipId++) {}

const std::vector<int16_t>& AudioClip::Samples() const {
    if (make) {
        samples = make();
        // Length is worked out from sampleCount before the samples exist, so the result is made to
        // match it: for a count of 100, 80 samples gain 20 zeros. Clearing make afterwards keeps
        // the function from running again.
        samples.resize(sampleCount);
        make = nullptr;
    }
    return samples;
}

// ---------------------------------------------------------------- AudioSource

AudioSource::~AudioSource() { AudioDevice::Current().Release(*this); }

void AudioSource::Play() {
    if (!clip || !IsActiveAndEnabled()) return;
    AudioDevice::Current().Play(*this);
}

void AudioSource::Stop() { AudioDevice::Current().Stop(*this); }

bool AudioSource::IsPlaying() const { return AudioDevice::Current().IsPlaying(*this); }

void AudioSource::SetLoop(bool value) {
    if (loop == value) return;
    loop = value;
    AudioDevice::Current().LoopChanged(*this);
}

// ---------------------------------------------------------------- AudioDevice

AudioDevice::AudioDevice() : serial(nextDeviceSerial++) {}

AudioDevice::~AudioDevice() {
    if (installed == this) installed = nullptr;
}

void AudioDevice::Install(AudioDevice* device) { installed = device; }

AudioDevice& AudioDevice::Current() { return installed ? *installed : DefaultDevice(); }

int AudioDevice::VoiceOf(const AudioSource& source) const {
    return source.voiceDevice == serial ? source.voice : -1;
}

int AudioDevice::AcquireVoice(AudioSource& source) {
    if (source.voiceDevice == serial) return source.voice;
    int v;
    if (!freeVoices.empty()) {
        v = freeVoices.back();
        freeVoices.pop_back();
    } else {
        v = voiceCount++;
    }
    source.voiceDevice = serial;
    source.voice = v;
    return v;
}

int AudioDevice::ReleaseVoice(AudioSource& source) {
    if (source.voiceDevice != serial) return -1;
    int v = source.voice;
    // The last index freed is the first reused: after voices 0, 1 and 2, releasing 0 and then 2
    // gives out 2, then 0, then 3.
    freeVoices.push_back(v);
    source.voiceDevice = 0;
    source.voice = -1;
    return v;
}

}  // namespace platform
