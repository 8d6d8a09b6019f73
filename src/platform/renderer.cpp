/*
 * Makes images, paints them lazily, and turns sprites and texts into draw items. An image from
 * MakePainted keeps its painter until its last row is done; PaintAhead and Pixels both go through
 * PaintRows, which continues from rowsPainted, so Pixels finishes what PaintAhead left half done.
 * Draw items only point at the component's image and text, which must stay alive and unchanged
 * until the list has been drawn.
 */
#include "platform/renderer.h"

#include <algorithm>
#include <atomic>

#include "platform/font.h"

namespace platform {

namespace {
// An image of that size with a fresh id and no pixels yet.
std::shared_ptr<Image> Blank(int width, int height) {
    static std::atomic<uint64_t> nextId{1};
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->id = nextId++;
    return image;
}
}  // namespace

std::shared_ptr<Image> Image::Make(int width, int height) {
    auto image = Blank(width, height);
    image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return image;
}

namespace {
// Rows painted between two looks at the clock: about half a millisecond for the widest pictures.
constexpr int kPaintBandRows = 8;
// Images made before this is set are not listed; Pixels still paints them.
bool listing = false;
std::vector<std::weak_ptr<const Image>>& Listed() {
    static std::vector<std::weak_ptr<const Image>> listed;
    return listed;
}
// Forgets the listed pictures that are gone or painted.
void DropGoneAndPainted(std::vector<std::weak_ptr<const Image>>& listed) {
    std::erase_if(listed, [](const auto& weak) {
        auto alive = weak.lock();
        return !alive || alive->Painted();
    });
}
}  // namespace

std::shared_ptr<Image> Image::MakePainted(int width, int height, Painter painter) {
    auto image = Blank(width, height);  // no pixel memory until painted: most pictures of hidden screens
    image->painter = std::move(painter);
    if (listing && width > 0 && height > 0) {
        auto& listed = Listed();
        // The list grows only when every picture in it still waits: with 8 of 8 slots used and 3
        // painted, 5 remain and no memory is taken.
        if (listed.size() == listed.capacity()) DropGoneAndPainted(listed);  // room before growing
        listed.push_back(image);
    }
    return image;
}

void Image::ListForPaintingAhead() { listing = true; }

bool Image::PaintAhead(const std::function<bool()>& moreTime) {
    auto& listed = Listed();
    // An unfinished picture stays listed and resumes next time. A painter must not call
    // MakePainted, as adding to this list could invalidate the loop.
    for (const auto& weak : listed) {
        if (!moreTime()) break;
        if (auto image = weak.lock(); image && !image->Painted()) image->PaintRows(moreTime);
    }
    DropGoneAndPainted(listed);
    return listed.empty();
}

void Image::PaintRows(const std::function<bool()>& moreTime) const {
    auto& target = const_cast<std::vector<uint32_t>&>(pixels);
    // Done only before the first band; clearing a resumed picture would wipe the rows already
    // painted.
    if (rowsPainted == 0) target.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    while (rowsPainted < height) {
        const int end = std::min(height, rowsPainted + kPaintBandRows);
        painter(target, width, height, rowsPainted, end);
        rowsPainted = end;
        // A height of 20 is painted as rows 0 to 8, 8 to 16 and 16 to 20. The clock is not asked
        // after the last band, so a finished picture goes straight on to drop its painter.
        if (rowsPainted < height && moreTime && !moreTime()) return;
    }
    painter = nullptr;
}

const std::vector<uint32_t>& Image::Pixels() const {
    if (painter) PaintRows(nullptr);
    return pixels;
}

Vec2 SpriteRenderer::BoundsSize() const {
    Vec3 s = transform().LossyScale();
    return {sprite.size.x * std::abs(s.x), sprite.size.y * std::abs(s.y)};
}

void SpriteRenderer::Draw(DrawList& list) const {
    DrawItem item;
    item.order = sortingOrder;
    item.image = sprite.image.get();
    item.center = transform().Position();
    item.size = BoundsSize();
    item.rotation = transform().Rotation();
    item.color = color;
    list.Add(item);
}

void TextMesh::Draw(DrawList& list) const {
    if (text.empty()) return;
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.order = sortingOrder;
    item.center = transform().Position();
    item.rotation = transform().Rotation();
    item.color = color;
    item.text = text;
    Vec3 s = transform().LossyScale();
    // Only the x scale enters textScale: at scale (2, 3) it is doubled, and size passes the 3 on.
    item.textScale = characterSize / Font::kPixelSize * s.x;
    item.size = {s.x, s.y};  // lets the backend stretch non-uniformly scaled text
    list.Add(item);
}

}  // namespace platform
