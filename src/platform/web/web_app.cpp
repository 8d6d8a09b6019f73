#include "platform/web/web_app.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/scene_drawer.h"
#include "platform/ui.h"

// The page's text entry (a hidden field that brings up a phone's keyboard): shown or put away, and
// what was typed into it since the last call, with "\b" for a deletion, "\r" for Enter and "\x1b" for
// Escape where they came.
EM_JS(void, blockfall_want_text_entry, (int wanted), {
    if (Module.blockfallTextEntry) Module.blockfallTextEntry.want(wanted != 0);
});
EM_JS(int, blockfall_typed_size, (),
      { return Module.blockfallTextEntry ? lengthBytesUTF8(Module.blockfallTextEntry.typed) : 0; });
EM_JS(void, blockfall_take_typed, (char* out, int capacity), {
    var entry = Module.blockfallTextEntry;
    if (!entry) return;
    stringToUTF8(entry.typed, out, capacity);
    entry.typed = "";
});

namespace platform::web {
namespace {

App* running = nullptr;

// What the page's text entry gathered since the last frame, as keys and text for the game.
void TakeTyped() {
    const int size = blockfall_typed_size();
    if (size <= 0) return;
    std::string typed(static_cast<size_t>(size) + 1, '\0');
    blockfall_take_typed(typed.data(), static_cast<int>(typed.size()));
    typed.resize(static_cast<size_t>(size));
    size_t start = 0;
    for (size_t i = 0; i <= typed.size(); ++i) {
        const char c = i < typed.size() ? typed[i] : '\0';
        Key key = Key::Enter;
        if (c == '\b')
            key = Key::Backspace;
        else if (c == '\r')
            key = Key::Enter;
        else if (c == '\x1b')
            key = Key::Escape;
        else if (c != '\0')
            continue;
        Input::AddText(std::string_view(typed).substr(start, i - start));
        start = i + 1;
        if (c == '\0') break;
        Input::PressKey(key);
        Input::ReleaseKey(key);
    }
}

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

void App::HandleKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    Key which;
    if (code == SDLK_ESCAPE || code == SDLK_AC_BACK)
        which = Key::Escape;  // the browser's page never quits: the screens take it
    else if (code == SDLK_RETURN || code == SDLK_KP_ENTER)
        which = Key::Enter;
    else if (code == SDLK_BACKSPACE)
        which = Key::Backspace;
    else
        return;
    if (key.type == SDL_KEYUP)
        Input::ReleaseKey(which);
    else if (which == Key::Escape && overlay && overlay->BlocksInput())
        overlay->Back();  // a full-screen ad takes it as its close button
    else if (which != Key::Escape || key.repeat == 0)
        Input::PressKey(which);  // a held Backspace repeats, one character each time
}

void App::SyncTextEntry() {
    const bool wanted = Input::TextEntryWanted();
    if (wanted == textEntryShown) return;
    textEntryShown = wanted;
    blockfall_want_text_entry(wanted ? 1 : 0);
}

void App::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateView();
            // A tab put away may never see the release: let go where the pointer last was.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                ReleasePointer();
                Input::ReleaseButtonsAndKeys();
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(event.key);
            break;
        case SDL_TEXTINPUT:
            Input::AddText(event.text.text);
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float notches = event.wheel.preciseY;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            Input::AddWheel(notches,
                            sdl::WindowToView(view, static_cast<float>(event.wheel.mouseX) * pointScale,
                                              static_cast<float>(event.wheel.mouseY) * pointScale));
            break;
        }
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            drawer->ReleaseTextures();
            break;
        // Touches also arrive as synthesized mouse events; those are skipped in favour of the touch.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            if (event.button.button == SDL_BUTTON_RIGHT) {
                Input::SetSecondary(event.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            if (event.button.button != SDL_BUTTON_LEFT || touchHeld) break;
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
    SyncTextEntry();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    TakeTyped();
    // The overlay coming up takes the finger: the ship stops following it.
    if (overlay && overlay->BlocksInput()) ReleasePointer();
    double now = emscripten_get_now();
    float dt = static_cast<float>(std::clamp((now - lastFrameMs) / 1000.0, 0.0, double(kMaxFrameTime)));
    lastFrameMs = now;
    scene->Tick(dt);
    Input::EndFrame();
    drawer->Draw(*scene, view, overlay && overlay->HidesView());
    if (overlay) drawer->DrawOverlay(*overlay, view);
    SDL_RenderPresent(renderer);
    // SDL hands touches over relative to the renderer's viewport at the time they arrive (between
    // frames here): with the whole canvas as the viewport they are fractions of the canvas.
    SDL_RenderSetViewport(renderer, nullptr);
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
// The view in canvas pixels (x, y from the top left, width, height), the primary pointer in view
// pixels from the view's bottom left and whether it is held, and whether a text field wants the
// keyboard, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* blockfall_probe() {
    static std::string text;
    const platform::web::App* app = platform::web::running;
    if (!app) return "{}";
    const platform::sdl::ViewRect v = app->View();
    const platform::Vec2 p = platform::Input::PrimaryPosition();
    text = "{\"view\":[" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.width) +
           "," + std::to_string(v.height) + "],\"pointer\":[" + std::to_string(p.x) + "," +
           std::to_string(p.y) + "],\"held\":" + (platform::Input::PrimaryHeld() ? "true" : "false") +
           ",\"typing\":" + (platform::Input::TextEntryWanted() ? "true" : "false") + "}";
    return text.c_str();
}
