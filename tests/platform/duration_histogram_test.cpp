#include "platform/duration_histogram.h"

#include <gtest/gtest.h>

using platform::DurationHistogram;

TEST(DurationHistogramTest, PercentilesErrHighByUnderATenthOfAPercentAndNeverPassTheMaximum) {
    DurationHistogram h;
    EXPECT_EQ(h.Percentile(0.99), 0);  // nothing counted yet
    // 1..1000 ms: the p-th percentile is p·1000 ms.
    for (int ms = 1000; ms >= 1; --ms) h.Add(ms / 1000.0);
    EXPECT_EQ(h.Count(), 1000);
    EXPECT_NEAR(h.Mean(), 0.5005, 1e-9);
    EXPECT_DOUBLE_EQ(h.Max(), 1.0);
    for (double p : {0.01, 0.5, 0.99}) {
        EXPECT_GE(h.Percentile(p), p) << p;
        EXPECT_LE(h.Percentile(p), p * (1 + DurationHistogram::kStep)) << p;
    }
    EXPECT_DOUBLE_EQ(h.Percentile(1), 1.0);  // capped at the exact maximum

    // Out of range and negative durations land in the end buckets; Clear starts afresh.
    h.Add(-1);
    h.Add(1e6);
    EXPECT_EQ(h.Count(), 1002);
    EXPECT_DOUBLE_EQ(h.Max(), 1e6);
    EXPECT_LE(h.Percentile(0.0005), DurationHistogram::kShortest * (1 + DurationHistogram::kStep));
    h.Clear();
    EXPECT_EQ(h.Count(), 0);
    EXPECT_EQ(h.Max(), 0);
}
