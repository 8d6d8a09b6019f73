// The desktop screen capture: a shot asked for during a frame is the view as that frame drew it.
#include "platform/sdl/sdl_services.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/camera.h"
#include "platform/house_ads.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/screen_capture.h"
#include "platform/sdl/sdl_app.h"
#include "support/temp_data_dir.h"

using namespace platform;

TEST(SdlScreenCaptureTest, SavesTheViewDrawnInTheFrameOfTheRequestIntoTheDataFolder) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    TempDataDir dir("sdl-capture");
    sdl::App app({.title = "test", .softwareRenderer = true, .vsync = false});
    ASSERT_TRUE(app.Ready()) << app.Error();
    sdl::SdlScreenCapture capture(app);
    ScreenCapture::Install(&capture);
    Scene scene;
    scene.Load([](Scene& s) {
        Camera& camera = s.CreateObject("Main Camera").AddComponent<Camera>();
        camera.background = {1, 0, 0, 1};
    });
    scene.Tick(1.0f / 60);

    const std::string path = CaptureScreenshot("screenshot0.png");
    EXPECT_FALSE(std::filesystem::exists(path));  // not before the frame is drawn
    app.DrawFrame(scene);
    EXPECT_TRUE(app.SaveRequestedScreenshots());
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, app.View().width);
    EXPECT_EQ(shot->h, app.View().height);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* pixel = static_cast<const uint8_t*>(rgba->pixels);
    EXPECT_EQ(pixel[0], 255);  // the camera's red background
    EXPECT_EQ(pixel[1], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);

    std::filesystem::remove(path);
    app.DrawFrame(scene);
    EXPECT_TRUE(app.SaveRequestedScreenshots());  // each request is saved once
    EXPECT_FALSE(std::filesystem::exists(path));
    ScreenCapture::Install(nullptr);
}

TEST(SdlAdOverlayTest, AShownHouseAdCoversTheViewAndTakesThePressesFromTheGame) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    sdl::App app({.title = "test", .softwareRenderer = true, .vsync = false});
    ASSERT_TRUE(app.Ready()) << app.Error();
    HouseAdsConfig config;
    config.loadSeconds = 0.1;
    HouseAds ads(config);
    app.SetOverlay(&ads);
    Scene scene;
    scene.Load([](Scene& s) {
        s.CreateObject("Main Camera").AddComponent<Camera>().background = {1, 0, 0, 1};
    });
    ads.Videos().Initialize("id", false);
    for (int i = 0; i < 3; ++i) scene.Tick(0.1f);
    ASSERT_TRUE(ads.Videos().IsReady("rewardedVideo"));

    auto press = [&](bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        app.HandleEvents();
    };
    auto centre = [&] {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        app.DrawFrame(scene);
        EXPECT_TRUE(app.ReadView(pixels, width, height));
        return pixels[static_cast<size_t>(height / 2 + 40) * static_cast<size_t>(width) + 30] & 0xFFu;
    };
    EXPECT_EQ(centre(), 255u);  // the field's red

    press(true, 270, 700);  // the player holds the pointer...
    EXPECT_TRUE(Input::PrimaryHeld());
    std::vector<AdShowResult> results;
    ads.Videos().Show("rewardedVideo", {.resultCallback = [&](AdShowResult r) { results.push_back(r); }});
    app.HandleEvents();
    EXPECT_FALSE(Input::PrimaryHeld());  // ...and lets go when the ad comes up
    EXPECT_LT(centre(), 40u);            // the ad's dark backdrop over the field
    press(false, 270, 700);
    Input::EndFrame();
    press(true, 270, 700);  // on the ad: not the game's
    EXPECT_FALSE(Input::PrimaryHeld());
    EXPECT_FALSE(Input::PrimaryPressedThisFrame());
    press(false, 270, 700);

    // The close button, from canvas units (1080 × 1920 over the 540 × 960 view, y down in the window).
    const Vec2 button = HouseAds::CloseButton().Center();
    press(true, static_cast<int>(button.x / 2), static_cast<int>(960 - button.y / 2));
    EXPECT_FALSE(ads.BlocksInput());
    press(false, static_cast<int>(button.x / 2), static_cast<int>(960 - button.y / 2));
    scene.Tick(0.1f);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::Skipped});
    EXPECT_EQ(centre(), 255u);
    press(true, 270, 700);  // the field has its input back
    EXPECT_TRUE(Input::PrimaryHeld());
    press(false, 270, 700);
}
