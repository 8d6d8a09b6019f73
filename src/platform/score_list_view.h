// A recycling scroll list: a fixed set of rows, made from one template, reused as the list scrolls.
// Each row is told which entry it shows through ScrollCell::ScrollCellIndex, whenever it is placed on
// a new index. It serves any list of entries; the hall of fame's list of scores is the first.
#pragma once

#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace platform {

// A component of a list's row that is told its entry index (0 for the first entry).
class ScrollCell {
  public:
    virtual ~ScrollCell() = default;
    virtual void ScrollCellIndex(int index) = 0;
};

// The list: put it on an element (its RectTransform is the visible rectangle) that also carries a
// raycast-target graphic (a background, possibly transparent) so that presses between rows reach it.
// When it is first shown it makes enough rows from rowTemplate to cover its height plus one, as its
// children, and clips them to its rectangle (it adds a RectMask). Rows hang from the list's top edge,
// rowHeight apart in the list's own units, entry 0 at the top; a row whose index is past the last entry
// is hidden. Dragging (a press that moves, also one that began on a row's button) and the mouse wheel
// scroll it; the offset is clamped so that neither end is passed.
class ScoreListView : public Component, public PointerTarget {
  public:
    Template rowTemplate;    // authored: one row, a RectTransform root with a ScrollCell on it or below
    float rowHeight = 100;   // the list's own units
    int itemCount = 0;       // authored: how many entries the list has (SetItemCount once shown)
    float rowsPerNotch = 1;  // rows the wheel scrolls per notch

    // Changes the number of entries; the rows are placed and told their indices again.
    void SetItemCount(int count);
    // How far the list is scrolled down from its top, in the list's units: 0..MaxScroll().
    float ScrollOffset() const { return offset; }
    void SetScrollOffset(float value);
    float MaxScroll() const;
    // The rows made so far (none before the list is first shown), and the index each shows (-1: hidden).
    const std::vector<GameObject*>& Rows() const { return rows; }
    int RowIndex(size_t row) const { return row < indices.size() ? indices[row] : -1; }

  protected:
    void OnEnable() override;
    void OnPointerDrag(Vec2 point, Vec2 delta) override;
    bool TakesDrags() const override { return true; }
    bool OnWheel(float notches) override;

  private:
    void MakeRows();
    void Place();
    float ViewHeight() const;

    std::vector<GameObject*> rows;
    std::vector<int> indices;
    float offset = 0;
    bool made = false;
};

}  // namespace platform
