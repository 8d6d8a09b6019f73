// The desktop screen capture: a shot asked for during a frame is the view as that frame drew it.
#include "platform/sdl/sdl_services.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/camera.h"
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
