// The one uniform random source. Float ranges include both ends; integer ranges exclude the top.
#pragma once

#include <cstdint>

namespace platform::Random {

// Restarts the sequence; the same seed gives the same draws.
void Seed(uint64_t seed);
// Uniform float in [min, max], both ends reachable (bounds given high to low work too).
float Range(float min, float max);
// Uniform integer in [min, max); returns min when max <= min.
int Range(int min, int max);
// Uniform float in [0, 1], both ends reachable.
float Value();

}  // namespace platform::Random
