// The recycling scroll list: rows reused as it scrolls, each told its index, clamped at both ends,
// clipped to the list.
#include "platform/score_list_view.h"

#include <vector>

#include "platform/input.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

// A row that remembers every index it was told.
class Row : public Component, public ScrollCell {
  public:
    std::vector<int> told;
    void ScrollCellIndex(int index) override { told.push_back(index); }
};

class ScoreListViewTest : public SceneTest {
  protected:
    // A list 350 high (rows of 100, so 5 rows) over 10 entries: 540 wide around x 540, y 600..950.
    void Build(int entries) {
        scene.Load([&, entries](Scene& s) {
            GameObject& o = s.CreateObject("List");
            AddRectTransform(o, {0, 0}, {0.5f, 1}, {540, 950}, {500, 350});
            AddImage(o, {0, 0, 0, 0}, 0);
            list = &o.AddComponent<ScoreListView>();
            list->rowHeight = 100;
            list->itemCount = entries;
            list->rowTemplate = [](Scene& s) -> GameObject& {
                GameObject& row = s.CreateObject("Row");
                AddRectTransform(row, {0.5f, 1}, {0.5f, 1}, {}, {500, 100});
                AddImage(row, {1, 1, 1, 1}, 1);
                row.AddComponent<Row>();
                return row;
            };
        });
        Step();
    }
    Row& RowAt(size_t k) { return *list->Rows()[k]->GetComponent<Row>(); }
    // The indices of the rows shown, top first.
    std::vector<int> Shown() {
        std::vector<std::pair<float, int>> rows;
        for (size_t k = 0; k < list->Rows().size(); ++k)
            if (list->Rows()[k]->ActiveSelf())
                rows.push_back(
                    {-list->Rows()[k]->GetComponent<RectTransform>()->CanvasRect().max.y, list->RowIndex(k)});
        std::sort(rows.begin(), rows.end());
        std::vector<int> indices;
        indices.reserve(rows.size());
        for (auto& r : rows) indices.push_back(r.second);
        return indices;
    }
    void Drag(Vec2 from, Vec2 to) {
        Input::SetPrimary(true, from);
        Step();
        Input::SetPrimary(true, to);
        Step();
        Input::SetPrimary(false, to);
        Step();
    }

    ScoreListView* list = nullptr;
};

}  // namespace

TEST_F(ScoreListViewTest, RowsAreReusedAsTheListScrollsEachToldItsIndexOnce) {
    Build(10);
    ASSERT_EQ(list->Rows().size(), 5u);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list->MaxScroll(), 650);

    list->SetScrollOffset(150);  // row 0 has gone past the top: it comes back as entry 5
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(RowAt(0).told, (std::vector<int>{0, 5}));
    EXPECT_EQ(RowAt(1).told, (std::vector<int>{1}));  // rows that stay on screen are not told again
    EXPECT_FLOAT_EQ(list->Rows()[1]->GetComponent<RectTransform>()->CanvasRect().max.y, 950 + 50);

    struct Case {
        float offset, clamped;
        std::vector<int> shown;
    } cases[] = {
        {1000, 650, {6, 7, 8, 9}},  // past the end: the last entry sits at the bottom edge, no entry 10
        {-80, 0, {0, 1, 2, 3, 4}},  // past the top
        {649.5f, 649.5f, {6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        list->SetScrollOffset(c.offset);
        EXPECT_FLOAT_EQ(list->ScrollOffset(), c.clamped) << c.offset;
        EXPECT_EQ(Shown(), c.shown) << c.offset;
    }
    list->SetScrollOffset(650);
    auto last = list->Rows()[static_cast<size_t>(9 % 5)]->GetComponent<RectTransform>()->CanvasRect();
    EXPECT_FLOAT_EQ(last.min.y, 600);
}

TEST_F(ScoreListViewTest, DragAndWheelScrollAndStopAtTheEnds) {
    Build(10);
    Drag({540, 700}, {540, 900});  // 200 up on the canvas (the screen is canvas-sized here)
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 200);
    Drag({540, 700}, {540, 1900});  // far past the end
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 650);
    Input::AddWheel(2, {540, 800});  // towards the top
    Step();
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 450);
    Input::AddWheel(2, {540, 100});  // not over the list
    Step();
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 450);
    Input::AddWheel(-9, {540, 800});
    Step();
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 650);
}

TEST_F(ScoreListViewTest, RowsAreClippedToTheListInDrawingAndPresses) {
    Build(10);
    list->SetScrollOffset(50);  // the top row shows its lower half, the last row its upper half
    GameObject& top = *list->Rows()[0];
    DrawList drawn;
    top.GetComponent<UIImage>()->Draw(drawn);
    ASSERT_EQ(drawn.Items().size(), 1u);
    EXPECT_TRUE(drawn.Items()[0].clipped);
    EXPECT_EQ(drawn.Items()[0].clipMin, (Vec2{290, 600}));
    EXPECT_EQ(drawn.Items()[0].clipMax, (Vec2{790, 950}));
    EXPECT_TRUE(top.GetComponent<UIImage>()->TakesPressAt({540, 920}));
    EXPECT_FALSE(top.GetComponent<UIImage>()->TakesPressAt({540, 980}));  // above the list: clipped
    // A row wholly outside the list draws nothing.
    list->SetScrollOffset(150);
    drawn.Clear();
    list->Rows()[0]->GetComponent<RectTransform>()->anchoredPosition.y = 500;
    list->Rows()[0]->GetComponent<UIImage>()->Draw(drawn);
    EXPECT_TRUE(drawn.Items().empty());
}

TEST_F(ScoreListViewTest, AShortListHidesTheRowsPastItsEndAndGrowsWhenToldSo) {
    Build(2);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->MaxScroll(), 0);
    Drag({540, 700}, {540, 900});
    EXPECT_EQ(list->ScrollOffset(), 0);
    list->SetItemCount(7);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(RowAt(0).told, (std::vector<int>{0, 0}));  // every row is told again after a change
    list->SetItemCount(0);
    EXPECT_TRUE(Shown().empty());
}
