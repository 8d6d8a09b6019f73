// The desktop implementations of the platform's link opener and screen capture.
#pragma once

#include <string>

#include "platform/screen_capture.h"
#include "platform/url_opener.h"

namespace platform::sdl {

class App;

// Opens links with SDL_OpenURL (the desktop's default browser or handler for the scheme). On Linux a
// link of a scheme other than http and https (a store's "market:" page) is refused with the reason
// when the desktop names no program for it, rather than handed to a browser that cannot show it.
class SdlUrlOpener : public UrlOpener {
  public:
    bool Open(const std::string& url, std::string& error) override;
};

// Saves the view of app as drawn at the end of the frame of the request (App::Run saves it after
// drawing; a caller that drives frames itself calls App::SaveRequestedScreenshots).
class SdlScreenCapture : public ScreenCapture {
  public:
    explicit SdlScreenCapture(App& app) : app(app) {}
    void Capture(const std::string& path) override;

  private:
    App& app;
};

}  // namespace platform::sdl
