#include "platform/sdl/scene_drawer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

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
Uint8 AlphaAt(const SDL_Surface* surface, int x, int y) {
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    const auto* row = static_cast<const Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    return static_cast<Uint8>((pixel & surface->format->Amask) >> surface->format->Ashift);
}

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer) : renderer(renderer) {}

SceneDrawer::~SceneDrawer() {
    ReleaseTextures();
    CloseFaces();
}

void SceneDrawer::CloseFaces() {
    for (TextFace& face : faces) {
        if (face.outline) TTF_CloseFont(static_cast<TTF_Font*>(face.outline));
        if (face.fill && face.fill != Font::Default().Handle()) TTF_CloseFont(static_cast<TTF_Font*>(face.fill));
        face = {};
    }
}

SceneDrawer::TextFace* SceneDrawer::Face(int pixelSize) {
    for (size_t i = 0; i < std::size(kTextPixelSizes); ++i) {
        if (kTextPixelSizes[i] != pixelSize) continue;
        TextFace& face = faces[i];
        if (!face.tried) {
            face.tried = true;
            face.pixelSize = pixelSize;
            void* shared = Font::Default().Handle();  // also starts the font system
            if (shared) {
                face.fill = TTF_OpenFont(BLOCKFALL_FONT, pixelSize);
                face.outline = TTF_OpenFont(BLOCKFALL_FONT, pixelSize);
            }
            if (face.outline) {
                face.outlinePixels = std::max(
                    1, static_cast<int>(std::lround(kTextOutlineUnits * pixelSize / Font::kPixelSize)));
                TTF_SetFontOutline(static_cast<TTF_Font*>(face.outline), face.outlinePixels);
            }
            if (!face.fill && pixelSize == Font::kPixelSize) face.fill = shared;  // the shared font, plain
        }
        return face.fill ? &face : nullptr;
    }
    return nullptr;
}

void SceneDrawer::ReleaseTextures() {
    for (auto& [id, cached] : images) SDL_DestroyTexture(cached.texture);
    for (auto& [text, cached] : texts) SDL_DestroyTexture(cached.texture);
    images.clear();
    texts.clear();
    if (target) SDL_DestroyTexture(target);
    target = nullptr;
    targetWidth = targetHeight = 0;
}

void SceneDrawer::Draw(const Scene& scene, const ViewRect& view) {
    ++frame;
    Collect(scene);

    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);  // the bars
    SDL_Rect viewRect{view.x, view.y, view.width, view.height};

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
    Mapping canvas;  // stretched over the view, y flipped
    canvas.xx = view.width / kCanvasWidth;
    canvas.yy = -view.height / kCanvasHeight;
    canvas.y0 = static_cast<float>(view.height);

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
    if (frame % 60 == 0) DropIdleImages();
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
    for (uint32_t index : drawOrder) {
        const DrawItem& item = items[index];
        if (item.space != space) continue;
        if (item.kind == DrawItem::Kind::Text)
            DrawText(item, mapping);
        else
            DrawQuad(item, mapping);
    }
}

void SceneDrawer::DrawQuad(const DrawItem& item, const Mapping& mapping) {
    SDL_Texture* texture = item.image ? ImageTexture(*item.image) : nullptr;
    float hx = item.size.x / 2, hy = item.size.y / 2;
    DrawRect(texture, item.center, -hx, hx, -hy, hy, item.rotation, item.color, mapping);
}

void SceneDrawer::DrawText(const DrawItem& item, const Mapping& mapping) {
    // textScale is the width of a font unit; a non-uniform scale stretches the height to match.
    float sx = item.textScale;
    float sy = item.size.x != 0 ? item.textScale * item.size.y / item.size.x : item.textScale;
    float pixelsPerUnit = std::hypot(mapping.xx, mapping.yx);
    float emPixels = std::abs(sy) * Font::kPixelSize * pixelsPerUnit;
    const CachedTexture* line =
        TextTexture(item.text, PickTextPixelSize(emPixels, kTextPixelSizes, std::size(kTextPixelSizes)));
    if (!line) return;
    float ux = line->fontUnitsPerPixel * sx, uy = line->fontUnitsPerPixel * sy;  // a texture pixel
    float glyphWidth = line->glyphWidth * ux;
    float left = -item.alignX * glyphWidth - line->padLeft * ux;
    float top = line->glyphHeight * uy / 2 + line->padTop * uy;
    DrawRect(line->texture, item.center, left, left + line->width * ux, top - line->height * uy, top,
             item.rotation, item.color, mapping);
}

void SceneDrawer::DrawRect(SDL_Texture* texture, Vec3 centre, float x0, float x1, float y0, float y1,
                           float degrees, Color color, const Mapping& m) {
    SDL_Color tint = ToSdl(color);
    if (tint.a == 0) return;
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
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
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
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    images[image.id] = {texture, image.width, image.height, frame};
    return texture;
}

const SceneDrawer::CachedTexture* SceneDrawer::TextTexture(std::string_view text, int pixelSize) {
    auto found = texts.find(std::pair<int, std::string_view>{pixelSize, text});
    if (found != texts.end()) {
        found->second.lastUsed = frame;
        return &found->second;
    }
    TextFace* face = text.empty() ? nullptr : Face(pixelSize);
    if (!face) return nullptr;
    std::string key(text);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* fill = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(face->fill), key.c_str(), white);
    if (!fill) return nullptr;
    SDL_Surface* outline =
        face->outline ? TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(face->outline), key.c_str(), white) : nullptr;

    // White glyphs over their dark outline, dropped a little so it reads as a soft shadow. Both are
    // composed by hand in straight alpha, so the glyphs' edges keep their full brightness.
    int pad = outline ? face->outlinePixels : 0;
    int drop = outline ? static_cast<int>(std::lround(kTextShadowDrop * pad)) : 0;
    int width = fill->w + 2 * pad, height = fill->h + 2 * pad + drop;
    SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!line) {
        SDL_FreeSurface(fill);
        if (outline) SDL_FreeSurface(outline);
        return nullptr;
    }
    SDL_LockSurface(fill);
    if (outline) SDL_LockSurface(outline);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(line->pixels) + static_cast<ptrdiff_t>(y) * line->pitch);
        for (int x = 0; x < width; ++x) {
            float glyph = AlphaAt(fill, x - pad, y - pad) / 255.0f;
            float shade = outline ? kTextOutlineOpacity * AlphaAt(outline, x, y - drop) / 255.0f : 0.0f;
            float alpha = glyph + shade * (1 - glyph);
            Uint8 value = alpha > 0 ? ToByte(glyph / alpha) : 0;
            row[x] = SDL_MapRGBA(line->format, value, value, value, ToByte(alpha));
        }
    }
    SDL_UnlockSurface(fill);
    if (outline) SDL_UnlockSurface(outline);

    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, line);
    CachedTexture entry{texture, width, height, frame};
    entry.glyphWidth = fill->w;
    entry.glyphHeight = fill->h;
    entry.padLeft = pad;
    entry.padTop = pad;
    entry.fontUnitsPerPixel = static_cast<float>(Font::kPixelSize) / static_cast<float>(pixelSize);
    SDL_FreeSurface(line);
    SDL_FreeSurface(fill);
    if (outline) SDL_FreeSurface(outline);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++textRenders;
    if (texts.size() >= kTextCacheCapacity) {
        auto oldest = std::min_element(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        SDL_DestroyTexture(oldest->second.texture);
        texts.erase(oldest);
    }
    return &texts.emplace(TextKey{pixelSize, std::move(key)}, entry).first->second;
}

bool SceneDrawer::EnsureTarget(int width, int height) {
    if (target && targetWidth == width && targetHeight == height) return true;
    if (target) SDL_DestroyTexture(target);
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) {
        targetWidth = targetHeight = 0;
        return false;  // drawn without the ripple
    }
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
