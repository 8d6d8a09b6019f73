// The base health of a row being set up, and the randomised lower and higher health values that the
// row hands to its blocks. A type of the hub (GameManager hands it out) shared with the rows.
#pragma once

#include <cstdint>

class BlockHealth {
  public:
    static constexpr int32_t MaxProgressiveHealthRand = 5;

    // 0 is stored as 1; every other value, negative ones too, is kept.
    explicit BlockHealth(int64_t progressiveHealth = 0)
        : progressiveHealth(progressiveHealth == 0 ? 1 : progressiveHealth) {}

    int64_t BaseValue() const { return progressiveHealth; }
    // base - trunc(float(base) * r), r drawn from [0.5, 0.8] on every call: about 20-50 % of base.
    int64_t LowValue() const;
    // base + trunc(float(base) * r), r drawn from [0.1, 0.6] on every call: about 110-160 % of base.
    int64_t HighValue() const;
    int32_t MaxRand() const { return MaxProgressiveHealthRand; }

  private:
    int64_t progressiveHealth;
};
