#include "platform/sdl/library_noise.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/log.h"

namespace platform::sdl {
namespace {

void LogLibraryLine(const char* library, const char* format, va_list args) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = std::string(library) + ": " + text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    Log::Info(line);
}

// snd_lib_error_handler_t
void AlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                 const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogLibraryLine("sound library", format, args);
    va_end(args);
}

// wl_log_func_t
void WaylandMessage(const char* format, va_list args) { LogLibraryLine("Wayland client", format, args); }

// The symbol from the library SDL will load itself (the same copy: dlopen shares it). The library stays
// open, so the handler stays set.
void* Symbol(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace

void RouteLibraryMessagesToLog() {
    static bool done = false;
    if (done) return;
    done = true;
    using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set =
            reinterpret_cast<int (*)(AlsaHandler)>(Symbol("libasound.so.2", "snd_lib_error_set_handler")))
        set(&AlsaMessage);
    using WaylandHandler = void (*)(const char*, va_list);
    if (auto set = reinterpret_cast<void (*)(WaylandHandler)>(
            Symbol("libwayland-client.so.0", "wl_log_set_handler_client")))
        set(&WaylandMessage);
}

}  // namespace platform::sdl
