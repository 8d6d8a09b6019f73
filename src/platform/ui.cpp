/*
 * Places canvas elements, lays out and draws images and labels, and routes the primary pointer and
 * wheel to the components that take them. Placement is computed afresh on each query by walking up
 * the Transform chain, and ResolveUIContext makes a similar walk for tints, masks and groups.
 * Drawing and press testing both use these two results, so an element is hit where it is shown.
 * Labels add a cached layout that splits the markup into measured runs. Presses share one record
 * of the current target, which DispatchPointer moves through down, drag, hand-off and release;
 * callbacks may change that record, so it is checked again after them.
 */
#include "platform/ui.h"

#include <charconv>
#include <limits>

#include "platform/font.h"
#include "platform/input.h"
#include "platform/ui_widgets.h"

namespace platform {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// Width of a run of text in font units.
float FontUnitsWide(std::string_view text) {
    const Font& font = Font::Default();
    float width = 0;
    for (size_t i = 0; i < text.size();) {
        int advance = 0;
        // NextCodePoint moves i past the character it reads. A character without an advance in the
        // font adds no width.
        if (font.GetCharacterAdvance(NextCodePoint(text, i), advance)) width += static_cast<float>(advance);
    }
    return width;
}

// Reads "<size=N>" at text[i]; on success sets size and the index just past the tag.
bool ReadSizeTag(std::string_view text, size_t i, float& size, size_t& end) {
    constexpr std::string_view open = "<size=";
    if (text.compare(i, open.size(), open) != 0) return false;
    // For "<size=10>" at i = 0 the number starts at 6, close is 8 and end becomes 9.
    size_t close = text.find('>', i + open.size());
    if (close == std::string_view::npos) return false;
    const char* first = text.data() + i + open.size();
    const char* last = text.data() + close;
    float value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The number must fill the whole tag, so "10px" and an empty value fail, and the negated
    // comparison turns away NaN along with negative sizes. On failure size and end stay untouched
    // and the caller shows the text as written.
    if (ec != std::errc() || ptr != last || !(value >= 0)) return false;
    size = value;
    end = close + 1;
    return true;
}
}  // namespace

// Scales each axis on its own: on a 540 × 960 screen the point (270, 480) becomes (540, 960).
Vec2 ScreenToCanvasPoint(Vec2 screen) {
    return {screen.x * kCanvasSize.x / Screen::Width(), screen.y * kCanvasSize.y / Screen::Height()};
}

// ---------------------------------------------------------------- RectTransform

const RectTransform* RectTransform::ParentElement() const {
    // Ancestors without a RectTransform are passed over, so their local scale has no effect on the
    // UI either.
    for (Transform* t = transform().Parent(); t; t = t->Parent())
        if (const auto* rect = t->gameObject().GetComponent<RectTransform>()) return rect;
    return nullptr;
}

// Recurses up to the outermost element: a scale of 0.5 inside a parent of scale 2 gives 1.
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
    // Works in the parent's units and lets ToCanvas apply the parent's scale. With a full-canvas
    // parent pivoted at its centre, parentMin is (-540, -960); a child with anchor (0.5, 0) and
    // anchoredPosition (0, 200) lands at (0, -760) there, which is (540, 200) on the canvas.
    return parent->ToCanvas(parentMin + Mul(anchor, parent->size) + anchoredPosition);
}

Vec2 RectTransform::ToCanvas(Vec2 local) const { return PivotOnCanvas() + Mul(CanvasScale(), local); }

Rect RectTransform::CanvasRect() const {
    Vec2 a = ToCanvas(Mul(pivot, size) * -1.0f);
    Vec2 b = ToCanvas(Mul(Vec2{1 - pivot.x, 1 - pivot.y}, size));
    // A negative scale swaps the corners, so min and max are sorted again on each axis; Contains
    // and Intersect rely on min being the smaller.
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// ---------------------------------------------------------------- context of an element

namespace {
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
           {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
    // Rectangles that do not meet collapse to zero size instead of a negative one: 0..10 against
    // 20..30 gives 20..20.
    if (r.max.x < r.min.x) r.max.x = r.min.x;
    if (r.max.y < r.min.y) r.max.y = r.min.y;
    return r;
}

// Fills a draw item's clip from the context.
void ApplyClip(DrawItem& item, const UIContext& context) {
    item.clipped = context.clipped;
    if (context.clipped) {
        item.clipMin = context.clip.min;
        item.clipMax = context.clip.max;
    }
}
}  // namespace

// Starts at the object itself, so a group or button on the same object counts, while a mask there
// does not. Alphas multiply and flags are and-ed, so an outer group can't turn back on what an
// inner one turned off.
UIContext ResolveUIContext(const GameObject& object) {
    UIContext context;
    bool tinted = false;
    for (const Transform* t = &object.transform; t; t = t->Parent()) {
        const GameObject& o = t->gameObject();
        for (const auto& c : o.Components()) {
            if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
                if (!group->Enabled()) continue;
                context.tint.a *= group->alpha;
                context.interactable = context.interactable && group->interactable;
                context.blocksPresses = context.blocksPresses && group->blocksPresses;
            } else if (const auto* mask = dynamic_cast<const RectMask*>(c.get())) {
                if (&o == &object || !mask->Enabled()) continue;  // a mask clips what lies below it
                const auto* rect = o.GetComponent<RectTransform>();
                if (!rect) continue;
                context.clip =
                    context.clipped ? Intersect(context.clip, rect->CanvasRect()) : rect->CanvasRect();
                context.clipped = true;
            } else if (const auto* button = dynamic_cast<const Button*>(c.get()); button && !tinted) {
                // Only the first button met on the way up gives its look; buttons further out are
                // ignored.
                tinted = true;
                context.tint = Multiply(context.tint, button->Tint());
            }
        }
    }
    return context;
}

// ---------------------------------------------------------------- Graphic

bool Graphic::TakesPressAt(Vec2 p) const {
    if (!raycastTarget || !IsActiveAndEnabled()) return false;
    const auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect || !rect->CanvasRect().Contains(p)) return false;
    // The walk up the ancestors comes last, after the cheaper tests have ruled out most graphics.
    UIContext context = ResolveUIContext(gameObject());
    return context.blocksPresses && (!context.clipped || context.clip.Contains(p));
}

UIImage& AddImage(GameObject& object, Color color, int sortingOrder, Sprite sprite) {
    auto& image = object.AddComponent<UIImage>();
    image.color = color;
    image.sortingOrder = sortingOrder;
    image.sprite = std::move(sprite);
    return image;
}

// UIText's constructor turns raycastTarget off, so a press on the label reaches the graphic under
// it, such as a button's image.
UIText& AddLabel(GameObject& object, std::string text, float fontSize, int sortingOrder) {
    auto& label = object.AddComponent<UIText>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.sortingOrder = sortingOrder;
    return label;
}

// ---------------------------------------------------------------- UIImage

void UIImage::Draw(DrawList& list) const {
    const auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    UIContext context = ResolveUIContext(gameObject());
    Color drawn = Multiply(color, context.tint);
    if (drawn.a <= 0) return;
    Rect r = rect->CanvasRect();
    if (context.clipped) {
        Vec2 visible = Intersect(r, context.clip).Size();
        if (visible.x <= 0 || visible.y <= 0) return;  // wholly clipped away
    }
    DrawItem item;
    item.space = DrawSpace::Canvas;
    item.order = sortingOrder;
    item.image = sprite.image.get();
    item.center = {r.Center().x, r.Center().y, 0};
    item.size = r.Size();
    item.color = drawn;
    ApplyClip(item, context);
    list.Add(item);
}

// ---------------------------------------------------------------- UIText

void UIText::Layout() const {
    // The cached font size starts at -1, so the first call lays out even an empty text at the
    // usual sizes. After that lines holds at least one entry, which LineEndOnCanvas needs.
    if (text == parsedText && fontSize == parsedFontSize && sizeTagScale == parsedTagScale &&
        richText == parsedRich)
        return;
    parsedText = text;
    parsedFontSize = fontSize;
    parsedTagScale = sizeTagScale;
    parsedRich = richText;
    plain.clear();
    runs.clear();
    lines.clear();

    // First pass: strip the tags, recording runs as offsets into plain.
    pending.clear();
    // The bottom entry is the label's own size and is never popped, so sizes.back() is valid
    // throughout.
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
        // The largest size used on a line sets its height.
        lineSizes[static_cast<size_t>(line)] = std::max(lineSizes[static_cast<size_t>(line)], size);
    };
    std::string_view source = text;
    for (size_t i = 0; i < source.size();) {
        float size = 0;
        size_t end = 0;
        if (source[i] == '\n') {
            ++line;
            // A new line starts at the size still open at the break, so an empty line keeps a
            // height. With fontSize 48 and sizeTagScale 3.4, a break inside <size=10> starts the
            // next line at 34.
            lineSizes.push_back(sizes.back());
            ++i;
        } else if (richText && source[i] == '<' && ReadSizeTag(source, i, size, end)) {
            // A nested tag sets its own size; it is not relative to the tag around it.
            sizes.push_back(size * sizeTagScale);
            i = end;
        } else if (richText && source[i] == '<' && sizes.size() > 1 && source.compare(i, 7, "</size>") == 0) {
            // Reached only with a tag open; a stray closing tag falls through and is shown as
            // text.
            sizes.pop_back();
            i += 7;
        } else {
            // Goes byte by byte, but neighbouring bytes of one size and line join the same run, so
            // a multi-byte character is measured whole.
            append(source.substr(i, 1));
            ++i;
        }
    }

    // Second pass: measure.
    float lineHeightPerSize = static_cast<float>(Font::Default().LineHeight()) / Font::kPixelSize;
    lines.resize(lineSizes.size());
    for (size_t l = 0; l < lineSizes.size(); ++l) lines[l].height = lineSizes[l] * lineHeightPerSize;
    // The views into plain are made only now that it is complete, since appending could move its
    // storage and leave earlier views dangling.
    for (const PendingRun& p : pending) {
        Run run;
        run.text = std::string_view(plain).substr(p.begin, p.end - p.begin);
        run.size = p.size;
        run.line = p.line;
        Line& owner = lines[static_cast<size_t>(p.line)];
        run.x = owner.width;
        // Font units are for kPixelSize, so text 20 units wide measures 40 at twice that size.
        run.width = FontUnitsWide(run.text) * p.size / Font::kPixelSize;
        owner.width += run.width;
        runs.push_back(run);
    }
}

const std::vector<UIText::Run>& UIText::Runs() const {
    Layout();
    return runs;
}

// The widest line by the sum of the heights; an empty text still has the height of one line.
Vec2 UIText::PreferredSize() const {
    Layout();
    Vec2 size;
    for (const Line& line : lines) {
        size.x = std::max(size.x, line.width);
        size.y += line.height;
    }
    return size;
}

float UIText::LineStart(const Rect& r, const Line& line, Vec2 s) const {
    float width = line.width * s.x;
    return alignment == TextAlignment::Left    ? r.min.x
           : alignment == TextAlignment::Right ? r.max.x - width
                                               : r.Center().x - width * 0.5f;
}

Vec3 UIText::LineEndOnCanvas() const {
    const auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return {};
    Layout();
    Rect r = rect->CanvasRect();
    Vec2 s = rect->CanvasScale();
    float total = 0;
    for (const Line& line : lines) total += line.height * s.y;
    const Line& last = lines.back();
    float bottom = r.Center().y - total * 0.5f;
    float height = last.height * s.y;
    return {LineStart(r, last, s) + last.width * s.x, bottom + height * 0.5f, height};
}

void UIText::Draw(DrawList& list) const {
    const auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    Layout();
    if (runs.empty()) return;
    UIContext context = ResolveUIContext(gameObject());
    Color drawn = Multiply(color, context.tint);
    if (drawn.a <= 0) return;
    Rect r = rect->CanvasRect();
    Vec2 s = rect->CanvasScale();
    float lineHeightPerSize = static_cast<float>(Font::Default().LineHeight()) / Font::kPixelSize;

    float total = 0;
    for (const Line& line : lines) total += line.height * s.y;
    // y grows upwards, so the block starts at its top and each line is subtracted. Lines of 60 and
    // 40 centred on 500 start at 550 and have bottoms at 490 and 450.
    float top = r.Center().y + total * 0.5f;

    // Runs are stored in line order, so one index moves through them alongside the lines.
    size_t next = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float bottom = top - line.height * s.y;
        float start = LineStart(r, line, s);
        bool hidden = context.clipped && (top < context.clip.min.y || bottom > context.clip.max.y);
        for (; next < runs.size() && runs[next].line == static_cast<int>(l); ++next) {
            // A hidden line must still step past its runs, or the following lines would never
            // reach theirs.
            if (hidden) continue;
            const Run& run = runs[next];
            // Runs of one line share the bottom of their line boxes, so their baselines agree.
            DrawItem item;
            item.kind = DrawItem::Kind::Text;
            item.space = DrawSpace::Canvas;
            item.order = sortingOrder;
            // x is the run's left end, to go with alignX 0; y is half the run's own height above
            // the line's bottom, so a small run does not float to the middle of a taller line.
            item.center = {start + run.x * s.x, bottom + run.size * lineHeightPerSize * s.y * 0.5f, 0};
            item.color = drawn;
            item.text = run.text;
            item.textScale = run.size / Font::kPixelSize * s.x;
            item.size = s;  // a text item's size carries the scale, so the drawer can stretch uneven scales
            item.alignX = 0;
            ApplyClip(item, context);
            list.Add(item);
        }
        top = bottom;
    }
}

// ---------------------------------------------------------------- presses

namespace {
// The press in progress: the target that holds it and where it went down. The target's destructor
// clears it, so it never dangles.
struct Press {
    PointerTarget* target = nullptr;
    const Component* component = nullptr;  // the same object, as a component
    Vec2 start, last;
};
// One record for all scenes, as there is a single primary pointer.
Press press;

// The topmost graphic that takes a press at p: the highest sorting order, then the last made.
const Graphic* TopGraphicAt(const Scene& scene, Vec2 p) {
    const Graphic* top = nullptr;
    for (const Renderer* r : scene.Renderers()) {
        const auto* g = dynamic_cast<const Graphic*>(r);
        // A lower order is dropped before the costlier hit test, while an equal order goes on and
        // may replace top.
        if (!g || (top && g->sortingOrder < top->sortingOrder) || !g->TakesPressAt(p)) continue;
        top = g;  // later renderers draw over earlier ones of the same order
    }
    return top;
}

// The nearest active target on object or above it, starting at from (inclusive).
PointerTarget* TargetFrom(const GameObject* from, const Component** component, bool wantsDrags = false) {
    for (const Transform* t = from ? &from->transform : nullptr; t; t = t->Parent())
        for (const auto& c : t->gameObject().Components()) {
            auto* target = dynamic_cast<PointerTarget*>(c.get());
            // A disabled or inactive target is skipped and the search goes on upwards. When
            // nothing is found, the caller's component is left as it was.
            if (!target || !c->IsActiveAndEnabled() || (wantsDrags && !target->TakesDrags())) continue;
            *component = c.get();
            return target;
        }
    return nullptr;
}

PointerTarget* TargetAt(const Scene& scene, Vec2 p, const Component** component) {
    const Graphic* top = TopGraphicAt(scene, p);
    return top ? TargetFrom(&top->gameObject(), component) : nullptr;
}

// Needs a press in progress. The release counts as inside only if a fresh lookup at p finds the
// same target, so a graphic that has since appeared on top makes it false.
void EndPress(const Scene& scene, Vec2 p, bool cancelled) {
    PointerTarget* target = press.target;
    const Component* unused = nullptr;
    bool inside =
        !cancelled && press.component->IsActiveAndEnabled() && TargetAt(scene, p, &unused) == target;
    // Cleared before the callback, so code run from OnPointerUp already sees no press and may
    // start from a clean record.
    press = {};
    target->OnPointerUp(p, inside);
}

// A drag on a target that does not follow drags passes to the nearest one above it that does.
void HandOffDrag(Vec2 p) {
    const Component* component = nullptr;
    Transform* parent = press.component->transform().Parent();
    PointerTarget* list = parent ? TargetFrom(&parent->gameObject(), &component, true) : nullptr;
    // The press stays with the old target, and since press.last is not moved, the hand-off is
    // tried again on later frames while the pointer remains beyond the threshold.
    if (!list) return;
    PointerTarget* old = press.target;
    Vec2 start = press.start;
    // The list takes the press before the old target is released, so the check after that callback
    // can tell whether the press was ended or the list destroyed meanwhile.
    press = {list, component, start, p};
    old->OnPointerUp(p, false);
    if (press.target != list) return;  // the old target's release ended the press another way
    list->OnPointerDown(start);
    // The list receives the whole way since the press began, so the distance spent reaching the
    // threshold is not lost: down at y 100 and now at 130 gives a first delta of 30.
    if (press.target == list) list->OnPointerDrag(p, p - start);
}

// Looks under the wheel's own position, not the primary pointer's. Unlike a press, the wheel does
// not stop at the first target but climbs until one reports that it used the notches.
void DispatchWheel(const Scene& scene) {
    float notches = Input::WheelThisFrame();
    if (notches == 0) return;
    const Graphic* top = TopGraphicAt(scene, ScreenToCanvasPoint(Input::WheelPosition()));
    if (!top) return;
    for (const Transform* t = &top->gameObject().transform; t; t = t->Parent())
        for (const auto& c : t->gameObject().Components()) {
            auto* target = dynamic_cast<PointerTarget*>(c.get());
            if (target && c->IsActiveAndEnabled() && target->OnWheel(notches)) return;
        }
}
}  // namespace

PointerTarget::~PointerTarget() {
    // No OnPointerUp follows, because the derived part of the object is already destroyed here.
    if (press.target == this) press = {};
}

const PointerTarget* detail::PressedTarget() { return press.target; }

void detail::DispatchPointer(Scene& scene) {
    Vec2 p = ScreenToCanvasPoint(Input::PrimaryPosition());
    // A target hidden since the last frame is released first, as cancelled, before this frame's
    // input is looked at.
    if (press.target && !press.component->IsActiveAndEnabled()) EndPress(scene, p, true);
    if (Input::PrimaryPressedThisFrame()) {
        if (press.target) EndPress(scene, p, true);  // its release never came
        const Component* component = nullptr;
        PointerTarget* target = TargetAt(scene, p, &component);
        // Told of each new press before OnPointerDown, with null when the press found no target.
        InputField::FocusPressed(target);
        if (target) {
            // Recorded before the callback, so OnPointerDown already sees itself as the holder.
            press = {target, component, p, p};
            target->OnPointerDown(p);
        }
    } else if (press.target && Input::PrimaryHeld() && !(p == press.last)) {
        Vec2 moved = p - press.start;
        if (press.target->TakesDrags()) {
            Vec2 delta = p - press.last;
            // Updated before the callback, which may end the press and clear the record.
            press.last = p;
            press.target->OnPointerDrag(p, delta);
        } else if (std::hypot(moved.x, moved.y) > PointerTarget::kDragThreshold) {
            HandOffDrag(p);
        }
    }
    // Tested apart from the branches above, so a press and release within one frame still gives
    // both down and up. The target is checked again because a callback may have cleared it.
    if (press.target && !Input::PrimaryHeld()) EndPress(scene, p, false);
    DispatchWheel(scene);
}

// ---------------------------------------------------------------- Button

bool Button::Interactable() const {
    return interactable && IsActiveAndEnabled() && ResolveUIContext(gameObject()).interactable;
}

// Reads only the button's own flag. Calling Interactable() here would never end, since that
// resolves the context, which asks this same button for its tint.
Color Button::Tint() const {
    if (!interactable) return disabledTint;
    return held ? pressedTint : normalTint;
}

// A button that can't be used still holds the press, but held stays false and the release does not
// click.
void Button::OnPointerDown(Vec2 /*point*/) { held = Interactable(); }

void Button::OnPointerUp(Vec2 /*point*/, bool inside) {
    // Asked again on release, since the button or a group above it may have been turned off during
    // the press.
    bool click = held && inside && Interactable();
    // Cleared before onClick runs, so its listeners find the button no longer held.
    held = false;
    if (click) onClick.Invoke();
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
