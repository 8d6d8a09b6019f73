// Scripted doubles of the two ad services, for tests: each installs itself when made and uninstalls
// itself when destroyed. Nothing happens by itself; the test says when a video is ready, when it ends
// and how, when an interstitial loads, fails or closes.
//     platform::ScriptedVideoAds videos;
//     videos.ready = {"video"};
//     ... the game asks for a video ...
//     videos.Finish(platform::AdShowResult::Skipped);
#pragma once

#include <algorithm>
#include <cassert>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads.h"
#include "platform/time.h"

namespace platform {

class ScriptedVideoAds : public VideoAdsService {
  public:
    ScriptedVideoAds() { Install(this); }

    bool testMode = false;
    std::set<std::string> ready;  // placements that are ready
    // When set, decides readiness in place of `ready` (given the placement and how many checks came
    // before this one).
    std::function<bool(const std::string&, int)> readiness;

    struct Initialization {
        std::string gameId;
        bool testMode;
    };
    std::vector<Initialization> initializations;
    mutable int readyChecks = 0;  // IsReady calls so far
    struct Shown {
        std::string placement;
        std::function<void(AdShowResult)> callback;
        bool answered = false;
    };
    std::vector<Shown> shown;

    bool IsTestMode() const override { return testMode; }
    void Initialize(const std::string& gameId, bool mode) override {
        initializations.push_back({gameId, mode});
    }
    bool IsReady(const std::string& placement) const override {
        const int before = readyChecks++;
        return readiness ? readiness(placement, before) : ready.count(placement) > 0;
    }
    void Show(const std::string& placement, ShowOptions options) override {
        shown.push_back({placement, std::move(options.resultCallback)});
    }

    // Ends the oldest video not yet answered with result (its callback may show another).
    void Finish(AdShowResult result) {
        auto it = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return !s.answered; });
        assert(it != shown.end() && "ScriptedVideoAds::Finish: no video is showing");
        it->answered = true;
        std::function<void(AdShowResult)> callback = it->callback;  // the list may grow in the call
        if (callback) callback(result);
    }
    int Pending() const {
        return static_cast<int>(
            std::count_if(shown.begin(), shown.end(), [](const Shown& s) { return !s.answered; }));
    }
};

class ScriptedMobileAds : public MobileAdsSdk {
  public:
    ScriptedMobileAds() { Install(this); }
    ~ScriptedMobileAds() override {
        for (Ad* ad : live) ad->sdk = nullptr;
    }

    // Loads fail inside LoadAd itself with this message (an SDK that reports at once), when not empty.
    std::string failLoadsAtOnce;

    // One scripted ad object (interstitial or banner); the game owns it.
    class Ad {
      public:
        std::string adUnitId;
        std::vector<AdRequest> requests;  // every LoadAd
        bool loaded = false;
        bool visible = false;  // banners: shown and not hidden
        int shows = 0;
        int hides = 0;
        bool destroyed = false;
        std::vector<double> loadedChecks;  // game time of every IsLoaded

        MobileAd& Events() { return *events; }
        // The SDK's side: the load under way ends.
        void FinishLoad() {
            loaded = true;
            events->OnAdLoaded.Invoke();
        }
        void FailLoad(const std::string& message) {
            loaded = false;
            events->OnAdFailedToLoad.Invoke(AdFailedToLoadEventArgs{message});
        }
        void Close() { events->OnAdClosed.Invoke(); }
        void LeaveApplication() { events->OnAdLeavingApplication.Invoke(); }

      private:
        friend class ScriptedMobileAds;
        ScriptedMobileAds* sdk = nullptr;
        MobileAd* events = nullptr;
    };

    std::vector<Ad*> live;  // ads made and not yet destroyed, oldest first
    int created = 0;
    int destroyed = 0;

    // The newest live interstitial or banner (asserts there is one).
    Ad& Last() {
        assert(!live.empty() && "ScriptedMobileAds: no live ad");
        return *live.back();
    }

    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override {
        auto ad = std::make_unique<Interstitial>();
        Register(*ad, *ad, adUnitId);
        return ad;
    }
    std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override {
        auto ad = std::make_unique<Banner>();
        ad->size = size;
        ad->position = position;
        Register(*ad, *ad, adUnitId);
        return ad;
    }

    struct Interstitial : InterstitialAd, Ad {
        ~Interstitial() override { Forget(*this); }
        void LoadAd(const AdRequest& request) override { Load(*this, request); }
        void Destroy() override { Forget(*this); }
        bool IsLoaded() const override {
            const_cast<Interstitial*>(this)->loadedChecks.push_back(Time::GameTimeExact());
            return loaded;
        }
        void Show() override {
            ++shows;
            loaded = false;
        }
    };
    struct Banner : BannerView, Ad {
        AdSize size;
        AdPosition position = AdPosition::Top;
        ~Banner() override { Forget(*this); }
        void LoadAd(const AdRequest& request) override { Load(*this, request); }
        void Destroy() override { Forget(*this); }
        void Show() override {
            ++shows;
            visible = true;
        }
        void Hide() override {
            ++hides;
            visible = false;
        }
    };

  private:
    void Register(Ad& ad, MobileAd& events, const std::string& adUnitId) {
        ad.sdk = this;
        ad.events = &events;
        ad.adUnitId = adUnitId;
        live.push_back(&ad);
        ++created;
    }
    static void Load(Ad& ad, const AdRequest& request) {
        ad.requests.push_back(request);
        if (ad.sdk && !ad.sdk->failLoadsAtOnce.empty()) ad.FailLoad(ad.sdk->failLoadsAtOnce);
    }
    static void Forget(Ad& ad) {
        if (ad.destroyed) return;
        ad.destroyed = true;
        if (!ad.sdk) return;
        std::erase(ad.sdk->live, &ad);
        ++ad.sdk->destroyed;
    }
};

}  // namespace platform
