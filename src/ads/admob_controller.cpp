/*
 * Decides whether an ad may be shown and follows it from request to end. Show passes the caller's
 * callback to the manager for the ad type; a close, a failed load or a wait that runs out then
 * leads to that manager's AfterAdClose, which stamps the time, runs the callback and, for a
 * repeatable interstitial, loads the next ad. Start has to come first, as it creates the managers
 * and loads the stored time that the delay is measured from. Ads dropped by Clean are parked in
 * retired until Update destroys them, because an ad may still be inside its own event.
 */
#include "ads/admob_controller.h"

#include <cassert>

#include "persistence/data_manager.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace Log = platform::Log;

// ---------------------------------------------------------------- AdmobController

AdmobController::AdmobController() = default;

// Clean ends the subscriptions while the managers still exist, since the event handlers hold
// pointers to them.
AdmobController::~AdmobController() {
    if (interstitial) interstitial->Clean();
    if (banner) banner->Clean();
}

void AdmobController::Start() {
    // Must be set before the managers are made: the interstitial manager requests its first ad
    // from its own constructor.
    unifiedAdUnitId = androidAdUnitId;
    if (UsesInterstitialAd) {
        waitTimer = platform::WaitSeconds{checkInterval};
        interstitial = std::make_unique<InterstitialAdManager>(*this);
    }
    if (UsesBannerAd) banner = std::make_unique<BannerAdMananger>(*this);
    TALMO::DataManager* store = TALMO::DataManager::Instance();
    assert(store && "AdmobController: the scene needs a DataManager before the ad controllers");
    // Without a store or a saved record the data starts from its defaults. The null test remains
    // because assert vanishes in release builds.
    std::optional<AdmobData> loaded = store ? store->Load<AdmobData>(dataFilename) : std::nullopt;
    data = loaded ? *loaded : AdmobData{};
}

// Runs outside the ads' own events, so objects retired inside one can be destroyed here.
void AdmobController::Update() { retired.clear(); }

bool AdmobController::Show(AdType type, std::function<void()> afterAd) {
    switch (type) {
        case AdType::Interstitial:
            assert(interstitial && "AdmobController::Show: UsesInterstitialAd is off");
            return interstitial && interstitial->Show(std::move(afterAd));
        case AdType::Banner:
            assert(banner && "AdmobController::Show: UsesBannerAd is off");
            return banner && banner->Show(std::move(afterAd));
        case AdType::None:
            break;
    }
    return false;
}

void AdmobController::ConfigureBanner(platform::AdSize adSize, platform::AdPosition adPosition) {
    bannerAdSize = adSize;
    bannerAdPosition = adPosition;
    // Size and position are handed over when a view is created, so an existing view would keep the
    // old ones.
    if (banner) banner->Clean();
}

void AdmobController::Delay() { MarkAdShown(); }

void AdmobController::AfterAdClose(AdType) { MarkAdShown(); }

void AdmobController::ConfigureAd(platform::AdRequestBuilder& builder) const {
    for (const std::string& id : testDevicesIds) builder.AddTestDevice(id);
}

// The comparison is strict: with a delay of 3, 180 seconds give 3.0 minutes and are refused, while
// 200 seconds give about 3.3 and pass.
bool AdmobController::HasDelayExpired() {
    const double minutes =
        platform::SecondsBetweenTicks(data.lastViewAdDateTicks, platform::UtcClock::UtcNowTicks()) / 60.0;
    if (minutes > static_cast<double>(delayBetweenAds)) return true;
    Log::Info("Ads: Delay has not yet expired!");
    return false;
}

// The time in memory changes first, so the delay holds for this session even when there is no
// store to save it.
void AdmobController::MarkAdShown() {
    data.lastViewAdDateTicks = platform::UtcClock::UtcNowTicks();
    if (TALMO::DataManager* store = TALMO::DataManager::Instance())
        store->Save(dataFilename, data);
    else
        Log::Error("AdmobController: no DataManager in the scene; the time of the last ad is not saved");
}

void AdmobController::Retire(std::unique_ptr<platform::MobileAd> ad) {
    if (ad) retired.push_back(std::move(ad));
}

// ---------------------------------------------------------------- AdsManager

void AdmobController::AdsManager::HandleOnAdLeavingApplication() {
    Log::Info("HandleOnAdLeavingApplication");
}

void AdmobController::AdsManager::HandleOnAdClosed() {
    Log::Info("HandleOnAdClosed");
    AfterAdClose();
}

void AdmobController::AdsManager::HandleOnAdFailedToLoad(const platform::AdFailedToLoadEventArgs& args) {
    Log::Error("Ad failed to load with message: " + args.Message);
    // Handled like a close, a frame later: a repeatable interstitial asks for a new ad there, and an
    // SDK that reported inside LoadAd is not re-entered from its own call.
    Parent().StartRoutine(AfterFailedLoad());
}

platform::Routine AdmobController::AdsManager::AfterFailedLoad() {
    co_await platform::NextFrame{};
    AfterAdClose();
}

// The handlers capture this and the three fields hold the subscriptions of one ad, so
// StopListening has to run before that ad is replaced or dropped.
void AdmobController::AdsManager::Listen(platform::MobileAd& ad) {
    failedToLoad = ad.OnAdFailedToLoad.Subscribe(
        [this](const platform::AdFailedToLoadEventArgs& args) { HandleOnAdFailedToLoad(args); });
    closed = ad.OnAdClosed.Subscribe([this] { HandleOnAdClosed(); });
    leaving = ad.OnAdLeavingApplication.Subscribe([this] { HandleOnAdLeavingApplication(); });
}

void AdmobController::AdsManager::StopListening() {
    failedToLoad.Reset();
    closed.Reset();
    leaving.Reset();
}

// ---------------------------------------------------------------- InterstitialAdManager

AdmobController::InterstitialAdManager::InterstitialAdManager(AdmobController& parent)
    : AdsManager(AdType::Interstitial), parent(&parent) {
    // Loading starts at once, so an ad may be ready by the first Show.
    PrepareAd();
}

// An existing ad object is loaded again rather than replaced; to get a new one, call Clean first.
// Listen comes before LoadAd so that a failure reported inside the load call is heard.
void AdmobController::InterstitialAdManager::PrepareAd() {
    if (!interstitial) {
        interstitial = platform::MobileAdsSdk::Current().CreateInterstitial(parent->unifiedAdUnitId);
        Listen(*interstitial);
    }
    platform::AdRequestBuilder builder;
    parent->ConfigureAd(builder);
    interstitial->LoadAd(builder.Build());
}

bool AdmobController::InterstitialAdManager::Show(std::function<void()> onEndCallback) {
    // There is one slot, so a new request replaces a callback that is still waiting.
    adCloseCallback = std::move(onEndCallback);
    if (parent->HasDelayExpired() && parent->AdsEnabled) {
        parent->StartRoutine(TryShowAd());
        // True means only that the show loop has started; it may still give up without an ad.
        return true;
    }
    if (adCloseCallback) adCloseCallback();
    return false;
}

platform::Routine AdmobController::InterstitialAdManager::TryShowAd() {
    if (!interstitial) co_return;
    Log::Info("Entering show interstitial loop");
    float passedTime = 0;
    while (interstitial) {  // (a close in between may have dropped the ad object)
        if (interstitial->IsLoaded()) {
            Log::Info("Showing interstitial ad");
            interstitial->Show();  // what follows comes through the closed event
            co_return;
        }
        const platform::WaitSeconds wait = parent->waitTimer;  // the controller's one wait
        co_await wait;
        passedTime += parent->checkInterval;  // the nominal interval, not the time measured
        // With an interval of 0.5 and a limit of 3, the sum reaches 3.0 after six waits, which is
        // not over the limit. The loop looks once more and gives up after the seventh wait, at
        // 3.5.
        if (passedTime > parent->totalTimeToWaitForAdLoad) {
            // Giving up takes the same path as a close, so the caller's callback still runs and a
            // repeatable interstitial gets a fresh ad.
            AfterAdClose();
            co_return;
        }
    }
}

void AdmobController::InterstitialAdManager::AfterAdClose() {
    // Stamped before the callback runs, so a request made inside it is measured against this ad.
    parent->MarkAdShown();
    if (adCloseCallback) {
        // Taken out before it runs, so a request made from inside it keeps its own callback.
        std::function<void()> callback = std::move(adCloseCallback);
        // A moved-from std::function may hold anything, so it is emptied explicitly; the code
        // below relies on it being set only by a new request.
        adCloseCallback = nullptr;
        callback();
    }
    if (parent->IsInterstitialRepeatable) {
        // A request made from inside the callback waits on the fresh ad with its own callback.
        std::function<void()> requestedMeanwhile = std::move(adCloseCallback);
        // Clean empties both the ad pointer and the callback slot. The first makes PrepareAd
        // create a new object; the second is why the callback was set aside.
        Clean();
        PrepareAd();
        adCloseCallback = std::move(requestedMeanwhile);
    }
}

// Unsubscribes before Destroy, so events raised by the teardown do not reach this manager. Moving
// the pointer out leaves it null, which the show loop and PrepareAd both test.
void AdmobController::InterstitialAdManager::Clean() {
    if (!interstitial) return;
    StopListening();
    adCloseCallback = nullptr;
    interstitial->Destroy();
    parent->Retire(std::move(interstitial));  // this may run inside one of the ad's own events
}

// ---------------------------------------------------------------- BannerAdMananger

AdmobController::BannerAdMananger::BannerAdMananger(AdmobController& parent)
    : AdsManager(AdType::Banner), parent(&parent) {}

bool AdmobController::BannerAdMananger::Show(std::function<void()> onEndCallback) {
    // With ads off the callback runs once and is not stored, so a later close cannot run it again.
    if (!parent->AdsEnabled) {
        if (onEndCallback) onEndCallback();
        return false;
    }
    adCloseCallback = std::move(onEndCallback);
    // A view that already exists is shown again without a new load.
    if (banner)
        banner->Show();
    else
        ConfigureBannerAd();
    return true;
}

void AdmobController::BannerAdMananger::ConfigureBannerAd() {
    // Coming from Show there is no view, so Clean returns at once and the callback just stored
    // survives. Called while a view exists, it would clear that callback as well.
    Clean();
    banner = platform::MobileAdsSdk::Current().CreateBanner(
        parent->unifiedAdUnitId, parent->bannerAdSize.value_or(platform::AdSize::Banner()),
        parent->bannerAdPosition);
    platform::AdRequestBuilder builder;
    parent->ConfigureAd(builder);
    // Subscribed before the load, so a failure reported during LoadAd is not missed.
    Listen(*banner);
    banner->LoadAd(builder.Build());
}

void AdmobController::BannerAdMananger::AfterAdClose() {
    // Both ad types share one stored time, so a closed banner also puts off the next interstitial.
    parent->MarkAdShown();
    if (adCloseCallback) adCloseCallback();  // kept: a banner may close again
}

// Without a view this does nothing, not even clear the callback. Otherwise the pointer ends up
// null and the next Show builds a view with the current size and position.
void AdmobController::BannerAdMananger::Clean() {
    if (!banner) return;
    StopListening();
    adCloseCallback = nullptr;
    banner->Hide();
    banner->Destroy();
    parent->Retire(std::move(banner));
}
