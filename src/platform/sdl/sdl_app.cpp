#include "platform/sdl/sdl_app.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/scene_drawer.h"

namespace platform::sdl {
namespace {

// When presenting does not wait for the display, frames are spaced at least this far apart.
constexpr double kMinFrameSeconds = 1.0 / 240;

}  // namespace

App::App(const WindowConfig& config) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("Video system failed to start: ") + SDL_GetError();
        Log::Error(error);
        return;
    }
    if (config.softwareRenderer)
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // all drawing goes through SDL, so its batches are safe
    window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(config.width, 1), std::max(config.height, 1),
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("Could not open the window: ") + SDL_GetError();
        Log::Error(error);
        return;
    }
    SDL_SetWindowMinimumSize(window, kViewAspectWidth * 10, kViewAspectHeight * 10);
    Uint32 flags = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        Log::Warning(std::string("No renderer of the usual kind (") + SDL_GetError() +
                     "); using the software one");
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        renderer = SDL_CreateRenderer(window, -1, flags);
    }
    if (!renderer) {
        error = std::string("Could not create a renderer: ") + SDL_GetError();
        Log::Error(error);
        return;
    }
    SDL_RendererInfo info;
    vsyncActive = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    IMG_Init(IMG_INIT_PNG);
    drawer = std::make_unique<SceneDrawer>(renderer);
    UpdateView();
    Log::Info("Window open with the " + RendererName() + " renderer, view " + std::to_string(view.width) +
              "x" + std::to_string(view.height));
}

App::~App() {
    drawer.reset();  // its textures belong to the renderer
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (window || renderer) IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

std::string App::RendererName() const {
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return "no";
    return info.name;
}

void App::UpdateView() {
    int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    pointScale = windowWidth > 0 ? static_cast<float>(outputWidth) / windowWidth : 1.0f;
    view = FitPortraitView(outputWidth, outputHeight);
    Screen::SetSize(static_cast<float>(view.width), static_cast<float>(view.height));
}

void App::SetPointer(bool held, float windowX, float windowY) {
    Input::SetPrimary(held, WindowToView(view, windowX * pointScale, windowY * pointScale));
}

bool App::HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    return !quitRequested;
}

void App::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateView();
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (mouseHeld || touchHeld)) {
                // The release may never reach us: let go where the pointer last was.
                mouseHeld = false;
                touchHeld = false;
                Input::SetPrimary(false, Input::PrimaryPosition());
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
            drawer->ReleaseTextures();
            break;
        // Touches also arrive as synthesized mouse events; those are skipped in favour of the touch.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                touchHeld)
                break;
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
            if (event.type == SDL_FINGERDOWN && !touchHeld && !mouseHeld) {
                touchHeld = true;
                activeFinger = event.tfinger.fingerId;
            }
            if (!touchHeld || event.tfinger.fingerId != activeFinger) break;
            bool held = event.type != SDL_FINGERUP;
            touchHeld = held;
            int windowWidth = 0, windowHeight = 0;
            SDL_GetWindowSize(window, &windowWidth, &windowHeight);
            SetPointer(held, event.tfinger.x * windowWidth, event.tfinger.y * windowHeight);
            break;
        }
        default:
            break;
    }
}

void App::DrawFrame(const Scene& scene) { drawer->Draw(scene, view); }

void App::Present() { SDL_RenderPresent(renderer); }

int App::Run(Scene& scene, const RunConfig& config) {
    std::vector<ScheduledScreenshot> pending = config.screenshots;
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.atSeconds < b.atSeconds; });
    size_t nextShot = 0;
    int exitCode = 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    while (HandleEvents()) {
        Uint64 now = SDL_GetPerformanceCounter();
        float dt =
            static_cast<float>(std::min(static_cast<double>(now - last) / frequency, double(kMaxFrameTime)));
        last = now;
        scene.Tick(dt);
        Input::EndFrame();
        DrawFrame(scene);
        SaveRequestedScreenshots();  // asked for by the game: a failure is logged, the run goes on

        double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        bool quitting = config.quitAfterSeconds > 0 && elapsed >= config.quitAfterSeconds;
        // Shots due by now, and on the last frame every shot not yet taken.
        while (nextShot < pending.size() && (pending[nextShot].atSeconds <= elapsed || quitting)) {
            if (!SaveScreenshot(pending[nextShot].path)) exitCode = 1;
            ++nextShot;
        }
        Present();
        if (quitting) break;
        if (!vsyncActive) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            if (spent < kMinFrameSeconds) SDL_Delay(static_cast<Uint32>((kMinFrameSeconds - spent) * 1000));
        }
    }
    return exitCode;
}

bool App::ReadView(std::vector<uint32_t>& pixels, int& width, int& height) const {
    width = view.width;
    height = view.height;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    SDL_Rect rect{view.x, view.y, view.width, view.height};
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetViewport(renderer, &rect);
    if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4) != 0) {
        Log::Error(std::string("Could not read the screen: ") + SDL_GetError());
        return false;
    }
    for (uint32_t& p : pixels) p |= 0xFF000000u;  // the window's alpha is not part of the picture
    return true;
}

bool App::SaveRequestedScreenshots() {
    bool allSaved = true;
    for (const std::string& path : requestedShots) allSaved = SaveScreenshot(path) && allSaved;
    requestedShots.clear();
    return allSaved;
}

bool App::SaveScreenshot(const std::string& path) const {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!ReadView(pixels, width, height)) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    bool saved = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (saved)
        Log::Info("Screenshot saved: " + path);
    else
        Log::Error("Could not save the screenshot " + path + ": " + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return saved;
}

}  // namespace platform::sdl
