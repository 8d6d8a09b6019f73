/*
 * Paints the three power-up icons from signed distances, negative inside a shape and positive
 * outside. Each painter hands Paint a function that colours one pixel: Badge gives the background,
 * the symbol's distance is measured, and Symbol lays outline and fill over it. The public
 * functions keep each painted image in a static, so only the first call paints.
 */
#include "scene/powerup_art.h"

#include <algorithm>
#include <cmath>

#include "scene/art.h"

namespace art {

namespace {
constexpr int kIconPixels = 128;
constexpr float kPi = 3.14159265358979f;

// Distance to a segment from a to b, less r: a line with round ends.
float CapsuleDistance(float x, float y, Vec2 a, Vec2 b, float r) {
    float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
    // Projects the point onto the segment, 0 at a and 1 at b; clamping gives the round ends. With
    // a at 0, b at 2 and the point at 3 on one line, 6 / 4 becomes 1 and the distance is taken
    // from b. The points a and b must differ, or this divides by zero.
    float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    return std::hypot(wx - ex * t, wy - ey * t) - r;
}

// The badge behind every symbol: a dark disc, a glow of the kind's colour inside and a bright rim.
Color Badge(float x, float y, float px, Color tint) {
    float r = std::hypot(x, y);
    float disc = Coverage(r - 0.94f, px);
    // Fades from 1 at the centre to 0 at radius 0.9; halfway, at 0.45, it is 0.5.
    float glow = std::clamp(1 - r / 0.9f, 0.0f, 1.0f);
    Color c{0.08f + 0.22f * tint.r * glow, 0.09f + 0.22f * tint.g * glow, 0.14f + 0.22f * tint.b * glow,
            disc};
    // A band from radius 0.80 to 0.92, just inside the disc's edge at 0.94.
    float rim = Coverage(std::abs(r - 0.86f) - 0.06f, px);
    return Over(c, tint, rim * disc);
}

// A symbol given by its signed distance, over the badge, with a thin dark outline to keep it crisp.
Color Symbol(Color base, float distance, float px, Color fill) {
    // The outline reaches 0.04 beyond the shape and goes down first, so the fill covers all but
    // that margin.
    base = Over(base, {0, 0, 0, 0.6f}, Coverage(distance - 0.04f, px));
    return Over(base, fill, Coverage(distance, px));
}

std::shared_ptr<platform::Image> PaintDamage() {
    std::vector<Vec2> star;
    // Sixteen corners 22.5 degrees apart, alternating between radius 0.66 and 0.3, make eight
    // spikes, the first pointing straight up.
    for (int i = 0; i < 16; ++i) {
        float angle = kPi / 2 + static_cast<float>(i) * kPi / 8;
        float radius = i % 2 == 0 ? 0.66f : 0.3f;
        star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    const Color tint{1.0f, 0.42f, 0.12f, 1};
    return Paint(kIconPixels, kIconPixels, [=](float x, float y, float px) {
        Color c = Badge(x, y, px, tint);
        c = Symbol(c, PolygonDistance(x, y, star), px, tint);
        // A hot core.
        return Over(c, {1.0f, 0.93f, 0.55f, 1}, Coverage(CircleDistance(x, y, 0, 0, 0.17f), px));
    });
}

std::shared_ptr<platform::Image> PaintFireRate() {
    const std::vector<Vec2> bolt{{0.16f, 0.72f},  {-0.42f, -0.06f}, {-0.06f, -0.06f},
                                 {-0.2f, -0.72f}, {0.42f, 0.1f},    {0.06f, 0.1f}};
    const Color tint{1.0f, 0.86f, 0.18f, 1};
    return Paint(kIconPixels, kIconPixels, [=](float x, float y, float px) {
        Color c = Badge(x, y, px, tint);
        return Symbol(c, PolygonDistance(x, y, bolt), px, tint);
    });
}

std::shared_ptr<platform::Image> PaintMultiShot() {
    const Color tint{0.3f, 0.66f, 1.0f, 1};
    const Vec2 base{0, -0.5f};
    // Three arrows from a common base: straight up and 32 degrees to either side.
    struct Arrow {
        Vec2 tip;
        std::vector<Vec2> head;
    };
    std::vector<Arrow> arrows;
    for (float degrees : {-32.0f, 0.0f, 32.0f}) {
        // Measured from straight up: 32 gives a direction of 58 degrees, leaning right, with the
        // point near (0.55, 0.38).
        float a = kPi / 2 - degrees * kPi / 180;
        Vec2 dir{std::cos(a), std::sin(a)}, side{dir.y, -dir.x};
        Vec2 tip = base + dir * 1.04f;
        Vec2 back = tip - dir * 0.32f;
        // `tip` holds the base of the head, where the shaft ends; the real point is the head's
        // first corner.
        arrows.push_back({back, {tip, back - side * 0.2f, back + side * 0.2f}});
    }
    return Paint(kIconPixels, kIconPixels, [=](float x, float y, float px) {
        Color c = Badge(x, y, px, tint);
        float d = CircleDistance(x, y, base.x, base.y, 0.13f);
        for (const Arrow& arrow : arrows) {
            // Taking the smallest distance merges all the parts into one shape, so the outline
            // runs around the whole and not between the arrows.
            d = std::min(d, CapsuleDistance(x, y, base, arrow.tip, 0.075f));
            d = std::min(d, PolygonDistance(x, y, arrow.head));
        }
        return Symbol(c, d, px, tint);
    });
}

platform::Sprite Sized(const std::shared_ptr<platform::Image>& image, float worldSize) {
    return {image, {worldSize, worldSize}};
}
}  // namespace

platform::Sprite DamageIcon(float worldSize) {
    static const auto image = PaintDamage();
    return Sized(image, worldSize);
}

platform::Sprite FireRateIcon(float worldSize) {
    static const auto image = PaintFireRate();
    return Sized(image, worldSize);
}

platform::Sprite MultiShotIcon(float worldSize) {
    static const auto image = PaintMultiShot();
    return Sized(image, worldSize);
}

std::vector<platform::Sprite> PowerUpIcons(float worldSize) {
    return {DamageIcon(worldSize), FireRateIcon(worldSize), MultiShotIcon(worldSize)};
}

}  // namespace art
