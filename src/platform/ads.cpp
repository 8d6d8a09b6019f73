/*
 * Keeps one installed video service and one installed SDK as plain pointers it does not own, and
 * answers with a do-nothing fallback while a pointer is null. Current therefore gives a usable
 * object at any time, and callers need no null check. The choice is made on each Current call, so
 * an Install takes effect from the next one.
 */
#include "platform/ads.h"

namespace platform {
namespace {

VideoAdsService* installedVideo = nullptr;
MobileAdsSdk* installedSdk = nullptr;

// No ad network: nothing is ever ready, nothing ever loads.
class NoVideoAds : public VideoAdsService {
  public:
    bool IsTestMode() const override { return false; }
    void Initialize(const std::string&, bool) override {}
    bool IsReady(const std::string&) const override { return false; }
    void Show(const std::string&, ShowOptions options) override {
        // The result is reported inside the call itself, so a caller waiting for it is not left
        // hanging. An empty callback is skipped, because calling an empty std::function throws.
        if (options.resultCallback) options.resultCallback(AdShowResult::Failed);
    }
};

class NoInterstitial : public InterstitialAd {
  public:
    void LoadAd(const AdRequest&) override {}
    void Destroy() override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
};

class NoBanner : public BannerView {
  public:
    void LoadAd(const AdRequest&) override {}
    void Destroy() override {}
    void Show() override {}
    void Hide() override {}
};

class NoMobileAds : public MobileAdsSdk {
  public:
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<NoInterstitial>();
    }
    std::unique_ptr<BannerView> CreateBanner(const std::string&, AdSize, AdPosition) override {
        return std::make_unique<NoBanner>();
    }
};

}  // namespace

VideoAdsService::~VideoAdsService() {
    // Destroying a service that was already replaced must leave its successor installed.
    if (installedVideo == this) installedVideo = nullptr;
}

void VideoAdsService::Install(VideoAdsService* service) { installedVideo = service; }

VideoAdsService& VideoAdsService::Current() {
    static NoVideoAds* fallback = new NoVideoAds;  // never destroyed
    return installedVideo ? *installedVideo : *fallback;
}

MobileAdsSdk::~MobileAdsSdk() {
    if (installedSdk == this) installedSdk = nullptr;
}

void MobileAdsSdk::Install(MobileAdsSdk* sdk) { installedSdk = sdk; }

MobileAdsSdk& MobileAdsSdk::Current() {
    static NoMobileAds* fallback = new NoMobileAds;  // never destroyed
    return installedSdk ? *installedSdk : *fallback;
}

}  // namespace platform
