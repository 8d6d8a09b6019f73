#include "scene/art.h"

#include <algorithm>
#include <cmath>

namespace art {

static uint32_t Pack(Color c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

std::shared_ptr<platform::Image> Paint(int width, int height,
                                       std::function<Color(float, float, float)> shade) {
    return platform::Image::MakePainted(
        width, height,
        [shade = std::move(shade)](std::vector<uint32_t>& pixels, int w, int h, int rowBegin, int rowEnd) {
            float half = 0.5f * static_cast<float>(std::max(w, h));
            float pixel = 1.0f / half;
            for (int row = rowBegin; row < rowEnd; ++row) {
                for (int col = 0; col < w; ++col) {
                    float x = (static_cast<float>(col) + 0.5f - 0.5f * static_cast<float>(w)) / half;
                    float y = (0.5f * static_cast<float>(h) - static_cast<float>(row) - 0.5f) / half;
                    pixels[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] =
                        Pack(shade(x, y, pixel));
                }
            }
        });
}

float RoundedBoxDistance(float x, float y, float hw, float hh, float r) {
    float qx = std::abs(x) - hw + r, qy = std::abs(y) - hh + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Plain square roots rather than std::hypot: the pictures are painted at start, a distance or more a
// pixel, and hypot's care for overflow costs several times as much for values that are all near 1.
float CircleDistance(float x, float y, float cx, float cy, float r) {
    float dx = x - cx, dy = y - cy;
    return std::sqrt(dx * dx + dy * dy) - r;
}

float PolygonDistance(float x, float y, const std::vector<Vec2>& p) {
    float nearest = 1e18f;  // squared
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        Vec2 a = p[j], b = p[i];
        float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
        float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        float dx = wx - ex * t, dy = wy - ey * t;
        nearest = std::min(nearest, dx * dx + dy * dy);
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    float d = std::sqrt(nearest);
    return inside ? -d : d;
}

float Coverage(float distance, float pixel) { return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f); }

Color Over(Color base, Color c, float a) {
    a *= c.a;
    float outA = a + base.a * (1 - a);
    if (outA <= 0) return {0, 0, 0, 0};
    auto mix = [&](float top, float bottom) { return (top * a + bottom * base.a * (1 - a)) / outA; };
    return {mix(c.r, base.r), mix(c.g, base.g), mix(c.b, base.b), outA};
}

namespace {

// The block's proportions in its image (whose width spans -1..1): the rim left free so neighbours
// read apart, the corner radius and the lip that shows below the top face. The image is a little
// larger than a block on the default view: drawn much smaller it would shimmer (no mipmaps).
constexpr int kBlockPixels = 160;
constexpr float kBlockGap = 0.047f, kBlockLip = 0.11f, kBlockRadius = 0.2f;

int BlockImageHeight(float worldWidth, float worldHeight) {
    return std::max(8, static_cast<int>(std::lround(kBlockPixels * worldHeight / worldWidth)));
}

float Smooth(float edge0, float edge1, float v) {
    float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

platform::Sprite RoundedBlock(float worldWidth, float worldHeight) {
    const int w = kBlockPixels, h = BlockImageHeight(worldWidth, worldHeight);
    const float hw = 1.0f, hh = static_cast<float>(h) / static_cast<float>(w);
    auto image = Paint(w, h, [=](float x, float y, float px) {
        float inset = kBlockGap;
        float outer = RoundedBoxDistance(x, y, hw - inset, hh - inset, kBlockRadius);
        float alpha = Coverage(outer, px);
        if (alpha <= 0) return Color{1, 1, 1, 0};
        // The top face sits above a darker lip, so the block reads as a raised tile; the face itself
        // darkens a little towards the bottom. Full brightness keeps the tint's own colour on top.
        float lip = kBlockLip, edge = 0.016f;
        float face = RoundedBoxDistance(x, y - 0.5f * lip, hw - inset - edge, hh - inset - 0.5f * lip - edge,
                                        kBlockRadius * 0.9f);
        float up = std::clamp((y + hh) / (2 * hh), 0.0f, 1.0f);
        float faceShade = 0.88f + 0.12f * up;
        float shade = 0.62f + (faceShade - 0.62f) * Coverage(face, px);
        return Color{shade, shade, shade, alpha};
    });
    return {image, {worldWidth, worldHeight}};
}

platform::Sprite BlockShine(float worldWidth, float worldHeight) {
    const int w = kBlockPixels, h = BlockImageHeight(worldWidth, worldHeight);
    const float hw = 1.0f, hh = static_cast<float>(h) / static_cast<float>(w);
    auto image = Paint(w, h, [=](float x, float y, float px) {
        float inset = kBlockGap, lip = kBlockLip, edge = 0.016f;
        float face = RoundedBoxDistance(x, y - 0.5f * lip, hw - inset - edge, hh - inset - 0.5f * lip - edge,
                                        kBlockRadius * 0.9f);
        float inside = Coverage(face, px);
        if (inside <= 0) return Color{1, 1, 1, 0};
        float top = hh - inset - edge;  // the face's top edge
        // A bright line just inside the top edge, a soft gloss over the upper part of the face.
        float band = 1 - Coverage(face + 0.04f, px);
        float line = 0.6f * band * Smooth(top - 1.2f * kBlockRadius, top - 0.03f, y);
        float gloss = 0.18f * Smooth(-0.2f * hh, 0.6f * hh, y);
        return Color{1, 1, 1, inside * std::max(line, gloss)};
    });
    return {image, {worldWidth, worldHeight}};
}

platform::Sprite Ring(float worldDiameter) {
    static const auto image = Paint(160, 160, [](float x, float y, float px) {
        // A crisp band with a soft glow on both sides that dies out well inside the image's edge.
        float r = std::hypot(x, y);
        float d = std::abs(r - 0.8f) - 0.06f;
        float glow = std::clamp(1 - std::abs(r - 0.8f) / 0.18f, 0.0f, 1.0f);
        return Color{1, 1, 1, std::max(Coverage(d, px), 0.4f * glow * glow)};
    });
    return {image, {worldDiameter, worldDiameter}};
}

platform::Sprite SoftDot(float worldDiameter) {
    static const auto image = Paint(32, 32, [](float x, float y, float) {
        float r = std::hypot(x, y);
        float a = std::clamp(1 - r, 0.0f, 1.0f);
        return Color{1, 1, 1, a * a * (3 - 2 * a)};
    });
    return {image, {worldDiameter, worldDiameter}};
}

platform::Sprite Spark(float worldDiameter) {
    static const auto image = Paint(32, 32, [](float x, float y, float px) {
        float r = std::hypot(x, y);
        float halo = std::clamp(1 - r, 0.0f, 1.0f);
        return Color{1, 1, 1, std::max(Coverage(r - 0.5f, px), 0.5f * halo * halo)};
    });
    return {image, {worldDiameter, worldDiameter}};
}

platform::Sprite LabelBadge(float aspect, float worldHeight, float fillOpacity) {
    aspect = std::max(aspect, 1.0f);
    const int h = 64, w = static_cast<int>(std::lround(h * aspect));
    const float hw = 1.0f, hh = 1.0f / aspect;
    auto image = Paint(w, h, [=](float x, float y, float px) {
        float d = RoundedBoxDistance(x, y, hw - px, hh - px, hh - px);
        Color c = Over(Color{0, 0, 0, fillOpacity}, Color{1, 1, 1, 1}, 1 - Coverage(d + 2.5f * px, px));
        c.a *= Coverage(d, px);
        return c;
    });
    return {image, {worldHeight * aspect, worldHeight}};
}

platform::Sprite VerticalFade(float worldWidth, float worldHeight) {
    static const auto image = Paint(4, 128, [](float, float y, float) {
        float up = std::clamp(0.5f + 0.5f * y, 0.0f, 1.0f);  // 0 at the bottom row, 1 at the top
        return Color{1, 1, 1, Smooth(0.0f, 1.0f, up)};
    });
    return {image, {worldWidth, worldHeight}};
}

}  // namespace art
