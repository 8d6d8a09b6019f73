/*
 * Turns a screenshot request into a path in the data folder and hands it to the installed capture
 * service. CaptureScreenshot checks the name, then the folder, and only then calls Current.
 * Current falls back to a service that just warns, so callers need no null check.
 */
#include "platform/screen_capture.h"

#include "platform/log.h"
#include "platform/storage.h"

namespace platform {
namespace {

ScreenCapture* installed = nullptr;

class NoScreenCapture : public ScreenCapture {
  public:
    void Capture(const std::string& path) override {
        Log::Warning("There is no screen to capture in this build; " + path + " was not saved");
    }
};

// Refuses whatever could lead out of the data folder or cut the path short: "shot0.png" passes,
// "../shot0.png" does not.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

ScreenCapture::~ScreenCapture() {
    // Destroying a service that has already been replaced must leave its successor installed.
    if (installed == this) installed = nullptr;
}

void ScreenCapture::Install(ScreenCapture* capture) { installed = capture; }

ScreenCapture& ScreenCapture::Current() {
    static NoScreenCapture* fallback = new NoScreenCapture;  // never destroyed
    return installed ? *installed : *fallback;
}

std::string CaptureScreenshot(std::string_view fileName) {
    if (!IsPlainFileName(fileName)) {
        Log::Warning("A screenshot needs a plain file name; \"" + std::string(fileName) + "\" was refused");
        return {};
    }
    const Storage::Folder folder = Storage::DataDir();
    if (folder.path.empty()) {
        Log::Warning("No data folder for the screenshot " + std::string(fileName) + ": " + folder.error);
        return {};
    }
    std::string path = folder.path + "/" + std::string(fileName);
    ScreenCapture::Current().Capture(path);
    // Capture reports nothing back, so a returned path means the request was passed on, not that
    // the file exists.
    return path;
}

}  // namespace platform
