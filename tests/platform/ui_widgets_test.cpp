// The text field, the slider and the animator.
#include "platform/ui_widgets.h"

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/log.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

// Holds one scene's field and records what its events report. Tap, Type and Key each queue input
// and then run frames, so a check straight after them sees the field's response.
class UIWidgetTest : public SceneTest {
  protected:
    // A name field (background 240..840 × 910..1010) with its label and placeholder, and a button
    // elsewhere on the canvas.
    void BuildField(int limit) {
        // The limit is captured by value and the rest by reference: the lambda fills the fixture's
        // field pointer, which the subscriptions below then use.
        scene.Load([&, limit](Scene& s) {
            GameObject& o = s.CreateObject("NameField");
            AddRectTransform(o, {0, 0}, {0.5f, 0.5f}, {540, 960}, {600, 100});
            AddImage(o, {0.1f, 0.1f, 0.1f, 1}, 10);
            field = &o.AddComponent<InputField>();
            GameObject& text = s.CreateObject("Text", &o.transform);
            AddRectTransform(text, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {580, 90});
            field->textComponent = &AddLabel(text, "", 60, 11);
            GameObject& hint = s.CreateObject("Placeholder", &o.transform);
            AddRectTransform(hint, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {580, 90});
            field->placeholder = &AddLabel(hint, "YOUR NAME", 60, 11);
            field->characterLimit = limit;
            GameObject& other = s.CreateObject("Elsewhere");
            AddRectTransform(other, {0, 0}, {0.5f, 0.5f}, {540, 300}, {200, 100});
            AddImage(other, {1, 1, 1, 1}, 10);
        });
        // Both listeners write to fixture members, so submitted and endEdits add up over a whole
        // test, not per focus.
        field->onSubmit.Subscribe(*field, [this](const std::string& t) { submitted.push_back(t); });
        field->onEndEdit.Subscribe(*field, [this](const std::string&) { ++endEdits; });
        Step();
    }
    // Holds the press for one frame and releases it in the next, so the widgets see both changes.
    // Two frames pass.
    void Tap(Vec2 at) {
        Input::SetPrimary(true, at);
        Step();
        Input::SetPrimary(false, at);
        Step();
    }
    void Type(std::string_view text) {
        Input::AddText(text);
        Step();
    }
    // Press and release are queued for the same frame, so a key has to count even though it is up
    // again when the frame runs. The parameter's type needs platform:: because inside the class
    // this method's name hides it.
    void Key(platform::Key key) {
        Input::PressKey(key);
        Input::ReleaseKey(key);
        Step();
    }

    InputField* field = nullptr;
    std::vector<std::string> submitted;
    int endEdits = 0;
};

}  // namespace

TEST_F(UIWidgetTest, TextFieldEditsWithinItsLimitAndSubmitsOnEnter) {
    BuildField(5);
    Type("ignored");  // without the keyboard nothing is typed
    EXPECT_EQ(field->Text(), "");
    EXPECT_TRUE(field->placeholder->Enabled());
    Tap({540, 960});
    ASSERT_TRUE(field->Focused());
    EXPECT_TRUE(Input::TextEntryWanted());
    EXPECT_FALSE(field->placeholder->Enabled());

    Type("Jo");
    // "Jo" has used two of the five characters, so "s", "é" and the space still fit and "Maria" is
    // dropped. The result is five characters but six bytes, so a limit counted in bytes would have
    // lost the space.
    Type("sé Maria");  // cut at five characters: é counts as one
    EXPECT_EQ(field->Text(), "José ");
    Key(platform::Key::Backspace);
    EXPECT_EQ(field->Text(), "José");
    Key(platform::Key::Backspace);
    EXPECT_EQ(field->Text(), "Jos");  // one character off: both bytes of é
    // Keys and text of one frame apply in the order they came.
    Input::AddText("ab");
    // With the text at "Jos", "ab" fills the field to "Josab", Backspace leaves "Josa", and only
    // "<" of "<b>" still fits. Handling the Backspace before all the text would give "Joab<"
    // instead.
    Input::PressKey(platform::Key::Backspace);
    Input::AddText("<b>");
    Step();
    EXPECT_EQ(field->Text(), "Josa<");
    EXPECT_EQ(field->textComponent->text, "Josa<");
    EXPECT_FALSE(field->textComponent->richText);  // what a player types is never markup

    // Enter sends the text to onSubmit, gives up focus and also raises onEndEdit, once. The "x"
    // typed afterwards finds no focused field and is dropped.
    Key(platform::Key::Enter);
    EXPECT_EQ(submitted, std::vector<std::string>{"Josa<"});
    EXPECT_FALSE(field->Focused());
    EXPECT_FALSE(Input::TextEntryWanted());
    EXPECT_EQ(endEdits, 1);
    Type("x");
    EXPECT_EQ(field->Text(), "Josa<");
}

// Runs the same round three times on one field, leaving it another way each time; the text and the
// event count carry over between rounds. A limit of 0 sets no cap, as the six characters at the
// end show.
TEST_F(UIWidgetTest, TextFieldLeavesOnEscapeAPressElsewhereOrBeingHidden) {
    BuildField(0);
    struct Case {
        const char* how;
        std::function<void()> leave;
    } cases[] = {
        {"escape", [&] { Key(platform::Key::Escape); }},
        {"press elsewhere",
         [&] {
             // This point lies in the other object's rectangle, 440..640 × 250..350, well below
             // the field.
             Tap({540, 300});
         }},
        {"hidden",
         [&] {
             // The field is active again before the checks run, so they prove that hiding it
             // dropped the focus for good and that showing it does not bring the focus back.
             field->gameObject().SetActive(false);
             Step();
             field->gameObject().SetActive(true);
         }},
    };
    int expectedEnds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Tap({540, 960});
        ASSERT_TRUE(field->Focused());
        Type("ab");
        c.leave();
        EXPECT_FALSE(field->Focused());
        EXPECT_FALSE(Input::TextEntryWanted());
        // The count is never reset, so each way of leaving has to raise onEndEdit exactly once; a
        // second call would break this round or the next.
        EXPECT_EQ(endEdits, ++expectedEnds);
        // Typed without focus, so no "z" may turn up in the final text.
        Type("z");
    }
    // Only Enter submits: none of these three ways may reach onSubmit.
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(field->Text(), "ababab");  // leaving keeps the text
    EXPECT_FALSE(field->placeholder->Enabled());
}

TEST_F(UIWidgetTest, TextFieldShowsABlinkingCaretAfterTheText) {
    BuildField(0);
    Tap({540, 960});
    Type("WW");
    DrawList list;
    // Draw is called directly on the field, so the list holds its caret alone; the letters belong
    // to the separate text component.
    field->Draw(list);
    ASSERT_EQ(list.Items().size(), 1u);
    Vec3 end = field->textComponent->LineEndOnCanvas();
    EXPECT_GT(list.Items()[0].center.x, 540);  // centred text: its end lies right of the middle
    // The caret's centre stands one caret width past the end of the line, which leaves a gap after
    // the last letter.
    EXPECT_NEAR(list.Items()[0].center.x, end.x + field->caretWidth, 1e-3f);
    Step(30);  // half a second on: the caret is off
    list.Clear();
    field->Draw(list);
    EXPECT_TRUE(list.Items().empty());
}

TEST_F(UIWidgetTest, SliderSetByCodeMovesItsFillAndHandle) {
    UISlider* slider = nullptr;
    scene.Load([&](Scene& s) {
        GameObject& o = s.CreateObject("Slider");
        AddRectTransform(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 40});
        slider = &o.AddComponent<UISlider>();
        // The fill is anchored and pivoted at the slider's left edge, so widening it grows it to
        // the right. The handle shares that anchor but is pivoted at its own middle, so its centre
        // marks the value.
        slider->fill =
            &AddRectTransform(s.CreateObject("Fill", &o.transform), {0, 0.5f}, {0, 0.5f}, {}, {0, 40});
        slider->handle =
            &AddRectTransform(s.CreateObject("Handle", &o.transform), {0, 0.5f}, {0.5f, 0.5f}, {}, {40, 40});
    });
    struct Case {
        // Values outside 0..1 are clamped: -2 gives 0 and 7 gives 1. The fill is the value times
        // the slider's width of 400, so 0.25 gives 100.
        float set, value, fillWidth;
    } cases[] = {{0.5f, 0.5f, 200}, {1, 1, 400}, {-2, 0, 0}, {7, 1, 400}, {0.25f, 0.25f, 100}};
    for (const Case& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.value) << c.set;
        EXPECT_FLOAT_EQ(slider->fill->size.x, c.fillWidth) << c.set;
        // The slider is centred at 540 and 400 wide, so its left edge is at 340; a value of 0.25
        // puts the handle's centre at 440.
        EXPECT_FLOAT_EQ(slider->handle->CanvasRect().Center().x, 340 + c.fillWidth) << c.set;
    }
}

TEST_F(UIWidgetTest, AnimatorPlaysTheClipOfATriggerAndRestsWhenShownAgain) {
    UIAnimator* animator = nullptr;
    RectTransform* rect = nullptr;
    scene.Load([&](Scene& s) {
        GameObject& o = s.CreateObject("Panel");
        rect = &AddRectTransform(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {600, 600});
        AddImage(o, {1, 1, 1, 1}, 0);
        animator = &o.AddComponent<UIAnimator>();
        UIAnimation& outro = animator->Add("Outro");
        // Each key is a time in seconds and a value. The position keys are offsets from the
        // resting place, not places on the canvas.
        outro.scale = {{0, 1}, {0.5f, 0}};
        outro.alpha = {{0, 1}, {0.25f, 0}};
        outro.position = {{0, {}}, {0.5f, {0, -400}}};
        outro.smooth = false;
        outro.deactivateAtEnd = true;
        animator->Add("Intro").scale = {{0, 0.5f}, {0.2f, 1}};
        animator->onEnableTrigger = "Intro";
    });
    // Half a second is more than the 0.2 s entrance needs, so the panel is at rest before the
    // outro starts.
    Step(30);
    EXPECT_FALSE(animator->Playing());
    EXPECT_FLOAT_EQ(rect->transform().localScale.x, 1);

    animator->SetTrigger("Outro");
    Step(15);  // a quarter second
    // At 0.25 s of 0.5 s the unsmoothed curves are halfway: the scale is 0.5 and the offset -200,
    // which from the rest height of 100 gives -100. The alpha curve is shorter and has already
    // reached 0.
    EXPECT_NEAR(rect->transform().localScale.x, 0.5f, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition.y, -100, 1e-2f);
    EXPECT_NEAR(rect->gameObject().GetComponent<CanvasGroup>()->alpha, 0, 1e-4f);
    DrawList list;
    rect->gameObject().GetComponent<UIImage>()->Draw(list);
    EXPECT_TRUE(list.Items().empty());  // faded out: nothing drawn
    Step(15);
    EXPECT_FALSE(rect->gameObject().ActiveSelf());  // hidden at its end

    // The outro left the alpha at 0 and the panel 400 below its place, and the intro has curves
    // for neither, so only a reset to rest can bring them back. The scale is already at the
    // intro's first key, 0.5, before any frame runs.
    rect->gameObject().SetActive(true);  // shown again: back to rest, then its entrance
    EXPECT_EQ(animator->Current()->trigger, "Intro");
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 100);
    EXPECT_FLOAT_EQ(rect->gameObject().GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_FLOAT_EQ(rect->transform().localScale.x, 0.5f);
    // Twelve frames of 1/60 s are the intro's full 0.2 s.
    Step(12);
    EXPECT_FLOAT_EQ(rect->transform().localScale.x, 1);

    // Captures from here on, so the single expected line can only come from the unknown trigger.
    CapturingLogSink log;
    animator->SetTrigger("outro");  // triggers are matched exactly
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "The animator on \"Panel\" has no animation for the trigger \"outro\"");
}
