// Interstitial (full-screen) and banner ads from the mobile ad SDK (platform::MobileAdsSdk), with a
// minimum delay in minutes between interstitials. The time of the last ad is a UTC tick count kept in
// AdmobData under "admob.dat" by the save-data store, so the delay holds across restarts. In the game
// it is the fallback of the end-of-game video: when the video fails, an interstitial is asked for.
//
// Two managers nested here do the work, one per ad type; their shared base handles the SDK's events.
// Every close, failed load and give-up counts as an ad shown: each restarts the delay and rewrites
// the record.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/admob_data.h"
#include "platform/ads.h"
#include "platform/routine.h"
#include "platform/scene.h"

enum class AdType { None = 0, Banner = 1, Interstitial = 2 };

class AdmobController : public platform::Component {
  public:
    class AdsManager;
    class InterstitialAdManager;
    class BannerAdMananger;

    // Authored settings. AdsEnabled is the public ads switch (named so that it does not hide the
    // engine's Component::Enabled()): while false no ad is shown and callers' callbacks run at once.
    bool AdsEnabled = true;
    float delayBetweenAds = 3;  // minutes between interstitials
    bool UsesInterstitialAd = true;
    bool UsesBannerAd = false;
    bool IsInterstitialRepeatable = true;
    std::string androidAdUnitId;
    std::string iosAdUnitId;  // not used
    std::vector<std::string> testDevicesIds;
    float totalTimeToWaitForAdLoad = 3;  // seconds the show loop waits for a load

    std::string unifiedAdUnitId;  // the unit in use, set from androidAdUnitId before the first frame
    float checkInterval = 0.5f;   // seconds between the show loop's looks
    std::optional<platform::AdSize> bannerAdSize;  // none: the SDK's standard banner
    platform::AdPosition bannerAdPosition = platform::AdPosition::Top;
    platform::WaitSeconds waitTimer{0};  // the show loop's one wait, made before the first frame
    std::unique_ptr<BannerAdMananger> banner;
    std::unique_ptr<InterstitialAdManager> interstitial;
    AdmobData data;
    static constexpr const char* dataFilename = "admob.dat";

    AdmobController();
    ~AdmobController() override;

    // Asks for an ad of type; afterAd (may be empty) runs when it has ended, or at once when none
    // will be shown. None gives false and runs nothing. The manager of the type must exist.
    bool Show(AdType type, std::function<void()> afterAd);
    // Stores the banner's size and position; an existing banner view is dropped, the next banner
    // request makes one with them.
    void ConfigureBanner(platform::AdSize adSize, platform::AdPosition adPosition);
    // Restarts the delay now.
    void Delay();
    void AfterAdClose(AdType adType);
    // Adds every test device id to the request.
    void ConfigureAd(platform::AdRequestBuilder& builder) const;
    // Whether more than delayBetweenAds minutes have passed since the stored time (a stored time
    // outside the calendar counts as long ago; a clock set back before it refuses). Logs
    // "Ads: Delay has not yet expired!" when not.
    bool HasDelayExpired();
    // Stores the current UTC time as the last ad's and saves the record.
    void MarkAdShown();

  protected:
    void Start() override;
    void Update() override;

  private:
    friend class InterstitialAdManager;
    friend class BannerAdMananger;
    // An ad object dropped from inside one of its own events lives until the next frame.
    void Retire(std::unique_ptr<platform::MobileAd> ad);
    std::vector<std::unique_ptr<platform::MobileAd>> retired;
};

// Handles the SDK's events of one ad type.
class AdmobController::AdsManager {
  public:
    explicit AdsManager(AdType type) : type(type) {}
    virtual ~AdsManager() = default;
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    AdType type;

    // Logs "HandleOnAdLeavingApplication".
    void HandleOnAdLeavingApplication();
    // Logs "HandleOnAdClosed", then AfterAdClose().
    void HandleOnAdClosed();
    // Logs "Ad failed to load with message: <message>" as an error; AfterAdClose() follows on the
    // next frame, so an SDK that reports the failure inside the load call does not recurse into it.
    void HandleOnAdFailedToLoad(const platform::AdFailedToLoadEventArgs& args);

    virtual void AfterAdClose() = 0;
    virtual void Clean() = 0;

  protected:
    virtual AdmobController& Parent() = 0;
    // Subscribes the three handlers to ad's events, for as long as the manager listens.
    void Listen(platform::MobileAd& ad);
    void StopListening();

  private:
    platform::Routine AfterFailedLoad();
    platform::Subscription failedToLoad, closed, leaving;
};

class AdmobController::InterstitialAdManager : public AdsManager {
  public:
    explicit InterstitialAdManager(AdmobController& parent);

    AdmobController* parent;
    std::function<void()> adCloseCallback;
    std::unique_ptr<platform::InterstitialAd> interstitial;

    // Makes the ad object (once) and loads it with a request carrying the test devices.
    void PrepareAd();
    // Starts the show loop when the delay has expired and ads are on (true); otherwise runs the
    // callback at once (it stays stored) and gives false.
    bool Show(std::function<void()> onEndCallback);
    // The show loop: looks every checkInterval seconds until the ad is loaded and shows it, or gives
    // up once more than totalTimeToWaitForAdLoad seconds have passed.
    platform::Routine TryShowAd();
    void AfterAdClose() override;
    void Clean() override;

  protected:
    AdmobController& Parent() override { return *parent; }
};

// Spelt as the game has always spelt it.
class AdmobController::BannerAdMananger : public AdsManager {
  public:
    explicit BannerAdMananger(AdmobController& parent);

    std::unique_ptr<platform::BannerView> banner;
    AdmobController* parent;
    std::function<void()> adCloseCallback;

    // Shows the banner (making and loading a view first) unless ads are off; banners ignore the delay.
    bool Show(std::function<void()> onEndCallback);
    void ConfigureBannerAd();
    void AfterAdClose() override;
    void Clean() override;

  protected:
    AdmobController& Parent() override { return *parent; }
};
