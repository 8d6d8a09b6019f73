// The desktop backend drawn for real: SDL's dummy video driver and the software renderer, so no
// window server is needed and pixels are exact. Frames are drawn one at a time; nothing waits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "platform/camera.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/screen_overlay.h"
#include "platform/screen_ripple.h"
#include "platform/sdl/ripple_mesh.h"
#include "platform/sdl/scene_drawer.h"
#include "platform/sdl/sdl_app.h"
#include "platform/time.h"

using namespace platform;
using platform::sdl::ViewRect;

TEST(ViewLayout, FitsTheLargestCentredPortraitView) {
    struct Case {
        int width, height;
        ViewRect view;
    } cases[] = {
        {540, 960, {0, 0, 540, 960}},     // exactly 9:16
        {1000, 960, {230, 0, 540, 960}},  // too wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},  // too tall: bars above and below
        {541, 960, {0, 0, 540, 960}},     // a pixel over rounds into the bar
        {0, 0, {0, 0, 1, 1}},             // never an empty view
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdl::FitPortraitView(c.width, c.height), c.view) << c.width << "x" << c.height;
}

TEST(ViewLayout, FirstWindowTakesTheUsableAreaKeepingItsShape) {
    struct Case {
        int areaWidth, areaHeight, width, height;
    } cases[] = {
        {1920, 960, 540, 960},    // exactly the height it had
        {1366, 700, 393, 700},    // a laptop screen: smaller, the height decides
        {2560, 1350, 759, 1350},  // a large screen: larger, as tall as the area
        {300, 2000, 300, 533},    // a narrow area: the width decides
        {0, 0, 540, 960},         // an unknown area changes nothing
    };
    for (const Case& c : cases) {
        int width = 540, height = 960;
        sdl::SizeToArea(width, height, c.areaWidth, c.areaHeight);
        EXPECT_EQ(width, c.width) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(height, c.height) << c.areaWidth << "x" << c.areaHeight;
    }
}

TEST(ViewLayout, WindowPointsBecomeViewPixelsFromTheBottomLeft) {
    ViewRect view{230, 0, 540, 960};
    EXPECT_EQ(sdl::WindowToView(view, 230, 960), (Vec2{0, 0}));
    EXPECT_EQ(sdl::WindowToView(view, 500, 0), (Vec2{270, 960}));
    EXPECT_EQ(sdl::WindowToView(view, 100, 480), (Vec2{-130, 480}));  // over the bar: not clamped
}

namespace {

// A renderer that puts one quad on the UI canvas, as UI widgets do.
class CanvasQuad : public Renderer {
  public:
    Vec2 position, size;
    Color color;
    void Draw(DrawList& list) const override {
        DrawItem item;
        item.space = DrawSpace::Canvas;
        item.order = sortingOrder;
        item.center = {position.x, position.y, 0};
        item.size = size;
        item.color = color;
        list.Add(item);
    }
};

struct Rgb {
    int r, g, b;
};

class SdlBackendTest : public ::testing::Test {
  protected:
    static constexpr Color kBackground{0, 0, 0.5f, 1};

    SdlBackendTest() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Time::Reset();
        Random::Seed(1);
        Input::SetPrimary(false, {});
        Input::EndFrame();
        app = std::make_unique<sdl::App>(
            sdl::WindowConfig{.title = "test", .softwareRenderer = true, .vsync = false});
    }

    // A camera 3 units high-half at the origin (the view spans x -1.6875..1.6875, y -3..3).
    void Build(const std::function<void(Scene&)>& more) {
        scene.Load([more](Scene& s) {
            GameObject& cameraObject = s.CreateObject("Main Camera");
            cameraObject.transform.localPosition = {0, 0, -10};
            Camera& camera = cameraObject.AddComponent<Camera>();
            camera.orthographicSize = 3;
            camera.background = kBackground;
            more(s);
        });
        scene.Tick(1.0f / 60);
    }
    SpriteRenderer& AddSprite(Scene& s, Vec3 at, Vec2 size, Color color, int order = 0) {
        GameObject& object = s.CreateObject("sprite");
        object.transform.localPosition = at;
        auto& sprite = object.AddComponent<SpriteRenderer>();
        sprite.sprite.size = size;
        sprite.color = color;
        sprite.sortingOrder = order;
        return sprite;
    }
    void Draw() {
        app->DrawFrame(scene);
        ASSERT_TRUE(app->ReadView(pixels, width, height));
    }
    // The pixel at view coordinates from the top-left.
    Rgb At(int x, int y) const {
        uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
    }
    // The pixel showing a world point.
    Rgb AtWorld(float x, float y) const {
        return At(int(std::lround((x / 1.6875f + 1) / 2 * width)),
                  int(std::lround((1 - (y / 3 + 1) / 2) * height)));
    }

    std::unique_ptr<sdl::App> app;
    Scene scene;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

#define EXPECT_RGB(actual, R, G, B) \
    do {                            \
        Rgb a_ = (actual);          \
        EXPECT_NEAR(a_.r, R, 2);    \
        EXPECT_NEAR(a_.g, G, 2);    \
        EXPECT_NEAR(a_.b, B, 2);    \
    } while (0)

}  // namespace

TEST_F(SdlBackendTest, OpensAPortraitViewAndSetsTheScreenSize) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    EXPECT_EQ(app->RendererName(), "software");
    EXPECT_EQ(app->View(), (ViewRect{0, 0, 540, 960}));
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
}

TEST_F(SdlBackendTest, DrawsSpritesThroughTheCameraInSortingOrderWithBlending) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    auto image = Image::Make(2, 2);
    image->pixels = {0xFF00FF00, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000};  // top row green, bottom row blue
    Build([&](Scene& s) {
        AddSprite(s, {0, 0, 0}, {1, 1}, {1, 0, 0, 1});  // plain red
        AddSprite(s, {-1, 2, 0}, {0.8f, 0.8f}, {1, 1, 1, 1}).sprite.image = image;
        AddSprite(s, {1, -2, 0}, {0.6f, 0.6f}, {0, 1, 0, 1}, 5);  // drawn over the next one
        AddSprite(s, {1, -2, 0}, {0.6f, 0.6f}, {1, 0, 0, 1}, 1);
        AddSprite(s, {-1, -2, 0}, {0.6f, 0.6f}, {1, 1, 1, 0.5f});  // half over the background
        GameObject& turned = s.CreateObject("turned");
        turned.transform.localPosition = {1, 1, 0};
        turned.transform.localRotation = 90;  // a tall bar turned flat
        auto& bar = turned.AddComponent<SpriteRenderer>();
        bar.sprite.size = {0.1f, 1};
        bar.color = {1, 1, 0, 1};
        AddSprite(s, {0, 2.5f, 0}, {0.5f, 0.5f}, {1, 0, 1, 1}).SetEnabled(false);
    });
    Draw();
    EXPECT_RGB(AtWorld(0, 0), 255, 0, 0);
    EXPECT_RGB(AtWorld(-1, 2.2f), 0, 255, 0);  // image rows run from the top
    EXPECT_RGB(AtWorld(-1, 1.8f), 0, 0, 255);
    EXPECT_RGB(AtWorld(1, -2), 0, 255, 0);
    EXPECT_RGB(AtWorld(-1, -2), 128, 128, 191);
    EXPECT_RGB(AtWorld(1.4f, 1), 255, 255, 0);  // along the turned bar...
    EXPECT_RGB(AtWorld(1, 1.3f), 0, 0, 128);    // ...and not where it stood
    EXPECT_RGB(AtWorld(0, 2.5f), 0, 0, 128);    // disabled: not drawn
    EXPECT_RGB(At(2, 2), 0, 0, 128);
}

TEST_F(SdlBackendTest, SteadyUprightPicturesAreDrawnFromExactSizeCopiesWithTheSamePixels) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    auto image = Image::Make(16, 16);  // a gradient of colour and opacity, clear in one corner
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            image->pixels[y * 16 + x] =
                (x + y == 0 ? 0u : (255 - y * 8) << 24) | (x * 16) << 16 | (y * 16) << 8 | 200;
    SpriteRenderer* growing = nullptr;
    // Edges on whole pixels (160 pixels a unit), so either way of drawing covers the same pixels.
    Build([&](Scene& s) {
        AddSprite(s, {0.5f, 1, 0}, {0.8f, 0.6f}, {1, 0.5f, 0.25f, 0.8f}).sprite.image = image;
        AddSprite(s, {-1.6875f, -1, 0}, {0.5f, 0.5f}, {1, 1, 1, 1}).sprite.image =
            image;                                             // half off the view
        AddSprite(s, {0, -2, 0}, {1, 0.5f}, {0, 1, 0, 0.5f});  // a translucent fill
        AddSprite(s, {1, 2, 0}, {0.4f, 0.4f}, {1, 0, 0, 1});   // an opaque fill
        growing = &AddSprite(s, {-1, 2, 0}, {0.2f, 0.2f}, {1, 1, 1, 1});
        growing->sprite.image = image;
    });
    auto grow = [&] { growing->sprite.size = growing->sprite.size * 1.2f; };
    grow();
    Draw();
    EXPECT_EQ(app->Drawer().ExactCopiesMade(), 0);  // first seen: drawn the usual way
    const std::vector<uint32_t> usual = pixels;
    for (int i = 0; i < 3; ++i) {
        grow();
        Draw();
    }
    // The two steady pictures and the translucent fill are copied once each (an opaque fill needs no
    // copy); the growing picture never is.
    EXPECT_EQ(app->Drawer().ExactCopiesMade(), 3);
    grow();
    Draw();
    EXPECT_EQ(app->Drawer().ExactCopiesMade(), 3);
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgb a = At(static_cast<int>(i % width), static_cast<int>(i / width));
        const uint32_t u = usual[i];
        // The growing picture's corner is where the two frames differ by intent.
        if (i % width < 200 && i / width < 200) continue;
        differing += std::abs(a.r - int(u & 255)) > 3 || std::abs(a.g - int((u >> 8) & 255)) > 3 ||
                     std::abs(a.b - int((u >> 16) & 255)) > 3;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_RGB(AtWorld(0, -2), 0, 128, 64);  // the translucent fill over the background
    EXPECT_RGB(AtWorld(1, 2), 255, 0, 0);

    // Copies no longer drawn are let go.
    scene.Load([](Scene&) {});
    for (long i = 0; i <= 2 * sdl::SceneDrawer::kExactCopyIdleFrames; ++i) app->DrawFrame(scene);
    EXPECT_EQ(app->Drawer().ExactCopiesHeld(), 0u);
}

TEST_F(SdlBackendTest, CameraPositionAndCanvasPlacement) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    Build([&](Scene& s) {
        s.MainCamera()->transform().localPosition = {10, 0, -10};
        AddSprite(s, {10.5f, 0, 0}, {0.2f, 0.2f}, {1, 1, 1, 1});
        auto& ui = s.CreateObject("ui").AddComponent<CanvasQuad>();
        ui.position = {270, 1728};  // a quarter across, a tenth down
        ui.size = {100, 100};
        ui.color = {0, 1, 0, 1};
        ui.sortingOrder = -100;  // the canvas is drawn over the world whatever the order
        AddSprite(s, {10 - 0.84375f, 2.4f, 0}, {1, 1}, {1, 0, 0, 1}, 100);
    });
    Draw();
    EXPECT_RGB(AtWorld(0.5f, 0), 255, 255, 255);
    EXPECT_RGB(At(135, 96), 0, 255, 0);
}

TEST_F(SdlBackendTest, TextIsDrawnFromGlyphAtlasesHoldingTheCharactersDrawn) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    TextMesh* label = nullptr;
    Build([&](Scene& s) {
        auto& text = s.CreateObject("label").AddComponent<TextMesh>();
        text.text = "8888";
        text.characterSize = 1;
        text.color = {1, 1, 0, 1};
        label = &text;
    });
    Draw();
    // Pixels along the line, centred on the origin, are the text's colour; its dark outline shows too.
    auto count = [&](float from, float to, auto&& test) {
        int n = 0;
        for (float x = from; x <= to; x += 0.005f) n += test(AtWorld(x, 0));
        return n;
    };
    auto yellow = [](Rgb p) { return p.r > 240 && p.g > 240 && p.b < 20; };
    auto dark = [](Rgb p) { return p.r < 10 && p.g < 10 && p.b < 90; };  // the background darkened
    EXPECT_GT(count(-0.5f, 0.5f, yellow), 20);
    EXPECT_GT(count(-0.5f, 0.5f, dark), 4);
    EXPECT_RGB(AtWorld(1.5f, 0), 0, 0, 128);
    // The line is as wide as the font's advances say: "8888" at characterSize 1 spans 4 advances.
    int advance = 0;
    ASSERT_TRUE(Font::Default().GetCharacterAdvance('8', advance));
    float half = 2.0f * advance / Font::kPixelSize;
    EXPECT_GT(count(half - 0.25f, half, yellow), 0);
    EXPECT_EQ(count(half + 0.06f, 1.6f, yellow), 0);
    EXPECT_EQ(count(-1.6f, -half - 0.06f, yellow), 0);

    // Only the size drawn has an atlas, holding only the glyph drawn; changing texts add no atlas nor
    // any texture, and each new character is cut into the atlas once.
    EXPECT_EQ(app->Drawer().AtlasBuilds(), 1);
    EXPECT_EQ(app->Drawer().GlyphsCut(), 1);
    long textures = app->Drawer().TexturesCreated();
    const char* texts[] = {"9", "12345", "NEW BEST!", "x2 0.5s", "8888"};
    std::set<char> characters{'8'};
    for (const char* text : texts) {
        label->text = text;
        Draw();
        characters.insert(text, text + std::strlen(text));
    }
    EXPECT_EQ(app->Drawer().AtlasBuilds(), 1);
    EXPECT_EQ(app->Drawer().GlyphsCut(), static_cast<long>(characters.size()));
    EXPECT_EQ(app->Drawer().TexturesCreated(), textures);
    label->characterSize = 0.3f;  // another atlas size: made once, when first drawn
    for (const char* text : texts) {
        label->text = text;
        Draw();
    }
    EXPECT_GT(count(-0.5f, 0.5f, yellow), 20);
    EXPECT_EQ(app->Drawer().AtlasBuilds(), 2);
    EXPECT_EQ(app->Drawer().TexturesCreated(), textures + 1);
}

TEST_F(SdlBackendTest, LettersBeyondAsciiAreDrawnAndEveryCharacterTakesItsAdvance) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    TextMesh* label = nullptr;
    Build([&](Scene& s) {
        auto& text = s.CreateObject("label").AddComponent<TextMesh>();
        text.characterSize = 1;
        text.color = {1, 1, 0, 1};
        label = &text;
    });
    auto yellowBetween = [&](float from, float to) {
        int n = 0;
        for (float x = from; x <= to; x += 0.005f) {
            Rgb p = AtWorld(x, 0);
            n += p.r > 240 && p.g > 240 && p.b < 20;
        }
        return n;
    };
    // Names from other players: Latin-1 letters have glyphs of their own, cut once each.
    label->text = "ÖØÖØ";
    Draw();
    EXPECT_GT(yellowBetween(-0.5f, 0.5f), 20);
    EXPECT_EQ(app->Drawer().GlyphsCut(), 2);
    int advance = 0;
    ASSERT_TRUE(Font::Default().GetCharacterAdvance(U'Ö', advance));
    EXPECT_EQ(yellowBetween(2.0f * advance / Font::kPixelSize + 0.06f, 1.6f), 0);
    // A character past them (the font has "Ł") is a blank as wide as the game measures it, so the
    // letters after it stand where the layout put them: "ŁO" centred draws its O right of the middle.
    label->text = "ŁO";
    Draw();
    EXPECT_EQ(yellowBetween(-0.8f, -0.15f), 0);
    EXPECT_GT(yellowBetween(0.02f, 0.8f), 10);
}

TEST_F(SdlBackendTest, RippleDrawsThroughTheMeshWhileDropletsLast) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    ScreenRipple* ripple = nullptr;
    Build([&](Scene& s) {
        ripple = &s.MainCamera()->gameObject().AddComponent<ScreenRipple>();
        for (int i = -6; i <= 6; ++i) AddSprite(s, {i * 0.25f, 0, 0}, {0.1f, 6}, {1, 1, 1, 1});  // stripes
    });
    Draw();
    EXPECT_FALSE(app->Drawer().LastDrawRippled());
    std::vector<uint32_t> still = pixels;

    ripple->AddDroplet({0, 0, 0});
    scene.Tick(0.2f);
    Draw();
    EXPECT_TRUE(app->Drawer().LastDrawRippled());
    EXPECT_NE(pixels, still);
    EXPECT_EQ(At(5, 5).b, 128);  // far from the ring nothing moves
    EXPECT_EQ(pixels[5], still[5]);

    scene.Tick(ripple->dropletLifetime);
    Draw();
    EXPECT_FALSE(app->Drawer().LastDrawRippled());
    EXPECT_EQ(pixels, still);
}

TEST(RippleOffset, PullsOnlyAcrossTheSpreadingRing) {
    Scene scene;
    ScreenRipple* ripple = nullptr;
    scene.Load([&](Scene& s) {
        s.CreateObject("cam").AddComponent<Camera>();
        ripple = &s.CreateObject("ripple").AddComponent<ScreenRipple>();
    });
    Screen::SetSize(540, 960);
    ripple->AddDroplet({0, 0, 0});  // the centre of the view
    scene.Tick(0.2f);               // ring radius 0.18 view heights
    const float aspect = 0.5625f, cx = 0.5f * aspect;
    struct Case {
        float distance;
        bool reached;
        int sign;  // of the outward pull
    } cases[] = {{0.0f, false, 0}, {0.10f, false, 0}, {0.15f, true, -1}, {0.21f, true, 1}, {0.25f, false, 0}};
    for (const Case& c : cases) {
        Vec2 offset;
        EXPECT_EQ(sdl::RippleOffset(*ripple, aspect, {cx + c.distance, 0.5f}, offset), c.reached)
            << c.distance;
        EXPECT_EQ((offset.x > 0) - (offset.x < 0), c.sign) << c.distance;
        EXPECT_FLOAT_EQ(offset.y, 0);
    }
}

TEST_F(SdlBackendTest, MouseAndTouchDriveThePrimaryPointerInViewPixels) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    push(e);
    EXPECT_TRUE(app->HandleEvents());
    EXPECT_TRUE(Input::PrimaryHeld());
    EXPECT_TRUE(Input::PrimaryPressedThisFrame());
    EXPECT_EQ(Input::PrimaryPosition(), (Vec2{100, 760}));

    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 300;
    e.motion.y = 900;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;  // a second pointer while the mouse holds: ignored
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.9f;
    e.tfinger.y = 0.9f;
    push(e);
    app->HandleEvents();
    EXPECT_EQ(Input::PrimaryPosition(), (Vec2{300, 60}));

    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 300;
    e.button.y = 900;
    push(e);
    app->HandleEvents();
    EXPECT_FALSE(Input::PrimaryHeld());
    e = {};
    e.type = SDL_MOUSEMOTION;  // moving with nothing held leaves the position
    e.motion.x = 10;
    e.motion.y = 10;
    push(e);
    app->HandleEvents();
    EXPECT_EQ(Input::PrimaryPosition(), (Vec2{300, 60}));

    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    push(e);
    app->HandleEvents();
    EXPECT_TRUE(Input::PrimaryHeld());
    EXPECT_EQ(Input::PrimaryPosition(), (Vec2{270, 720}));
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 4;  // another finger lifting does not release
    push(e);
    app->HandleEvents();
    EXPECT_TRUE(Input::PrimaryHeld());
    e.tfinger.fingerId = 3;
    push(e);
    app->HandleEvents();
    EXPECT_FALSE(Input::PrimaryHeld());

    e = {};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(app->HandleEvents());
}

// SDL maps a touch into the renderer's viewport as it arrives: once a letterboxed frame has been
// drawn and presented, touches still land where they are in the window.
TEST_F(SdlBackendTest, TouchesAfterALetterboxedFrameLandWhereTheyAreInTheWindow) {
    app.reset();
    app = std::make_unique<sdl::App>(sdl::WindowConfig{
        .title = "test", .width = 1000, .height = 960, .softwareRenderer = true, .vsync = false});
    ASSERT_TRUE(app->Ready()) << app->Error();
    ASSERT_EQ(app->View(), (ViewRect{230, 0, 540, 960}));  // bars at the sides
    Build([](Scene&) {});
    app->DrawFrame(scene);
    app->Present();
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 1;
    e.tfinger.x = 0.25f;  // window x 250: view x 20
    e.tfinger.y = 0.5f;
    SDL_PushEvent(&e);
    app->HandleEvents();
    EXPECT_TRUE(Input::PrimaryHeld());
    EXPECT_EQ(Input::PrimaryPosition(), (Vec2{20, 480}));
}

TEST_F(SdlBackendTest, ClippedCanvasItemsShowOnlyInsideTheirClip) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    CanvasQuad* row = nullptr;
    Build([&](Scene& s) {
        row = &s.CreateObject("row").AddComponent<CanvasQuad>();
        row->position = {540, 960};
        row->size = {400, 400};  // 340..740 × 760..1160 on the canvas
        row->color = {0, 1, 0, 1};
        auto& after = s.CreateObject("after").AddComponent<CanvasQuad>();  // drawn after: not clipped
        after.position = {100, 100};
        after.size = {100, 100};
        after.color = {1, 0, 0, 1};
        after.sortingOrder = 1;
    });
    struct Clipped : CanvasQuad {
        void Draw(DrawList& list) const override {
            CanvasQuad::Draw(list);
            list.Items().back().clipped = true;
            list.Items().back().clipMin = {340, 960};  // the upper half only
            list.Items().back().clipMax = {740, 1160};
        }
    };
    auto& clipped = row->gameObject().AddComponent<Clipped>();
    clipped.position = row->position;
    clipped.size = row->size;
    clipped.color = {1, 1, 0, 1};
    row->SetEnabled(false);
    Draw();
    // The view is half the canvas: canvas (540, 1060) is pixel (270, 430); (540, 860) is (270, 530).
    EXPECT_RGB(At(270, 430), 255, 255, 0);
    EXPECT_RGB(At(270, 530), 0, 0, 128);
    EXPECT_RGB(At(50, 910), 255, 0, 0);
}

TEST_F(SdlBackendTest, SecondaryButtonWheelKeysAndTextReachTheInput) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    Input::SetTextEntryWanted(true);  // a text field has the keyboard: SDL's text input is on
    app->HandleEvents();
    ASSERT_TRUE(SDL_IsTextInputActive());
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.preciseY = 1;
    e.wheel.mouseX = 100;
    e.wheel.mouseY = 200;
    push(e);
    for (SDL_Keycode key : {SDLK_BACKSPACE, SDLK_RETURN}) {
        e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        push(e);
    }
    e = {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Zoé");
    push(e);
    EXPECT_TRUE(app->HandleEvents());
    EXPECT_TRUE(Input::SecondaryPressedThisFrame());
    EXPECT_FALSE(Input::PrimaryHeld());  // the right button is not the pointer
    EXPECT_FLOAT_EQ(Input::WheelThisFrame(), 1);
    EXPECT_EQ(Input::WheelPosition(), (Vec2{100, 760}));
    EXPECT_TRUE(Input::KeyPressedThisFrame(Key::Enter));
    EXPECT_EQ(Input::TypedThisFrame(), "\b\rZoé");
    Input::EndFrame();

    // Escape reaches the game, which decides (a text field, a panel, or leaving: below).
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    EXPECT_TRUE(app->HandleEvents());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(Input::KeyPressedThisFrame(Key::Escape));
    Input::EndFrame();
    Input::SetTextEntryWanted(false);
    app->HandleEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlBackendTest, EscapeWithNothingOpenEndsTheRunAtThatFrame) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    Build([](Scene&) {});
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    sdl::RunConfig run;
    run.quitAfterSeconds = 30;
    EXPECT_EQ(app->Run(scene, run), 0);
    EXPECT_EQ(app->Stats().frames, 1);
    EXPECT_TRUE(scene.LeaveRequested());
}

TEST_F(SdlBackendTest, EscapeUnderAFullScreenAdGoesToTheAdNotToTheScene) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    struct Ad : ScreenOverlay {
        bool blocks = true;
        int backs = 0;
        bool BlocksInput() const override { return blocks; }
        void Draw(DrawList&) const override {}
        void Press(Vec2) override {}
        void Back() override { ++backs; }
    };
    auto ad = std::make_unique<Ad>();
    app->SetOverlay(ad.get());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    for (bool blocks : {true, false}) {
        ad->blocks = blocks;
        SDL_PushEvent(&e);
        EXPECT_TRUE(app->HandleEvents());
        EXPECT_EQ(ad->backs, 1) << blocks;
        EXPECT_EQ(Input::KeyPressedThisFrame(Key::Escape), !blocks);
        Input::EndFrame();
    }
    app->SetOverlay(nullptr);
}

TEST_F(SdlBackendTest, AnOverlayThatHidesTheViewIsDrawnWithoutTheSceneAndOneThatDoesNotOverIt) {
    ASSERT_TRUE(app->Ready()) << app->Error();
    Build([&](Scene& s) { AddSprite(s, {0, 0, 0}, {1, 1}, {1, 0, 0, 1}); });
    struct Panel : ScreenOverlay {
        bool hides = true;
        bool BlocksInput() const override { return true; }
        bool HidesView() const override { return hides; }
        void Draw(DrawList& list) const override {  // a green square at the top left of the canvas
            DrawItem item;
            item.space = DrawSpace::Canvas;
            item.center = {100, 1820, 0};
            item.size = {200, 200};
            item.color = {0, 1, 0, 1};
            list.Add(item);
        }
        void Press(Vec2) override {}
        void Back() override {}
    };
    auto panel = std::make_unique<Panel>();
    app->SetOverlay(panel.get());
    Draw();
    EXPECT_RGB(At(50, 50), 0, 255, 0);
    EXPECT_RGB(AtWorld(0, 0), 0, 0, 0);  // the scene is not drawn under it
    panel->hides = false;
    Draw();
    EXPECT_RGB(At(50, 50), 0, 255, 0);
    EXPECT_RGB(AtWorld(0, 0), 255, 0, 0);
    app->SetOverlay(nullptr);
}
