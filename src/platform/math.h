// Small value types for 2D games in a 3D-vector world: vectors, colours and the helpers the game needs.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

// Colour with straight (not premultiplied) alpha; components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color a, Color b) = default;
};

// Per-component linear mix from a (t = 0) to b (t = 1); t is clamped to [0, 1].
inline Color Lerp(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Moves current straight towards target by at most maxDistance, landing exactly on target when closer.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
    Vec3 d = target - current;
    float length = d.Magnitude();
    if (length <= maxDistance || length == 0.0f) return target;
    return current + d * (maxDistance / length);
}

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Rotates (x, y) by the given angle in degrees, counter-clockwise.
inline Vec3 RotateZ(Vec3 v, float degrees) {
    if (degrees == 0.0f) return v;
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace platform
