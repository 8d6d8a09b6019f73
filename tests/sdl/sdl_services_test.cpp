// The desktop screen capture: a shot asked for during a frame is the view as that frame drew it. The
// desktop link opener: a store link nothing on the system opens is refused with its reason.
#include "platform/sdl/sdl_services.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/camera.h"
#include "platform/house_ads.h"
#include "platform/input.h"
#include "platform/log.h"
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

#if defined(__linux__)
// Stand-ins for the desktop's xdg-mime and xdg-open, found first on the PATH while it lives.
class FakeDesktop {
  public:
    FakeDesktop() : oldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);
    }
    ~FakeDesktop() { setenv("PATH", oldPath.c_str(), 1); }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // xdg-mime names handler (nothing when empty) for every scheme; xdg-open writes the link it gets.
    void Handler(const std::string& handler) {
        Script("xdg-mime", handler.empty() ? "exit 0" : "echo " + handler);
        Script("xdg-open", "echo \"$1\" > " + Opened().string());
    }
    std::filesystem::path Opened() const { return folder / "opened.txt"; }
    // The link xdg-open got, waiting a few seconds for it (SDL does not wait for xdg-open).
    std::string WaitForOpened() const {
        for (int i = 0; i < 100 && !std::filesystem::exists(Opened()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the line written whole
        std::string line;
        std::getline(std::ifstream(Opened()), line);
        return line;
    }

  private:
    void Script(const std::string& name, const std::string& body) const {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    TempDataDir folder{"fake-desktop"};
    std::string oldPath;
};

TEST(SdlUrlOpenerTest, AStoreLinkNothingOpensIsAWarningAndOneWithAHandlerGoesToIt) {
    FakeDesktop desktop;
    sdl::SdlUrlOpener opener;
    UrlOpener::Install(&opener);
    CapturingLogSink log;

    desktop.Handler("");
    EXPECT_FALSE(OpenURL("market://details?id=blockfall"));
    EXPECT_EQ(
        log.Count(LogLevel::Warning,
                  "Could not open the link market://details?id=blockfall: nothing on this system is set "
                  "to open market: links"),
        1);
    std::string error;
    EXPECT_FALSE(opener.Open("no link at all", error));
    EXPECT_EQ(error, "it is not a link");
    EXPECT_FALSE(std::filesystem::exists(desktop.Opened()));

    desktop.Handler("store.desktop");
    EXPECT_TRUE(OpenURL("market://details?id=blockfall"));
    EXPECT_EQ(desktop.WaitForOpened(), "market://details?id=blockfall");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    UrlOpener::Install(nullptr);
}
#endif
