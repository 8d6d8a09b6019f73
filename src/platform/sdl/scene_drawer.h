// Draws a scene's renderers with an SDL renderer: world items through the main camera, then the UI
// canvas over the letterboxed view. Images and text lines become textures kept in caches, so a steady
// scene creates no textures and allocates nothing per frame. Text is rasterised at the one of a few
// font sizes nearest to its size on screen (so it stays crisp when drawn large or small) and gets a
// thin dark outline, a little heavier below, so it reads over any colour. When the camera's ScreenRipple shows
// droplets, the world is drawn into a texture first and shown through the ripple mesh; the canvas is
// drawn afterwards, so the UI never ripples.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/renderer.h"
#include "platform/sdl/ripple_mesh.h"
#include "platform/sdl/view_layout.h"

namespace platform::sdl {

class SceneDrawer {
public:
    // Text lines kept as textures; past this many, the one unused longest is dropped.
    static constexpr size_t kTextCacheCapacity = 256;
    // Image textures not drawn for this many frames are released.
    static constexpr long kImageIdleFrames = 600;
    // Font sizes, in pixels, at which text lines are rasterised.
    static constexpr int kTextPixelSizes[] = {32, 64, 128};

    explicit SceneDrawer(SDL_Renderer* renderer);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Clears the window to black and draws the scene into the view. Leaves the renderer's viewport on
    // the view. Call between the frame's Tick and the present.
    void Draw(const Scene& scene, const ViewRect& view);
    // Forgets every texture (after the renderer lost them).
    void ReleaseTextures();

    size_t TextCacheSize() const { return texts.size(); }
    // Text textures rendered since the drawer was made (a steady scene stops adding to it).
    long TextRenders() const { return textRenders; }
    // Whether the last Draw went through the ripple mesh.
    bool LastDrawRippled() const { return lastRippled; }

private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        long lastUsed = 0;
        // Text lines: the glyphs' own box inside the texture (which adds the outline around it) and
        // the size of a texture pixel in font units.
        int glyphWidth = 0, glyphHeight = 0, padLeft = 0, padTop = 0;
        float fontUnitsPerPixel = 1;
    };
    // A text line at one rasterising size; the cache looks it up by (size, text) without copying.
    struct TextKey {
        int pixelSize = 0;
        std::string text;
    };
    struct TextKeyLess {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return Probe(a) < Probe(b);
        }
        static std::pair<int, std::string_view> Probe(const TextKey& k) { return {k.pixelSize, k.text}; }
        static std::pair<int, std::string_view> Probe(const std::pair<int, std::string_view>& p) { return p; }
    };
    // The regular and the outlined face of the font at one size (null until first used or when the
    // font could not be opened).
    struct TextFace {
        int pixelSize = 0;
        void* fill = nullptr;     // TTF_Font*
        void* outline = nullptr;  // TTF_Font* with an outline set
        int outlinePixels = 0;
        bool tried = false;
    };
    // Maps a point of the item's space to view pixels (y down).
    struct Mapping {
        float xx = 1, xy = 0, x0 = 0;  // px = xx·x + xy·y + x0
        float yx = 0, yy = 1, y0 = 0;  // py = yx·x + yy·y + y0
    };

    void Collect(const Scene& scene);
    void DrawItems(DrawSpace space, const Mapping& mapping);
    void DrawQuad(const DrawItem& item, const Mapping& mapping);
    void DrawText(const DrawItem& item, const Mapping& mapping);
    // Emits a rectangle [x0,x1]×[y0,y1] of item-local units, turned by degrees about and offset to centre.
    void DrawRect(SDL_Texture* texture, Vec3 centre, float x0, float x1, float y0, float y1, float degrees,
                  Color color, const Mapping& mapping);
    SDL_Texture* ImageTexture(const Image& image);
    const CachedTexture* TextTexture(std::string_view text, int pixelSize);
    TextFace* Face(int pixelSize);
    void CloseFaces();
    bool EnsureTarget(int width, int height);
    void FillBackground(const Camera* camera);
    void DropIdleImages();

    SDL_Renderer* renderer;
    DrawList list;
    std::vector<uint32_t> drawOrder;  // indices into the list, sorted by (space, order, index)
    std::unordered_map<uint64_t, CachedTexture> images;
    std::map<TextKey, CachedTexture, TextKeyLess> texts;
    TextFace faces[std::size(kTextPixelSizes)];
    SDL_Texture* target = nullptr;
    int targetWidth = 0, targetHeight = 0;
    RippleMesh rippleMesh;
    long frame = 0;
    long textRenders = 0;
    bool lastRippled = false;
};

}  // namespace platform::sdl
