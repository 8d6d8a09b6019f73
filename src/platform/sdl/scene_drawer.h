// Draws a scene's renderers with an SDL renderer: world items through the main camera, then the UI
// canvas over the letterboxed view. Images become textures kept in a cache, so a steady scene creates
// no textures and allocates nothing per frame. Text is drawn glyph by glyph from atlases, one per font
// size, laid out the first time a text needs its size (a cell for every printable ASCII and Latin-1
// character, white, and one for its thin dark outline, a little heavier below, so it reads over any colour);
// a glyph is rasterised into its cells the first time it is drawn, so a screen of numbers never pays for the
// alphabet. A line is drawn from the atlas of the size nearest to its size on screen (so it stays crisp when
// drawn large or small); changing texts cost no new texture. When the camera's ScreenRipple shows droplets,
// the world is drawn into a texture first and shown through the ripple mesh; the canvas is drawn afterwards,
// so the UI never ripples. Canvas items that carry a clip (the rows of a scroll list) are drawn through SDL's
// clip rectangle. With SDL's software renderer, an upright picture drawn the same way two frames running is
// copied once at the exact size it is drawn, its tint applied, and blitted from that copy: SDL then copies
// it without scaling or tinting, its fastest way, where it would otherwise stretch the picture into a
// scratch surface on every draw.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "platform/renderer.h"
#include "platform/screen_overlay.h"
#include "platform/sdl/ripple_mesh.h"
#include "platform/sdl/view_layout.h"

namespace platform::sdl {

class SceneDrawer {
  public:
    // Image textures not drawn for this many frames are released.
    static constexpr long kImageIdleFrames = 600;
    // Exact-size copies not drawn for this many frames are released (they are quick to make again).
    static constexpr long kExactCopyIdleFrames = 60;
    // The pixels of exact-size copies held at most, and made in one frame at most (past the first copy).
    static constexpr long kExactCopyPixelsHeld = 4'000'000;
    static constexpr long kExactCopyPixelsPerFrame = 1'000'000;
    // Font sizes, in pixels, at which the glyph atlases are rasterised.
    static constexpr int kTextPixelSizes[] = {32, 64, 128};
    // The characters the atlases hold: printable ASCII, and the Latin-1 letters and signs (names
    // such as "Zoë" or "Jürgen"). Others the font has are drawn as a blank of their advance.
    static constexpr char32_t kFirstGlyph = 32, kLastGlyph = 126;
    static constexpr char32_t kFirstLatin1 = 0xA0, kLastLatin1 = 0xFF;
    static constexpr int kGlyphCount = (kLastGlyph - kFirstGlyph + 1) + (kLastLatin1 - kFirstLatin1 + 1);
    // The place of code in an atlas's glyphs, or -1 when the atlases do not hold it.
    static constexpr int GlyphIndex(char32_t code) {
        if (code >= kFirstGlyph && code <= kLastGlyph) return static_cast<int>(code - kFirstGlyph);
        if (code >= kFirstLatin1 && code <= kLastLatin1)
            return static_cast<int>(kLastGlyph - kFirstGlyph + 1 + code - kFirstLatin1);
        return -1;
    }

    explicit SceneDrawer(SDL_Renderer* renderer);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Clears the window to black and draws the scene into the view (only the black, when an overlay
    // hides the view). Leaves the renderer's viewport on the view. Call between the frame's Tick and
    // the present.
    void Draw(const Scene& scene, const ViewRect& view, bool hidden = false);
    // Draws an overlay's canvas picture over what Draw left, in the same view (call right after Draw).
    void DrawOverlay(const ScreenOverlay& overlay, const ViewRect& view);
    // Forgets every texture (after the renderer lost them).
    void ReleaseTextures();

    // Glyph atlases made since the drawer was made: one per font size, the first time a text needs it,
    // and again after ReleaseTextures.
    long AtlasBuilds() const { return atlasBuilds; }
    // Characters rasterised into an atlas since the drawer was made: each once per atlas, when first drawn.
    long GlyphsCut() const { return glyphsCut; }
    // Textures created since the drawer was made: images, atlases, the ripple's target.
    long TexturesCreated() const { return texturesCreated; }
    // Exact-size copies made since the drawer was made, and how many are held now.
    long ExactCopiesMade() const { return exactCopiesMade; }
    size_t ExactCopiesHeld() const { return exactCopies.size(); }
    // Whether the last Draw went through the ripple mesh.
    bool LastDrawRippled() const { return lastRippled; }

  private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        long lastUsed = 0;
    };
    // A picture (or a plain fill, image 0) at a size in pixels, with its tint applied.
    struct ExactCopy {
        uint64_t image = 0;
        int width = 0, height = 0;
        uint32_t tint = 0;
        SDL_Texture* texture = nullptr;
        long lastUsed = 0;
    };
    // The frames a way of drawing was last asked for without a break, by its key's slot.
    struct SeenDraw {
        uint64_t key = 0;
        long first = -1, last = -1;
    };
    // Where a glyph's picture lies in its atlas and where it goes relative to the pen, in atlas pixels
    // (x right of the pen, y down from the top of the line). The fill and the outline have each one.
    struct GlyphImage {
        int atlasX = 0, atlasY = 0, width = 0, height = 0;  // empty for a blank glyph
        int offsetX = 0, offsetY = 0;
    };
    struct Glyph {
        GlyphImage fill, outline;
        SDL_Rect fillCell{}, outlineCell{};  // room kept for each picture in the atlas
        bool present = false;                // the font has it
        bool cut = false;                    // its pictures are in the atlas
    };
    // Every glyph the atlases hold, of the font at one size, fill and outline, in one texture; its fonts
    // stay open while it lives, to cut the glyphs not drawn yet.
    struct GlyphAtlas {
        int pixelSize = 0;
        SDL_Texture* texture = nullptr;
        TTF_Font* fill = nullptr;
        TTF_Font* outline = nullptr;
        int width = 0, height = 0;
        int lineHeight = 0;  // of the font at this size, in atlas pixels
        int outlinePixels = 0, drop = 0;
        Glyph glyphs[kGlyphCount];
        bool tried = false;
    };
    // Maps a point of the item's space to view pixels (y down).
    struct Mapping {
        float xx = 1, xy = 0, x0 = 0;  // px = xx·x + xy·y + x0
        float yx = 0, yy = 1, y0 = 0;  // py = yx·x + yy·y + y0
    };

    void Collect(const Scene& scene);
    void DrawItems(DrawSpace space, const Mapping& mapping);
    static Mapping CanvasMapping(const ViewRect& view);
    void DrawQuad(const DrawItem& item, const Mapping& mapping);
    // A clipped item's clip in viewport pixels.
    static SDL_Rect ClipRect(const DrawItem& item, const Mapping& mapping);
    void DrawText(const DrawItem& item, const Mapping& mapping);
    // Emits a rectangle [x0,x1]×[y0,y1] of item-local units, turned by degrees about and offset to centre.
    void DrawRect(const Image* image, SDL_Texture* texture, Vec3 centre, float x0, float x1, float y0,
                  float y1, float degrees, Color color, const Mapping& mapping);
    // Appends the quad of one glyph picture (pen and line top in item units, turned about centre).
    void AddGlyphQuad(const GlyphAtlas& atlas, const GlyphImage& image, float penX, float lineTop, float ux,
                      float uy, Vec3 centre, float c, float s, SDL_Color tint, const Mapping& mapping);
    SDL_Texture* ImageTexture(const Image& image);
    // The exact-size copy of image (a fill when null) for a draw of width × height pixels with tint, made
    // when the same draw was also asked for in the frame before; null to draw the usual way.
    SDL_Texture* ExactCopyFor(const Image* image, int width, int height, SDL_Color tint);
    SDL_Texture* MakeExactCopy(const Image* image, int width, int height, SDL_Color tint);
    void DropIdleExactCopies();
    GlyphAtlas* Atlas(int pixelSize);
    bool BuildAtlas(GlyphAtlas& atlas);
    // Rasterises a glyph into its cells and uploads them (once; a failure leaves the glyph blank).
    void CutIntoAtlas(GlyphAtlas& atlas, char32_t code);
    static void CloseAtlas(GlyphAtlas& atlas);
    bool EnsureTarget(int width, int height);
    void FillBackground(const Camera* camera);
    void DropIdleImages();

    SDL_Renderer* renderer;
    DrawList list;
    DrawList overlayList;
    std::vector<uint32_t> drawOrder;  // indices into the list, sorted by (space, order, index)
    std::unordered_map<uint64_t, CachedTexture> images;
    bool exactCopiesOn = false;  // the software renderer, drawing into XRGB or ARGB pixels
    std::unordered_map<uint64_t, ExactCopy> exactCopies;
    std::array<SeenDraw, 512> seenDraws{};
    long exactPixelsHeld = 0;
    long exactPixelsMadeThisFrame = 0;
    long exactCopiesMade = 0;
    GlyphAtlas atlases[std::size(kTextPixelSizes)];
    // A text line's quads, outlines first; kept between frames so drawing text allocates nothing.
    std::vector<SDL_Vertex> textVertices;
    std::vector<int> textIndices;
    std::vector<Uint8> glyphPixels;  // one glyph picture on its way to an atlas
    SDL_Texture* target = nullptr;
    int targetWidth = 0, targetHeight = 0;
    RippleMesh rippleMesh;
    long frame = 0;
    long atlasBuilds = 0;
    long glyphsCut = 0;
    long texturesCreated = 0;
    bool lastRippled = false;
};

}  // namespace platform::sdl
