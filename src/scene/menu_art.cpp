#include "scene/menu_art.h"

#include <algorithm>
#include <cmath>

#include "scene/art.h"

namespace art {
namespace {

constexpr Color kTileFill{0.07f, 0.08f, 0.13f, 0.92f};
constexpr Color kIcon{0.92f, 0.95f, 1.0f, 1};

// The colour of a tile of half extents hw × hh (image units) at (x, y): fill, then a two-pixel rim.
Color Tile(float x, float y, float px, float hw, float hh, float radius) {
    float d = RoundedBoxDistance(x, y, hw - px, hh - px, radius);
    Color c = Over(kTileFill, Color{1, 1, 1, 1}, 1 - Coverage(d + 3 * px, px));
    c.a *= Coverage(d, px);
    return c;
}

// A loudspeaker centred a little left of (0, 0): a box and a cone, in image units of a square icon.
float SpeakerDistance(float x, float y) {
    float box = RoundedBoxDistance(x + 0.34f, y, 0.1f, 0.13f, 0.03f);
    float cone = PolygonDistance(x, y, {{-0.3f, -0.13f}, {-0.06f, -0.34f}, {-0.06f, 0.34f}, {-0.3f, 0.13f}});
    return std::min(box, cone);
}

}  // namespace

platform::Sprite MenuTile(int widthPixels, int heightPixels) {
    const int w = std::max(widthPixels, 8), h = std::max(heightPixels, 8);
    const float longer = static_cast<float>(std::max(w, h));
    const float hw = static_cast<float>(w) / longer, hh = static_cast<float>(h) / longer;
    auto image = Paint(
        w, h, [=](float x, float y, float px) { return Tile(x, y, px, hw, hh, 0.22f * std::min(hw, hh)); });
    return {image, {1, static_cast<float>(h) / static_cast<float>(w)}};
}

platform::Sprite SoundButton(bool on) {
    // Both pictures share the tile and the speaker; they differ in what leaves it.
    auto paint = [](bool waves) {
        return Paint(190, 150, [waves](float x, float y, float px) {
            const float hw = 1.0f, hh = 150.0f / 190.0f;
            Color c = Tile(x, y, px, hw, hh, 0.2f);
            // The icon in a square of the tile's height.
            float ix = x / hh * 0.62f, iy = y / hh * 0.62f;
            float ipx = px / hh * 0.62f;
            float icon = SpeakerDistance(ix + 0.2f, iy);
            if (waves) {
                for (float r : {0.2f, 0.38f}) {
                    float ring = std::abs(std::hypot(ix - 0.0f, iy) - r) - 0.035f;
                    float cut =
                        std::max(ring, -(ix - 0.0f) + std::abs(iy) * 0.9f);  // only the right-hand arcs
                    icon = std::min(icon, cut);
                }
                return Over(c, kIcon, Coverage(icon, ipx));
            }
            c = Over(c, Color{0.6f, 0.64f, 0.72f, 1}, Coverage(icon, ipx));
            // A cross to the right of the speaker.
            float cross = std::max(std::abs(std::abs(ix - 0.26f) - std::abs(iy)) / 1.414f - 0.03f,
                                   std::max(std::abs(ix - 0.26f), std::abs(iy)) - 0.16f);
            return Over(c, Color{1.0f, 0.42f, 0.38f, 1}, Coverage(cross, ipx));
        });
    };
    static const auto onImage = paint(true);
    static const auto offImage = paint(false);
    return {on ? onImage : offImage, {1, 150.0f / 190.0f}};
}

platform::Sprite RankingButton() {
    static const auto image = Paint(190, 150, [](float x, float y, float px) {
        const float hw = 1.0f, hh = 150.0f / 190.0f;
        Color c = Tile(x, y, px, hw, hh, 0.2f);
        float ix = x / hh * 0.7f, iy = y / hh * 0.7f, ipx = px / hh * 0.7f;
        // Three steps standing on one line: second, first (tallest, gold), third.
        float left = RoundedBoxDistance(ix + 0.28f, iy + 0.2f, 0.12f, 0.12f, 0.02f);
        float middle = RoundedBoxDistance(ix, iy + 0.1f, 0.12f, 0.22f, 0.02f);
        float right = RoundedBoxDistance(ix - 0.28f, iy + 0.24f, 0.12f, 0.08f, 0.02f);
        float star = CircleDistance(ix, iy, 0, 0.26f, 0.07f);
        c = Over(c, kIcon, Coverage(std::min(left, right), ipx));
        c = Over(c, Color{1.0f, 0.8f, 0.25f, 1}, Coverage(std::min(middle, star), ipx));
        return c;
    });
    return {image, {1, 150.0f / 190.0f}};
}

platform::Sprite ShipLock() {
    static const auto image = Paint(128, 128, [](float x, float y, float px) {
        Color c{0.02f, 0.03f, 0.06f, 0.55f * Coverage(RoundedBoxDistance(x, y, 0.98f, 0.98f, 0.22f), px)};
        // The padlock in the lower right corner, large enough to read at a glance.
        float lx = x - 0.42f, ly = y + 0.42f;
        float body = RoundedBoxDistance(lx, ly + 0.08f, 0.3f, 0.24f, 0.07f);
        float shackle = std::max(std::abs(std::hypot(lx, ly - 0.16f) - 0.17f) - 0.055f, -(ly - 0.16f));
        float sides = std::max(std::abs(std::abs(lx) - 0.17f) - 0.055f, std::abs(ly - 0.08f) - 0.1f);
        float lock = std::min(body, std::min(shackle, sides));
        c = Over(c, Color{0, 0, 0, 0.6f},
                 Coverage(lock - 3 * px, px));  // a dark edge to lift it off the hull
        c = Over(c, Color{1.0f, 0.78f, 0.3f, 1}, Coverage(lock, px));
        float keyhole = std::min(CircleDistance(lx, ly, 0, 0.1f, 0.06f),
                                 RoundedBoxDistance(lx, ly + 0.0f, 0.025f, 0.08f, 0.01f));
        return Over(c, Color{0.25f, 0.16f, 0.02f, 1}, Coverage(keyhole, px));
    });
    return {image, {1, 1}};
}

platform::Sprite SelectionFrame() {
    static const auto image = Paint(128, 128, [](float x, float y, float px) {
        float d = RoundedBoxDistance(x, y, 0.86f, 0.86f, 0.24f);
        float band = std::abs(d) - 0.035f;
        float glow = std::clamp(1 - std::abs(d) / 0.14f, 0.0f, 1.0f);
        return Color{1, 1, 1, std::max(Coverage(band, px), 0.45f * glow * glow)};
    });
    return {image, {1, 1}};
}

platform::Sprite SliderTrack() {
    static const auto image = Paint(256, 16, [](float x, float y, float px) {
        float d = RoundedBoxDistance(x, y, 1 - px, 0.0625f - px, 0.0625f - px);
        return Color{1, 1, 1, Coverage(d, px)};
    });
    return {image, {1, 1.0f / 16}};
}

platform::Sprite Fingertip() {
    static const auto image = Paint(96, 96, [](float x, float y, float px) {
        float r = std::hypot(x, y);
        Color c{1, 1, 1, 0.35f * Coverage(r - 0.95f, px)};
        c = Over(c, Color{1, 1, 1, 1}, Coverage(std::abs(r - 0.82f) - 0.06f, px));
        return Over(c, Color{1, 1, 1, 0.9f}, Coverage(r - 0.5f, px));
    });
    return {image, {1, 1}};
}

}  // namespace art
