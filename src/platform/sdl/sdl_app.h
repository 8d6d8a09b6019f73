// The desktop backend: a resizable portrait window that shows a scene letterboxed to 9:16, turns the
// left mouse button or the first touch into the primary pointer, and runs the frame loop with real
// frame times. Typical use:
//     platform::sdl::App app({.title = "Blockfall"});
//     if (!app.Ready()) return 1;
//     scene.Load(builder);            // after the App: the view size is known by then
//     return app.Run(scene, {});
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene.h"
#include "platform/sdl/view_layout.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform::sdl {

class SceneDrawer;

struct WindowConfig {
    std::string title = "Blockfall";
    int width = 540, height = 960;  // initial window size in pixels
    // Forces SDL's software renderer; otherwise SDL picks (GL where it can), honouring SDL_RENDER_DRIVER.
    bool softwareRenderer = false;
    bool vsync = true;
};

// A PNG of the view saved once the run has lasted atSeconds of real time.
struct ScheduledScreenshot {
    double atSeconds = 0;
    std::string path;
};

struct RunConfig {
    // Real seconds until the loop ends by itself; 0 runs until the window is closed.
    double quitAfterSeconds = 0;
    std::vector<ScheduledScreenshot> screenshots;
};

class App {
  public:
    // A frame never covers more than this many seconds, however long the wait for it was.
    static constexpr float kMaxFrameTime = 0.1f;

    // Opens the window and its renderer and sets platform::Screen to the view's size. On failure the
    // reason is logged and kept in Error(); Ready() is false and nothing else may be called.
    explicit App(const WindowConfig& config);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    bool Ready() const { return renderer != nullptr; }
    const std::string& Error() const { return error; }
    // The SDL renderer's name ("opengl", "software", ...).
    std::string RendererName() const;

    // The frame loop: events, Tick(real frame time), draw, scheduled screenshots, present; until the
    // window is closed or quitAfterSeconds have passed. Returns the process exit code (1 if a
    // screenshot could not be saved).
    int Run(Scene& scene, const RunConfig& config);

    // One step of the loop, for callers that drive frames themselves (tests):
    // handles pending events and returns false once the window was asked to close.
    bool HandleEvents();
    // Draws the scene into the back buffer (not yet presented).
    void DrawFrame(const Scene& scene);
    void Present();

    // Saves the view as drawn by the last DrawFrame (before Present) as a PNG; false (logged) on failure.
    bool SaveScreenshot(const std::string& path) const;
    // Asks for a PNG of the view at path once the current frame is drawn (the screen capture service).
    void RequestScreenshot(std::string path) { requestedShots.push_back(std::move(path)); }
    // Saves the requested screenshots from the last DrawFrame; Run calls it after each draw. False
    // when one could not be saved (logged); every request is dropped either way.
    bool SaveRequestedScreenshots();
    // The view as drawn by the last DrawFrame: rows from the top, pixels 0xAABBGGRR (opaque).
    bool ReadView(std::vector<uint32_t>& pixels, int& width, int& height) const;

    // The letterboxed view in window pixels.
    ViewRect View() const { return view; }
    SceneDrawer& Drawer() { return *drawer; }

  private:
    void UpdateView();
    void SetPointer(bool held, float windowX, float windowY);
    void HandleEvent(const ::SDL_Event& event);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneDrawer> drawer;
    std::string error;
    std::vector<std::string> requestedShots;
    ViewRect view;
    float pointScale = 1;  // output pixels per window coordinate (HiDPI)
    bool vsyncActive = false;
    bool quitRequested = false;
    bool mouseHeld = false;
    bool touchHeld = false;    // a touch is the primary pointer
    int64_t activeFinger = 0;  // which touch, while touchHeld
};

}  // namespace platform::sdl
