// The two ad services the game shows ads through, as an SDK offers them:
// - VideoAdsService: full-screen videos by placement ("video", "rewardedVideo"), a readiness check
//   and a result callback;
// - MobileAdsSdk: interstitial ads and banner views, loaded with requests that carry test devices,
//   and reporting loaded / failed-to-load / closed / leaving-application events.
//
// One of each is installed for the whole program, like the audio device. With none installed there
// is no ad network: no video is ever ready and no interstitial or banner ever finishes loading (and
// none fails either). The desktop game installs the house-ad services (platform/house_ads.h); tests
// install the scripted doubles of platform/headless/scripted_ads.h.
//
// Threading: everything happens on the frame thread. A service reports (callbacks, events) either
// while the frame services step (platform/frame_services.h) or, for some SDKs, inside the very call
// that asked; callers must be ready for both.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"

namespace platform {

// ---------------------------------------------------------------- videos

// What became of a shown video.
enum class AdShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct ShowOptions {
    // Called once with the result.
    std::function<void(AdShowResult)> resultCallback;
};

class VideoAdsService {
  public:
    VideoAdsService() = default;
    virtual ~VideoAdsService();
    VideoAdsService(const VideoAdsService&) = delete;
    VideoAdsService& operator=(const VideoAdsService&) = delete;

    virtual bool IsTestMode() const = 0;
    // Starts the service for gameId; placements begin loading. Calling it again does no harm.
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    // Whether placementId has a video ready to show now.
    virtual bool IsReady(const std::string& placementId) const = 0;
    // Shows placementId full-screen; options.resultCallback is called once with the result
    // (Failed at once when the placement was not ready).
    virtual void Show(const std::string& placementId, ShowOptions options) = 0;

    // Makes service the one used from now on; null puts the default (no ads) back. Not owned; a
    // service destroyed while installed uninstalls itself.
    static void Install(VideoAdsService* service);
    static VideoAdsService& Current();
};

// ---------------------------------------------------------------- interstitials and banners

// What one ad request asks for.
struct AdRequest {
    std::vector<std::string> testDevices;
};

class AdRequestBuilder {
  public:
    AdRequestBuilder& AddTestDevice(std::string deviceId) {
        request.testDevices.push_back(std::move(deviceId));
        return *this;
    }
    AdRequest Build() const { return request; }

  private:
    AdRequest request;
};

struct AdFailedToLoadEventArgs {
    std::string Message;  // the SDK's own words
};

// Banner size in density-independent pixels.
struct AdSize {
    int width = 320, height = 50;
    static constexpr AdSize Banner() { return {320, 50}; }  // the standard banner
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

// Where a banner sits on the screen; Top is the first and the default.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// What interstitials and banners have in common: a load and the events. After Destroy the ad raises
// no event and may not be loaded or shown again. The events may be raised inside LoadAd and Show.
class MobileAd {
  public:
    MobileAd() = default;
    virtual ~MobileAd() = default;
    MobileAd(const MobileAd&) = delete;
    MobileAd& operator=(const MobileAd&) = delete;

    Event<> OnAdLoaded;
    Event<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;  // the player followed the ad out of the game

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Destroy() = 0;
};

class InterstitialAd : public MobileAd {
  public:
    virtual bool IsLoaded() const = 0;
    // Shows a loaded ad full-screen; OnAdClosed follows when it is gone. Without a loaded ad nothing.
    virtual void Show() = 0;
};

class BannerView : public MobileAd {
  public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class MobileAdsSdk {
  public:
    MobileAdsSdk() = default;
    virtual ~MobileAdsSdk();
    MobileAdsSdk(const MobileAdsSdk&) = delete;
    MobileAdsSdk& operator=(const MobileAdsSdk&) = delete;

    // A new interstitial of the ad unit, not loaded. The caller owns it (and calls Destroy first).
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    // A new banner view of the ad unit, not loaded and not shown.
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;

    // As VideoAdsService::Install.
    static void Install(MobileAdsSdk* sdk);
    static MobileAdsSdk& Current();
};

}  // namespace platform
