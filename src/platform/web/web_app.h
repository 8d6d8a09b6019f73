// The browser backend: the game drawn on the page's canvas, which fills the browser's viewport at its
// device pixel ratio with the view letterboxed to 9:16 inside it; the first touch (or the left mouse
// button) is the primary pointer, other fingers are ignored while it is down; the browser's animation
// frame drives one Tick per frame. While a text field wants the keyboard, the page's hidden text entry
// has the focus (a phone shows its keyboard) and what is typed there reaches the game as text and keys;
// otherwise Escape, Enter and Backspace come from the canvas. Typical use:
//     static platform::web::App app;   // lives as long as the page
//     if (!app.Ready()) return;
//     scene.Load(builder);            // after the App: the view size is known by then
//     app.Start(scene);               // returns at once; the page calls the frames from then on
#pragma once

#include <memory>
#include <string>

#include "platform/scene.h"
#include "platform/screen_overlay.h"
#include "platform/sdl/view_layout.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace platform::sdl {
class SceneDrawer;
}

namespace platform::web {

class App {
  public:
    // A frame never covers more than this many seconds (a tab in the background gets no frames).
    static constexpr float kMaxFrameTime = 0.1f;

    // Opens the window on the page's canvas and its renderer and sets platform::Screen to the view's
    // size. On failure the reason is logged and kept in Error(); Ready() is false.
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    bool Ready() const { return renderer != nullptr; }
    const std::string& Error() const { return error; }

    // Hands the frames of scene to the browser: each animation frame handles the pointer, ticks the
    // scene by the real time since the last frame, and draws it. Returns at once.
    void Start(Scene& scene);

    // One frame, as the browser calls it.
    void Frame();

    // Something drawn over the view that may take every press (the house ads); null for none. Not owned.
    void SetOverlay(ScreenOverlay* value) { overlay = value; }

    // Frames drawn so far, and the milliseconds spent inside them (ticks and drawing calls; the
    // browser rasterises afterwards).
    long FrameCount() const { return frames; }
    double FrameWorkMs() const { return frameWorkMs; }
    sdl::ViewRect View() const { return view; }

  private:
    void UpdateView();
    void SetPointer(bool held, float windowX, float windowY);
    void HandleEvent(const ::SDL_Event& event);
    void HandleKey(const ::SDL_KeyboardEvent& key);
    // Shows or puts away the page's text entry as a text field wants the keyboard or not.
    void SyncTextEntry();
    void ReleasePointer();
    // True when the overlay takes the press (handing it the point when down).
    bool OverlayTakesPress(bool down, float windowX, float windowY);

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SceneDrawer> drawer;
    std::string error;
    Scene* scene = nullptr;
    ScreenOverlay* overlay = nullptr;
    sdl::ViewRect view;
    float pointScale = 1;  // canvas pixels per CSS pixel (the device pixel ratio)
    double lastFrameMs = 0;
    double frameWorkMs = 0;
    long frames = 0;
    bool mouseHeld = false;
    bool touchHeld = false;      // a touch is the primary pointer
    long long activeFinger = 0;  // which touch, while touchHeld
    bool textEntryShown = false;
};

}  // namespace platform::web
