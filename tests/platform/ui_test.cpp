/*
 * Checks where canvas elements land, what they add to a DrawList and how a label's markup is cut
 * into runs. A scene is built with scene.Load, then rectangles, draw items and runs are read
 * straight from the components without a call to Step, so they have to be right on demand.
 * Expected rectangles are worked out by hand on a canvas 1080 wide and 1920 high, with y pointing
 * up. Expected text widths come from the default font's own advances, so they follow the font if
 * it changes.
 */
#include "platform/ui.h"

#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/input.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

// Compares with a small tolerance, since anchors, pivots and scales are multiplied together in
// floats.
void ExpectRect(const Rect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// Adds up the advances at the font's own pixel size, so callers scale the sum to the size they
// need. A character the font lacks adds nothing. The cast matters where char is signed: a byte
// above 127 would otherwise become a negative code.
float FontWidth(std::string_view text) {
    float width = 0;
    for (char c : text) {
        int advance = 0;
        if (Font::Default().GetCharacterAdvance(static_cast<unsigned char>(c), advance)) width += advance;
    }
    return width;
}

std::vector<DrawItem> DrawOf(const Renderer& r) {
    DrawList list;
    r.Draw(list);
    return list.Items();
}

using UITest = SceneTest;
}  // namespace

TEST_F(UITest, PlacementHangsFromTheCanvasOrTheNearestElementAndComposesScale) {
    RectTransform *top = nullptr, *strip = nullptr, *slot = nullptr, *skipped = nullptr;
    scene.Load([&](Scene& s) {
        // The anchor is the canvas centre, 540,960; the offset 10,20 puts the lower left corner at
        // 550,980, as the pivot is 0,0.
        top = &AddRectTransform(s.CreateObject("top"), {0.5f, 0.5f}, {0, 0}, {10, 20}, {100, 50});
        GameObject& stripObject = s.CreateObject("strip");
        // Hangs from the canvas's top left corner: 0 + 80 and 1920 - 230 put the middle of the top
        // edge at 80,1690. The scale of 2.5 set next makes the size 70 by 375 but leaves that
        // point alone, giving 45..115 across and 1315..1690 up.
        strip = &AddRectTransform(stripObject, {0, 1}, {0.5f, 1}, {80, -230}, {28, 150});
        stripObject.transform.localScale = {2.5f, 2.5f, 1};
        GameObject& slotObject = s.CreateObject("slot", &stripObject.transform);
        slot = &AddRectTransform(slotObject, {0.5f, 1}, {0.5f, 1}, {0, -30}, {28, 28});
        // A plain object between two elements takes no part in the placement.
        GameObject& plain = s.CreateObject("plain", &slotObject.transform);
        // Would show up at once if it counted: the inner element is 4 * 2.5 = 10 wide on the
        // canvas, and another factor of 9 would make it 90.
        plain.transform.localScale = {9, 9, 1};
        skipped =
            &AddRectTransform(s.CreateObject("inner", &plain.transform), {0, 0}, {0, 0}, {0, 0}, {4, 4});
    });
    ExpectRect(top->CanvasRect(), {550, 980}, {650, 1030});
    EXPECT_EQ(top->ParentElement(), nullptr);
    ExpectRect(strip->CanvasRect(), {45, 1315}, {115, 1690});
    // The slot's anchored position is in the strip's units: 30 below its top edge is 75 on the canvas.
    ExpectRect(slot->CanvasRect(), {45, 1545}, {115, 1615});
    // The nearest ancestor that has a RectTransform is the parent element, not the direct parent
    // in the hierarchy.
    EXPECT_EQ(skipped->ParentElement(), slot);
    ExpectRect(skipped->CanvasRect(), {45, 1545}, {55, 1555});
}

TEST_F(UITest, ImageFillsItsRectangleOnTheCanvas) {
    UIImage* image = nullptr;
    auto picture = Image::Make(2, 2);
    scene.Load([&](Scene& s) {
        GameObject& o = s.CreateObject("image");
        AddRectTransform(o, {1, 0}, {1, 0}, {-20, 30}, {200, 100});
        image = &o.AddComponent<UIImage>();
        image->sprite.image = picture;
        image->color = {1, 0, 0, 0.5f};
        image->sortingOrder = 3;
    });
    std::vector<DrawItem> items = DrawOf(*image);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].space, DrawSpace::Canvas);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Quad);
    EXPECT_EQ(items[0].image, picture.get());
    // The lower right corner sits at 1080 - 20 and 0 + 30, so the image covers 860..1060 by
    // 30..130. Draw items carry the centre, 960,80, whatever the pivot is.
    EXPECT_EQ(items[0].center, (Vec3{960, 80, 0}));
    EXPECT_EQ(items[0].size, (Vec2{200, 100}));
    EXPECT_EQ(items[0].color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(items[0].order, 3);
}

TEST_F(UITest, SizeTagsSplitTheTextIntoRunsAndOtherMarkupStaysLiteral) {
    struct Run {
        std::string text;
        float size;
        int line;
    };
    struct Case {
        std::string markup;
        std::vector<Run> runs;
    };
    // Sizes nest: after the inner tag closes, "d" returns to 20 and "e" to the label's own 48. A
    // line break ends a run and raises the line number without appearing in the text, and a size
    // left open carries over to the next line. Tags with a bad number, no closing bracket or no
    // opening partner stay as text, and a tag around nothing yields no run.
    const std::vector<Case> cases{
        {"plain", {{"plain", 48, 0}}},
        {"<size=80>12</size>K", {{"12", 80, 0}, {"K", 48, 0}}},
        {"a<size=20>b<size=10.5>c</size>d</size>e",
         {{"a", 48, 0}, {"b", 20, 0}, {"c", 10.5f, 0}, {"d", 20, 0}, {"e", 48, 0}}},
        {"<size=70>top\nbottom", {{"top", 70, 0}, {"bottom", 70, 1}}},
        {"<size=abc>x", {{"<size=abc>x", 48, 0}}},
        {"<size=-3>x", {{"<size=-3>x", 48, 0}}},
        {"x</size><b>", {{"x</size><b>", 48, 0}}},
        {"<size=30", {{"<size=30", 48, 0}}},
        {"<size=30></size>", {}},
    };
    UIText* label = nullptr;
    scene.Load([&](Scene& s) { label = &s.CreateObject("label").AddComponent<UIText>(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        // The same label is used for all cases, so the runs must follow each change of the text.
        label->text = c.markup;
        const auto& runs = label->Runs();
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_EQ(runs[i].size, c.runs[i].size);
            EXPECT_EQ(runs[i].line, c.runs[i].line);
            EXPECT_FLOAT_EQ(runs[i].width, FontWidth(c.runs[i].text) * c.runs[i].size / Font::kPixelSize);
        }
    }
}

TEST_F(UITest, TextIsPlacedByAlignmentAndScalesWithItsTransform) {
    UIText* label = nullptr;
    scene.Load([&](Scene& s) {
        GameObject& o = s.CreateObject("label");
        AddRectTransform(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
        label = &o.AddComponent<UIText>();
        label->text = "<size=96>12</size>K";
        label->fontSize = 64;
    });
    label->transform().localScale = {1.5f, 1.5f, 1};
    // Widths are in canvas units: the font's width times run size over font pixel size, times the
    // transform's 1.5. Dividing by a plain 64, and not dividing at all for "K", holds as long as
    // Font::kPixelSize is 64, the label's font size here.
    const float w12 = FontWidth("12") * 96 / 64 * 1.5f, wK = FontWidth("K") * 1.5f;
    const float lineHeight = static_cast<float>(Font::Default().LineHeight());
    struct Case {
        TextAlignment alignment;
        float start;
    };
    // The scaled rectangle spans 90..990 across.
    for (Case c : {Case{TextAlignment::Left, 90}, Case{TextAlignment::Center, 540 - (w12 + wK) / 2},
                   Case{TextAlignment::Right, 990 - w12 - wK}}) {
        label->alignment = c.alignment;
        std::vector<DrawItem> items = DrawOf(*label);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].kind, DrawItem::Kind::Text);
        EXPECT_EQ(items[0].space, DrawSpace::Canvas);
        EXPECT_EQ(items[0].text, "12");
        EXPECT_EQ(items[1].text, "K");
        // Each run is drawn from its left edge, so the label's alignment is already worked into
        // the first run's x and "K" simply starts where "12" ends.
        EXPECT_EQ(items[0].alignX, 0);
        EXPECT_NEAR(items[0].center.x, c.start, 1e-3f);
        EXPECT_NEAR(items[1].center.x, c.start + w12, 1e-3f);
        EXPECT_FLOAT_EQ(items[0].textScale, 96.0f / Font::kPixelSize * 1.5f);
        EXPECT_FLOAT_EQ(items[1].textScale, 64.0f / Font::kPixelSize * 1.5f);
        // One line, centred on the rectangle; the smaller run shares the bottom of the larger one's box.
        float bottom = 960 - lineHeight * 96 / 64 * 1.5f / 2;
        EXPECT_NEAR(items[0].center.y, 960, 1e-3f);
        // With scale, the larger box is 2.25 line heights tall and the smaller 1.5, so sharing a
        // bottom puts the centre of "K" 0.375 line heights below 960.
        EXPECT_NEAR(items[1].center.y, bottom + lineHeight * 1.5f / 2, 1e-3f);
    }
}

TEST_F(UITest, SizeTagsScaleToTheCanvasAndPlainTextReadsNoMarkup) {
    UIText* label = nullptr;
    scene.Load([&](Scene& s) { label = &s.CreateObject("label").AddComponent<UIText>(); });
    label->text = "120\n<size=10>PTS</size>";
    label->fontSize = 60;
    // The scale multiplies sizes written in tags, here 10 to 34; the plain run at the end, with
    // the scale still set, keeps the font size of 60.
    label->sizeTagScale = kReferenceCanvasScale;
    ASSERT_EQ(label->Runs().size(), 2u);
    EXPECT_FLOAT_EQ(label->Runs()[1].size, 34);  // readable under the number, not 10 canvas units
    label->richText = false;                     // a player's name: shown as typed
    label->text = "<size=300>Bo</size>";
    ASSERT_EQ(label->Runs().size(), 1u);
    EXPECT_EQ(label->Runs()[0].text, "<size=300>Bo</size>");
    EXPECT_EQ(label->Runs()[0].size, 60);
}
