#include "platform/sdl/sdl_services.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>

#include "platform/sdl/sdl_app.h"

namespace platform::sdl {
namespace {

// The scheme of url in lower case ("market" for "market://details?id=x"), or empty when it has none.
std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

#if defined(__linux__)
// Whether the desktop names a program for links of scheme (xdg-mime's default handler). SDL hands
// links to xdg-open without waiting for it, so it reports success even when nothing can take them.
// scheme holds only letters, digits, '+', '-' and '.', so it is safe in the command line.
bool DesktopHandles(const std::string& scheme) {
    const std::string command = "xdg-mime query default x-scheme-handler/" + scheme + " 2>/dev/null";
    FILE* answer = popen(command.c_str(), "r");
    if (!answer) return false;
    char line[256];
    const bool named =
        std::fgets(line, sizeof line, answer) && !std::isspace(static_cast<unsigned char>(line[0]));
    pclose(answer);
    return named;
}
#endif

}  // namespace

bool SdlUrlOpener::Open(const std::string& url, std::string& error) {
    const std::string scheme = SchemeOf(url);
    if (scheme.empty()) {
        error = "it is not a link";
        return false;
    }
#if defined(__linux__)
    // Web links go to the browser even where no handler is registered (xdg-open falls back to one).
    if (scheme != "http" && scheme != "https" && !DesktopHandles(scheme)) {
        error = "nothing on this system is set to open " + scheme + ": links";
        return false;
    }
#endif
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

void SdlScreenCapture::Capture(const std::string& path) { app.RequestScreenshot(path); }

}  // namespace platform::sdl
