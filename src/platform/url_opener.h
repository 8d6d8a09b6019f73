// Opening a link with the system: the browser for web pages, the store app for a store page.
//
// One opener is installed for the whole program, like the audio device. With none installed, links
// cannot be opened (the headless build has no system to hand them to) and OpenURL only warns. The
// desktop game installs platform::sdl::SdlUrlOpener; tests install a ScriptedUrlOpener.
#pragma once

#include <string>

namespace platform {

class UrlOpener {
  public:
    UrlOpener() = default;
    virtual ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Hands url to the system. False, with the reason in error, when the system refused it.
    virtual bool Open(const std::string& url, std::string& error) = 0;

    // Makes opener the one used from now on; null puts the default back. Not owned; an opener
    // destroyed while installed uninstalls itself.
    static void Install(UrlOpener* opener);
    static UrlOpener& Current();
};

// Opens url with the installed opener. A failure logs the warning "Could not open the link <url>:
// <reason>" and gives false; nothing else happens, so the game goes on.
bool OpenURL(const std::string& url);

}  // namespace platform
