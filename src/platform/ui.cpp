#include "platform/ui.h"

#include <charconv>

#include "platform/font.h"
#include "platform/input.h"

namespace platform {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// Decodes one UTF-8 sequence at text[i], advancing i; a broken byte reads as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
        ++i;
        return U'\uFFFD';
    }
    if (i + static_cast<size_t>(extra) >= text.size()) {
        i = text.size();
        return extra == 0 ? b : U'\uFFFD';
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) {
            i += static_cast<size_t>(k);
            return U'\uFFFD';
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return c;
}

// Width of a run of text in font units.
float FontUnitsWide(std::string_view text) {
    const Font& font = Font::Default();
    float width = 0;
    for (size_t i = 0; i < text.size();) {
        int advance = 0;
        if (font.GetCharacterAdvance(NextCodePoint(text, i), advance)) width += static_cast<float>(advance);
    }
    return width;
}

// Reads "<size=N>" at text[i]; on success sets size and the index just past the tag.
bool ReadSizeTag(std::string_view text, size_t i, float& size, size_t& end) {
    constexpr std::string_view open = "<size=";
    if (text.compare(i, open.size(), open) != 0) return false;
    size_t close = text.find('>', i + open.size());
    if (close == std::string_view::npos) return false;
    const char* first = text.data() + i + open.size();
    const char* last = text.data() + close;
    float value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || !(value >= 0)) return false;
    size = value;
    end = close + 1;
    return true;
}
}  // namespace

Vec2 ScreenToCanvasPoint(Vec2 screen) {
    return {screen.x * kCanvasSize.x / Screen::Width(), screen.y * kCanvasSize.y / Screen::Height()};
}

// ---------------------------------------------------------------- RectTransform

const RectTransform* RectTransform::ParentElement() const {
    for (Transform* t = transform().Parent(); t; t = t->Parent())
        if (const auto* rect = t->gameObject().GetComponent<RectTransform>()) return rect;
    return nullptr;
}

Vec2 RectTransform::CanvasScale() const {
    Vec3 s = transform().localScale;
    Vec2 own{s.x, s.y};
    const RectTransform* parent = ParentElement();
    return parent ? Mul(own, parent->CanvasScale()) : own;
}

Vec2 RectTransform::PivotOnCanvas() const {
    const RectTransform* parent = ParentElement();
    if (!parent) return Mul(anchor, kCanvasSize) + anchoredPosition;
    // The parent's own space has its origin at its pivot.
    Vec2 parentMin = Mul(parent->pivot, parent->size) * -1.0f;
    return parent->ToCanvas(parentMin + Mul(anchor, parent->size) + anchoredPosition);
}

Vec2 RectTransform::ToCanvas(Vec2 local) const { return PivotOnCanvas() + Mul(CanvasScale(), local); }

Rect RectTransform::CanvasRect() const {
    Vec2 a = ToCanvas(Mul(pivot, size) * -1.0f);
    Vec2 b = ToCanvas(Mul(Vec2{1 - pivot.x, 1 - pivot.y}, size));
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// ---------------------------------------------------------------- UIImage

void UIImage::Draw(DrawList& list) const {
    const auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    Rect r = rect->CanvasRect();
    DrawItem item;
    item.space = DrawSpace::Canvas;
    item.order = sortingOrder;
    item.image = sprite.image.get();
    item.center = {r.Center().x, r.Center().y, 0};
    item.size = r.Size();
    item.color = color;
    list.Add(item);
}

// ---------------------------------------------------------------- UIText

void UIText::Layout() const {
    if (text == parsedText && fontSize == parsedFontSize) return;
    parsedText = text;
    parsedFontSize = fontSize;
    plain.clear();
    runs.clear();
    lines.clear();

    // First pass: strip the tags, recording runs as offsets into plain.
    pending.clear();
    sizes.assign(1, fontSize);
    lineSizes.assign(1, fontSize);
    int line = 0;
    auto append = [&](std::string_view chars) {
        float size = sizes.back();
        if (pending.empty() || pending.back().size != size || pending.back().line != line ||
            pending.back().end != plain.size())
            pending.push_back({plain.size(), plain.size(), size, line});
        plain.append(chars);
        pending.back().end = plain.size();
        lineSizes[static_cast<size_t>(line)] = std::max(lineSizes[static_cast<size_t>(line)], size);
    };
    std::string_view source = text;
    for (size_t i = 0; i < source.size();) {
        float size = 0;
        size_t end = 0;
        if (source[i] == '\n') {
            ++line;
            lineSizes.push_back(sizes.back());
            ++i;
        } else if (source[i] == '<' && ReadSizeTag(source, i, size, end)) {
            sizes.push_back(size);
            i = end;
        } else if (source[i] == '<' && sizes.size() > 1 && source.compare(i, 7, "</size>") == 0) {
            sizes.pop_back();
            i += 7;
        } else {
            append(source.substr(i, 1));
            ++i;
        }
    }

    // Second pass: measure.
    float lineHeightPerSize = static_cast<float>(Font::Default().LineHeight()) / Font::kPixelSize;
    lines.resize(lineSizes.size());
    for (size_t l = 0; l < lineSizes.size(); ++l) lines[l].height = lineSizes[l] * lineHeightPerSize;
    for (const PendingRun& p : pending) {
        Run run;
        run.text = std::string_view(plain).substr(p.begin, p.end - p.begin);
        run.size = p.size;
        run.line = p.line;
        Line& owner = lines[static_cast<size_t>(p.line)];
        run.x = owner.width;
        run.width = FontUnitsWide(run.text) * p.size / Font::kPixelSize;
        owner.width += run.width;
        runs.push_back(run);
    }
}

const std::vector<UIText::Run>& UIText::Runs() const {
    Layout();
    return runs;
}

Vec2 UIText::PreferredSize() const {
    Layout();
    Vec2 size;
    for (const Line& line : lines) {
        size.x = std::max(size.x, line.width);
        size.y += line.height;
    }
    return size;
}

void UIText::Draw(DrawList& list) const {
    const auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    Layout();
    if (runs.empty()) return;
    Rect r = rect->CanvasRect();
    Vec2 s = rect->CanvasScale();
    float lineHeightPerSize = static_cast<float>(Font::Default().LineHeight()) / Font::kPixelSize;

    float total = 0;
    for (const Line& line : lines) total += line.height * s.y;
    float top = r.Center().y + total * 0.5f;

    size_t next = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float bottom = top - line.height * s.y;
        float width = line.width * s.x;
        float start = alignment == TextAlignment::Left    ? r.min.x
                      : alignment == TextAlignment::Right ? r.max.x - width
                                                          : r.Center().x - width * 0.5f;
        for (; next < runs.size() && runs[next].line == static_cast<int>(l); ++next) {
            const Run& run = runs[next];
            // Runs of one line share the bottom of their line boxes, so their baselines agree.
            DrawItem item;
            item.kind = DrawItem::Kind::Text;
            item.space = DrawSpace::Canvas;
            item.order = sortingOrder;
            item.center = {start + run.x * s.x, bottom + run.size * lineHeightPerSize * s.y * 0.5f, 0};
            item.color = color;
            item.text = run.text;
            item.textScale = run.size / Font::kPixelSize * s.x;
            item.size = s;  // a text item's size carries the scale, so the drawer can stretch uneven scales
            item.alignX = 0;
            list.Add(item);
        }
        top = bottom;
    }
}

// ---------------------------------------------------------------- Button

void Button::Update() {
    if (!interactable || !Input::PrimaryPressedThisFrame()) return;
    const auto* rect = gameObject().GetComponent<RectTransform>();
    if (rect && rect->CanvasRect().Contains(ScreenToCanvasPoint(Input::PrimaryPosition()))) onClick.Invoke();
}

RectTransform& AddRectTransform(GameObject& object, Vec2 anchor, Vec2 pivot, Vec2 anchoredPosition,
                                Vec2 size) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchor = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = anchoredPosition;
    rect.size = size;
    return rect;
}

}  // namespace platform
