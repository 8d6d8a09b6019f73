#include "platform/sdl/sdl_app.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/sdl/library_noise.h"
#include "platform/sdl/scene_drawer.h"
#include "platform/ui.h"

namespace platform::sdl {
namespace {

// The pace when the display does not tell its refresh rate.
constexpr double kDefaultFramesPerSecond = 60;
// Pictures are painted ahead in the frames' spare time only after this long.
constexpr double kPaintAheadAfterSeconds = 1;
// The share of the usable area's height the first window may take (the rest is for its title bar).
constexpr double kWindowShareOfUsableHeight = 0.94;

double Seconds(Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Sleeps until the performance counter reaches deadline: the thread sleeps until shortly before, then
// yields, then waits out the last moments awake, so the wake-up is within microseconds. A sleep wakes
// late by about 0.2 ms on a quiet machine (measured on a virtual one: 0.34 ms in a hundred, 0.7 ms at
// most in a thousand), and a yield can hand the core over for 0.3 ms: the last millisecond is yielded
// and the last 0.5 ms spun, about 5 % of a core for frames that start on time.
void WaitUntil(Uint64 deadline) {
    constexpr double kYieldSeconds = 0.001, kSpinSeconds = 0.0005;
    for (;;) {
        Uint64 now = SDL_GetPerformanceCounter();
        if (now >= deadline) return;
        double remaining = Seconds(now, deadline);
        if (remaining > kYieldSeconds)
            std::this_thread::sleep_for(std::chrono::duration<double>(remaining - kYieldSeconds));
        else if (remaining > kSpinSeconds)
            std::this_thread::yield();
    }
}

// Whether the machine has a graphics device OpenGL could draw with. Without one (a virtual display such
// as Xvfb, a machine without a GPU), OpenGL draws on the processor through LLVM, which costs several
// times the work and memory of SDL's own software renderer for the same picture.
bool HasGraphicsDevice() {
#ifdef __linux__
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidiactl", ignored);
#else
    return true;
#endif
}

bool IsWindowlessDriver(const char* name) {
    return name && (SDL_strcmp(name, "offscreen") == 0 || SDL_strcmp(name, "dummy") == 0);
}

std::string Milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
    return text;
}

}  // namespace

std::string FrameStats::Report() const {
    char line[160];
    std::string text;
    double rate = seconds > 0 ? static_cast<double>(frames) / seconds : 0;
    std::snprintf(line, sizeof line, "frames %ld in %.2f s: %.1f frames per second\n", frames, seconds, rate);
    text += line;
    text += "frame interval      p50 " + Milliseconds(interval.Percentile(0.5)) + "   p99 " +
            Milliseconds(interval.Percentile(0.99)) + "   max " + Milliseconds(interval.Max()) + "\n";
    auto work = [&text](const char* label, const DurationHistogram& h) {
        text += std::string(label) + "mean " + Milliseconds(h.Mean()) + "   p99 " +
                Milliseconds(h.Percentile(0.99)) + "   max " + Milliseconds(h.Max()) + "\n";
    };
    work("game work: update   ", update);
    work("           draw     ", draw);
    work("           present  ", present);
    return text;
}

App::App(const WindowConfig& config) {
    Image::ListForPaintingAhead();  // the run loop paints pictures ahead in the frames' spare time
    if (config.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    RouteLibraryMessagesToLog();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("Video system failed to start: ") + SDL_GetError();
        noDisplay = true;  // no driver at all could start: nothing to show a window on
        Log::Error(error);
        return;
    }
    videoStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (IsWindowlessDriver(driver) && !config.offscreen && !(asked && SDL_strcmp(asked, driver) == 0)) {
        // SDL found no display and fell back to a window nobody can see.
        error = "There is no display to show the window on";
        noDisplay = true;
        return;
    }
    // The software renderer when asked for, or when OpenGL would only imitate a GPU (unless the
    // player named a renderer in SDL_RENDER_DRIVER).
    const bool software =
        config.softwareRenderer || (!SDL_getenv("SDL_RENDER_DRIVER") && !HasGraphicsDevice());
    if (software) {
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
        // Present the software renderer's picture straight to the window (X11 shared memory), not as
        // a texture of a GL renderer: under Xvfb that second renderer costs more than the drawing.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // all drawing goes through SDL, so its batches are safe
    int width = std::max(config.width, 1), height = std::max(config.height, 1);
    SDL_Rect usable;
    if (config.sizeToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        SizeToArea(width, height, usable.w, static_cast<int>(usable.h * kWindowShareOfUsableHeight));
    window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("Could not open the window: ") + SDL_GetError();
        Log::Error(error);
        return;
    }
    SDL_SetWindowMinimumSize(window, kViewAspectWidth * 10, kViewAspectHeight * 10);
    // The software renderer can only imitate a vsync with a coarse sleep; the frame loop paces it.
    Uint32 flags = config.vsync && !software ? SDL_RENDERER_PRESENTVSYNC : 0;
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
    // The software renderer says it has a vsync whatever it was asked; it never waits for a display.
    vsyncAsked = (flags & SDL_RENDERER_PRESENTVSYNC) && RendererName() != "software";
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
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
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

void App::HandleKey(const SDL_KeyboardEvent& key) {
    bool down = key.type == SDL_KEYDOWN;
    SDL_Keycode code = key.keysym.sym;
    if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) {
        if (!down) {
            Input::ReleaseKey(Key::Escape);
            return;
        }
        if (key.repeat != 0) return;
        // A full-screen ad takes it as its close button; otherwise the scene hands it on
        // (back_key.h): a panel closes, or, with none shown, the run ends.
        if (overlay && overlay->BlocksInput())
            overlay->Back();
        else
            Input::PressKey(Key::Escape);
        return;
    }
    Key which;
    if (code == SDLK_RETURN || code == SDLK_KP_ENTER)
        which = Key::Enter;
    else if (code == SDLK_BACKSPACE)
        which = Key::Backspace;
    else
        return;
    if (down)
        Input::PressKey(which);  // a held Backspace repeats, one character each time
    else
        Input::ReleaseKey(which);
}

void App::SyncTextEntry() {
    bool wanted = Input::TextEntryWanted();
    if (wanted == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    if (wanted)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool App::HandleEvents() {
    SyncTextEntry();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    // An overlay that came up while the pointer was held takes the view: the game lets go.
    if (overlay && overlay->BlocksInput() && (mouseHeld || touchHeld)) ReleasePointer();
    return !quitRequested;
}

void App::ReleasePointer() {
    mouseHeld = false;
    touchHeld = false;
    Input::SetPrimary(false, Input::PrimaryPosition());
}

bool App::OverlayTakesPress(bool down, float windowX, float windowY) {
    if (!overlay || !overlay->BlocksInput()) return false;
    if (down) {
        const Vec2 point = WindowToView(view, windowX * pointScale, windowY * pointScale);
        overlay->Press(ScreenToCanvasPoint(point));
    }
    return true;
}

void App::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateView();
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The release may never reach us: let go where the pointer last was.
                if (mouseHeld || touchHeld) ReleasePointer();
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
            Input::AddWheel(notches, WindowToView(view, static_cast<float>(event.wheel.mouseX) * pointScale,
                                                  static_cast<float>(event.wheel.mouseY) * pointScale));
            break;
        }
        case SDL_RENDER_DEVICE_RESET:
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
            if (event.type == SDL_FINGERDOWN && !touchHeld && !mouseHeld && overlay &&
                overlay->BlocksInput()) {
                int windowWidth = 0, windowHeight = 0;
                SDL_GetWindowSize(window, &windowWidth, &windowHeight);
                OverlayTakesPress(true, event.tfinger.x * windowWidth, event.tfinger.y * windowHeight);
                break;
            }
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

void App::DrawFrame(const Scene& scene) {
    drawer->Draw(scene, view, overlay && overlay->HidesView());
    if (overlay) drawer->DrawOverlay(*overlay, view);
}

void App::Present() {
    SDL_RenderPresent(renderer);
    // SDL hands touches over relative to the renderer's viewport when they arrive: with the whole
    // window as the viewport they are fractions of the window, as the touch handling takes them.
    SDL_RenderSetViewport(renderer, nullptr);
}

double App::DisplayRate() const {
    SDL_DisplayMode mode;
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return kDefaultFramesPerSecond;
}

void App::ResetStats() {
    stats.interval.Clear();
    stats.update.Clear();
    stats.draw.Clear();
    stats.present.Clear();
    stats.seconds = 0;
    stats.frames = 0;
}

int App::Run(Scene& scene, const RunConfig& config) {
    std::vector<ScheduledScreenshot> pending = config.screenshots;
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.atSeconds < b.atSeconds; });
    size_t nextShot = 0;
    int exitCode = 0;
    ResetStats();
    const bool fixedSteps = config.frames > 0;
    const double rate = config.maxFramesPerSecond > 0 ? config.maxFramesPerSecond : DisplayRate();
    // With a vsync that works, presenting waits for the display, and the clock must never hold a frame
    // back past the moment the display would take it: it paces a little faster, so the display leads.
    // When the vsync does not wait, that is the pace (2 % over the refresh rate).
    const double lead = vsyncAsked ? 1.02 : 1.0;
    const auto period =
        static_cast<Uint64>(static_cast<double>(SDL_GetPerformanceFrequency()) / (rate * lead));
    const Uint64 margin = SDL_GetPerformanceFrequency() * 3 / 1000;  // 3 ms
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    for (;;) {
        // A frame starts when the wait ends; reading the input is part of its work.
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (!HandleEvents()) break;
        if (stats.frames > 0) stats.interval.Add(Seconds(last, frameStart));
        float dt = fixedSteps
                       ? config.fixedFrameTime
                       : static_cast<float>(std::min(Seconds(last, frameStart), double(kMaxFrameTime)));
        last = frameStart;
        double clock = fixedSteps ? static_cast<double>(stats.frames) * config.fixedFrameTime
                                  : Seconds(start, frameStart);
        if (config.beforeFrame) config.beforeFrame(clock);
        scene.Tick(dt);
        Input::EndFrame();
        const Uint64 ticked = SDL_GetPerformanceCounter();
        DrawFrame(scene);
        SDL_RenderFlush(renderer);
        const Uint64 drawn = SDL_GetPerformanceCounter();
        SaveRequestedScreenshots();  // asked for by the game: a failure is logged, the run goes on

        bool quitting = fixedSteps
                            ? stats.frames + 1 >= config.frames
                            : config.quitAfterSeconds > 0 && Seconds(start, drawn) >= config.quitAfterSeconds;
        // Shots due by now, and on the last frame every shot not yet taken.
        while (nextShot < pending.size() && (pending[nextShot].atSeconds <= clock || quitting)) {
            if (!SaveScreenshot(pending[nextShot].path)) exitCode = 1;
            ++nextShot;
        }
        const Uint64 presentStart = SDL_GetPerformanceCounter();
        Present();
        const Uint64 presented = SDL_GetPerformanceCounter();
        stats.update.Add(Seconds(frameStart, ticked));
        stats.draw.Add(Seconds(ticked, drawn));
        stats.present.Add(Seconds(presentStart, presented));
        ++stats.frames;
        stats.seconds = Seconds(start, presented);
        if (quitting || scene.LeaveRequested()) break;
        if (fixedSteps) continue;
        // The clock paces the frames: each may start one period after the one before started. A frame
        // whose work ran past that (a present that waited for the display, a stall) lets the next start
        // at once, and a start held back (an interrupt at the moment it was due) moves the pace with it:
        // the pace goes on from the actual start, never rushing to catch up with a short frame.
        const Uint64 due = frameStart + period;
        // The spare time paints the pictures of screens not shown yet, leaving the wait its last
        // milliseconds; not in the first second, which is the start's.
        if (stats.seconds > kPaintAheadAfterSeconds)
            Image::PaintAhead([due, margin] { return SDL_GetPerformanceCounter() + margin < due; });
        WaitUntil(due);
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
