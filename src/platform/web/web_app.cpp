#include "platform/web/web_app.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/scene_drawer.h"
#include "platform/ui.h"

namespace platform::web {
namespace {

App* running = nullptr;

void RunFrame(void* app) { static_cast<App*>(app)->Frame(); }

}  // namespace

App::App() {
    // The page's canvas gets the keyboard only when it has the focus, so typing elsewhere still works.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("Video system failed to start: ") + SDL_GetError();
        Log::Error(error);
        return;
    }
    // The page sizes the canvas (it fills the viewport): a window size unlike the canvas's CSS size
    // makes SDL follow the CSS size, at the device pixel ratio, through every resize and rotation.
    window = SDL_CreateWindow("Blockfall", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("Could not open the window: ") + SDL_GetError();
        Log::Error(error);
        return;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        Log::Warning(std::string("No WebGL renderer (") + SDL_GetError() + "); using the software one");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        error = std::string("Could not create a renderer: ") + SDL_GetError();
        Log::Error(error);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    drawer = std::make_unique<sdl::SceneDrawer>(renderer);
    UpdateView();
    SDL_RendererInfo info;
    std::string name = SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "unknown";
    Log::Info("Canvas open with the " + name + " renderer, view " + std::to_string(view.width) + "x" +
              std::to_string(view.height));
}

App::~App() {
    if (running == this) {
        emscripten_cancel_main_loop();
        running = nullptr;
    }
    drawer.reset();  // its textures belong to the renderer
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

void App::UpdateView() {
    int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    pointScale = windowWidth > 0 ? static_cast<float>(outputWidth) / windowWidth : 1.0f;
    view = sdl::FitPortraitView(outputWidth, outputHeight);
    Screen::SetSize(static_cast<float>(view.width), static_cast<float>(view.height));
}

void App::SetPointer(bool held, float windowX, float windowY) {
    Input::SetPrimary(held, sdl::WindowToView(view, windowX * pointScale, windowY * pointScale));
}

void App::ReleasePointer() {
    if (!mouseHeld && !touchHeld) return;
    mouseHeld = false;
    touchHeld = false;
    Input::SetPrimary(false, Input::PrimaryPosition());
}

bool App::OverlayTakesPress(bool down, float windowX, float windowY) {
    if (!overlay || !overlay->BlocksInput()) return false;
    if (down)
        overlay->Press(
            ScreenToCanvasPoint(sdl::WindowToView(view, windowX * pointScale, windowY * pointScale)));
    return true;
}

void App::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateView();
            // A tab put away may never see the release: let go where the pointer last was.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                event.window.event == SDL_WINDOWEVENT_HIDDEN)
                ReleasePointer();
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            drawer->ReleaseTextures();
            break;
        // Touches also arrive as synthesized mouse events; those are skipped in favour of the touch.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                touchHeld)
                break;
            if (OverlayTakesPress(event.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(event.button.x),
                                  static_cast<float>(event.button.y))) {
                mouseHeld = false;
                break;
            }
            mouseHeld = event.type == SDL_MOUSEBUTTONDOWN;
            SetPointer(mouseHeld, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld) break;
            SetPointer(true, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int windowWidth = 0, windowHeight = 0;
            SDL_GetWindowSize(window, &windowWidth, &windowHeight);
            const float x = event.tfinger.x * static_cast<float>(windowWidth);
            const float y = event.tfinger.y * static_cast<float>(windowHeight);
            if (event.type == SDL_FINGERDOWN && !touchHeld && !mouseHeld && OverlayTakesPress(true, x, y))
                break;
            if (event.type == SDL_FINGERDOWN && !touchHeld && !mouseHeld) {
                touchHeld = true;
                activeFinger = event.tfinger.fingerId;
            }
            if (!touchHeld || event.tfinger.fingerId != activeFinger) break;
            bool held = event.type != SDL_FINGERUP;
            touchHeld = held;
            SetPointer(held, x, y);
            break;
        }
        default:
            break;
    }
}

void App::Start(Scene& s) {
    scene = &s;
    running = this;
    lastFrameMs = emscripten_get_now();
    // 0 frames per second: the browser's animation frame sets the pace. Returns to the caller: main()
    // ends and the page keeps calling the frames.
    emscripten_set_main_loop_arg(RunFrame, this, 0, 0);
}

void App::Frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    // The overlay coming up takes the finger: the ship stops following it.
    if (overlay && overlay->BlocksInput()) ReleasePointer();
    double now = emscripten_get_now();
    float dt = static_cast<float>(std::clamp((now - lastFrameMs) / 1000.0, 0.0, double(kMaxFrameTime)));
    lastFrameMs = now;
    scene->Tick(dt);
    Input::EndFrame();
    drawer->Draw(*scene, view);
    if (overlay) drawer->DrawOverlay(*overlay, view);
    SDL_RenderPresent(renderer);
    frameWorkMs += emscripten_get_now() - now;
    if (++frames == 1) {
        // The page's loading screen goes, and the time to the first frame is kept for its report.
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
}

}  // namespace platform::web

// For the page's tests and measurements.
extern "C" EMSCRIPTEN_KEEPALIVE long blockfall_frame_count() {
    return platform::web::running ? platform::web::running->FrameCount() : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE double blockfall_frame_work_ms() {
    return platform::web::running ? platform::web::running->FrameWorkMs() : 0;
}
