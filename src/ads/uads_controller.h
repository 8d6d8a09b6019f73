// Full-screen video ads from the video ad service (platform::VideoAdsService): a plain video after
// each game, and a rewarded video that doubles the points of the game just played. A minimum interval
// in seconds holds between plain videos (and rewarded ones when so set); the time of the last ad is
// stored in the save record (timeTicksFromLastAdShown, UTC ticks) so that it holds across restarts.
//
// The controller registers itself as the one reachable instance when created (a live earlier one is
// kept); the static entry points act on that instance.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/scene.h"

using platform::AdShowResult;

class UAdsController : public platform::Component {
  public:
    using Callback = std::function<void(AdShowResult)>;

    // Authored settings.
    float timeBetweenAds = 90;  // seconds between ads; 0 turns the interval off, and its saving
    bool applyTimeLimitationToAdRewards = false;
    std::string androidGameId;
    std::string iosGameId;  // not used
    static constexpr const char* rewardPlacementId = "rewardedVideo";
    static constexpr const char* videoPlacementId = "video";

    Callback currentAdCallback;      // the caller waiting for the ad being shown; none when none waits
    int64_t timeLastAdShownUTC = 0;  // when the last ad ended, as UTC ticks

    UAdsController();
    ~UAdsController() override;

    // The registered instance, or null.
    static UAdsController* Instance();

    // A plain video for the registered instance (ShowInterstitialAd). True when a video is being
    // shown: the callback gets its result later. False when none will be (interval not passed, or no
    // video ready after the readiness checks): the callback is not called, so a caller that wants a
    // fallback (the interstitial) can act on false. Throws std::logic_error without an instance.
    static bool ShowVideo(Callback callback, bool retry);
    // A rewarded video for the registered instance (ShowRewardAd). True when one is being shown; the
    // callback gets Finished, Skipped or Failed later. False when none will be: the callback has then
    // been answered Failed at once, so the caller can tell the player the reward is unavailable.
    // Throws std::logic_error without an instance or without a callback.
    static bool ShowAdForReward(Callback callback, bool retry);
    // Whether a rewarded video could be shown now (ready, and not held back by the interval), for a
    // screen that offers the reward only when it can be had.
    static bool IsRewardedVideoAvailable();

    bool ShowInterstitialAd(Callback callback, bool retry);
    bool ShowRewardAd(Callback callback, bool retry);
    // Shows placementId when the service says it is ready, checking once more at once when retry is
    // set. True when shown; otherwise the callback stays stored and is not called.
    bool Internal_ShowAd(Callback callback, const std::string& placementId, bool retry);
    // The service's result: answers the waiting caller, then records the time of this ad.
    void HandleShowResult(AdShowResult result);
    // Whether timeBetweenAds seconds have passed since the last ad (a stored time outside the calendar
    // counts as long ago; a clock set back before it allows nothing).
    bool CanAdBeShown() const;

  protected:
    void Awake() override;
    void Start() override;

  private:
    static inline UAdsController* instance = nullptr;
    // Held by every result callback given to the service: a result that arrives after this
    // controller is gone (the scene reloaded) reaches nobody.
    std::shared_ptr<UAdsController*> self;
};
