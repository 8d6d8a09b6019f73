// A small canvas UI: placement rectangles, images and labels, presses, buttons, groups and masks,
// drawn into the DrawList in DrawSpace::Canvas (1080 × 1920 units, origin bottom-left, letterboxed
// with the view). The widgets built on it live in ui_widgets.h (text field, slider, animator) and
// score_list_view.h (recycling scroll list).
//
// Placement: an object with a RectTransform hangs from the rectangle of its nearest ancestor that
// has one (or from the whole canvas): its pivot sits at the anchor point of that rectangle plus
// anchoredPosition. The object's Transform supplies only the local scale (composed down the chain
// of UI ancestors); its local position and rotation are not used by the UI.
//
// Drawing order: by sortingOrder, then by creation (a later graphic of the same order is drawn over
// an earlier one). Build a screen's background first and its contents after it at the same order,
// and it draws as it nests.
//
// Presses: once a frame, before the every-frame hooks, the scene hands the primary pointer to the UI.
// A press goes to the topmost raycast-target graphic under it (the one drawn above all others
// there), then to the nearest PointerTarget on that graphic's object or one of its ancestors. A
// graphic with no target above it (a panel's background) takes the press and does nothing with it,
// so nothing below a shown element (the play surface, other panels) ever sees that press. What is
// activated during a frame takes part in presses from the next frame on.
//
// Building a screen (see also the note of the screens' engine work):
//     GameObject& panel = scene.CreateObject("EndGame", &canvasRoot.transform);
//     AddRectTransform(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, kCanvasSize);
//     AddImage(panel, {0, 0, 0, 0.6f}, kScreenOrder);              // dims the field, takes presses
//     GameObject& replay = scene.CreateObject("Replay", &panel.transform);
//     AddRectTransform(replay, {0.5f, 0}, {0.5f, 0}, {0, 200}, {420, 140});
//     AddImage(replay, {0.2f, 0.6f, 1, 1}, kScreenOrder);
//     AddLabel(replay, "REPLAY", 64, kScreenOrder);
//     replay.AddComponent<Button>().onClick.Subscribe(owner, [&] { ... });
//     panel.SetActive(false);                                      // shown later by its controller
//
// LIMITATIONS: no rotation, no stretching anchors, rectangular masks only. Text is laid out on
// explicit line breaks only (no wrapping); the SDL drawer shows printable ASCII only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/renderer.h"
#include "platform/scene.h"

namespace platform {

inline constexpr Vec2 kCanvasSize{1080, 1920};

// An axis-aligned rectangle in canvas units.
struct Rect {
    Vec2 min, max;
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    // Inclusive of the edges.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a screen point (pixels from the view's bottom-left corner) lies on the canvas.
Vec2 ScreenToCanvasPoint(Vec2 screen);

// The placement of a UI element.
class RectTransform : public Component {
  public:
    Vec2 anchor{0.5f, 0.5f};  // point of the parent rectangle (0..1 across and up) the element hangs from
    Vec2 pivot{0.5f, 0.5f};   // point of the element's own rectangle (0..1) placed at the anchored position
    Vec2 anchoredPosition;    // from the anchor point to the pivot, in the parent's units
    Vec2 size{100, 100};      // in the element's own units (canvas units at scale 1)

    // The nearest ancestor element, or null when the element hangs from the canvas.
    const RectTransform* ParentElement() const;
    // The canvas point of the pivot.
    Vec2 PivotOnCanvas() const;
    // Canvas units per unit of this element (the local scales of it and its UI ancestors, multiplied).
    Vec2 CanvasScale() const;
    // The element's rectangle on the canvas, scaled about the pivot.
    Rect CanvasRect() const;

  private:
    // Maps a point of this element's own space (origin at its pivot) to the canvas.
    Vec2 ToCanvas(Vec2 local) const;
};

// Gives object a RectTransform hanging from anchor, with its pivot at anchoredPosition, of the given size.
RectTransform& AddRectTransform(GameObject& object, Vec2 anchor, Vec2 pivot, Vec2 anchoredPosition,
                                Vec2 size);

// What a graphic's ancestors do to it: the alpha of its groups, the look of the button it belongs to,
// the masks that clip it and whether it may take presses.
struct UIContext {
    Color tint{1, 1, 1, 1};  // the nearest button's look, its alpha times every group's alpha
    bool clipped = false;    // whether clip applies
    Rect clip;               // the intersection of the masks above it, canvas units
    bool blocksPresses = true;
    bool interactable = true;  // no group above it turned interaction off
};
// The context of an element on object (walking up from it).
UIContext ResolveUIContext(const GameObject& object);

// Base of the canvas pictures (images, labels): a colour and whether it takes presses.
class Graphic : public Renderer {
  public:
    Color color;
    // Whether a press on its rectangle stops here (and goes to the PointerTarget on its object or above
    // it) rather than passing to what lies below. Images take presses by default, labels do not. A
    // fully transparent image still takes them: that is how an invisible press surface is made.
    bool raycastTarget = true;

    // Whether a press at canvas point p lands on it: active, a raycast target, inside its rectangle and
    // its masks, and no group above it lets presses through.
    bool TakesPressAt(Vec2 p) const;
};

// A picture filling its element's rectangle, tinted by colour. No image: a plain rectangle. A fully
// transparent one draws nothing but still takes presses.
class UIImage : public Graphic {
  public:
    Sprite sprite;  // only the image is used; the rectangle gives the size.

    void Draw(DrawList& list) const override;
};

enum class TextAlignment : uint8_t { Left, Center, Right };

// A text label inside its element's rectangle: lines stacked and centred vertically, each line placed
// by the alignment. fontSize is the height of the font's em in canvas units at scale 1. With richText
// (the default) it reads the tag <size=N>...</size>: N times sizeTagScale canvas units (tags nest);
// an unknown or malformed tag is shown as written. Text from outside the game (a player's name) is
// shown with richText off, so that nothing in it is taken for markup. Labels take no presses unless
// raycastTarget is set.
class UIText : public Graphic {
  public:
    UIText() { raycastTarget = false; }

    std::string text;
    float fontSize = 48;
    TextAlignment alignment = TextAlignment::Center;
    bool richText = true;
    // Canvas units per unit of N in <size=N>. Markup written for a smaller reference canvas scales up
    // by the factor the power strip's units do (kReferenceCanvasScale), so a <size=10> line stays
    // readable under a large number.
    float sizeTagScale = 1;

    // A run of text in one size, on one line, as parsed from the markup.
    struct Run {
        std::string_view text;  // points into this label's own storage
        float size = 0;         // font size of the run, canvas units at scale 1
        int line = 0;
        float x = 0;      // start of the run from the start of its line, canvas units at scale 1
        float width = 0;  // canvas units at scale 1
    };
    // The runs of the current text (re-parsed when the text or a setting above changed).
    const std::vector<Run>& Runs() const;
    // Width and height of the laid-out text at scale 1, in canvas units.
    Vec2 PreferredSize() const;
    // Where the end of the last line lies on the canvas (the caret of a text field): x at its end,
    // y at the middle of the line, and the line's height in canvas units.
    Vec3 LineEndOnCanvas() const;

    void Draw(DrawList& list) const override;

  private:
    struct Line {
        float width = 0, height = 0;
    };
    // A run found by the first layout pass, as offsets into plain.
    struct PendingRun {
        size_t begin, end;
        float size;
        int line;
    };
    void Layout() const;
    // The left end of line l and the bottom of the line box, on the canvas.
    float LineStart(const Rect& r, const Line& line, Vec2 scale) const;

    // Layout cache, rebuilt when the text or a layout setting changes (so a steady label allocates
    // nothing).
    mutable std::string parsedText;
    mutable float parsedFontSize = -1;
    mutable float parsedTagScale = -1;
    mutable bool parsedRich = true;
    mutable std::string plain;  // the text without its tags; runs point into it
    mutable std::vector<Run> runs;
    mutable std::vector<Line> lines;
    // Scratch of the layout passes, kept so that a label whose text changes every frame reuses it.
    mutable std::vector<PendingRun> pending;
    mutable std::vector<float> sizes;      // the open size tags, innermost last
    mutable std::vector<float> lineSizes;  // the largest size met on each line
};

// The factor between the canvas and the smaller reference canvas the game's screens were authored
// for (the power strip's units, its <size=N> tags): 3.4 canvas units per reference unit.
inline constexpr float kReferenceCanvasScale = 3.4f;

// Gives object a UIImage of the colour (and sprite) at the sorting order.
UIImage& AddImage(GameObject& object, Color color, int sortingOrder, Sprite sprite = {});
// Gives object a white, centred UIText with the text, font size (canvas units) and sorting order.
UIText& AddLabel(GameObject& object, std::string text, float fontSize, int sortingOrder);

// Applies to the graphics on its object and below it: their alpha is multiplied by alpha; with
// interactable off, the buttons and fields below do nothing (they still take presses); with
// blocksPresses off, those graphics let presses through to what lies below. Groups nest.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksPresses = true;
};

// Clips the graphics below it (not its own) to its element's rectangle, in drawing and in presses.
class RectMask : public Component {};

// What takes presses of the primary pointer (see the top of this file). A component that takes
// presses derives from Component and from PointerTarget; it receives them only while active and
// enabled. Points are in canvas units. The calls come once a frame, before the every-frame hooks.
class PointerTarget {
  public:
    PointerTarget() = default;
    PointerTarget(const PointerTarget&) = delete;
    PointerTarget& operator=(const PointerTarget&) = delete;
    virtual ~PointerTarget();  // a press it holds is forgotten

    // A press began on it.
    virtual void OnPointerDown(Vec2 /*point*/) {}
    // The press it holds moved to point, by delta since the last call (only while held).
    virtual void OnPointerDrag(Vec2 /*point*/, Vec2 /*delta*/) {}
    // The press it holds ended. inside: released over this same target; false when released elsewhere
    // or when the press was taken away (the target was hidden, or a drag passed on to a list).
    virtual void OnPointerUp(Vec2 /*point*/, bool /*inside*/) {}
    // Whether it follows drags. A press on a target that does not, dragged further than
    // kDragThreshold, passes to the nearest target above it that does (a row's button inside a list).
    virtual bool TakesDrags() const { return false; }
    // Wheel notches turned over it; true when it used them, else they go on to the targets above it.
    virtual bool OnWheel(float /*notches*/) { return false; }

    // Canvas units a press may move and still count as a tap.
    static constexpr float kDragThreshold = 24;
};

// A clickable element: a press that goes down and comes up on it (and on nothing drawn above it)
// raises onClick on the release, while the button is interactable (and no group above it says
// otherwise) and active. The graphics on its object and below it show its look: normalTint,
// pressedTint while held, disabledTint while not interactable (multiplied into their colours). It
// needs a raycast-target graphic on its object or below it (its background image) to be pressed.
class Button : public Component, public PointerTarget {
  public:
    bool interactable = true;
    Event<> onClick;
    Color normalTint{1, 1, 1, 1};
    Color pressedTint{0.75f, 0.75f, 0.75f, 1};
    Color disabledTint{0.5f, 0.5f, 0.5f, 0.6f};

    // Whether a press would click it now.
    bool Interactable() const;
    // The look it gives its graphics now.
    Color Tint() const;
    // Whether it holds a press that began on it.
    bool Held() const { return held; }

  protected:
    void OnDisable() override { held = false; }
    void OnPointerDown(Vec2 point) override;
    void OnPointerUp(Vec2 point, bool inside) override;

  private:
    bool held = false;
};

namespace detail {
// Hands this frame's pointer (press, drag, release, wheel) to the scene's UI; Scene::Tick calls it
// after the first-frame hooks and before the every-frame hooks.
void DispatchPointer(Scene& scene);
// The PointerTarget that holds the current press, or null (tests).
const PointerTarget* PressedTarget();
}  // namespace detail

}  // namespace platform
