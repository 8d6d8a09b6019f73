// The browser game: the game scene on the page's canvas, its saves in the browser's storage.
#include <emscripten.h>

#include <cctype>
#include <random>
#include <string>

#include "platform/house_ads.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/web/web_app.h"
#include "platform/web/web_services.h"
#include "platform/web/web_storage.h"
#include "scene/game_scene.h"
#include "settings.h"

namespace {

// The folder of the program's file system that the browser keeps.
constexpr const char* kSaveFolder = "/blockfall";

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Everything the page runs on, made once the saves are read and kept for the life of the page.
struct Game {
    platform::web::App app;
    platform::SdlAudioDevice audio;  // silent until the first touch lets the page play sound
    platform::web::WebUrlOpener urlOpener;
    platform::web::WebScreenCapture screenCapture;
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
    platform::VideoAdsService::Install(&game->houseAds.Videos());
    platform::MobileAdsSdk::Install(&game->houseAds.Mobile());
    game->app.SetOverlay(&game->houseAds);
    game->scene.Load(BuildGameScene);
    game->app.Start(game->scene);
}

}  // namespace

int main() {
    platform::web::MountPersistentFolder(kSaveFolder, StartGame);
    return 0;  // the page goes on: StartGame runs once the saves are read
}
