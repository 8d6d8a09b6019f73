#include "platform/sdl/scene_drawer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/camera.h"
#include "platform/font.h"
#include "platform/log.h"

namespace platform::sdl {
namespace {

Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); }
SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// The outline around text, in font units of the 64-pixel font, and how far it reaches further down
// than up; its opacity at the glyphs' edge.
constexpr float kTextOutlineUnits = 2.5f;
constexpr float kTextShadowDrop = 0.5f;  // of the outline's width
constexpr float kTextOutlineOpacity = 0.6f;

// The rasterising size for text whose em is emPixels tall on screen: the nearest size on a log scale.
int PickTextPixelSize(float emPixels, const int* sizes, size_t count) {
    int best = sizes[0];
    float bestDistance = 1e9f;
    for (size_t i = 0; i < count; ++i) {
        float distance = std::abs(std::log(std::max(emPixels, 1.0f) / static_cast<float>(sizes[i])));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = sizes[i];
        }
    }
    return best;
}

// Reads a pixel of a 32-bit surface's alpha (the renderers of SDL_ttf make ARGB8888 surfaces).
inline Uint8 AlphaAt(const SDL_Surface* surface, int x, int y) {
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    const auto* row = static_cast<const Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    return static_cast<Uint8>((pixel & surface->format->Amask) >> surface->format->Ashift);
}

// The key of a way of drawing a picture: its image, size in pixels and tint, mixed (splitmix64).
uint64_t ExactCopyKey(uint64_t image, int width, int height, uint32_t tint) {
    uint64_t k =
        image * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(static_cast<uint32_t>(width)) << 48 |
                                         static_cast<uint64_t>(static_cast<uint32_t>(height)) << 32 | tint);
    k = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ull;
    k = (k ^ (k >> 27)) * 0x94D049BB133111EBull;
    return k ^ (k >> 31);
}

uint32_t PackTint(SDL_Color c) {
    return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
           static_cast<uint32_t>(c.g) << 8 | c.b;
}

// Multiplies every ARGB pixel by the tint, as SDL's colour and alpha modulation do.
void ApplyTint(SDL_Surface* surface, SDL_Color tint) {
    if ((tint.r & tint.g & tint.b & tint.a) == 255) return;
    auto scale = [](Uint32 channel, Uint32 by) { return (channel * by + 127) / 255; };
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            Uint32 p = row[x];
            row[x] = scale(p >> 24, tint.a) << 24 | scale((p >> 16) & 255, tint.r) << 16 |
                     scale((p >> 8) & 255, tint.g) << 8 | scale(p & 255, tint.b);
        }
    }
}

// Whether SDL's software renderer draws for this renderer, into pixels an ARGB copy blits to directly.
bool SoftwareIntoArgb(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer)
    : renderer(renderer), exactCopiesOn(SoftwareIntoArgb(renderer)) {
    // Room for a long line's quads (outline and fill) from the start; a longer one grows them once.
    textVertices.reserve(size_t{8} * 64);
    textIndices.reserve(size_t{12} * 64);
}

SceneDrawer::~SceneDrawer() { ReleaseTextures(); }

void SceneDrawer::ReleaseTextures() {
    for (auto& [id, cached] : images) SDL_DestroyTexture(cached.texture);
    images.clear();
    for (GlyphAtlas& atlas : atlases) CloseAtlas(atlas);
    for (auto& [key, copy] : exactCopies) SDL_DestroyTexture(copy.texture);
    exactCopies.clear();
    exactPixelsHeld = 0;
    seenDraws.fill({});
    if (target) SDL_DestroyTexture(target);
    target = nullptr;
    targetWidth = targetHeight = 0;
}

void SceneDrawer::Draw(const Scene& scene, const ViewRect& view, bool hidden) {
    ++frame;
    exactPixelsMadeThisFrame = 0;
    if (frame % 60 == 0) DropIdleImages();
    if (frame % kExactCopyIdleFrames == 0) DropIdleExactCopies();

    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);  // the bars
    SDL_Rect viewRect{view.x, view.y, view.width, view.height};
    if (hidden) {
        lastRippled = false;
        SDL_RenderSetViewport(renderer, &viewRect);
        return;
    }
    Collect(scene);

    const Camera* camera = scene.MainCamera();
    if (camera && !camera->IsActiveAndEnabled()) camera = nullptr;
    Mapping world;
    if (camera) {
        float halfHeight = camera->orthographicSize, halfWidth = halfHeight * camera->Aspect();
        Vec3 eye = camera->transform().Position();
        float angle = camera->transform().Rotation() * kDegToRad, c = std::cos(angle), s = std::sin(angle);
        float sx = halfWidth != 0 ? view.width / (2 * halfWidth) : 0;
        float sy = halfHeight != 0 ? view.height / (2 * halfHeight) : 0;
        // The camera's turn undone, then viewport units scaled to pixels with y pointing down.
        world = {sx * c, sx * s,  view.width / 2.0f - sx * (c * eye.x + s * eye.y),
                 sy * s, -sy * c, view.height / 2.0f - sy * (s * eye.x - c * eye.y)};
    }
    const Mapping canvas = CanvasMapping(view);

    const ScreenRipple* ripple = camera ? camera->gameObject().GetComponent<ScreenRipple>() : nullptr;
    lastRippled = ripple && ripple->IsActiveAndEnabled() &&
                  rippleMesh.Build(*ripple, view.width, view.height) && EnsureTarget(view.width, view.height);
    if (lastRippled) {
        SDL_SetRenderTarget(renderer, target);
        FillBackground(camera);
        DrawItems(DrawSpace::World, world);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderSetViewport(renderer, &viewRect);
        // The still picture first, then the cells the rings move over it.
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        const auto& indices = rippleMesh.Indices();
        SDL_RenderGeometry(renderer, target, rippleMesh.Vertices().data(),
                           static_cast<int>(rippleMesh.Vertices().size()), indices.data(),
                           static_cast<int>(indices.size()));
    } else {
        SDL_RenderSetViewport(renderer, &viewRect);
        FillBackground(camera);
        if (camera) DrawItems(DrawSpace::World, world);
    }
    DrawItems(DrawSpace::Canvas, canvas);
}

SceneDrawer::Mapping SceneDrawer::CanvasMapping(const ViewRect& view) {
    Mapping canvas;  // stretched over the view, y flipped
    canvas.xx = view.width / kCanvasWidth;
    canvas.yy = -view.height / kCanvasHeight;
    canvas.y0 = static_cast<float>(view.height);
    return canvas;
}

void SceneDrawer::DrawOverlay(const ScreenOverlay& overlay, const ViewRect& view) {
    overlayList.Clear();
    overlay.Draw(overlayList);
    if (overlayList.Items().empty()) return;
    SDL_Rect viewRect{view.x, view.y, view.width, view.height};
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetViewport(renderer, &viewRect);
    const Mapping canvas = CanvasMapping(view);
    for (const DrawItem& item : overlayList.Items()) {
        if (item.kind == DrawItem::Kind::Text)
            DrawText(item, canvas);
        else
            DrawQuad(item, canvas);
    }
}

void SceneDrawer::Collect(const Scene& scene) {
    list.Clear();
    for (const Renderer* r : scene.Renderers())
        if (r && r->IsActiveAndEnabled()) r->Draw(list);
    const auto& items = list.Items();
    drawOrder.resize(items.size());
    for (uint32_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = i;
    // A total order (space, order, list index) sorts stably without stable_sort's scratch buffer.
    std::sort(drawOrder.begin(), drawOrder.end(), [&items](uint32_t a, uint32_t b) {
        const DrawItem &x = items[a], &y = items[b];
        if (x.space != y.space) return x.space < y.space;
        if (x.order != y.order) return x.order < y.order;
        return a < b;
    });
}

void SceneDrawer::FillBackground(const Camera* camera) {
    SDL_Color c = camera ? ToSdl(camera->background) : SDL_Color{0, 0, 0, 255};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(renderer, nullptr);  // the whole viewport or target
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void SceneDrawer::DrawItems(DrawSpace space, const Mapping& mapping) {
    const auto& items = list.Items();
    bool clipping = false;
    SDL_Rect clip{};
    for (uint32_t index : drawOrder) {
        const DrawItem& item = items[index];
        if (item.space != space) continue;
        // The clip changes only between a list's rows and what is drawn around them.
        if (item.clipped) {
            SDL_Rect wanted = ClipRect(item, mapping);
            if (!clipping || !SDL_RectEquals(&wanted, &clip)) {
                clip = wanted;
                clipping = true;
                SDL_RenderSetClipRect(renderer, &clip);
            }
        } else if (clipping) {
            clipping = false;
            SDL_RenderSetClipRect(renderer, nullptr);
        }
        if (item.kind == DrawItem::Kind::Text)
            DrawText(item, mapping);
        else
            DrawQuad(item, mapping);
    }
    if (clipping) SDL_RenderSetClipRect(renderer, nullptr);
}

SDL_Rect SceneDrawer::ClipRect(const DrawItem& item, const Mapping& m) {
    // The pixels whose centres lie inside the clip (relative to the viewport, as SDL takes it).
    float x0 = m.xx * item.clipMin.x + m.xy * item.clipMin.y + m.x0;
    float y0 = m.yx * item.clipMin.x + m.yy * item.clipMin.y + m.y0;
    float x1 = m.xx * item.clipMax.x + m.xy * item.clipMax.y + m.x0;
    float y1 = m.yx * item.clipMax.x + m.yy * item.clipMax.y + m.y0;
    int left = static_cast<int>(std::lround(std::min(x0, x1))),
        right = static_cast<int>(std::lround(std::max(x0, x1)));
    int top = static_cast<int>(std::lround(std::min(y0, y1))),
        bottom = static_cast<int>(std::lround(std::max(y0, y1)));
    // SDL takes an empty rectangle for "no clip": a row wholly outside keeps one pixel, off the view.
    if (right <= left || bottom <= top) return {-2, -2, 1, 1};
    return {left, top, right - left, bottom - top};
}

void SceneDrawer::DrawQuad(const DrawItem& item, const Mapping& mapping) {
    SDL_Texture* texture = item.image ? ImageTexture(*item.image) : nullptr;
    float hx = item.size.x / 2, hy = item.size.y / 2;
    DrawRect(item.image, texture, item.center, -hx, hx, -hy, hy, item.rotation, item.color, mapping);
}

void SceneDrawer::DrawText(const DrawItem& item, const Mapping& mapping) {
    SDL_Color tint = ToSdl(item.color);
    if (tint.a == 0 || item.text.empty()) return;
    // textScale is the width of a font unit; a non-uniform scale stretches the height to match.
    float sx = item.textScale;
    float sy = item.size.x != 0 ? item.textScale * item.size.y / item.size.x : item.textScale;
    float pixelsPerUnit = std::hypot(mapping.xx, mapping.yx);
    float emPixels = std::abs(sy) * Font::kPixelSize * pixelsPerUnit;
    GlyphAtlas* atlas = Atlas(PickTextPixelSize(emPixels, kTextPixelSizes, std::size(kTextPixelSizes)));
    if (!atlas) return;

    // The pen moves by the font's own advances, so the line is exactly as wide as the game measures it.
    const Font& font = Font::Default();
    float width = 0;
    for (size_t i = 0; i < item.text.size();) {
        int advance = 0;
        if (font.GetCharacterAdvance(NextCodePoint(item.text, i), advance))
            width += static_cast<float>(advance);
    }
    float fontUnitsPerPixel = static_cast<float>(Font::kPixelSize) / static_cast<float>(atlas->pixelSize);
    float ux = fontUnitsPerPixel * sx, uy = fontUnitsPerPixel * sy;  // an atlas pixel in item units
    float left = -item.alignX * width * sx;
    float lineTop = atlas->lineHeight * uy / 2;  // the line is centred on the anchor
    float c = 1, s = 0;
    if (item.rotation != 0) {
        c = std::cos(item.rotation * kDegToRad);
        s = std::sin(item.rotation * kDegToRad);
    }
    textVertices.clear();
    textIndices.clear();
    for (int pass = 0; pass < 2; ++pass) {  // every outline under every glyph
        float pen = left;
        for (size_t i = 0; i < item.text.size();) {
            const char32_t code = NextCodePoint(item.text, i);
            int advance = 0;
            if (!font.GetCharacterAdvance(code, advance)) continue;
            if (const int index = GlyphIndex(code); index >= 0) {  // else a blank as wide as the character
                const Glyph& glyph = atlas->glyphs[index];
                if (glyph.present && !glyph.cut) CutIntoAtlas(*atlas, code);
                if (glyph.present)
                    AddGlyphQuad(*atlas, pass == 0 ? glyph.outline : glyph.fill, pen, lineTop, ux, uy,
                                 item.center, c, s, tint, mapping);
            }
            pen += static_cast<float>(advance) * sx;
        }
    }
    if (!textIndices.empty())
        SDL_RenderGeometry(renderer, atlas->texture, textVertices.data(),
                           static_cast<int>(textVertices.size()), textIndices.data(),
                           static_cast<int>(textIndices.size()));
}

void SceneDrawer::AddGlyphQuad(const GlyphAtlas& atlas, const GlyphImage& image, float penX, float lineTop,
                               float ux, float uy, Vec3 centre, float c, float s, SDL_Color tint,
                               const Mapping& m) {
    if (image.width == 0 || image.height == 0) return;
    float x0 = penX + image.offsetX * ux, x1 = x0 + image.width * ux;
    float y1 = lineTop - image.offsetY * uy, y0 = y1 - image.height * uy;
    float u0 = static_cast<float>(image.atlasX) / atlas.width,
          u1 = static_cast<float>(image.atlasX + image.width) / atlas.width;
    float v0 = static_cast<float>(image.atlasY) / atlas.height,
          v1 = static_cast<float>(image.atlasY + image.height) / atlas.height;
    const float corners[4][4] = {{x0, y1, u0, v0}, {x1, y1, u1, v0}, {x1, y0, u1, v1}, {x0, y0, u0, v1}};
    int first = static_cast<int>(textVertices.size());
    for (const auto& corner : corners) {
        float x = centre.x + corner[0] * c - corner[1] * s, y = centre.y + corner[0] * s + corner[1] * c;
        textVertices.push_back(
            {{m.xx * x + m.xy * y + m.x0, m.yx * x + m.yy * y + m.y0}, tint, {corner[2], corner[3]}});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) textIndices.push_back(first + i);
}

void SceneDrawer::DrawRect(const Image* image, SDL_Texture* texture, Vec3 centre, float x0, float x1,
                           float y0, float y1, float degrees, Color color, const Mapping& m) {
    SDL_Color tint = ToSdl(color);
    if (tint.a == 0) return;
    if (degrees == 0 && m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy < 0) {
        // Upright and unmirrored: a plain copy, which the software renderer blits many times faster
        // than it fills two triangles.
        SDL_FRect rect{m.xx * (centre.x + x0) + m.x0, m.yy * (centre.y + y1) + m.y0, m.xx * (x1 - x0),
                       -m.yy * (y1 - y0)};
        if (exactCopiesOn && (texture || !image)) {
            const int left = static_cast<int>(std::lround(rect.x)),
                      top = static_cast<int>(std::lround(rect.y));
            SDL_Rect pixels{left, top, static_cast<int>(std::lround(rect.x + rect.w)) - left,
                            static_cast<int>(std::lround(rect.y + rect.h)) - top};
            if (pixels.w <= 0 || pixels.h <= 0) return;
            if (!texture && tint.a == 255) {  // an opaque fill: no blending at all
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, tint.r, tint.g, tint.b, 255);
                SDL_RenderFillRect(renderer, &pixels);
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                return;
            }
            if (SDL_Texture* exact = ExactCopyFor(image, pixels.w, pixels.h, tint)) {
                SDL_RenderCopy(renderer, exact, nullptr, &pixels);
                return;
            }
        }
        if (!texture) {
            SDL_SetRenderDrawColor(renderer, tint.r, tint.g, tint.b, tint.a);
            SDL_RenderFillRectF(renderer, &rect);
            return;
        }
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        SDL_RenderCopyF(renderer, texture, nullptr, &rect);
        return;
    }
    float c = 1, s = 0;
    if (degrees != 0) {
        c = std::cos(degrees * kDegToRad);
        s = std::sin(degrees * kDegToRad);
    }
    // Corners top-left, top-right, bottom-right, bottom-left, matching image rows from the top.
    const float corners[4][4] = {{x0, y1, 0, 0}, {x1, y1, 1, 0}, {x1, y0, 1, 1}, {x0, y0, 0, 1}};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        float lx = corners[i][0], ly = corners[i][1];
        float x = centre.x + lx * c - ly * s, y = centre.y + lx * s + ly * c;
        vertices[i].position = {m.xx * x + m.xy * y + m.x0, m.yx * x + m.yy * y + m.y0};
        vertices[i].color = tint;
        vertices[i].tex_coord = {corners[i][2], corners[i][3]};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture, vertices, 4, kIndices, 6);
}

SDL_Texture* SceneDrawer::ImageTexture(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.Pixels().size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return nullptr;
    auto found = images.find(image.id);
    if (found != images.end()) {
        found->second.lastUsed = frame;
        return found->second.texture;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image.width, image.height);
    if (!texture) {
        Log::Error(std::string("Could not make a texture for an image: ") + SDL_GetError());
        return nullptr;
    }
    ++texturesCreated;
    SDL_UpdateTexture(texture, nullptr, image.Pixels().data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    images[image.id] = {texture, image.width, image.height, frame};
    return texture;
}

SDL_Texture* SceneDrawer::ExactCopyFor(const Image* image, int width, int height, SDL_Color tint) {
    const uint64_t imageId = image ? image->id : 0;
    const uint32_t packed = PackTint(tint);
    const uint64_t key = ExactCopyKey(imageId, width, height, packed);
    if (auto found = exactCopies.find(key); found != exactCopies.end()) {
        ExactCopy& copy = found->second;
        if (copy.image != imageId || copy.width != width || copy.height != height || copy.tint != packed)
            return nullptr;  // another draw with the same key: drawn the usual way
        copy.lastUsed = frame;
        return copy.texture;
    }
    // Only a draw asked for in the frame before as well: a picture growing, moving in size or fading is
    // drawn the usual way rather than copied anew each frame.
    SeenDraw& seen = seenDraws[key % seenDraws.size()];
    if (seen.key != key || seen.last < frame - 1) {
        seen = {key, frame, frame};
        return nullptr;
    }
    seen.last = frame;
    if (seen.first == frame) return nullptr;
    const long pixels = static_cast<long>(width) * height;
    const long cost = pixels + (image ? static_cast<long>(image->width) * image->height : 0);
    if (exactPixelsHeld + pixels > kExactCopyPixelsHeld) return nullptr;
    if (exactPixelsMadeThisFrame > 0 && exactPixelsMadeThisFrame + cost > kExactCopyPixelsPerFrame)
        return nullptr;  // made in a later frame: the making is spread out
    SDL_Texture* texture = MakeExactCopy(image, width, height, tint);
    if (!texture) return nullptr;
    exactPixelsMadeThisFrame += cost;
    exactPixelsHeld += pixels;
    ++exactCopiesMade;
    exactCopies[key] = {imageId, width, height, packed, texture, frame};
    return texture;
}

SDL_Texture* SceneDrawer::MakeExactCopy(const Image* image, int width, int height, SDL_Color tint) {
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!copy) return nullptr;
    bool made = false;
    if (!image) {
        made = SDL_FillRect(copy, nullptr, SDL_MapRGBA(copy->format, 255, 255, 255, 255)) == 0;
    } else {
        const auto& pixels = image->Pixels();
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), image->width,
                                               image->height, 32, image->width * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* argb = source ? SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (argb && argb->w == width && argb->h == height)
            made = SDL_BlitSurface(argb, nullptr, copy, nullptr) == 0;
        else if (argb)  // the same linear stretch SDL makes for a scaled draw
            made = SDL_SoftStretchLinear(argb, nullptr, copy, nullptr) == 0;
        SDL_FreeSurface(argb);
        SDL_FreeSurface(source);
    }
    SDL_Texture* texture = nullptr;
    if (made) {
        ApplyTint(copy, tint);
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    }
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, copy->pixels, copy->pitch);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(copy);
    return texture;  // null: drawn the usual way
}

void SceneDrawer::DropIdleExactCopies() {
    for (auto it = exactCopies.begin(); it != exactCopies.end();) {
        if (frame - it->second.lastUsed > kExactCopyIdleFrames) {
            exactPixelsHeld -= static_cast<long>(it->second.width) * it->second.height;
            SDL_DestroyTexture(it->second.texture);
            it = exactCopies.erase(it);
        } else {
            ++it;
        }
    }
}

SceneDrawer::GlyphAtlas* SceneDrawer::Atlas(int pixelSize) {
    for (size_t i = 0; i < std::size(kTextPixelSizes); ++i) {
        if (kTextPixelSizes[i] != pixelSize) continue;
        GlyphAtlas& atlas = atlases[i];
        if (!atlas.tried) {
            // Made when a text first needs this size: most screens use one or two of the sizes.
            atlas.pixelSize = pixelSize;
            if (BuildAtlas(atlas)) ++atlasBuilds;
            atlas.tried = true;  // after: a failed build closes what it opened, and is not tried again
        }
        return atlases[i].texture ? &atlases[i] : nullptr;
    }
    return nullptr;
}

namespace {

// A glyph's picture cut from a one-glyph line: the box of its inked pixels, one clear pixel around,
// as alpha values (rows from the top). Only the box is kept, so cutting every glyph first holds little.
struct GlyphCut {
    std::vector<Uint8> alpha;
    int x = 0, y = 0, width = 0, height = 0;  // the box in the rendered line
    int penX = 0;                             // the pen's column in the rendered line
};

// Renders the glyph after a space, so the pen stands at the space's advance whatever the glyph's
// left bearing, and cuts out its inked box. A blank glyph gives an empty box.
GlyphCut CutGlyph(TTF_Font* font, char32_t code) {
    GlyphCut cut;
    int minX, maxX, minY, maxY, spaceAdvance;
    if (TTF_GlyphMetrics32(font, ' ', &minX, &maxX, &minY, &maxY, &spaceAdvance) != 0) return cut;
    // The space, then the glyph in UTF-8 (the atlases hold nothing past U+00FF: two bytes at most).
    char text[4] = {' ', static_cast<char>(code), 0, 0};
    if (code >= 0x80) {
        text[1] = static_cast<char>(0xC0 | (code >> 6));
        text[2] = static_cast<char>(0x80 | (code & 0x3F));
    }
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    if (!line) return cut;
    if (line->format->BytesPerPixel != 4) {  // the blended renderer makes 32-bit pixels; be sure
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(line);
        if (!converted) return cut;
        line = converted;
    }
    cut.penX = spaceAdvance;
    int left = line->w, right = -1, top = line->h, bottom = -1;
    for (int y = 0; y < line->h; ++y)
        for (int x = 0; x < line->w; ++x)
            if (AlphaAt(line, x, y) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right >= 0) {
        cut.x = left - 1;
        cut.y = top - 1;
        cut.width = right - left + 3;
        cut.height = bottom - top + 3;
        cut.alpha.resize(static_cast<size_t>(cut.width) * static_cast<size_t>(cut.height));
        for (int row = 0; row < cut.height; ++row)
            for (int col = 0; col < cut.width; ++col)
                cut.alpha[static_cast<size_t>(row) * static_cast<size_t>(cut.width) +
                          static_cast<size_t>(col)] = AlphaAt(line, cut.x + col, cut.y + row);
    }
    SDL_FreeSurface(line);
    return cut;
}

}  // namespace

bool SceneDrawer::BuildAtlas(GlyphAtlas& atlas) {
    if (!Font::Default().Handle()) return false;  // also starts the font system
    atlas.fill = TTF_OpenFont(BLOCKFALL_FONT, atlas.pixelSize);
    atlas.outline = TTF_OpenFont(BLOCKFALL_FONT, atlas.pixelSize);
    if (!atlas.fill || !atlas.outline) {
        Log::Error(std::string("Could not open the font for text: ") + TTF_GetError());
        CloseAtlas(atlas);
        return false;
    }
    // Pen positions come from the game's advances, so the pictures are cut without kerning.
    TTF_SetFontKerning(atlas.fill, 0);
    TTF_SetFontKerning(atlas.outline, 0);
    atlas.outlinePixels =
        std::max(1, static_cast<int>(std::lround(kTextOutlineUnits * atlas.pixelSize / Font::kPixelSize)));
    TTF_SetFontOutline(atlas.outline, atlas.outlinePixels);
    // The outlined font draws each glyph moved by the outline's width right and down; its picture
    // goes back left by that much and up by less, so the outline reaches a little further down.
    atlas.drop = static_cast<int>(std::lround(kTextShadowDrop * atlas.outlinePixels));
    atlas.lineHeight = TTF_FontHeight(atlas.fill);

    // Cells in code order on shelves about sixteen glyphs wide, one clear pixel between them, each as
    // wide as the glyph's inked box says (the outline's on both sides for its cell) with room for the
    // anti-aliased edge and the clear border of a cut; a shelf is as tall as an outlined line.
    constexpr int kEdgeRoom = 5;
    const int shelfHeight =
        std::max(TTF_FontHeight(atlas.outline), atlas.lineHeight + 2 * atlas.outlinePixels) + 3;
    const int atlasWidth = 16 * atlas.pixelSize + 64;
    int x = 1, y = 1;
    for (int index = 0; index < kGlyphCount; ++index) {
        const auto code =
            static_cast<char32_t>(index <= static_cast<int>(kLastGlyph - kFirstGlyph)
                                      ? kFirstGlyph + index
                                      : kFirstLatin1 + (index - (kLastGlyph - kFirstGlyph + 1)));
        Glyph& glyph = atlas.glyphs[index];
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (!TTF_GlyphIsProvided32(atlas.fill, code) ||
            TTF_GlyphMetrics32(atlas.fill, code, &minX, &maxX, &minY, &maxY, &advance) != 0)
            continue;
        glyph.present = true;
        for (int k = 0; k < 2; ++k) {
            int width = std::max(0, maxX - minX) + kEdgeRoom + (k == 1 ? 2 * atlas.outlinePixels : 0);
            if (x + width + 1 > atlasWidth) {
                x = 1;
                y += shelfHeight + 1;
            }
            (k == 0 ? glyph.fillCell : glyph.outlineCell) = {x, y, width, shelfHeight};
            x += width + 1;
        }
    }
    atlas.width = atlasWidth;
    atlas.height = y + shelfHeight + 1;
    atlas.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, atlas.width,
                                      atlas.height);
    if (!atlas.texture) {
        Log::Error(std::string("Could not make a texture for text: ") + SDL_GetError());
        CloseAtlas(atlas);
        return false;
    }
    ++texturesCreated;
    // Clear white, so the fills' edges blend towards their own colour; a band of rows at a time, so no
    // second copy of the whole texture is held.
    constexpr int kClearRows = 16;
    glyphPixels.assign(static_cast<size_t>(atlas.width) * kClearRows * 4, 255);
    for (size_t i = 3; i < glyphPixels.size(); i += 4) glyphPixels[i] = 0;
    for (int row = 0; row < atlas.height; row += kClearRows) {
        const SDL_Rect band{0, row, atlas.width, std::min(kClearRows, atlas.height - row)};
        SDL_UpdateTexture(atlas.texture, &band, glyphPixels.data(), atlas.width * 4);
    }
    SDL_SetTextureBlendMode(atlas.texture, SDL_BLENDMODE_BLEND);
    return true;
}

void SceneDrawer::CutIntoAtlas(GlyphAtlas& atlas, char32_t code) {
    Glyph& glyph = atlas.glyphs[GlyphIndex(code)];
    glyph.cut = true;
    ++glyphsCut;
    for (int k = 0; k < 2; ++k) {
        const GlyphCut cut = CutGlyph(k == 0 ? atlas.fill : atlas.outline, code);
        if (cut.width == 0) continue;  // blank, like the space
        const SDL_Rect& cell = k == 0 ? glyph.fillCell : glyph.outlineCell;
        // A picture larger than its cell (a font whose metrics understate its ink) loses its far edge.
        const int width = std::min(cut.width, cell.w), height = std::min(cut.height, cell.h);
        GlyphImage& image = k == 0 ? glyph.fill : glyph.outline;
        image = {cell.x, cell.y, width, height, cut.x - cut.penX, cut.y};
        if (k == 1) {
            image.offsetX -= atlas.outlinePixels;
            image.offsetY += atlas.drop - atlas.outlinePixels;
        }
        // Fills white, outlines black, both in straight alpha: tinting leaves the outline dark.
        const Uint8 value = k == 0 ? 255 : 0;
        const float opacity = k == 0 ? 1.0f : kTextOutlineOpacity;
        glyphPixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                Uint8* out = &glyphPixels[(static_cast<size_t>(row) * static_cast<size_t>(width) +
                                           static_cast<size_t>(col)) *
                                          4];
                out[0] = out[1] = out[2] = value;
                out[3] = ToByte(opacity *
                                cut.alpha[static_cast<size_t>(row) * static_cast<size_t>(cut.width) +
                                          static_cast<size_t>(col)] /
                                255.0f);
            }
        const SDL_Rect rect{cell.x, cell.y, width, height};
        if (SDL_UpdateTexture(atlas.texture, &rect, glyphPixels.data(), width * 4) != 0)
            image = {};  // drawn blank rather than from cells holding something else
    }
}

void SceneDrawer::CloseAtlas(GlyphAtlas& atlas) {
    if (atlas.texture) SDL_DestroyTexture(atlas.texture);
    if (atlas.fill) TTF_CloseFont(atlas.fill);
    if (atlas.outline) TTF_CloseFont(atlas.outline);
    atlas = GlyphAtlas{};
}

bool SceneDrawer::EnsureTarget(int width, int height) {
    if (target && targetWidth == width && targetHeight == height) return true;
    if (target) SDL_DestroyTexture(target);
    // In the window's order of channels when exact-size copies are blitted into it.
    target = SDL_CreateTexture(renderer, exactCopiesOn ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32,
                               SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) {
        targetWidth = targetHeight = 0;
        return false;  // drawn without the ripple
    }
    ++texturesCreated;
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    targetWidth = width;
    targetHeight = height;
    return true;
}

void SceneDrawer::DropIdleImages() {
    for (auto it = images.begin(); it != images.end();) {
        if (frame - it->second.lastUsed > kImageIdleFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = images.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::sdl
