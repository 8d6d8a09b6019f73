#include "scene/ship_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "scene/art.h"

namespace art {

namespace {

constexpr int kStyles = 3;
constexpr int kHullPixels = 160;  // a little over the hull's size on the default view

// The hull outline of a style, as a signed distance in the image's -1..1 coordinates.
float HullDistance(int style, float x, float y) {
    switch (style) {
        case 1: {
            // A short fuselage, swept wings and two long cannon pods.
            static const std::vector<Vec2> wings{
                {-0.92f, -0.55f}, {0.92f, -0.55f}, {0.52f, 0.05f}, {-0.52f, 0.05f}};
            float body = RoundedBoxDistance(x, y + 0.05f, 0.26f, 0.62f, 0.22f);
            float pods = RoundedBoxDistance(std::abs(x) - 0.46f, y - 0.08f, 0.12f, 0.68f, 0.1f);
            return std::min({body, pods, PolygonDistance(x, y, wings)});
        }
        case 2: {
            // A round hull with a pointed nose and two small fins.
            static const std::vector<Vec2> nose{{0.0f, 0.96f}, {-0.32f, 0.2f}, {0.32f, 0.2f}};
            static const std::vector<Vec2> fins{{-0.86f, -0.78f}, {-0.3f, -0.4f}, {-0.5f, 0.0f}};
            float orb = CircleDistance(x, y, 0, -0.12f, 0.56f);
            float fin = PolygonDistance(-std::abs(x), y, fins);
            return std::min({orb, fin, PolygonDistance(x, y, nose)});
        }
        default: {
            // An arrowhead with a notched tail.
            static const std::vector<Vec2> dart{{0.0f, 0.96f},  {-0.86f, -0.6f}, {-0.3f, -0.36f},
                                                {0.0f, -0.62f}, {0.3f, -0.36f},  {0.86f, -0.6f}};
            return PolygonDistance(x, y, dart);
        }
    }
}

struct Palette {
    Color body, rim, canopy, trim;
};

Palette PaletteOf(int style) {
    switch (style) {
        case 1:
            return {{1.0f, 0.58f, 0.2f, 1},
                    {0.42f, 0.16f, 0.04f, 1},
                    {1.0f, 0.9f, 0.55f, 1},
                    {0.38f, 0.2f, 0.12f, 1}};
        case 2:
            return {{0.72f, 0.45f, 1.0f, 1},
                    {0.24f, 0.1f, 0.45f, 1},
                    {0.6f, 1.0f, 0.95f, 1},
                    {0.98f, 0.8f, 1.0f, 1}};
        default:
            return {{0.25f, 0.9f, 0.85f, 1},
                    {0.03f, 0.3f, 0.34f, 1},
                    {0.55f, 0.95f, 1.0f, 1},
                    {0.7f, 1.0f, 0.96f, 1}};
    }
}

// Where the canopy sits, as a distance of its own.
float CanopyDistance(int style, float x, float y) {
    switch (style) {
        case 1:
            return RoundedBoxDistance(x, y - 0.18f, 0.1f, 0.2f, 0.1f);
        case 2:
            return CircleDistance(x, y, 0, -0.05f, 0.2f);
        default:
            return RoundedBoxDistance(x, y - 0.12f, 0.09f, 0.24f, 0.09f);
    }
}

// Details of each style drawn over the body: ship 0 has two facets split along its spine, ship 1 dark
// muzzles on its cannon pods, ship 2 a bright band round its orb. Returns the trim's coverage and
// scales the body's light for facets.
float TrimCoverage(int style, float x, float y, float px, float& light) {
    switch (style) {
        case 1: {
            float muzzle = RoundedBoxDistance(std::abs(x) - 0.46f, y - 0.68f, 0.07f, 0.08f, 0.05f);
            float seam = std::abs(y + 0.3f) - 0.012f;  // a panel line across the wings
            float seamCover = Coverage(seam, px) * (std::abs(x) > 0.3f ? 1.0f : 0.0f);
            return std::max(Coverage(muzzle, px), 0.6f * seamCover);
        }
        case 2: {
            float band = std::abs(CircleDistance(x, y, 0, -0.12f, 0.42f)) - 0.015f;
            return 0.55f * Coverage(band, px) * (y < -0.12f ? 1.0f : 0.0f);
        }
        default:
            if (x > 0) light *= 0.84f;  // the right facet faces away from the light
            return 0;
    }
}

std::shared_ptr<platform::Image> PaintHull(int style) {
    const Palette palette = PaletteOf(style);
    // Light comes from the top left; the hull's edge is bevelled towards it.
    const float lx = -0.5f, ly = 0.87f;
    return Paint(kHullPixels, kHullPixels, [=](float x, float y, float px) {
        float d = HullDistance(style, x, y);
        float cover = Coverage(d, px);
        if (cover <= 0) return Color{0, 0, 0, 0};
        // The outward direction of the outline nearby, from the distance's slope.
        float e = 0.01f;
        float gx = HullDistance(style, x + e, y) - HullDistance(style, x - e, y);
        float gy = HullDistance(style, x, y + e) - HullDistance(style, x, y - e);
        float g = std::hypot(gx, gy);
        float facing = g > 0 ? (gx * lx + gy * ly) / g : 0;
        float bevel = std::clamp(1 + d / 0.13f, 0.0f, 1.0f);  // 1 at the outline, 0 deeper than 0.13
        float light = 0.86f + 0.14f * std::clamp(0.5f + 0.35f * (y - x), 0.0f, 1.0f);
        light *= 1 + 0.3f * facing * bevel * bevel;
        float trim = TrimCoverage(style, x, y, px, light);
        Color c{palette.body.r * light, palette.body.g * light, palette.body.b * light, 1};
        c = Over(c, palette.trim, trim);
        c = Over(c, palette.rim, 1 - Coverage(d + 0.035f, px));  // a dark line just inside the outline
        // The canopy: glass darker at the bottom, with a bright glint near its top.
        float canopy = CanopyDistance(style, x, y);
        float glass = 0.8f + 0.2f * std::clamp(0.5f + 2.0f * (y - 0.1f), 0.0f, 1.0f);
        c = Over(c, palette.rim, Coverage(canopy - 0.025f, px));
        c = Over(c, Color{palette.canopy.r * glass, palette.canopy.g * glass, palette.canopy.b * glass, 1},
                 Coverage(canopy, px));
        c = Over(c, Color{1, 1, 1, 0.85f}, Coverage(CircleDistance(x, y, -0.03f, 0.22f, 0.045f), px));
        c.a *= cover;
        return c;
    });
}

std::shared_ptr<platform::Image> PaintGlow(int style) {
    return Paint(kHullPixels, kHullPixels, [=](float x, float y, float px) {
        float d = HullDistance(style, x * kGlowScale, y * kGlowScale);
        // A bright line just outside the outline, fading out into a wide halo; nothing inside the
        // hull, which hides that part anyway.
        float line = Coverage(std::abs(d - 0.05f) - 0.035f, px * kGlowScale);
        float halo = d > 0 ? std::clamp(1 - d / 0.38f, 0.0f, 1.0f) : 0.0f;
        return Color{1, 1, 1, std::max(line, 0.75f * halo * halo)};
    });
}

}  // namespace

platform::Sprite ShipHull(int style, float worldSize) {
    style = std::clamp(style, 0, kStyles - 1);
    static std::array<std::shared_ptr<platform::Image>, kStyles> images;
    if (!images[static_cast<size_t>(style)]) images[static_cast<size_t>(style)] = PaintHull(style);
    return {images[static_cast<size_t>(style)], {worldSize, worldSize}};
}

platform::Sprite ShipGlow(int style, float worldSize) {
    style = std::clamp(style, 0, kStyles - 1);
    static std::array<std::shared_ptr<platform::Image>, kStyles> images;
    if (!images[static_cast<size_t>(style)]) images[static_cast<size_t>(style)] = PaintGlow(style);
    return {images[static_cast<size_t>(style)], {worldSize * kGlowScale, worldSize * kGlowScale}};
}

platform::Sprite BulletCapsule(float worldWidth, float worldHeight, Color glow) {
    auto image = Paint(16, 48, [=](float x, float y, float px) {
        float hw = 16.0f / 48.0f;  // the image spans -1..1 on its height
        float d = RoundedBoxDistance(x, y, hw - px, 1 - px, hw - px);
        float core = Coverage(RoundedBoxDistance(x, y - 0.2f, hw * 0.35f, 0.55f, hw * 0.35f), px);
        Color c{glow.r, glow.g, glow.b, Coverage(d, px)};
        return Over(c, Color{1, 1, 1, 1}, core);
    });
    return {image, {worldWidth, worldHeight}};
}

}  // namespace art
