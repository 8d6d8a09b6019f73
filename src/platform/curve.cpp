/*
 * Evaluates keyframed curves by finding the two keys around a time and blending their values and
 * tangents with the cubic Hermite polynomials.
 */
#include "platform/curve.h"

#include <algorithm>

namespace platform {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> k) : keys(k) {}
AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve{{0, value, 0, 0}}; }

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The checks above leave t strictly between the first and last key, so with keys in order next
    // has a key before it.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    float s = (t - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, hence the factor span. For Linear(0, 0, 2, 10) at t =
    // 1: 0.125 * 2 * 5 + 0.5 * 10 - 0.125 * 2 * 5 = 5.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace platform
