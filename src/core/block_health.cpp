#include "core/block_health.h"

#include <limits>

#include "platform/random.h"

namespace {

// trunc(float(base) * r): the base is rounded to the nearest float and multiplied in float, as the
// offsets have always been drawn; only the final sum or difference is exact.
int64_t DrawOffset(int64_t base, float minR, float maxR) {
    const float r = platform::Random::Range(minR, maxR);
    const float product = static_cast<float>(base) * r;  // |product| < 2^63: r is below 1
    return static_cast<int64_t>(product);                // cuts toward zero
}

// Bases near the ends of the 64-bit range stop at the end instead of wrapping round.
int64_t Saturate(bool overflowed, int64_t result, bool towardsMax) {
    if (!overflowed) return result;
    return towardsMax ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

int64_t BlockHealth::LowValue() const {
    const int64_t offset = DrawOffset(progressiveHealth, 0.5f, 0.8f);
    int64_t result = 0;
    const bool overflowed = __builtin_sub_overflow(progressiveHealth, offset, &result);
    return Saturate(overflowed, result, offset < 0);
}

int64_t BlockHealth::HighValue() const {
    const int64_t offset = DrawOffset(progressiveHealth, 0.1f, 0.6f);
    int64_t result = 0;
    const bool overflowed = __builtin_add_overflow(progressiveHealth, offset, &result);
    return Saturate(overflowed, result, offset > 0);
}
