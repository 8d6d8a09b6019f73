#include "platform/sdl/sdl_services.h"

#include <SDL.h>

#include "platform/sdl/sdl_app.h"

namespace platform::sdl {

bool SdlUrlOpener::Open(const std::string& url, std::string& error) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

void SdlScreenCapture::Capture(const std::string& path) { app.RequestScreenshot(path); }

}  // namespace platform::sdl
