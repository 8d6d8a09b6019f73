// Libraries that SDL loads write their own complaints straight to stderr: ALSA when there is no sound
// card, the Wayland client when there is no Wayland session. They mean nothing to a player, so they
// are sent to the log's info level instead; the game's own warnings say what matters.
#pragma once

namespace platform::sdl {

// Installs the redirections once (later calls do nothing). Call before SDL starts its video or audio.
// A library that is not installed has nothing to quiet.
void RouteLibraryMessagesToLog();

}  // namespace platform::sdl
