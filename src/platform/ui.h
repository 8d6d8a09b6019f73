// A small canvas UI: placement rectangles, labels, images and buttons, drawn into the DrawList in
// DrawSpace::Canvas (1080 × 1920 units, origin bottom-left, letterboxed with the view).
//
// Placement: an object with a RectTransform hangs from the rectangle of its nearest ancestor that
// has one (or from the whole canvas): its pivot sits at the anchor point of that rectangle plus
// anchoredPosition. The object's Transform supplies only the local scale (composed down the chain
// of UI ancestors); its local position and rotation are not used by the UI.
//
// LIMITATIONS: no rotation, no stretching anchors, no clipping or masks, no event blocking between
// overlapping buttons. Text is laid out on explicit line breaks only (no wrapping).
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

// A picture filling its element's rectangle, tinted by colour.
class UIImage : public Renderer {
  public:
    Sprite sprite;  // only the image is used; the rectangle gives the size. No image: a plain rectangle.
    Color color;

    void Draw(DrawList& list) const override;
};

enum class TextAlignment : uint8_t { Left, Center, Right };

// A text label inside its element's rectangle: lines stacked and centred vertically, each line placed
// by the alignment. fontSize is the height of the font's em in canvas units at scale 1. Supports the
// rich-text tag <size=N>...</size> (N in the same units as fontSize; tags nest); an unknown or
// malformed tag is shown as written.
class UIText : public Renderer {
  public:
    std::string text;
    float fontSize = 48;
    Color color;
    TextAlignment alignment = TextAlignment::Center;

    // A run of text in one size, on one line, as parsed from the markup.
    struct Run {
        std::string_view text;  // points into this label's own storage
        float size = 0;         // font size of the run, canvas units at scale 1
        int line = 0;
        float x = 0;      // start of the run from the start of its line, canvas units at scale 1
        float width = 0;  // canvas units at scale 1
    };
    // The runs of the current text (re-parsed when text or fontSize changed).
    const std::vector<Run>& Runs() const;
    // Width and height of the laid-out text at scale 1, in canvas units.
    Vec2 PreferredSize() const;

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

    // Layout cache, rebuilt when the text or font size changes (so a steady label allocates nothing).
    mutable std::string parsedText;
    mutable float parsedFontSize = -1;
    mutable std::string plain;  // the text without its tags; runs point into it
    mutable std::vector<Run> runs;
    mutable std::vector<Line> lines;
    // Scratch of the layout passes, kept so that a label whose text changes every frame reuses it.
    mutable std::vector<PendingRun> pending;
    mutable std::vector<float> sizes;      // the open size tags, innermost last
    mutable std::vector<float> lineSizes;  // the largest size met on each line
};

// A clickable rectangle: a press of the primary pointer inside its element's canvas rectangle raises
// onClick, while the button is interactable and active.
class Button : public Component {
  public:
    bool interactable = true;
    Event<> onClick;

  protected:
    void Update() override;
};

}  // namespace platform
