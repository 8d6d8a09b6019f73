/*
 * Carries a request for a video from the static entry points through the interval and readiness
 * checks to the video ad service, and brings the result back to the caller. Plain and rewarded
 * videos share one callback slot and one time stamp, so either kind restarts the interval. Start
 * has to run before the first request, as it initializes the service and loads the stored time.
 */
#include "ads/uads_controller.h"

#include <stdexcept>

#include "persistence/data_manager.h"
#include "platform/clock.h"
#include "platform/log.h"

UAdsController::UAdsController() : self(std::make_shared<UAdsController*>(this)) {}

UAdsController::~UAdsController() {
    // A second controller that was never registered must leave the registered one in place when it
    // goes.
    if (instance == this) instance = nullptr;
    *self = nullptr;
}

UAdsController* UAdsController::Instance() { return instance; }

void UAdsController::Awake() {
    if (!instance) instance = this;  // a live earlier instance is kept
}

void UAdsController::Start() {
    platform::VideoAdsService& service = platform::VideoAdsService::Current();
    if (service.IsTestMode()) platform::Log::Warning("Ads are in test mode!");
    service.Initialize(androidGameId, false);
    timeLastAdShownUTC = TALMO::DataManager::StoredData().timeTicksFromLastAdShown;
}

bool UAdsController::ShowVideo(Callback callback, bool retry) {
    if (!instance)
        throw std::logic_error("UAdsController::ShowVideo: there is no UAdsController in the scene");
    return instance->ShowInterstitialAd(std::move(callback), retry);
}

bool UAdsController::ShowAdForReward(Callback callback, bool retry) {
    if (!instance)
        throw std::logic_error("UAdsController::ShowAdForReward: there is no UAdsController in the scene");
    if (!callback)
        throw std::logic_error("UAdsController::ShowAdForReward: a rewarded video needs a callback");
    return instance->ShowRewardAd(std::move(callback), retry);
}

bool UAdsController::IsRewardedVideoAvailable() {
    if (!instance) return false;
    if (instance->applyTimeLimitationToAdRewards && !instance->CanAdBeShown()) return false;
    return platform::VideoAdsService::Current().IsReady(rewardPlacementId);
}

bool UAdsController::ShowInterstitialAd(Callback callback, bool retry) {
    if (!CanAdBeShown()) return false;
    return Internal_ShowAd(std::move(callback), videoPlacementId, retry);
}

bool UAdsController::ShowRewardAd(Callback callback, bool retry) {
    if (applyTimeLimitationToAdRewards && !CanAdBeShown()) {
        if (callback) callback(AdShowResult::Failed);
        return false;
    }
    // Kept aside: when no video is ready the caller is answered, not left waiting for nothing.
    Callback answer = callback;
    if (Internal_ShowAd(std::move(callback), rewardPlacementId, retry)) return true;
    // Clearing comes before the answer: a new request made from inside answer stores its own
    // callback, which a later clearing would wipe.
    currentAdCallback = nullptr;  // nothing is shown: no result will come for it
    if (answer) answer(AdShowResult::Failed);
    return false;
}

bool UAdsController::Internal_ShowAd(Callback callback, const std::string& placementId, bool retry) {
    platform::VideoAdsService& service = platform::VideoAdsService::Current();
    // Stored before Show, so the result finds its caller however soon the service reports it.
    currentAdCallback = std::move(callback);
    // With retry set, readiness is tested twice: the first miss gets past the return because
    // checkAgain is true, the loop step clears it, and the second miss returns false.
    for (bool checkAgain = retry;; checkAgain = false) {
        if (service.IsReady(placementId)) {
            std::weak_ptr<UAdsController*> alive = self;
            service.Show(placementId, {.resultCallback = [alive](AdShowResult result) {
                             if (auto owner = alive.lock(); owner && *owner)
                                 (*owner)->HandleShowResult(result);
                         }});
            return true;
        }
        if (!checkAgain) return false;  // one more look at once, with no waiting
    }
}

void UAdsController::HandleShowResult(AdShowResult result) {
    // Taken out before the call, so a request made from inside the callback keeps its own.
    Callback callback = std::move(currentAdCallback);
    currentAdCallback = nullptr;
    if (callback) callback(result);
    // Finished, skipped and failed results alike restart the interval, which counts from the end
    // of the ad.
    timeLastAdShownUTC = platform::UtcClock::UtcNowTicks();
    TALMO::DataManager::StoredData().timeTicksFromLastAdShown = timeLastAdShownUTC;
    if (timeBetweenAds > 0) TALMO::DataManager::Instance()->Save();
}

bool UAdsController::CanAdBeShown() const {
    // With an interval of 90, an ad that ended 60 seconds ago blocks the next one; at exactly 90
    // seconds it is allowed.
    const double seconds =
        platform::SecondsBetweenTicks(timeLastAdShownUTC, platform::UtcClock::UtcNowTicks());
    return seconds >= static_cast<double>(timeBetweenAds);
}
