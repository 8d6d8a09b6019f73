/*
 * Sorts durations into logarithmic buckets and finds percentiles by walking the counts upwards
 * until enough samples are covered.
 */
#include "platform/duration_histogram.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Must stay above kBuckets, which is computed from it in order of definition.
const double kLogStep = std::log1p(DurationHistogram::kStep);
const size_t kBuckets = static_cast<size_t>(
    std::ceil(std::log(DurationHistogram::kLongest / DurationHistogram::kShortest) / kLogStep));

}  // namespace

DurationHistogram::DurationHistogram() : buckets(kBuckets, 0) {}

void DurationHistogram::Add(double seconds) {
    seconds = std::max(seconds, 0.0);
    // One microsecond gives ln(10) / ln(1.001), about 2303.7, so bucket 2303. Zero never reaches
    // the logarithm.
    double position = seconds > kShortest ? std::log(seconds / kShortest) / kLogStep : 0;
    size_t index = std::min(static_cast<size_t>(position), kBuckets - 1);
    ++buckets[index];
    ++count;
    sum += seconds;
    max = std::max(max, seconds);
}

void DurationHistogram::Clear() {
    std::fill(buckets.begin(), buckets.end(), 0);
    count = 0;
    sum = max = 0;
}

double DurationHistogram::Percentile(double fraction) const {
    if (count == 0) return 0;
    // The rank of the sample sought, 1-based: the smallest that covers the fraction.
    auto rank = static_cast<long>(std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(count)));
    // A fraction of 0 still seeks the first sample; 0.5 of 4 samples seeks the second.
    rank = std::max(rank, 1L);
    long seen = 0;
    for (size_t i = 0; i < buckets.size(); ++i) {
        seen += buckets[i];
        if (seen >= rank) return std::min(max, kShortest * std::exp(kLogStep * static_cast<double>(i + 1)));
    }
    return max;
}

}  // namespace platform
