/*
 * Shows a long list through a few rows that are moved and retold as the offset changes. The first
 * OnEnable makes the rows; drags, wheel turns and count changes go through SetScrollOffset, which
 * clamps the offset and calls Place. Place derives each row's entry from the offset. It records
 * the entry in indices, which runs parallel to rows, so a cell is told again only when its entry
 * changes or its row was hidden.
 */
#include "platform/score_list_view.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace platform {

namespace {
// The first ScrollCell on object or below it.
ScrollCell* CellOf(GameObject& object) {
    for (const auto& c : object.Components())
        if (auto* cell = dynamic_cast<ScrollCell*>(c.get())) return cell;
    for (Transform* child : object.transform.Children())
        if (ScrollCell* cell = CellOf(child->gameObject())) return cell;
    return nullptr;
}
}  // namespace

float ScoreListView::ViewHeight() const {
    const auto* rect = gameObject().GetComponent<RectTransform>();
    return rect ? rect->size.y : 0;
}

float ScoreListView::MaxScroll() const {
    return std::max(0.0f, static_cast<float>(std::max(itemCount, 0)) * rowHeight - ViewHeight());
}

void ScoreListView::SetItemCount(int count) {
    itemCount = std::max(count, 0);
    std::fill(indices.begin(), indices.end(), -2);  // every row is told again
    // Clamps again because a shorter list lowers MaxScroll: with rows of 100 in a view of 450,
    // going from 10 entries to 6 pulls an offset of 550 back to 150.
    SetScrollOffset(offset);
}

void ScoreListView::SetScrollOffset(float value) {
    offset = std::clamp(value, 0.0f, MaxScroll());
    Place();
}

void ScoreListView::OnEnable() {
    if (!made) MakeRows();
    Place();
}

void ScoreListView::MakeRows() {
    // Set before the checks, so a list that fails them logs once and not on every OnEnable.
    made = true;
    if (!gameObject().GetComponent<RectTransform>() || !rowTemplate || rowHeight <= 0) {
        Log::Error("The list on \"" + gameObject().name +
                   "\" needs a RectTransform, a rowTemplate and a rowHeight above 0 to show its rows");
        return;
    }
    if (!gameObject().GetComponent<RectMask>()) gameObject().AddComponent<RectMask>();
    // The extra row covers the strip opened when the top row is partly scrolled out: 450 / 100
    // gives 5 + 1 = 6 rows.
    auto count = static_cast<size_t>(std::ceil(ViewHeight() / rowHeight)) + 1;
    rows.reserve(count);
    indices.assign(count, -2);
    for (size_t i = 0; i < count; ++i) {
        GameObject& row = scene().Instantiate(rowTemplate, &transform());
        if (!row.GetComponent<RectTransform>())
            AddRectTransform(row, {0.5f, 1}, {0.5f, 1}, {}, {100, rowHeight});
        rows.push_back(&row);
    }
}

void ScoreListView::Place() {
    if (rows.empty()) return;
    auto count = static_cast<long>(rows.size());
    long first = static_cast<long>(std::floor(offset / rowHeight));
    // With 4 rows and first = 5, rows 0 to 3 show entries 8, 5, 6 and 7; the added count keeps the
    // remainder from going negative.
    for (long k = 0; k < count; ++k) {
        // Row k always shows an index congruent to k, so a row is retold only when it wraps around.
        long index = first + ((k - first) % count + count) % count;
        GameObject& row = *rows[static_cast<size_t>(k)];
        auto* rect = row.GetComponent<RectTransform>();
        rect->anchor = {rect->anchor.x, 1};
        rect->pivot = {rect->pivot.x, 1};
        // At offset 550 with rowHeight 100, entry 7 lands at -150, which is 150 below the top
        // edge.
        rect->anchoredPosition.y = offset - static_cast<float>(index) * rowHeight;
        int shown = index < itemCount ? static_cast<int>(index) : -1;
        int& told = indices[static_cast<size_t>(k)];
        if (shown < 0) {
            told = -1;
            row.SetActive(false);
            continue;
        }
        bool wasHidden = !row.ActiveSelf();
        row.SetActive(true);
        if (told != shown || wasHidden) {
            told = shown;
            if (ScrollCell* cell = CellOf(row)) cell->ScrollCellIndex(shown);
        }
    }
}

void ScoreListView::OnPointerDrag(Vec2 /*point*/, Vec2 delta) {
    const auto* rect = gameObject().GetComponent<RectTransform>();
    Vec2 scale = rect ? rect->CanvasScale() : Vec2{};
    if (scale.y != 0) SetScrollOffset(offset + delta.y / scale.y);  // dragging up shows later entries
}

bool ScoreListView::OnWheel(float notches) {
    SetScrollOffset(offset - notches * rowsPerNotch * rowHeight);
    return true;
}

}  // namespace platform
