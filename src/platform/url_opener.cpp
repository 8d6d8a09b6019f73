/*
 * Sends each link to the opener held in the shared pointer installed, or to a fallback that
 * refuses it, and turns a refusal into a logged warning.
 */
#include "platform/url_opener.h"

#include "platform/log.h"

namespace platform {
namespace {

UrlOpener* installed = nullptr;

class NoSystemUrlOpener : public UrlOpener {
  public:
    bool Open(const std::string&, std::string& error) override {
        error = "this build has no system to open links with";
        return false;
    }
};

}  // namespace

UrlOpener::~UrlOpener() {
    // An opener that was already replaced leaves its successor installed.
    if (installed == this) installed = nullptr;
}

void UrlOpener::Install(UrlOpener* opener) { installed = opener; }

UrlOpener& UrlOpener::Current() {
    // Kept for the whole run, so links can still be refused properly during shutdown.
    static NoSystemUrlOpener* fallback = new NoSystemUrlOpener;  // never destroyed
    return installed ? *installed : *fallback;
}

bool OpenURL(const std::string& url) {
    std::string error;
    if (UrlOpener::Current().Open(url, error)) return true;
    Log::Warning("Could not open the link " + url + ": " + (error.empty() ? "no reason given" : error));
    return false;
}

}  // namespace platform
