// The desktop backend: a resizable portrait window that shows a scene letterboxed to 9:16, turns the
// left mouse button or the first touch into the primary pointer (the right button into the secondary
// one; the wheel, Escape, Enter, Backspace and typed text into platform::Input; SDL's text input is on
// while a text field has the keyboard), and runs the frame loop with real frame times, paced by the clock to
// the display's refresh rate whatever the driver's vsync does. Typical use:
//     platform::sdl::App app({.title = "Blockfall"});
//     if (!app.Ready()) return 1;
//     scene.Load(builder);            // after the App: the view size is known by then
//     return app.Run(scene, {});
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/duration_histogram.h"
#include "platform/scene.h"
#include "platform/screen_overlay.h"
#include "platform/sdl/view_layout.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace platform::sdl {

class SceneDrawer;

struct WindowConfig {
    std::string title = "Blockfall";
    int width = 540, height = 960;  // initial window size in pixels
    // Sizes the first window, keeping its shape, to the display's usable area (the screen less its
    // panels) with room for a title bar: as tall as that on any screen, narrower where it is too tall.
    bool sizeToDisplay = false;
    // Draws with SDL's offscreen driver: no display needed, nothing shown. Without it, when SDL finds
    // no display and falls back to such a driver on its own (SDL_VIDEODRIVER not naming it), the App
    // refuses to run: Ready() is false and NoDisplay() true.
    bool offscreen = false;
    // Forces SDL's software renderer. Otherwise it is taken on a machine without a graphics device
    // (OpenGL would draw on the processor there, at several times the cost), and SDL picks where there
    // is one (OpenGL where it can); SDL_RENDER_DRIVER, when set, decides either way.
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
    // Above 0: exactly this many frames of fixedFrameTime each, drawn as fast as they can be (scripted
    // runs); the run's clock (screenshots, beforeFrame) then counts game time.
    long frames = 0;
    float fixedFrameTime = 1.0f / 60.0f;
    std::vector<ScheduledScreenshot> screenshots;
    // Frames per second to pace to; 0: the display's refresh rate (60 when it is not known).
    double maxFramesPerSecond = 0;
    // Called at the start of each frame with the run's clock in seconds (scripted input).
    std::function<void(double)> beforeFrame;
};

// What a run's frames cost, in bounded memory (histograms). Intervals are from one frame's start to
// the next; update is events, input and the scene's Tick; draw is making and flushing the drawing
// commands (the software renderer rasterises then); present is the swap (a waiting vsync shows here).
struct FrameStats {
    DurationHistogram interval, update, draw, present;
    double seconds = 0;  // from the first frame's start to the last frame's end
    long frames = 0;

    // A few lines: frames per second, p50/p99/max intervals, the work per frame.
    std::string Report() const;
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
    // Whether the App refused to run because there is no display (see WindowConfig::allowOffscreen).
    bool NoDisplay() const { return noDisplay; }
    const std::string& Error() const { return error; }
    // The SDL renderer's name ("opengl", "software", ...).
    std::string RendererName() const;

    // The frame loop: events, Tick(real frame time), draw, scheduled screenshots, present; until the
    // window is closed, the scene asks to leave (Escape with nothing open to close, back_key.h) or
    // quitAfterSeconds have passed. Returns the process exit code (1 if a
    // screenshot could not be saved).
    int Run(Scene& scene, const RunConfig& config);
    // The figures of the last Run.
    const FrameStats& Stats() const { return stats; }
    // Frames per second the loop paces to when the config does not say (the refresh rate, or 60).
    double DisplayRate() const;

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

    // Draws overlay over every frame and, while it blocks input, hands it the presses of the primary
    // pointer in place of the game (the game sees the pointer released). Not owned; null: none.
    void SetOverlay(ScreenOverlay* value) { overlay = value; }

    // The letterboxed view in window pixels.
    ViewRect View() const { return view; }
    SceneDrawer& Drawer() { return *drawer; }

  private:
    void UpdateView();
    void SetPointer(bool held, float windowX, float windowY);
    // While the overlay blocks input: a press goes to it, and a held pointer is let go.
    bool OverlayTakesPress(bool down, float windowX, float windowY);
    void ReleasePointer();
    void HandleEvent(const ::SDL_Event& event);
    void HandleKey(const ::SDL_KeyboardEvent& key);
    // Turns SDL's text input on while a text field has the keyboard, off otherwise.
    void SyncTextEntry();
    void ResetStats();

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneDrawer> drawer;
    std::string error;
    std::vector<std::string> requestedShots;
    FrameStats stats;
    ScreenOverlay* overlay = nullptr;
    ViewRect view;
    float pointScale = 1;  // output pixels per window coordinate (HiDPI)
    bool noDisplay = false;
    bool vsyncAsked = false;  // a renderer that may wait for the display when presenting
    bool videoStarted = false;
    bool quitRequested = false;
    bool mouseHeld = false;
    bool touchHeld = false;    // a touch is the primary pointer
    int64_t activeFinger = 0;  // which touch, while touchHeld
};

}  // namespace platform::sdl
