#include "scene/screen_art.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "scene/art.h"

namespace art {

namespace {
// The image spans -1..1 on its longer side: the half extents and one pixel in those units.
struct Frame {
    float hw, hh, px;
};
Frame FrameOf(int w, int h) {
    float half = 0.5f * static_cast<float>(std::max(w, h));
    return {0.5f * static_cast<float>(w) / half, 0.5f * static_cast<float>(h) / half, 1 / half};
}

// The screens are built anew for every game, and their pictures are painted when first shown (the two
// cards of the end screen take about 70 ms): each picture is kept for the games after, so the end of a
// game waits for them once, not at every game. Called on the game's thread only.
enum class Kind { ButtonTile, Card };
template <typename Make>
std::shared_ptr<platform::Image> Kept(Kind kind, int w, int h, float radius, Make make) {
    static std::map<std::tuple<Kind, int, int, float>, std::shared_ptr<platform::Image>> kept;
    auto& image = kept[{kind, w, h, radius}];
    if (!image) image = make();
    return image;
}
}  // namespace

platform::Sprite ButtonTile(int w, int h, float radiusPixels) {
    const Frame f = FrameOf(w, h);
    const float r = radiusPixels * f.px;
    auto image = Kept(Kind::ButtonTile, w, h, radiusPixels, [&] {
        return Paint(w, h, [=](float x, float y, float px) {
            float outer = RoundedBoxDistance(x, y, f.hw - px, f.hh - px, r);
            float alpha = Coverage(outer, px);
            if (alpha <= 0) return Color{1, 1, 1, 0};
            // The lip: the bottom tenth of the tile shows below the face, darker.
            float lip = 0.2f * f.hh;
            float face =
                RoundedBoxDistance(x, y + 0.5f * lip, f.hw - 2 * px, f.hh - 0.5f * lip - 2 * px, r * 0.9f);
            float up = std::clamp((y + f.hh) / (2 * f.hh), 0.0f, 1.0f);
            float faceShade = 0.86f + 0.14f * up;
            float shade = 0.6f + (faceShade - 0.6f) * Coverage(face, px);
            Color c{shade, shade, shade, alpha};
            // A soft gloss over the upper half of the face.
            float gloss =
                0.16f * std::clamp((y + 0.1f * f.hh) / (0.9f * f.hh), 0.0f, 1.0f) * Coverage(face, px);
            return Over(c, Color{1, 1, 1, 1}, gloss);
        });
    });
    return {image, {static_cast<float>(w), static_cast<float>(h)}};
}

platform::Sprite Card(int w, int h, float radiusPixels) {
    const Frame f = FrameOf(w, h);
    const float r = radiusPixels * f.px;
    auto image = Kept(Kind::Card, w, h, radiusPixels, [&] {
        return Paint(w, h, [=](float x, float y, float px) {
            float d = RoundedBoxDistance(x, y, f.hw - px, f.hh - px, r);
            float alpha = Coverage(d, px);
            if (alpha <= 0) return Color{1, 1, 1, 0};
            // Slightly lighter towards the top, like the night sky behind the field.
            float up = std::clamp((y + f.hh) / (2 * f.hh), 0.0f, 1.0f);
            Color fill{0.06f + 0.03f * up, 0.07f + 0.03f * up, 0.14f + 0.05f * up, 0.93f};
            float rim = 1 - Coverage(d + 3 * px, px);
            Color c = Over(fill, Color{0.55f, 0.62f, 0.95f, 0.45f}, rim);
            c.a *= alpha;
            return c;
        });
    });
    return {image, {static_cast<float>(w), static_cast<float>(h)}};
}

}  // namespace art
