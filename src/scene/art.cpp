#include "scene/art.h"

#include <algorithm>
#include <cmath>

namespace art {

static uint32_t Pack(Color c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

std::shared_ptr<platform::Image> Paint(int width, int height,
                                       const std::function<Color(float, float, float)>& shade) {
    auto image = platform::Image::Make(width, height);
    float half = 0.5f * static_cast<float>(std::max(width, height));
    float pixel = 1.0f / half;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            float x = (static_cast<float>(col) + 0.5f - 0.5f * static_cast<float>(width)) / half;
            float y = (0.5f * static_cast<float>(height) - static_cast<float>(row) - 0.5f) / half;
            image->pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] =
                Pack(shade(x, y, pixel));
        }
    }
    return image;
}

float RoundedBoxDistance(float x, float y, float hw, float hh, float r) {
    float qx = std::abs(x) - hw + r, qy = std::abs(y) - hh + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float CircleDistance(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float PolygonDistance(float x, float y, const std::vector<Vec2>& p) {
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        Vec2 a = p[j], b = p[i];
        float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
        float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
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

platform::Sprite RoundedBlock(float worldWidth, float worldHeight) {
    const int w = 128;
    const int h = std::max(8, static_cast<int>(std::lround(w * worldHeight / worldWidth)));
    float hw = 1.0f, hh = static_cast<float>(h) / static_cast<float>(w);
    auto image = Paint(w, h, [&](float x, float y, float px) {
        float inset = 3 * px;  // a little gap so neighbouring blocks read apart
        float d = RoundedBoxDistance(x, y, hw - inset, hh - inset, 0.16f);
        Color c{1, 1, 1, Coverage(d, px)};
        // A soft highlight on the top edge and a darker rim below give the block some depth.
        float shade = 0.86f + 0.14f * std::clamp((y + hh) / (2 * hh), 0.0f, 1.0f);
        float rim = Coverage(-(d + 6 * px), px);
        shade *= 0.82f + 0.18f * rim;
        return Color{c.r * shade, c.g * shade, c.b * shade, c.a};
    });
    return {image, {worldWidth, worldHeight}};
}

platform::Sprite Ring(float worldDiameter) {
    auto image = Paint(128, 128, [](float x, float y, float px) {
        float d = std::abs(CircleDistance(x, y, 0, 0, 0.86f)) - 0.09f;
        float glow = std::clamp(1 - std::abs(CircleDistance(x, y, 0, 0, 0.86f)) / 0.3f, 0.0f, 1.0f);
        return Color{1, 1, 1, std::max(Coverage(d, px), 0.35f * glow * glow)};
    });
    return {image, {worldDiameter, worldDiameter}};
}

platform::Sprite SoftDot(float worldDiameter) {
    auto image = Paint(32, 32, [](float x, float y, float) {
        float r = std::hypot(x, y);
        float a = std::clamp(1 - r, 0.0f, 1.0f);
        return Color{1, 1, 1, a * a * (3 - 2 * a)};
    });
    return {image, {worldDiameter, worldDiameter}};
}

}  // namespace art
