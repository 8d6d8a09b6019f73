#include "platform/random.h"

#include <algorithm>
#include <random>

namespace platform::Random {
namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 engine(0x5eed);
    return engine;
}
}  // namespace

void Seed(uint64_t seed) { Engine().seed(seed); }

float Value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both drawn, every float step equally likely.
    constexpr uint32_t kSteps = (1u << 24) - 1;
    uint32_t bits = static_cast<uint32_t>(Engine()() >> 40);
    return static_cast<float>(static_cast<double>(bits) / kSteps);
}

float Range(float min, float max) {
    // The clamp guards rounding past the far end, whichever way round the bounds are given.
    return std::clamp(min + (max - min) * Value(), std::min(min, max), std::max(min, max));
}

int Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection sampling keeps every integer equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = Engine()();
    while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

}  // namespace platform::Random
