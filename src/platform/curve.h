// Keyframed curves with Hermite tangents, evaluated at a time; clamped outside the first and last keys.
#pragma once

#include <initializer_list>
#include <vector>

namespace platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at this key
    float outTangent = 0;  // slope leaving this key
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys must be given in increasing time.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line through (t0, v0) and (t1, v1), tangents along it.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // A constant curve.
    static AnimationCurve Constant(float value);

    // Value at time t; an empty curve gives 0.
    float Evaluate(float t) const;
    const std::vector<Keyframe>& Keys() const { return keys; }

  private:
    std::vector<Keyframe> keys;
};

}  // namespace platform
