// Audio sources on the headless device: timing on the game clock, looping, stopping, and routing to
// an installed device.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/scene_fixture.h"

using platform::AudioClip;
using platform::AudioSource;

namespace {

constexpr float Frame = 1.0f / 16.0f;  // exact in binary, so pass boundaries land on frames

std::shared_ptr<const AudioClip> ClipOf(float seconds) {
    return std::make_shared<const AudioClip>(
        "test", std::vector<int16_t>(static_cast<size_t>(seconds * AudioClip::SampleRate)));
}

class AudioSourceTest : public SceneTest {
  protected:
    AudioSource& MakeSource(float clipSeconds = 0.25f) {
        AudioSource& source = scene.CreateObject("source").AddComponent<AudioSource>();
        source.clip = ClipOf(clipSeconds);
        return source;
    }
};

TEST_F(AudioSourceTest, ClipLengthFollowsSampleCount) {
    EXPECT_FLOAT_EQ(ClipOf(1.0f)->Length(), 1.0f);
    EXPECT_FLOAT_EQ(ClipOf(0.25f)->Length(), 0.25f);
    EXPECT_NE(ClipOf(1.0f)->Id(), ClipOf(1.0f)->Id());
}

TEST_F(AudioSourceTest, AClipGivenItsMakerMakesItsSamplesOnceWhenFirstAskedFor) {
    int made = 0;
    AudioClip clip("made", 4, [&made] {
        ++made;
        return std::vector<int16_t>{1, 2, 3, 4, 5, 6};
    });
    EXPECT_FLOAT_EQ(clip.Length(), 4.0f / AudioClip::SampleRate);  // known before they are made
    EXPECT_FALSE(clip.Made());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip.Samples(), (std::vector<int16_t>{1, 2, 3, 4}));  // cut to the count it was given
    EXPECT_EQ(clip.Samples(), (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_TRUE(clip.Made());
    EXPECT_EQ(made, 1);

    AudioClip shortClip("short", 3, [] { return std::vector<int16_t>{7}; });
    EXPECT_EQ(shortClip.Samples(), (std::vector<int16_t>{7, 0, 0}));  // ends in silence
    // Playing on the headless device goes by the length alone: nothing is made.
    AudioSource& source = scene.CreateObject("lazy").AddComponent<AudioSource>();
    auto unplayed =
        std::make_shared<const AudioClip>("unplayed", 441, [] { return std::vector<int16_t>(441); });
    source.clip = unplayed;
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FALSE(unplayed->Made());
}

TEST_F(AudioSourceTest, OneShotPlaysForItsLengthOnTheGameClock) {
    AudioSource& source = MakeSource(0.25f);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    Step(3, Frame);
    EXPECT_TRUE(source.IsPlaying());
    Step(1, Frame);
    EXPECT_FALSE(source.IsPlaying());
    // Play again starts from the beginning.
    source.Play();
    Step(3, Frame);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, LoopingPlaysUntilStoppedAndTurningItOffFinishesThePass) {
    AudioSource& source = MakeSource(0.25f);
    source.Play();
    source.SetLoop(true);
    Step(6, Frame);  // 0.375 s: inside the second pass
    EXPECT_TRUE(source.IsPlaying());
    source.SetLoop(false);
    Step(1, Frame);
    EXPECT_TRUE(source.IsPlaying());
    Step(1, Frame);  // 0.5 s: the second pass is over
    EXPECT_FALSE(source.IsPlaying());

    source.SetLoop(true);
    source.Play();
    Step(20, Frame);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, InactiveSourcesDoNotPlayAndDeactivationStops) {
    AudioSource& source = MakeSource();
    source.Play();
    source.gameObject().SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.gameObject().SetActive(true);
    source.clip = nullptr;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

// Counts what reaches it; plays nothing.
class RecordingDevice : public platform::AudioDevice {
  public:
    void Play(AudioSource& source) override { ++plays, AcquireVoice(source); }
    void Stop(AudioSource&) override { ++stops; }
    bool IsPlaying(const AudioSource& source) const override { return VoiceOf(source) >= 0; }
    void LoopChanged(AudioSource&) override {}
    void Release(AudioSource& source) override { released += ReleaseVoice(source) >= 0; }
    int plays = 0, stops = 0, released = 0;
};

TEST_F(AudioSourceTest, SourcesUseTheInstalledDeviceUntilItGoes) {
    {
        RecordingDevice device;
        platform::AudioDevice::Install(&device);
        AudioSource& source = MakeSource();
        source.Play();
        EXPECT_EQ(device.plays, 1);
        EXPECT_TRUE(source.IsPlaying());
        scene.Destroy(source.gameObject());
        Step();
        EXPECT_EQ(device.released, 1);
    }
    // The destroyed device uninstalled itself: timing is headless again.
    AudioSource& source = MakeSource(0.25f);
    source.Play();
    Step(4, Frame);
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
