// The synthesized sound effects: every name has its clips, each of a sensible length and level, starting
// and ending at rest.
#include "scene/sound_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

TEST(SoundClips, EveryNameHasItsClips) {
    struct Case {
        SoundClipName name;
        size_t variants;
        float minSeconds, maxSeconds;
    } cases[] = {
        {SoundClipName::Shoot, 3, 0.06f, 0.09f},     {SoundClipName::BlockExplode, 3, 0.2f, 0.3f},
        {SoundClipName::ShipExplode, 1, 0.8f, 1.2f}, {SoundClipName::Click, 1, 0.02f, 0.04f},
        {SoundClipName::PowerUp, 1, 0.25f, 0.35f},
    };
    std::vector<AudioClipDictionary> table = MakeSoundClips();
    // Equal sizes, with every listed name found below, mean the table holds no further name and
    // none twice.
    ASSERT_EQ(table.size(), std::size(cases));
    for (const Case& c : cases) {
        auto entry = std::find_if(table.begin(), table.end(),
                                  [&](const AudioClipDictionary& e) { return e.name == c.name; });
        // This must be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(entry, table.end()) << static_cast<int>(c.name);
        ASSERT_EQ(entry->audio.size(), c.variants) << static_cast<int>(c.name);
        // Sets of samples drop exact copies, so three variants of one sound count as three only if
        // their samples differ.
        std::set<std::vector<int16_t>> distinct;
        for (const auto& clip : entry->audio) {
            SCOPED_TRACE(clip->Name());
            EXPECT_GE(clip->Length(), c.minSeconds);
            EXPECT_LE(clip->Length(), c.maxSeconds);
            const std::vector<int16_t>& s = clip->Samples();
            // A clip that began or ended away from zero would jump from or to silence, which is
            // heard as a click.
            EXPECT_EQ(s.front(), 0);
            EXPECT_EQ(s.back(), 0);
            int peak = 0;
            // Widening to int leaves room for the lowest sample: -32768 becomes 32768, which
            // int16_t cannot hold.
            for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
            // With integer division the bounds are 4095 and 24575, so a peak from 4096 to 24574
            // passes.
            EXPECT_GT(peak, 32767 / 8);      // audible
            EXPECT_LT(peak, 32767 * 3 / 4);  // with headroom for several at once
            distinct.insert(s);
        }
        EXPECT_EQ(distinct.size(), c.variants);
    }
}

TEST(SoundClips, AreMadeOnceAndShared) {
    std::vector<AudioClipDictionary> first = MakeSoundClips(), second = MakeSoundClips();
    ASSERT_EQ(first.size(), second.size());
    // This compares the clip pointers, not the samples: a second call must hand out the same clip,
    // and an equal copy would fail.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].audio.front(), second[i].audio.front());
}

TEST(SoundClips, TemplateMakesAnObjectWithAnAudioSource) {
    platform::Scene scene;
    platform::GameObject& go = scene.Instantiate(MakeAudioSourceTemplate());
    ASSERT_NE(go.GetComponent<platform::AudioSource>(), nullptr);
    EXPECT_GT(go.GetComponent<platform::AudioSource>()->volume, 0.0f);
}

}  // namespace
