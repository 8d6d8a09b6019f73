// Presses on the canvas: what is drawn above takes the press, buttons click on release, and what
// appears during a press takes no part in it.
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

// A press surface under everything, like the game's play surface: counts the presses it receives.
class CountingSurface : public Component, public PointerTarget {
  public:
    int downs = 0;
    Event<> onDown;

  protected:
    void OnPointerDown(Vec2) override {
        ++downs;
        onDown.Invoke();
    }
};

// Shows target during the every-frame hooks of a frame in which the pointer went down.
class ShowOnPress : public Component {
  public:
    GameObject* target = nullptr;

  protected:
    void Update() override {
        if (Input::PrimaryPressedThisFrame()) target->SetActive(true);
    }
};

class UIPressTest : public SceneTest {
  protected:
    // An element with an image that takes presses.
    static GameObject& Element(Scene& s, const char* name, Transform* parent, Vec2 center, Vec2 size,
                               int order) {
        GameObject& o = s.CreateObject(name, parent);
        AddRectTransform(o, {0, 0}, {0.5f, 0.5f}, center, size);
        AddImage(o, {1, 1, 1, 1}, order);
        return o;
    }
    Button& MakeButton(Scene& s, const char* name, Transform* parent, Vec2 center, int order) {
        Button& b = Element(s, name, parent, center, {200, 100}, order).AddComponent<Button>();
        b.onClick.Subscribe(b, [this, name] { clicks.push_back(name); });
        return b;
    }
    void Surface(Scene& s) {
        GameObject& o = Element(s, "surface", nullptr, {540, 960}, kCanvasSize, -1000);
        o.GetComponent<UIImage>()->color = {0, 0, 0, 0};  // invisible, still takes presses
        surface = &o.AddComponent<CountingSurface>();
    }
    void Press(Vec2 canvas) {
        Input::SetPrimary(true, canvas);
        Step();
    }
    void Release(Vec2 canvas) {
        Input::SetPrimary(false, canvas);
        Step();
    }
    void Tap(Vec2 canvas) {
        Press(canvas);
        Release(canvas);
    }

    CountingSurface* surface = nullptr;
    std::vector<std::string> clicks;
};

}  // namespace

TEST_F(UIPressTest, AButtonOverThePlaySurfaceTakesThePressAndClicksOnRelease) {
    Button* button = nullptr;
    GameObject* panel = nullptr;
    scene.Load([&](Scene& s) {
        Surface(s);
        panel = &Element(s, "panel", nullptr, {540, 960}, {600, 600}, 10);  // 240..840 × 660..1260
        button = &MakeButton(s, "ok", &panel->transform, {300, 100}, 10);   // 440..640 × 710..810
    });
    Step();
    Press({540, 760});
    EXPECT_TRUE(clicks.empty());  // not on the way down
    EXPECT_TRUE(button->Held());
    EXPECT_EQ(button->Tint(), button->pressedTint);
    Release({540, 760});
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
    EXPECT_EQ(surface->downs, 0);

    struct Case {
        Vec2 at;
        int surfaceDowns;
        size_t clicks;
    } cases[] = {
        {{440, 810}, 0, 2},   // the button's corner
        {{300, 1200}, 0, 2},  // the panel's background: taken, nothing happens
        {{100, 100}, 1, 2},   // outside the panel: the play surface
    };
    for (const Case& c : cases) {
        Tap(c.at);
        EXPECT_EQ(surface->downs, c.surfaceDowns) << c.at.x << "," << c.at.y;
        EXPECT_EQ(clicks.size(), c.clicks) << c.at.x << "," << c.at.y;
    }

    // Pressed on the button, released elsewhere: no click. Pressed elsewhere, released on it: none.
    Press({540, 760});
    Release({540, 1100});
    Press({540, 1100});
    Release({540, 760});
    EXPECT_EQ(clicks.size(), 2u);

    // Not interactable: still takes the press (the surface gets nothing), shows the disabled look.
    button->interactable = false;
    Tap({540, 760});
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_EQ(surface->downs, 1);
    EXPECT_EQ(button->Tint(), button->disabledTint);
    DrawList list;
    button->gameObject().GetComponent<UIImage>()->Draw(list);
    EXPECT_EQ(list.Items()[0].color, button->disabledTint);
    button->interactable = true;

    // A group that lets presses through hands them to what lies below; a hidden panel takes none.
    panel->AddComponent<CanvasGroup>().blocksPresses = false;
    Tap({540, 760});
    EXPECT_EQ(surface->downs, 2);
    panel->GetComponent<CanvasGroup>()->blocksPresses = true;
    panel->GetComponent<CanvasGroup>()->interactable = false;
    Tap({540, 760});
    EXPECT_EQ(surface->downs, 2);
    EXPECT_EQ(clicks.size(), 2u);
    panel->GetComponent<CanvasGroup>()->interactable = true;
    panel->SetActive(false);
    Tap({540, 760});
    EXPECT_EQ(surface->downs, 3);
    EXPECT_EQ(clicks.size(), 2u);

    // Screen pixels are mapped onto the canvas: on a half-size screen the button is where it was.
    panel->SetActive(true);
    Screen::SetSize(540, 960);
    Tap({270, 380});
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(UIPressTest, TheTopmostElementTakesThePressBySortingOrderThenByCreation) {
    scene.Load([&](Scene& s) {
        Surface(s);
        MakeButton(s, "low", nullptr, {540, 960}, 5);
        MakeButton(s, "high", nullptr, {600, 960}, 6);  // made before "late" but drawn above it
        MakeButton(s, "late", nullptr, {480, 960}, 5);  // over "low", under "high"
        GameObject& label = s.CreateObject("label");    // labels let presses through by default
        AddRectTransform(label, {0, 0}, {0.5f, 0.5f}, {540, 960}, {1000, 1000});
        AddLabel(label, "over everything", 48, 100);
    });
    Step();
    struct Case {
        Vec2 at;
        const char* button;
    } cases[] = {{{420, 960}, "late"}, {{520, 960}, "high"}, {{690, 960}, "high"}, {{640, 960}, "high"}};
    for (const Case& c : cases) {
        clicks.clear();
        Tap(c.at);
        EXPECT_EQ(clicks, std::vector<std::string>{c.button}) << c.at.x;
    }
    EXPECT_EQ(surface->downs, 0);
}

TEST_F(UIPressTest, AButtonShownDuringThePressDoesNotFireFromIt) {
    GameObject *byListener = nullptr, *byUpdate = nullptr;
    scene.Load([&](Scene& s) {
        Surface(s);
        // Shown by the play surface's own press (as the end of a game shows its screen)...
        byListener = &MakeButton(s, "listener", nullptr, {540, 960}, 10).gameObject();
        byListener->SetActive(false);
        // ...and by an every-frame hook that reads the same press.
        byUpdate = &MakeButton(s, "update", nullptr, {540, 960}, 11).gameObject();  // over the other
        byUpdate->SetActive(false);
        s.CreateObject("shower").AddComponent<ShowOnPress>().target = byUpdate;
    });
    surface->onDown.Subscribe(*surface, [&] { byListener->SetActive(true); });
    Step();
    Press({540, 960});
    EXPECT_TRUE(byListener->ActiveSelf());
    EXPECT_TRUE(byUpdate->ActiveSelf());
    Step(3);  // held on, over the shown buttons
    Release({540, 960});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(surface->downs, 1);
    // Shown before a press, a button takes it.
    Tap({540, 960});
    byUpdate->SetActive(false);
    scene.FindObjectOfType<ShowOnPress>()->SetEnabled(false);
    Tap({540, 960});
    EXPECT_EQ(clicks, (std::vector<std::string>{"update", "listener"}));
    EXPECT_EQ(surface->downs, 1);
}

TEST_F(UIPressTest, APressAndReleaseBetweenTwoFramesStillClicks) {
    scene.Load([&](Scene& s) { MakeButton(s, "quick", nullptr, {540, 960}, 0); });
    Step();
    Input::SetPrimary(true, {540, 960});
    Input::SetPrimary(false, {540, 960});
    Step();
    EXPECT_EQ(clicks, std::vector<std::string>{"quick"});
}

TEST_F(UIPressTest, AButtonHiddenWhileHeldForgetsThePress) {
    Button* button = nullptr;
    scene.Load([&](Scene& s) { button = &MakeButton(s, "gone", nullptr, {540, 960}, 0); });
    Step();
    Press({540, 960});
    button->gameObject().SetActive(false);
    Step();
    button->gameObject().SetActive(true);
    Release({540, 960});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(detail::PressedTarget(), nullptr);
    // Destroyed while held: nothing dangles.
    Press({540, 960});
    scene.Destroy(button->gameObject());
    Step();
    EXPECT_EQ(detail::PressedTarget(), nullptr);
    Release({540, 960});
    EXPECT_TRUE(clicks.empty());
}
