// What is drawn. Renderer components describe their picture into a DrawList each frame; the SDL
// backend draws the list, the headless backend never asks for it. Sprites are images made in code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace platform {

// RGBA pixels, 8 bits a channel, rows from the top; made once and shared by the sprites that show it.
// An image made with a painter gets its pixels the first time they are asked for (Pixels()): a
// headless run never paints, and the desktop paints only what it draws, when it first draws it.
struct Image {
    // Paints the rows [rowBegin, rowEnd) of the picture into its pixels (all width × height of them).
    using Painter =
        std::function<void(std::vector<uint32_t>& pixels, int width, int height, int rowBegin, int rowEnd)>;

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAABBGGRR (bytes R, G, B, A in memory order); read through Pixels()
    uint64_t id = 0;               // unique per image, for backend texture caches
    static std::shared_ptr<Image> Make(int width, int height);
    // An image whose pixels painter fills (all zero to start with) when they are first asked for, a band
    // of rows at a time, so that it can also be painted ahead (PaintAhead).
    static std::shared_ptr<Image> MakePainted(int width, int height, Painter painter);

    // The pixels, painted first (their rows not painted yet) if they were not yet.
    const std::vector<uint32_t>& Pixels() const;
    bool Painted() const { return !painter; }

    // From now on, pictures made by MakePainted are listed for PaintAhead (the drawing backends
    // turn it on; a headless run never paints, and lists nothing).
    static void ListForPaintingAhead();
    // Paints listed pictures that are still alive and not painted yet, oldest first, a band of rows at
    // a time, for as long as moreTime() says after each band: a frame's spare time paints the pictures
    // of screens not shown yet, so their first showing does not wait for them. Call on the thread that
    // draws. True when none is left to paint.
    static bool PaintAhead(const std::function<bool()>& moreTime);

  private:
    // Paints rows until the picture is done or moreTime() says no (checked after each band).
    void PaintRows(const std::function<bool()>& moreTime) const;

    mutable Painter painter;  // empty once all rows are painted
    mutable int rowsPainted = 0;
};

// A picture and its size in world units at scale 1. No image draws a plain rectangle of the colour.
struct Sprite {
    std::shared_ptr<const Image> image;
    Vec2 size{1, 1};
};

// Where a draw item lives: the world (through the camera) or the UI canvas (1080 × 1920 units,
// origin bottom-left, letterboxed with the view).
enum class DrawSpace : uint8_t { World, Canvas };

struct DrawItem {
    enum class Kind : uint8_t { Quad, Text } kind = Kind::Quad;
    DrawSpace space = DrawSpace::World;
    int order = 0;  // drawn in increasing order; ties keep list order
    const Image* image = nullptr;
    Vec3 center;         // quad centre, or the text's anchor point
    Vec2 size;           // quad size
    float rotation = 0;  // degrees, counter-clockwise
    Color color;
    std::string_view text;  // valid while the scene is unchanged
    float textScale = 0;    // size of one font unit (font pixel) in the item's space
    float alignX = 0.5f;    // 0 = text starts at center.x, 0.5 = centred, 1 = ends there
    bool clipped = false;   // drawn only inside clipMin..clipMax (the item's space; canvas items only)
    Vec2 clipMin, clipMax;
};

class DrawList {
  public:
    void Clear() { items.clear(); }
    void Add(const DrawItem& item) { items.push_back(item); }
    std::vector<DrawItem>& Items() { return items; }

  private:
    std::vector<DrawItem> items;
};

// Base of every component that shows something.
class Renderer : public Component {
  public:
    int sortingOrder = 0;
    // Appends this frame's picture; called only while the component is active and enabled.
    virtual void Draw(DrawList& list) const = 0;
};

// A sprite drawn centred on its object, sized by the sprite and the object's world scale.
class SpriteRenderer : public Renderer {
  public:
    Sprite sprite;
    Color color;  // the per-instance material colour; multiplies the image

    // World-space drawn size (sprite size × world scale).
    Vec2 BoundsSize() const;
    void Draw(DrawList& list) const override;
};

// World-space text centred on its object. One font unit (a pixel of the font at its load size) is
// characterSize / Font::kPixelSize world units, times the object's world scale.
class TextMesh : public Renderer {
  public:
    std::string text;
    float characterSize = 1;
    Color color;
    void Draw(DrawList& list) const override;
};

}  // namespace platform
