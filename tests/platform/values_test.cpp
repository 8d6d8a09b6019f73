/*
 * Checks small value helpers without a scene: curve evaluation, seeded random draws, the text of
 * new GUIDs and the redirecting of log lines. The random generator and the log sink are shared by
 * the whole process, so tests that depend on exact draws seed first, and the log test puts back
 * the sink it found.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/curve.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "platform/random.h"

using namespace platform;

TEST(CurveTest, EvaluatesHermiteSegmentsAndClampsOutside) {
    AnimationCurve line = AnimationCurve::Linear(0, 1, 10, 21);
    AnimationCurve ease{{0, 0, 0, 0}, {1, 1, 0, 0}};
    struct Case {
        const AnimationCurve& curve;
        float t, expected;
    } cases[] = {
        {line, -5, 1},  {line, 0, 1},       {line, 5, 11},           {line, 10, 21},
        {line, 50, 21}, {ease, 0.5f, 0.5f}, {ease, 0.25f, 0.15625f},  // smoothstep with flat tangents
    };
    // The line rises 20 over 10, so t = 5 gives 1 + 10 = 11. The eased curve at 0.25 gives 3 ·
    // 0.0625 - 2 · 0.015625 = 0.15625.
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5) << c.t;
    EXPECT_EQ(AnimationCurve{}.Evaluate(3), 0);
}

TEST(RandomTest, FloatRangesIncludeBothEndsAndIntRangesExcludeTheTop) {
    Random::Seed(7);
    std::set<int> ints;
    // Both start at the wrong end of 0..1, so the first draw replaces them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        int n = Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
        ints.insert(n);
        float f = Random::Range(0.5f, 0.8f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 0.8f);
        float v = Random::Value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(ints.size(), 3u);
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
    float low = 1, high = 0;
    for (int i = 0; i < 1000; ++i) {  // bounds given the other way round draw over the same span
        float f = Random::Range(0.8f, 0.5f);
        low = std::min(low, f);
        high = std::max(high, f);
    }
    EXPECT_GE(low, 0.5f);
    EXPECT_LT(low, 0.51f);
    EXPECT_LE(high, 0.8f);
    EXPECT_GT(high, 0.79f);
}

TEST(RandomTest, SameSeedSameDraws) {
    Random::Seed(42);
    float a = Random::Value();
    int b = Random::Range(0, 1000);
    // Seeding again restarts the one stream that both kinds of draw take from, so they must be
    // repeated in the same order.
    Random::Seed(42);
    EXPECT_EQ(Random::Value(), a);
    EXPECT_EQ(Random::Range(0, 1000), b);
}

TEST(GuidTest, StandardTextForm) {
    std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::string a = NewGuidText(), b = NewGuidText();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
}

TEST(LogTest, CapturingSinkSeesLevelsAndRestoresThePrevious) {
    int outer = 0;
    Log::Sink before = Log::SetSink([&](LogLevel, std::string_view) { ++outer; });
    {
        CapturingLogSink capture;
        Log::Warning("careful");
        Log::Error("broken: disk");
        EXPECT_EQ(capture.Count(LogLevel::Warning, "careful"), 1);
        // The last argument lets "broken:" match the longer line "broken: disk".
        EXPECT_EQ(capture.Count(LogLevel::Error, "broken:", true), 1);
        EXPECT_EQ(capture.Count(LogLevel::Info), 0);
    }
    Log::Info("after");
    // Only "after" reaches the outer sink: the capture took the two lines before it and handed the
    // sink back when its scope ended.
    EXPECT_EQ(outer, 1);
    // The counting sink refers to a local variable, so it must be removed before the test returns.
    Log::SetSink(before);
}
