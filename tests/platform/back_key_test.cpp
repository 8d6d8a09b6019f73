// Escape (a phone's back key): closes what was shown last, first; with nothing shown it ends the run;
// a text field that has the keyboard keeps it.
#include "platform/back_key.h"

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

class BackKeyTest : public SceneTest {
  protected:
    void Escape() {
        Input::PressKey(Key::Escape);
        Input::ReleaseKey(Key::Escape);
        Step();
    }
};

}  // namespace

TEST_F(BackKeyTest, ClosesTheLastShownFirstThenEndsTheRun) {
    GameObject *settings = nullptr, *list = nullptr, *menu = nullptr;
    int menuBacks = 0;
    scene.Load([&](Scene& s) {
        menu = &s.CreateObject("Menu");
        // A screen with a listener is not closed: it decides (here: it counts and stays).
        auto& menuBack = menu->AddComponent<BackTarget>();
        menuBack.onBack.Subscribe(menuBack, [&] { ++menuBacks; });
        settings = &s.CreateObject("Settings");
        settings->AddComponent<BackTarget>();
        list = &s.CreateObject("List");
        list->AddComponent<BackTarget>();
        list->SetActive(false);
    });
    Step();
    list->SetActive(true);  // shown last
    Step();

    Escape();
    EXPECT_FALSE(list->ActiveSelf());
    EXPECT_TRUE(settings->ActiveSelf());
    Escape();
    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_EQ(detail::TopBackTarget(scene), menu->GetComponent<BackTarget>());
    Escape();
    EXPECT_EQ(menuBacks, 1);
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_FALSE(scene.LeaveRequested());

    // Shown again, a panel is on top again; a disabled target takes nothing.
    settings->SetActive(true);
    menu->GetComponent<BackTarget>()->SetEnabled(false);
    Escape();
    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_FALSE(scene.LeaveRequested());
    Escape();
    EXPECT_EQ(menuBacks, 1);
    EXPECT_TRUE(scene.LeaveRequested());
}

TEST_F(BackKeyTest, ATextFieldWithTheKeyboardTakesEscapeAndNothingElseMoves) {
    GameObject* panel = nullptr;
    InputField* field = nullptr;
    scene.Load([&](Scene& s) {
        panel = &s.CreateObject("NameEntry");
        panel->AddComponent<BackTarget>();
        GameObject& o = s.CreateObject("NameField", &panel->transform);
        AddRectTransform(o, {0, 0}, {0.5f, 0.5f}, {540, 960}, {600, 100});
        AddImage(o, {0.1f, 0.1f, 0.1f, 1}, 10);
        field = &o.AddComponent<InputField>();
        GameObject& text = s.CreateObject("Text", &o.transform);
        AddRectTransform(text, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {580, 90});
        field->textComponent = &AddLabel(text, "", 60, 11);
        field->focusOnEnable = true;
    });
    Step();
    ASSERT_TRUE(field->Focused());
    Escape();  // the field lets go of the keyboard; the panel stays
    EXPECT_FALSE(field->Focused());
    EXPECT_TRUE(panel->ActiveSelf());
    Escape();  // now the panel closes
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(scene.LeaveRequested());
}

TEST_F(BackKeyTest, ATargetOfAClearedSceneIsForgotten) {
    scene.Load([](Scene& s) { s.CreateObject("Panel").AddComponent<BackTarget>(); });
    Step();
    scene.Load([](Scene& s) { s.CreateObject("Empty"); });  // destroyed without being hidden
    Step();
    EXPECT_EQ(detail::TopBackTarget(scene), nullptr);
    Escape();
    EXPECT_TRUE(scene.LeaveRequested());
}
