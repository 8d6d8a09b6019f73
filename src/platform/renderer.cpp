#include "platform/renderer.h"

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

std::shared_ptr<Image> Image::MakePainted(int width, int height, Painter painter) {
    auto image = Blank(width, height);  // no pixel memory until painted: most pictures of hidden screens
    image->painter = std::move(painter);
    return image;
}

const std::vector<uint32_t>& Image::Pixels() const {
    if (painter) {
        Painter paint = std::move(painter);
        painter = nullptr;
        auto& target = const_cast<std::vector<uint32_t>&>(pixels);
        target.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        paint(target, width, height);
    }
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
    item.textScale = characterSize / Font::kPixelSize * s.x;
    item.size = {s.x, s.y};  // lets the backend stretch non-uniformly scaled text
    list.Add(item);
}

}  // namespace platform
