// House ads: local implementations of both ad services (platform/ads.h) that behave as an ad SDK
// does, for a build with no ad network. What they show is an ad for the game itself.
//
// FEATURES: a load takes loadSeconds of game time; a share fillRate of loads finds an ad (the others
// fail with "No fill"; an unfilled video placement tries again after retrySeconds); a share
// failureRate of shown ads fails to play (a video reports Failed, an interstitial closes at once).
// A shown ad covers the view with a countdown: the plain video can be skipped once
// videoSkippableAfter seconds have played (Skipped), the rewarded one closed at any time (Skipped
// before its end), the interstitial closed after interstitialClosableAfter seconds; each ends by
// itself when its countdown runs out (Finished, or closed). A banner view shows as a strip at its
// position. Turned off (enabled false), nothing ever loads and no video is ever ready.
// Everything is reported while the frame services step, never inside the call that asked.
//
// LIMITATIONS: one full-screen ad at a time (a video asked for while another ad shows fails; an
// interstitial shown then closes at once). Presses on the ad other than its button are ignored, except
// that one on an interstitial's body raises its leaving-application event. Escape is the button.
//
// Use: make one HouseAds, install Videos() and Mobile(), and give it to the desktop backend as its
// ScreenOverlay, which draws it and hands it presses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/frame_services.h"
#include "platform/screen_overlay.h"
#include "platform/ui.h"

namespace platform {

struct HouseAdsConfig {
    bool enabled = true;
    bool testMode = false;  // what VideoAdsService::IsTestMode reports; the ads say "TEST AD"
    double loadSeconds = 1.5;
    double fillRate = 1;
    double failureRate = 0;
    double retrySeconds = 5;
    double videoSeconds = 12, videoSkippableAfter = 5;
    double rewardedSeconds = 15;
    double interstitialSeconds = 6, interstitialClosableAfter = 2;
    uint64_t seed = 1;                // of the draws against fillRate and failureRate
    std::string title = "BLOCKFALL";  // the game the house ad is for
};

class HouseAds : public FrameService, public ScreenOverlay {
  public:
    enum class Kind { Video, RewardedVideo, Interstitial };
    // The full-screen ad on the view.
    struct OnScreen {
        Kind kind = Kind::Video;
        double elapsed = 0, length = 0;
        double closableAfter = 0;  // seconds played before its button works
    };

    explicit HouseAds(HouseAdsConfig config);
    ~HouseAds() override;

    VideoAdsService& Videos();
    MobileAdsSdk& Mobile();
    const HouseAdsConfig& Config() const { return config; }

    // The full-screen ad showing, if any.
    const std::optional<OnScreen>& Screen() const { return screen; }
    bool CanClose() const;
    // The skip / close button of the full-screen ad, in canvas units.
    static Rect CloseButton();

    void StepFrame(float dt) override;
    bool BlocksInput() const override { return screen.has_value(); }
    bool HidesView() const override { return screen.has_value(); }
    void Draw(DrawList& list) const override;
    void Press(Vec2 canvasPoint) override;
    // Escape does what the skip / close button does, once that works; before, it does nothing.
    void Back() override;

  private:
    class VideoService;
    class Sdk;
    class Interstitial;
    class Banner;
    struct MobileAdState;
    friend class VideoService;
    friend class Sdk;
    friend class Interstitial;
    friend class Banner;

    bool Draw01(double share);  // true with probability share
    void Later(std::function<void()> action);
    void StartScreen(Kind kind, std::function<void(AdShowResult)> onEnd);
    void EndScreen(AdShowResult result, bool now);
    void StepVideos(double dt);
    void StepMobileAds(double dt);
    // Runs action with the mobile ad of serial if it still exists.
    void WithAd(uint64_t serial, const std::function<void(MobileAdState&)>& action);

    HouseAdsConfig config;
    std::mt19937_64 random;
    std::unique_ptr<VideoService> videos;
    std::unique_ptr<Sdk> sdk;
    std::vector<MobileAdState*> mobileAds;  // live interstitials and banners, oldest first
    uint64_t nextSerial = 1;
    std::vector<std::function<void()>> queued;  // reports for the next step
    std::optional<OnScreen> screen;
    std::function<void(AdShowResult)> screenEnd;
    uint64_t screenAd = 0;  // serial of the interstitial on screen, 0 for a video

    // The picture's texts, kept so the draw list can point at them.
    mutable std::string headline, countdown, button;
};

}  // namespace platform
