#include "platform/web/web_services.h"

#include <emscripten.h>

#include "platform/log.h"

// 1 when the browser opened a tab for url, 0 when it refused (a pop-up blocker).
EM_JS(int, blockfall_open_tab, (const char* url), {
    var tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    tab.opener = null;  // the new page gets no hold on the game's
    return 1;
});

namespace platform::web {

bool WebUrlOpener::Open(const std::string& url, std::string& error) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        error = "only web links can be opened in the browser";
        return false;
    }
    if (!blockfall_open_tab(url.c_str())) {
        error = "the browser did not open a new tab (pop-ups blocked)";
        return false;
    }
    return true;
}

void WebScreenCapture::Capture(const std::string& path) {
    Log::Info("Screenshots are not taken in the browser; " + path + " was not saved");
}

}  // namespace platform::web
