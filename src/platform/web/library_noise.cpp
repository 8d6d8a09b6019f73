// The browser has none of the desktop's sound and window-system libraries whose messages the desktop
// backend routes to the log: nothing to route.
#include "platform/sdl/library_noise.h"

namespace platform::sdl {

void RouteLibraryMessagesToLog() {}

}  // namespace platform::sdl
