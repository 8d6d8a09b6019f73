#include "scene/sound_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>

#include "platform/audio.h"

namespace {

constexpr float Rate = static_cast<float>(platform::AudioClip::SampleRate);
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// A small deterministic noise source (xorshift32), so the clips never depend on the game's random.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    // Uniform in [-1, 1].
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }

  private:
    uint32_t state;
};

// One-pole low-pass filter with a cutoff that may change every sample.
class LowPass {
  public:
    float Step(float x, float cutoffHz) {
        float a = 1.0f - std::exp(-TwoPi * cutoffHz / Rate);
        y += a * (x - y);
        return y;
    }

  private:
    float y = 0;
};

// Sweeps exponentially from `from` to `to` with the time constant tau (seconds).
float Glide(float from, float to, float t, float tau) { return to + (from - to) * std::exp(-t / tau); }

// Rises from 0 to 1 over `attack` seconds, then decays with the time constant tau.
float Envelope(float t, float attack, float tau) {
    float rise = attack > 0 ? std::min(t / attack, 1.0f) : 1.0f;
    return rise * std::exp(-std::max(t - attack, 0.0f) / tau);
}

float TimeOf(size_t i) { return static_cast<float>(i) / Rate; }

size_t SamplesIn(float seconds) { return static_cast<size_t>(seconds * Rate); }

std::vector<float> Buffer(float seconds) { return std::vector<float>(SamplesIn(seconds)); }

// Scales to the peak level (of full scale) and fades both ends so the clip starts and stops at rest.
std::vector<int16_t> Finish(std::vector<float> wave, float peak, float fadeInSeconds = 0.002f,
                            float fadeOutSeconds = 0.006f) {
    float highest = 0;
    for (float s : wave) highest = std::max(highest, std::abs(s));
    float gain = highest > 0 ? peak / highest : 0;
    size_t fadeIn = std::min(wave.size(), static_cast<size_t>(fadeInSeconds * Rate));
    size_t fadeOut = std::min(wave.size(), static_cast<size_t>(fadeOutSeconds * Rate));
    std::vector<int16_t> samples(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        float edge = 1;
        if (i < fadeIn)
            edge = std::min(edge, 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(i) /
                                                         static_cast<float>(fadeIn)));
        size_t fromEnd = wave.size() - 1 - i;
        if (fromEnd < fadeOut)
            edge = std::min(edge,
                            0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(fromEnd) /
                                                   static_cast<float>(fadeOut)));
        float v = std::clamp(wave[i] * gain * edge, -1.0f, 1.0f);
        samples[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return samples;
}

// A soft "pew": a rounded tone gliding down from `from` to `to`.
std::vector<int16_t> Shoot(float from, float to, float seconds) {
    std::vector<float> wave = Buffer(seconds);
    float phase = 0;
    for (size_t i = 0; i < wave.size(); ++i) {
        float t = TimeOf(i);
        phase += TwoPi * Glide(from, to, t, seconds * 0.3f) / Rate;
        float tone = std::sin(phase) + 0.25f * std::sin(2.0f * phase);
        wave[i] = tone * Envelope(t, 0.003f, seconds * 0.4f);
    }
    // Quiet: the guns fire several times a second for the whole game.
    return Finish(std::move(wave), 0.18f);
}

// A short crunch: noise whose brightness falls away over a low thump that drops in pitch.
std::vector<int16_t> BlockExplode(float seconds, float thumpHz, uint32_t seed) {
    std::vector<float> wave = Buffer(seconds);
    Noise noise(seed);
    LowPass filter;
    float phase = 0;
    for (size_t i = 0; i < wave.size(); ++i) {
        float t = TimeOf(i);
        float crunch = filter.Step(noise.Next(), Glide(4200.0f, 350.0f, t, seconds * 0.25f));
        phase += TwoPi * Glide(thumpHz, thumpHz * 0.3f, t, seconds * 0.3f) / Rate;
        float thump = std::sin(phase) * Envelope(t, 0.002f, seconds * 0.3f);
        wave[i] = 1.6f * crunch * Envelope(t, 0.002f, seconds * 0.22f) + 0.55f * thump;
    }
    return Finish(std::move(wave), 0.45f);
}

// A low rumble: dark noise with a few early crackles over a falling sub tone.
constexpr float kShipExplodeSeconds = 1.0f;
std::vector<int16_t> ShipExplode() {
    std::vector<float> wave = Buffer(kShipExplodeSeconds);
    Noise noise(0x5EED5417u);
    LowPass body, rumble, softCrackle;
    float phase = 0;
    for (size_t i = 0; i < wave.size(); ++i) {
        float t = TimeOf(i);
        float n = noise.Next();
        float dark = body.Step(n, Glide(1800.0f, 160.0f, t, 0.25f)) * Envelope(t, 0.004f, 0.32f);
        float deep = rumble.Step(n, 120.0f) * Envelope(t, 0.01f, 0.45f);
        phase += TwoPi * Glide(75.0f, 32.0f, t, 0.4f) / Rate;
        float sub = std::sin(phase) * Envelope(t, 0.006f, 0.4f);
        float crackle =
            softCrackle.Step(std::abs(n) > 0.985f ? 8.0f * n : 0.0f, 2500.0f) * Envelope(t, 0.0f, 0.12f);
        wave[i] = 1.4f * dark + 3.0f * deep + 0.6f * sub + 0.2f * crackle;
    }
    return Finish(std::move(wave), 0.55f, 0.003f, 0.04f);
}

// A dry tick.
constexpr float kClickSeconds = 0.03f;
std::vector<int16_t> Click() {
    std::vector<float> wave = Buffer(kClickSeconds);
    for (size_t i = 0; i < wave.size(); ++i) {
        float t = TimeOf(i);
        float tone = std::sin(TwoPi * 1900.0f * t) + 0.35f * std::sin(TwoPi * 3300.0f * t);
        wave[i] = tone * Envelope(t, 0.001f, 0.006f);
    }
    return Finish(std::move(wave), 0.28f, 0.001f, 0.004f);
}

// A rising four-note chime (G5 B5 D6 G6), each note ringing into the next.
constexpr float kPowerUpSeconds = 0.32f;
std::vector<int16_t> PowerUp() {
    constexpr float notes[] = {783.99f, 987.77f, 1174.66f, 1567.98f};
    constexpr float step = 0.06f;
    std::vector<float> wave = Buffer(kPowerUpSeconds);
    for (size_t i = 0; i < wave.size(); ++i) {
        float t = TimeOf(i);
        float sum = 0;
        for (size_t n = 0; n < std::size(notes); ++n) {
            float local = t - step * static_cast<float>(n);
            if (local < 0) break;
            float bell =
                std::sin(TwoPi * notes[n] * local) + 0.2f * std::sin(TwoPi * 2.0f * notes[n] * local);
            sum += bell * Envelope(local, 0.004f, 0.08f);
        }
        wave[i] = sum;
    }
    return Finish(std::move(wave), 0.32f, 0.002f, 0.02f);
}

// A clip made when first played.
std::shared_ptr<const platform::AudioClip> Clip(std::string name, float seconds,
                                                std::function<std::vector<int16_t>()> make) {
    return std::make_shared<const platform::AudioClip>(std::move(name), SamplesIn(seconds), std::move(make));
}

std::vector<AudioClipDictionary> Synthesize() {
    auto shoot = [](const char* name, float from, float to, float seconds) {
        return Clip(name, seconds, [=] { return Shoot(from, to, seconds); });
    };
    auto block = [](const char* name, float seconds, float thumpHz, uint32_t seed) {
        return Clip(name, seconds, [=] { return BlockExplode(seconds, thumpHz, seed); });
    };
    return {
        {SoundClipName::Shoot,
         {shoot("Shoot1", 1500.0f, 520.0f, 0.070f), shoot("Shoot2", 1300.0f, 460.0f, 0.080f),
          shoot("Shoot3", 1700.0f, 600.0f, 0.065f)}},
        {SoundClipName::BlockExplode,
         {block("BlockExplode1", 0.22f, 190.0f, 0xB10C0001u),
          block("BlockExplode2", 0.26f, 160.0f, 0xB10C0002u),
          block("BlockExplode3", 0.30f, 140.0f, 0xB10C0003u)}},
        {SoundClipName::ShipExplode, {Clip("ShipExplode", kShipExplodeSeconds, ShipExplode)}},
        {SoundClipName::Click, {Clip("Click", kClickSeconds, Click)}},
        {SoundClipName::PowerUp, {Clip("PowerUp", kPowerUpSeconds, PowerUp)}},
    };
}

}  // namespace

std::vector<AudioClipDictionary> MakeSoundClips() {
    static const std::vector<AudioClipDictionary> clips = Synthesize();
    return clips;
}

platform::Template MakeAudioSourceTemplate() {
    return [](platform::Scene& scene) -> platform::GameObject& {
        platform::GameObject& go = scene.CreateObject("AudioSource");
        go.AddComponent<platform::AudioSource>().volume = 0.9f;
        return go;
    };
}
