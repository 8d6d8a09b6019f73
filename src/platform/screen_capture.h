// Screenshots of the view as PNG files in the game's data folder (platform/storage.h).
//
// One capture service is installed for the whole program, like the audio device. With none installed
// there is no screen (the headless build) and a capture only warns. The desktop game installs
// platform::sdl::SdlScreenCapture, which saves the view as drawn at the end of the frame of the
// request; tests install a ScriptedScreenCapture.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class ScreenCapture {
  public:
    ScreenCapture() = default;
    virtual ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Saves the view as a PNG at path (absolute, in the data folder) once this frame is drawn.
    // Failures are logged by the service.
    virtual void Capture(const std::string& path) = 0;

    // Makes capture the one used from now on; null puts the default back. Not owned; a service
    // destroyed while installed uninstalls itself.
    static void Install(ScreenCapture* capture);
    static ScreenCapture& Current();
};

// Asks for a PNG of the view, as drawn at the end of this frame, saved in the data folder under
// fileName (a plain file name such as "screenshot0.png"; an existing file is replaced). Gives the
// file's path, or the empty text when the name is not a plain file name or there is no data folder
// (a warning says which).
std::string CaptureScreenshot(std::string_view fileName);

}  // namespace platform
