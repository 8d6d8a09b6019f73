// The SDL mixer device on SDL's dummy driver (no sound card needed), and its silent fallback.
// Mixing runs on SDL's audio thread in real time, so the waits here are bounded polls.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "support/scene_fixture.h"

using platform::AudioClip;
using platform::AudioSource;

namespace {

std::shared_ptr<const AudioClip> Tone(float seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * AudioClip::SampleRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i / 50) % 2 ? 3000 : -3000);
    return std::make_shared<const AudioClip>("tone", std::move(samples));
}

// Polls until done() holds or the time runs out; true when done() held.
template <typename F>
bool WaitUntil(F done, Uint32 limitMs = 3000) {
    Uint64 end = SDL_GetTicks64() + limitMs;
    while (!done()) {
        if (SDL_GetTicks64() > end) return false;
        SDL_Delay(2);
    }
    return true;
}

// Sets SDL_AUDIODRIVER while it lives.
class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (previous)
            setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

  private:
    std::optional<std::string> previous;
};

// Whether a thread of this process has the name.
bool HasThread(const std::string& name) {
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) return true;
    }
    return false;
}

class SdlAudioTest : public SceneTest {
  protected:
    // Each test empties the scene before its device goes, so no source outlives the device it used.
    AudioSource& MakeSource(std::shared_ptr<const AudioClip> clip) {
        AudioSource& source = scene.CreateObject("source").AddComponent<AudioSource>();
        source.clip = std::move(clip);
        return source;
    }
};

TEST_F(SdlAudioTest, DummyDriverPlaysAndFinishesClips) {
    AudioDriver driver("dummy");
    platform::SdlAudioDevice device;
    ASSERT_TRUE(device.IsOpen());
    platform::AudioDevice::Install(&device);

    AudioSource& shortOne = MakeSource(Tone(0.05f));
    shortOne.Play();
    EXPECT_TRUE(shortOne.IsPlaying());
    EXPECT_TRUE(WaitUntil([&] { return !shortOne.IsPlaying(); }))
        << "a 50 ms clip was still playing after 3 s";

    // Told to loop right after Play (as the sound pool does), it keeps going until stopped.
    AudioSource& looping = MakeSource(Tone(0.02f));
    looping.Play();
    looping.SetLoop(true);
    Uint64 start = SDL_GetTicks64();
    WaitUntil([&] { return SDL_GetTicks64() - start > 100 || !looping.IsPlaying(); }, 1000);
    EXPECT_TRUE(looping.IsPlaying());
    looping.Stop();
    EXPECT_FALSE(looping.IsPlaying());

    scene.Load([](platform::Scene&) {});
}

TEST_F(SdlAudioTest, MixerChannelsGrowWithTheSources) {
    AudioDriver driver("dummy");
    platform::SdlAudioDevice device;
    ASSERT_TRUE(device.IsOpen());
    platform::AudioDevice::Install(&device);
    std::shared_ptr<const AudioClip> clip = Tone(2.0f);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) {
        sources.push_back(&MakeSource(clip));
        sources.back()->Play();
    }
    EXPECT_GE(device.ChannelCount(), 40);
    for (AudioSource* s : sources) EXPECT_TRUE(s->IsPlaying());
    scene.Load([](platform::Scene&) {});
}

TEST_F(SdlAudioTest, NoDeviceRunsSilentlyOnTheGameClockWithOneWarning) {
    AudioDriver driver("no-such-driver");
    platform::CapturingLogSink log;
    platform::SdlAudioDevice device;
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, "No audio device could be opened", true), 1);
    platform::AudioDevice::Install(&device);

    AudioSource& source = MakeSource(Tone(0.25f));
    source.Play();
    Step(3, 1.0f / 16.0f);
    EXPECT_TRUE(source.IsPlaying());
    Step(1, 1.0f / 16.0f);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(log.Lines().size(), 1u);
    scene.Load([](platform::Scene&) {});
}

// ALSA starts (its library is there) but has no device to open, as on a machine without a sound card:
// the device-watching thread SDL starts with it is stopped, not left to wake ten times a second.
TEST_F(SdlAudioTest, AFailedOpenLeavesNoThreadWatchingForDevices) {
    AudioDriver driver("alsa");
    auto device = std::make_unique<platform::SdlAudioDevice>();
    if (device->IsOpen()) GTEST_SKIP() << "this machine has a sound device";
    // Stopped while the device lives, so the game runs on without that thread.
    EXPECT_TRUE(WaitUntil([] { return SDL_WasInit(SDL_INIT_AUDIO) == 0; }));
    EXPECT_FALSE(HasThread("SDLHotplugALSA"));
    device.reset();
}

}  // namespace
