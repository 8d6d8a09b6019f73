// The sound controller and its pool of audio sources, on the headless audio device (sources play for
// their clip's length on the game clock).
#include "presentation/sound_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "persistence/data_manager.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "scene/sound_clips.h"
#include "support/scene_fixture.h"
#include "support/temp_data_dir.h"

using platform::AudioClip;
using platform::AudioSource;
using platform::LogLevel;
using ClipRef = std::shared_ptr<const AudioClip>;

namespace {

// A clip of 0.125 s lasts two of these frames, one of 0.25 s four and one of 0.5 s eight; the step
// counts below rest on this.
constexpr float Frame = 1.0f / 16.0f;  // exact in binary, so clip ends land on frames
// This and the next text must match what the pool logs word for word, or the counts come out as 0.
constexpr const char* ResizeWarning =
    "Audio Internal Cache Resized! Use a bigger initial size to avoid resizing during game";
constexpr const char* ForeignWarning = "Tried to return to cache an foreign item!";

// Silent samples, seconds times the sample rate of them with any fraction cut off. Only the length
// and the name matter to the tests.
ClipRef ClipOf(const std::string& name, float seconds) {
    return std::make_shared<const AudioClip>(
        name, std::vector<int16_t>(static_cast<size_t>(seconds * AudioClip::SampleRate)));
}

// Each test builds its scene first, through Build or BuildOneClipEach, or makes a pool of its own
// in the fixture's scene. Time moves only when a test steps, so sounds end at known frames.
class SoundControllerTest : public SceneTest {
  protected:
    // Replaces the built scene with an empty one while dataDir still exists: members are destroyed
    // after this body has run, and the base fixture after them.
    ~SoundControllerTest() override {
        scene.Load([](platform::Scene&) {});
    }

    // A store and a controller with the given clips (quarter-second clips unless told otherwise).
    SoundController& Build(std::vector<AudioClipDictionary> sounds, int32_t poolSize = 15) {
        scene.Load([&](platform::Scene& s) {
            s.CreateObject("DataManager").AddComponent<TALMO::DataManager>();
            SoundController& c = s.CreateObject("SoundController").AddComponent<SoundController>();
            c.sounds = sounds;
            c.audioSourceTemplate = MakeAudioSourceTemplate();
            c.initialPoolSize = poolSize;
            controller = &c;
        });
        return *controller;
    }
    // One clip to a name, so what a source plays is never left to chance. PowerUp has none here.
    SoundController& BuildOneClipEach(float seconds = 0.25f) {
        return Build({{SoundClipName::Shoot, {ClipOf("shoot", seconds)}},
                      {SoundClipName::BlockExplode, {ClipOf("block", seconds)}},
                      {SoundClipName::Click, {ClipOf("click", seconds)}}});
    }
    int Idle() const { return controller->SoundCache().IdleCount(); }
    int InUse() const { return controller->SoundCache().InUseCount(); }

    TempDataDir dataDir{"sound"};
    // Set by Build and owned by the scene, so it is good only until the next load.
    SoundController* controller = nullptr;
};

TEST_F(SoundControllerTest, SoundOffTakesNoSourceAndLetsPlayingOnesFinish) {
    BuildOneClipEach();
    controller->Play(SoundClipName::Shoot);
    // ActiveSources lists the one-shots in the order they started; loops are found through
    // LoopingSource instead.
    AudioSource* playing = controller->ActiveSources().front();
    TALMO::DataManager::StoredData().Sound = false;

    controller->Play(SoundClipName::Shoot);
    controller->PlayAt(SoundClipName::BlockExplode, {1, 2, 0});
    controller->PlayMusic(SoundClipName::Click);
    controller->OnClick();
    // One of the fifteen was taken before the sound went off, and the four calls since have taken
    // none.
    EXPECT_EQ(Idle(), 14);
    EXPECT_EQ(InUse(), 1);
    EXPECT_EQ(controller->LoopingSource(SoundClipName::Click), nullptr);

    // Three frames make 0.1875 s of the 0.25 s clip; the fourth ends it. The setting is thus
    // heeded when a sound starts, not while it plays.
    Step(3, Frame);
    EXPECT_TRUE(playing->IsPlaying());
    Step(1, Frame);
    EXPECT_EQ(Idle(), 15);
}

TEST_F(SoundControllerTest, SixteenOneShotsInOneFrameGrowThePoolOnce) {
    BuildOneClipEach();
    platform::CapturingLogSink log;
    // The sixteenth finds all fifteen in use, so the pool adds another fifteen: 30 in all, of
    // which 30 - 16 = 14 are idle.
    for (int i = 0; i < 16; ++i) controller->Play(SoundClipName::Shoot);
    EXPECT_EQ(controller->SoundCache().Count(), 30);
    EXPECT_EQ(Idle(), 14);
    EXPECT_EQ(InUse(), 16);
    EXPECT_EQ(log.Count(LogLevel::Warning, ResizeWarning), 1);
    EXPECT_EQ(log.Lines().size(), 1u);

    // Once they have finished, all thirty are idle and reused without growing again.
    Step(4, Frame);
    EXPECT_EQ(Idle(), 30);
    // Exactly as many as the pool now holds, so it is emptied but has no reason to grow.
    for (int i = 0; i < 30; ++i) controller->Play(SoundClipName::Shoot);
    EXPECT_EQ(controller->SoundCache().Count(), 30);
    EXPECT_EQ(log.Count(LogLevel::Warning, ResizeWarning), 1);
}

TEST_F(SoundControllerTest, FinishedOneShotIsIdleInTheNextFrameAndInactive) {
    BuildOneClipEach(0.25f);
    controller->PlayAt(SoundClipName::BlockExplode, {1.5f, -2, 0});
    AudioSource* source = controller->ActiveSources().front();
    EXPECT_TRUE(source->gameObject().ActiveSelf());
    EXPECT_EQ(source->transform().Position(), (platform::Vec3{1.5f, -2, 0}));
    EXPECT_EQ(source->clip->Name(), "block");

    Step(3, Frame);  // 0.1875 s: still playing
    EXPECT_EQ(InUse(), 1);
    EXPECT_TRUE(source->gameObject().ActiveSelf());
    Step(1, Frame);  // 0.25 s: ended this frame, collected this frame
    EXPECT_EQ(InUse(), 0);
    EXPECT_EQ(Idle(), 15);
    EXPECT_TRUE(controller->ActiveSources().empty());
    EXPECT_FALSE(source->gameObject().ActiveSelf());

    // The source returned last is handed out first.
    controller->Play(SoundClipName::Shoot);
    EXPECT_EQ(controller->ActiveSources().front(), source);
    // Play puts the source back at the origin; otherwise it would sound from where the last PlayAt
    // left it.
    EXPECT_EQ(source->transform().Position(), (platform::Vec3{}));
}

TEST_F(SoundControllerTest, OneShotsEndingInTheSameFrameAreAllCollected) {
    Build(
        {{SoundClipName::Shoot, {ClipOf("short", 0.125f)}}, {SoundClipName::Click, {ClipOf("long", 0.5f)}}});
    // Interleaved so that removals happen in the middle of the list.
    for (int i = 0; i < 3; ++i) {
        controller->Play(SoundClipName::Shoot);
        controller->Play(SoundClipName::Click);
    }
    // Two frames end the three short clips together and leave the three long ones, which need six
    // more.
    Step(2, Frame);
    ASSERT_EQ(controller->ActiveSources().size(), 3u);
    for (AudioSource* s : controller->ActiveSources()) EXPECT_EQ(s->clip->Name(), "long");
    Step(6, Frame);
    EXPECT_EQ(Idle(), 15);
}

TEST_F(SoundControllerTest, OfOneShotsEndingTogetherTheFirstStartedIsHandedOutNext) {
    Build({{SoundClipName::Click, {ClipOf("long", 0.5f)}},
           {SoundClipName::Shoot, {ClipOf("short", 0.125f)}},
           {SoundClipName::BlockExplode, {ClipOf("medium", 0.25f)}}});
    for (SoundClipName name : {SoundClipName::Click, SoundClipName::Click, SoundClipName::Shoot,
                               SoundClipName::BlockExplode, SoundClipName::BlockExplode})
        controller->Play(name);
    std::vector<AudioSource*> started = controller->ActiveSources();
    Step(2, Frame);  // the short one ends in the middle of the list
    // The survivors keep their starting order, so an ended source may not be replaced by the last
    // one in the list.
    ASSERT_EQ(controller->ActiveSources(),
              (std::vector<AudioSource*>{started[0], started[1], started[3], started[4]}));
    // Going from the end of the list, started[4] goes back first and started[3] after it. The pool
    // hands out the latest return, so started[3] comes next, ahead of started[2], which went back
    // two frames earlier.
    Step(2, Frame);  // both medium ones end: returned last-started first
    controller->Play(SoundClipName::Shoot);
    EXPECT_EQ(controller->ActiveSources().back(), started[3]);
}

TEST_F(SoundControllerTest, PicksAmongClipsUniformlyAndAlwaysTheOnlyOne) {
    // 0.03 s is under one frame of 0.0625 s, so each round starts with an empty list.
    ClipRef a = ClipOf("a", 0.03f), b = ClipOf("b", 0.03f), c = ClipOf("c", 0.03f),
            only = ClipOf("only", 0.03f);
    Build({{SoundClipName::Shoot, {a, b, c}}, {SoundClipName::PowerUp, {only}}});
    std::map<std::string, int> picked;
    constexpr int plays = 900;
    for (int i = 0; i < plays; ++i) {
        controller->Play(SoundClipName::Shoot);
        controller->Play(SoundClipName::PowerUp);
        // Fatal, because the lines below index the list: Shoot was started first and is at 0,
        // PowerUp at 1.
        ASSERT_EQ(controller->ActiveSources().size(), 2u);
        ++picked[controller->ActiveSources()[0]->clip->Name()];
        EXPECT_EQ(controller->ActiveSources()[1]->clip, only);
        Step(1, Frame);  // both finish within the frame and go back
    }
    EXPECT_EQ(picked.size(), 3u);
    for (const char* name : {"a", "b", "c"}) {
        // Each clip is expected 300 times in 900, with a standard deviation of about 14. A margin
        // of 75 is over five of those, so a fair choice almost never fails here.
        EXPECT_GT(picked[name], plays / 3 - 75) << name;
        EXPECT_LT(picked[name], plays / 3 + 75) << name;
    }
}

TEST_F(SoundControllerTest, UnknownNamesAreIgnored) {
    Build({{SoundClipName::Shoot, {ClipOf("shoot", 0.25f)}}});
    platform::CapturingLogSink log;
    // A real name without clips in this build, the None value, and two numbers cast to the type
    // that have no clips either.
    for (SoundClipName name : {SoundClipName::PowerUp, SoundClipName::None, static_cast<SoundClipName>(42),
                               static_cast<SoundClipName>(-1)}) {
        controller->Play(name);
        controller->PlayAt(name, {1, 1, 0});
        controller->PlayMusic(name);
        // None would mean every loop, which is another case, so Shoot is asked for instead: a name
        // with a clip but no loop running.
        controller->StopMusic(name == SoundClipName::None ? SoundClipName::Shoot : name);
    }
    controller->OnClick();
    EXPECT_EQ(Idle(), 15);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundControllerTest, LoopingSoundsPlayUntilStopped) {
    BuildOneClipEach(0.25f);
    controller->PlayMusic(SoundClipName::Shoot);
    controller->PlayMusic(SoundClipName::Click);
    AudioSource* shoot = controller->LoopingSource(SoundClipName::Shoot);
    ASSERT_NE(shoot, nullptr);
    EXPECT_TRUE(shoot->Loop());
    // Loops are kept out of the list of one-shots.
    EXPECT_TRUE(controller->ActiveSources().empty());

    Step(40, Frame);  // ten passes
    EXPECT_EQ(InUse(), 2);
    EXPECT_TRUE(shoot->IsPlaying());

    controller->StopMusic(SoundClipName::Shoot);
    // No step comes between, so stopping takes effect within the call: the source is silent,
    // inactive and back in the pool at once.
    EXPECT_EQ(controller->LoopingSource(SoundClipName::Shoot), nullptr);
    EXPECT_FALSE(shoot->IsPlaying());
    EXPECT_FALSE(shoot->gameObject().ActiveSelf());
    EXPECT_EQ(InUse(), 1);

    // Reused as a one-shot, a former looping source loops no more.
    controller->Play(SoundClipName::BlockExplode);
    ASSERT_EQ(controller->ActiveSources().front(), shoot);
    // The loop flag has to be cleared on reuse, or the one-shot would never end and its source
    // never come back.
    EXPECT_FALSE(shoot->Loop());
    // The one-shot ends after its four frames; the source still in use is the Click loop.
    Step(4, Frame);
    EXPECT_EQ(InUse(), 1);
}

TEST_F(SoundControllerTest, StopMusicForANameNotLoopingChangesNothingAndLogsNothing) {
    BuildOneClipEach(0.25f);
    controller->PlayMusic(SoundClipName::Click);
    controller->Play(SoundClipName::Shoot);  // a one-shot of the name asked to stop
    platform::CapturingLogSink log;
    controller->StopMusic(SoundClipName::Shoot);
    controller->StopMusic(SoundClipName::BlockExplode);
    // The Click loop and the Shoot one-shot: a one-shot does not count as a loop of its name.
    EXPECT_EQ(InUse(), 2);
    EXPECT_EQ(controller->ActiveSources().size(), 1u);
    EXPECT_TRUE(controller->ActiveSources().front()->IsPlaying());
    EXPECT_NE(controller->LoopingSource(SoundClipName::Click), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundControllerTest, StopMusicNoneStopsEveryLoopAndLeavesOneShots) {
    BuildOneClipEach(0.25f);
    controller->PlayMusic(SoundClipName::Shoot);
    controller->PlayMusic(SoundClipName::BlockExplode);
    controller->PlayMusic(SoundClipName::Click);
    // A one-shot of a name that also loops, which makes four in use; only the three loops may go.
    controller->Play(SoundClipName::Click);
    platform::CapturingLogSink log;
    controller->StopMusic(SoundClipName::None);
    for (SoundClipName name : {SoundClipName::Shoot, SoundClipName::BlockExplode, SoundClipName::Click})
        EXPECT_EQ(controller->LoopingSource(name), nullptr);
    EXPECT_EQ(InUse(), 1);
    EXPECT_EQ(Idle(), 14);
    // With no loop left the call does nothing, and the one-shot is still untouched.
    controller->StopMusic(SoundClipName::None);
    EXPECT_EQ(InUse(), 1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundControllerTest, PlayMusicAgainReplacesTheLoopOfThatName) {
    BuildOneClipEach(0.25f);
    controller->PlayMusic(SoundClipName::Shoot);
    AudioSource* first = controller->LoopingSource(SoundClipName::Shoot);
    controller->PlayMusic(SoundClipName::Shoot);
    // The pool hands out the latest return first, so a different source here means the new loop
    // took its own before the old one went back. For that moment the pool needs one to spare.
    EXPECT_NE(controller->LoopingSource(SoundClipName::Shoot), first);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(InUse(), 1);
}

TEST_F(SoundControllerTest, ThePoolRefusesSourcesItDidNotHandOut) {
    InternalSoundCache cache(scene, MakeAudioSourceTemplate(), 2);
    AudioSource& stranger = scene.CreateObject("stranger").AddComponent<AudioSource>();
    platform::CapturingLogSink log;

    cache.Return(stranger);
    EXPECT_EQ(log.Count(LogLevel::Warning, ForeignWarning), 1);
    // A refused source is left as it was, still active.
    EXPECT_TRUE(stranger.gameObject().ActiveSelf());

    AudioSource& mine = cache.Spawn({3, 4, 0}, false);
    EXPECT_EQ(mine.transform().Position(), (platform::Vec3{3, 4, 0}));
    cache.Return(mine);
    // After the first return the source is no longer in use, so the second is refused like a
    // stranger's. Were it accepted, the same source could be handed out to two sounds.
    cache.Return(mine);  // twice
    EXPECT_EQ(log.Count(LogLevel::Warning, ForeignWarning), 2);
    EXPECT_EQ(cache.IdleCount(), 2);
    EXPECT_EQ(cache.InUseCount(), 0);
    // Two warnings and no others: the pool had enough sources and did not grow.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// Growth is by the starting size, not by doubling: the second and third spawns each add one, which
// gives 3 sources and two warnings, where doubling would have given 4.
TEST_F(SoundControllerTest, PoolOfOneGrowsByOneEachTimeItRunsDry) {
    InternalSoundCache cache(scene, MakeAudioSourceTemplate(), 1);
    platform::CapturingLogSink log;
    cache.Spawn({}, false);
    cache.Spawn({}, false);
    cache.Spawn({}, false);
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_EQ(log.Count(LogLevel::Warning, ResizeWarning), 2);
}

}  // namespace
