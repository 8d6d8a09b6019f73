// The ad controllers as the scene builds them (BuildSaveStore, BuildAds), over scripted ad services
// and a scripted UTC clock, in a save folder of their own.
#pragma once

#include <functional>

#include "ads/admob_controller.h"
#include "ads/uads_controller.h"
#include "persistence/data_manager.h"
#include "platform/headless/scripted_ads.h"
#include "platform/headless/scripted_services.h"
#include "platform/log.h"
#include "scene/game_scene.h"
#include "support/scene_fixture.h"
#include "support/temp_data_dir.h"

class AdsTest : public SceneTest {
  protected:
    static constexpr int64_t k2026 = 639'028'224'000'000'000;  // 2026-01-01T00:00:00Z

    ~AdsTest() override {
        scene.Load([](platform::Scene&) {});  // the controllers go before the services and the folder
    }

    // Builds the store and the ad controllers; `author` changes their authored values before any
    // created hook runs. Runs the first frame, so the controllers have started.
    void LoadAds(const std::function<void(UAdsController&, AdmobController&)>& author = {}) {
        scene.Load([this, author](platform::Scene& s) {
            store = &BuildSaveStore(s);
            Ads ads = BuildAds(s);
            videos = ads.videos;
            admob = ads.interstitials;
            if (author) author(*videos, *admob);
        });
        Step();
    }
    TALMO::Data& Saved() { return TALMO::DataManager::StoredData(); }
    // Seconds since the clock's start, as ticks from the year 1.
    static int64_t At(double seconds) {
        return k2026 + static_cast<int64_t>(seconds * platform::kTicksPerSecond);
    }

    TempDataDir folder{"ads"};
    platform::ScriptedUtcClock clock{k2026};
    platform::ScriptedVideoAds videoAds;
    platform::ScriptedMobileAds mobileAds;
    platform::CapturingLogSink log;
    TALMO::DataManager* store = nullptr;
    UAdsController* videos = nullptr;
    AdmobController* admob = nullptr;
};
