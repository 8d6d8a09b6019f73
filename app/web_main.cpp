// The browser game: the game scene on the page's canvas, its saves in the browser's storage.
#include <emscripten.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/house_ads.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/web/web_app.h"
#include "platform/web/web_http.h"
#include "platform/web/web_services.h"
#include "platform/web/web_storage.h"
#include "scene/game_scene.h"
#include "settings.h"

// The page's origin ("http://127.0.0.1:8000") into out when it is served over http or https; its
// length, or 0 (a page opened from a file has no server beside it).
EM_JS(int, blockfall_page_origin, (char* out, int capacity), {
    var origin = location.origin;
    if (!(origin.startsWith("http://") || origin.startsWith("https://")) ||
        lengthBytesUTF8(origin) >= capacity)
        return 0;
    stringToUTF8(origin, out, capacity);
    return lengthBytesUTF8(origin);
});

namespace {

// The folder of the program's file system that the browser keeps.
constexpr const char* kSaveFolder = "/blockfall";

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The page is served by the score server: the hall of fame is asked for at the page's own origin.
void UseTheServerOfThePage() {
    if (const char* set = std::getenv("BLOCKFALL_SCORE_URL"); set && *set) return;
    char origin[512];
    if (blockfall_page_origin(origin, sizeof origin) <= 0) return;
    setenv("BLOCKFALL_SCORE_URL", (std::string(origin) + "/score.php").c_str(), 1);
}

// Everything the page runs on, made once the saves are read and kept for the life of the page.
struct Game {
    platform::web::App app;
    platform::SdlAudioDevice audio;  // silent until the first touch lets the page play sound
    platform::web::WebUrlOpener urlOpener;
    platform::web::WebScreenCapture screenCapture;
    platform::web::WebHttpClient http;  // the browser's fetch
    // No ad network here either: house ads for the game itself, shown over the view.
    platform::HouseAds houseAds{{.enabled = settings::AdsEnabled(),
                                 .testMode = settings::AdsTestMode(),
                                 .loadSeconds = settings::AdLoadSeconds(),
                                 .fillRate = settings::AdFillRate(),
                                 .failureRate = settings::AdFailureRate(),
                                 .seed = std::random_device{}(),
                                 .title = UpperCase(settings::ProductName())}};
    platform::Scene scene;  // after the devices, as on the desktop
};

void StartGame(bool) {
    platform::Random::Seed(std::random_device{}());
    auto* game = new Game;  // never freed: the page ends with the tab
    if (!game->app.Ready()) return;
    platform::AudioDevice::Install(&game->audio);
    platform::UrlOpener::Install(&game->urlOpener);
    platform::ScreenCapture::Install(&game->screenCapture);
    platform::HttpClient::Install(&game->http);
    platform::VideoAdsService::Install(&game->houseAds.Videos());
    platform::MobileAdsSdk::Install(&game->houseAds.Mobile());
    game->app.SetOverlay(&game->houseAds);
    game->scene.Load(BuildGameScene);
    game->app.Start(game->scene);
}

}  // namespace

int main() {
    UseTheServerOfThePage();
    platform::web::MountPersistentFolder(kSaveFolder, StartGame);
    return 0;  // the page goes on: StartGame runs once the saves are read
}
