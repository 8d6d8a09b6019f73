// The browser build's link opener and screen capture.
#pragma once

#include <string>

#include "platform/screen_capture.h"
#include "platform/url_opener.h"

namespace platform::web {

// Opens a link in a new tab (the game's page stays open in its own). Only http and https links are
// handed to the browser; a pop-up blocker that refuses the tab is reported as a failure.
class WebUrlOpener : public UrlOpener {
  public:
    bool Open(const std::string& url, std::string& error) override;
};

// The page cannot write a picture into the player's files: every capture is logged and skipped.
class WebScreenCapture : public ScreenCapture {
  public:
    void Capture(const std::string& path) override;
};

}  // namespace platform::web
