// Durations counted in fixed buckets, so percentiles of an hour-long run take the same memory as
// those of a second: buckets grow by 0.1% from 100 ns to 100 s (about 20 700 of them). The mean and
// the maximum are exact; a percentile is the top of its bucket, never more than the maximum, so it
// errs high by under 0.1%. Adding allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class DurationHistogram {
  public:
    static constexpr double kShortest = 100e-9, kLongest = 100.0;  // seconds
    static constexpr double kStep = 0.001;                         // relative width of a bucket

    DurationHistogram();

    // Counts one duration in seconds (negative ones as 0; beyond the range, in the end buckets).
    void Add(double seconds);
    void Clear();

    long Count() const { return count; }
    double Mean() const { return count ? sum / static_cast<double>(count) : 0; }
    double Max() const { return max; }
    // The duration that `fraction` (0..1) of the counted ones do not exceed; 0 when none were counted.
    double Percentile(double fraction) const;

  private:
    std::vector<uint32_t> buckets;
    long count = 0;
    double sum = 0, max = 0;
};

}  // namespace platform
