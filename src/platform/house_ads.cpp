#include "platform/house_ads.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"

namespace platform {

// ---------------------------------------------------------------- mobile ad objects

struct HouseAds::MobileAdState {
    enum class Load { Idle, Loading, Loaded };
    HouseAds* owner = nullptr;  // null once destroyed or once the house ads are gone
    uint64_t serial = 0;
    MobileAd* events = nullptr;
    bool banner = false;
    Load load = Load::Idle;
    double remaining = 0;
    bool visible = false;  // banners
    AdSize size;
    AdPosition position = AdPosition::Top;

    void Register(HouseAds& ads, MobileAd& ad) {
        owner = &ads;
        serial = ads.nextSerial++;
        events = &ad;
        ads.mobileAds.push_back(this);
    }
    void Forget() {
        if (!owner) return;
        std::erase(owner->mobileAds, this);
        if (owner->screenAd == serial) {  // destroyed while on the view: it goes without a word
            owner->screen.reset();
            owner->screenEnd = nullptr;
            owner->screenAd = 0;
        }
        owner = nullptr;
    }
    void StartLoad() {
        if (!owner || !owner->config.enabled) return;  // turned off: nothing ever loads
        load = Load::Loading;
        remaining = owner->config.loadSeconds;
    }
};

class HouseAds::Interstitial : public InterstitialAd, public MobileAdState {
  public:
    explicit Interstitial(HouseAds& ads) { Register(ads, *this); }
    ~Interstitial() override { Forget(); }
    void LoadAd(const AdRequest&) override { StartLoad(); }
    void Destroy() override { Forget(); }
    bool IsLoaded() const override { return owner && load == Load::Loaded; }
    void Show() override {
        if (!IsLoaded()) return;
        load = Load::Idle;
        HouseAds& ads = *owner;
        const uint64_t id = serial;
        auto closed = [&ads, id](AdShowResult) {
            ads.WithAd(id, [](MobileAdState& ad) { ad.events->OnAdClosed.Invoke(); });
        };
        // Another ad on the view, or a failure to play: used up and closed at once.
        if (ads.screen || ads.Draw01(ads.config.failureRate)) {
            ads.Later([closed] { closed(AdShowResult::Failed); });
            return;
        }
        ads.StartScreen(Kind::Interstitial, closed);
        ads.screenAd = id;
    }
};

class HouseAds::Banner : public BannerView, public MobileAdState {
  public:
    Banner(HouseAds& ads, AdSize bannerSize, AdPosition bannerPosition) {
        banner = true;
        size = bannerSize;
        position = bannerPosition;
        Register(ads, *this);
    }
    ~Banner() override { Forget(); }
    void LoadAd(const AdRequest&) override { StartLoad(); }
    void Destroy() override { Forget(); }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
};

class HouseAds::Sdk : public MobileAdsSdk {
  public:
    explicit Sdk(HouseAds& ads) : ads(ads) {}
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<Interstitial>(ads);
    }
    std::unique_ptr<BannerView> CreateBanner(const std::string&, AdSize size, AdPosition position) override {
        return std::make_unique<Banner>(ads, size, position);
    }

  private:
    HouseAds& ads;
};

// ---------------------------------------------------------------- videos

class HouseAds::VideoService : public VideoAdsService {
  public:
    explicit VideoService(HouseAds& ads) : ads(ads) {}

    bool IsTestMode() const override { return ads.config.testMode; }

    void Initialize(const std::string&, bool) override {
        if (initialized) return;  // again: nothing changes
        initialized = true;
        for (Placement& p : placements) Load(p, 0);
    }

    bool IsReady(const std::string& placementId) const override {
        const Placement* p = Find(placementId);
        return p && p->state == State::Ready && !ads.screen;
    }

    void Show(const std::string& placementId, ShowOptions options) override {
        std::function<void(AdShowResult)> callback = std::move(options.resultCallback);
        auto answer = [callback](AdShowResult result) {
            if (callback) callback(result);
        };
        Placement* p = Find(placementId);
        if (!p || !IsReady(placementId)) {
            ads.Later([answer] { answer(AdShowResult::Failed); });
            return;
        }
        if (ads.Draw01(ads.config.failureRate)) {
            Load(*p, 0);
            ads.Later([answer] { answer(AdShowResult::Failed); });
            return;
        }
        p->state = State::Idle;
        const size_t index = static_cast<size_t>(p - placements.data());
        ads.StartScreen(placementId == "rewardedVideo" ? Kind::RewardedVideo : Kind::Video,
                        [this, index, answer](AdShowResult result) {
                            Load(placements[index], 0);  // the next video loads once this one is gone
                            answer(result);
                        });
    }

    void Step(double dt) {
        for (Placement& p : placements) {
            if (p.state != State::Loading) continue;
            p.remaining -= dt;
            if (p.remaining > 0) continue;
            if (ads.Draw01(ads.config.fillRate))
                p.state = State::Ready;
            else
                Load(p, ads.config.retrySeconds);  // no fill: try again a while later
        }
    }

  private:
    enum class State { Idle, Loading, Ready };
    struct Placement {
        std::string id;
        State state = State::Idle;
        double remaining = 0;
    };

    void Load(Placement& p, double after) {
        if (!initialized || !ads.config.enabled) return;
        p.state = State::Loading;
        p.remaining = after + ads.config.loadSeconds;
    }
    Placement* Find(const std::string& id) {
        for (Placement& p : placements)
            if (p.id == id) return &p;
        return nullptr;
    }
    const Placement* Find(const std::string& id) const { return const_cast<VideoService*>(this)->Find(id); }

    HouseAds& ads;
    bool initialized = false;
    std::vector<Placement> placements{{"video"}, {"rewardedVideo"}};
};

// ---------------------------------------------------------------- HouseAds

HouseAds::HouseAds(HouseAdsConfig config)
    : config(std::move(config)),
      random(this->config.seed),
      videos(std::make_unique<VideoService>(*this)),
      sdk(std::make_unique<Sdk>(*this)) {}

HouseAds::~HouseAds() {
    for (MobileAdState* ad : mobileAds) ad->owner = nullptr;
}

VideoAdsService& HouseAds::Videos() { return *videos; }
MobileAdsSdk& HouseAds::Mobile() { return *sdk; }

bool HouseAds::CanClose() const { return screen && screen->elapsed >= screen->closableAfter; }

Rect HouseAds::CloseButton() { return {{740, 1690}, {1040, 1830}}; }

bool HouseAds::Draw01(double share) {
    if (share >= 1) return true;
    if (share <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(random) < share;
}

void HouseAds::Later(std::function<void()> action) { queued.push_back(std::move(action)); }

void HouseAds::StartScreen(Kind kind, std::function<void(AdShowResult)> onEnd) {
    OnScreen s;
    s.kind = kind;
    switch (kind) {
        case Kind::Video:
            s.length = config.videoSeconds;
            s.closableAfter = config.videoSkippableAfter;
            break;
        case Kind::RewardedVideo:
            s.length = config.rewardedSeconds;
            s.closableAfter = 0;
            break;
        case Kind::Interstitial:
            s.length = config.interstitialSeconds;
            s.closableAfter = config.interstitialClosableAfter;
            break;
    }
    screen = s;
    screenEnd = std::move(onEnd);
    screenAd = 0;
}

void HouseAds::EndScreen(AdShowResult result, bool now) {
    std::function<void(AdShowResult)> end = std::move(screenEnd);
    screenEnd = nullptr;
    screen.reset();
    screenAd = 0;
    if (!end) return;
    if (now)
        end(result);
    else
        Later([end, result] { end(result); });
}

void HouseAds::WithAd(uint64_t serial, const std::function<void(MobileAdState&)>& action) {
    for (MobileAdState* ad : mobileAds)
        if (ad->serial == serial) return action(*ad);
}

void HouseAds::StepMobileAds(double dt) {
    // The serials first: a report may destroy ads or make new ones.
    std::vector<uint64_t> due;
    for (MobileAdState* ad : mobileAds) {
        if (ad->load != MobileAdState::Load::Loading) continue;
        ad->remaining -= dt;
        if (ad->remaining <= 0) due.push_back(ad->serial);
    }
    for (uint64_t serial : due) {
        WithAd(serial, [this](MobileAdState& ad) {
            if (Draw01(config.fillRate)) {
                ad.load = MobileAdState::Load::Loaded;
                ad.events->OnAdLoaded.Invoke();
            } else {
                ad.load = MobileAdState::Load::Idle;
                ad.events->OnAdFailedToLoad.Invoke(AdFailedToLoadEventArgs{"No fill"});
            }
        });
    }
}

void HouseAds::StepFrame(float dt) {
    std::vector<std::function<void()>> now;
    now.swap(queued);
    for (auto& action : now) action();
    videos->Step(dt);
    StepMobileAds(dt);
    if (screen) {
        screen->elapsed += dt;
        if (screen->elapsed >= screen->length) EndScreen(AdShowResult::Finished, true);
    }
}

void HouseAds::Press(Vec2 point) {
    if (!screen) return;
    if (CloseButton().Contains(point)) {
        Back();
    } else if (screen->kind == Kind::Interstitial && screenAd != 0) {
        const uint64_t id = screenAd;
        Later([this, id] {
            WithAd(id, [](MobileAdState& ad) { ad.events->OnAdLeavingApplication.Invoke(); });
        });
    }
}

void HouseAds::Back() {
    if (!CanClose()) return;
    EndScreen(screen->elapsed >= screen->length ? AdShowResult::Finished : AdShowResult::Skipped, false);
}

// ---------------------------------------------------------------- the picture

namespace {

void AddQuad(DrawList& list, Vec2 center, Vec2 size, Color color) {
    DrawItem item;
    item.space = DrawSpace::Canvas;
    item.center = {center.x, center.y, 0};
    item.size = size;
    item.color = color;
    list.Add(item);
}

void AddText(DrawList& list, std::string_view text, Vec2 center, float em, Color color, float alignX = 0.5f) {
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.space = DrawSpace::Canvas;
    item.center = {center.x, center.y, 0};
    item.size = {1, 1};
    item.textScale = em / Font::kPixelSize;
    item.color = color;
    item.text = text;
    item.alignX = alignX;
    list.Add(item);
}

// Where a banner of the size in dp sits on the canvas (a 360 dp wide screen: 3 canvas units a dp).
Vec2 BannerCenter(AdPosition position, Vec2 size) {
    const float left = size.x / 2, right = kCanvasSize.x - size.x / 2;
    const float bottom = size.y / 2, top = kCanvasSize.y - size.y / 2;
    const float midX = kCanvasSize.x / 2, midY = kCanvasSize.y / 2;
    switch (position) {
        case AdPosition::Top:
            return {midX, top};
        case AdPosition::Bottom:
            return {midX, bottom};
        case AdPosition::TopLeft:
            return {left, top};
        case AdPosition::TopRight:
            return {right, top};
        case AdPosition::BottomLeft:
            return {left, bottom};
        case AdPosition::BottomRight:
            return {right, bottom};
        case AdPosition::Center:
            return {midX, midY};
    }
    return {midX, top};
}

constexpr Color kGold{1.0f, 0.80f, 0.25f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDim{0.75f, 0.78f, 0.85f, 1};

}  // namespace

void HouseAds::Draw(DrawList& list) const {
    for (const MobileAdState* ad : mobileAds) {
        if (!ad->banner || !ad->visible || ad->load != MobileAdState::Load::Loaded) continue;
        const Vec2 size{static_cast<float>(ad->size.width) * 3, static_cast<float>(ad->size.height) * 3};
        const Vec2 center = BannerCenter(ad->position, size);
        AddQuad(list, center, size, {0.10f, 0.12f, 0.22f, 0.95f});
        AddText(list, config.title, center, size.y * 0.45f, kGold);
    }
    if (!screen) return;
    const OnScreen& s = *screen;
    const int left = static_cast<int>(std::ceil(std::max(0.0, s.length - s.elapsed)));
    const int toClose = static_cast<int>(std::ceil(std::max(0.0, s.closableAfter - s.elapsed)));

    AddQuad(list, kCanvasSize * 0.5f, kCanvasSize, {0.03f, 0.04f, 0.09f, 1});  // opaque, as an ad is
    AddText(list, config.testMode ? "TEST AD" : "AD", {60, 1760}, 44, kDim, 0);
    AddText(list, config.title, {540, 1300}, 150, kGold);
    AddText(list, "Break the blocks.", {540, 1130}, 64, kWhite);
    AddText(list, "Beat your best!", {540, 1040}, 64, kWhite);
    // A row of blocks as the game draws them, health numbers on top.
    static constexpr Color kBlocks[] = {
        {0.95f, 0.35f, 0.35f, 1}, {0.35f, 0.75f, 0.95f, 1}, {0.45f, 0.9f, 0.45f, 1}, {0.95f, 0.7f, 0.3f, 1}};
    static constexpr std::string_view kHealth[] = {"48", "12", "7", "150"};
    for (int i = 0; i < 4; ++i) {
        const Vec2 at{165.0f + 250.0f * static_cast<float>(i), 760};
        AddQuad(list, at, {220, 220}, kBlocks[i]);
        AddText(list, kHealth[i], at, 90, kWhite);
    }
    // The ship firing up at them: wings, hull, canopy and a few shots.
    AddQuad(list, {540, 400}, {200, 40}, {0.30f, 0.55f, 0.95f, 1});
    AddQuad(list, {540, 425}, {70, 120}, {0.55f, 0.75f, 1.0f, 1});
    AddQuad(list, {540, 445}, {30, 40}, {0.9f, 0.95f, 1.0f, 1});
    for (int i = 0; i < 3; ++i) AddQuad(list, {540, 520.0f + 60.0f * static_cast<float>(i)}, {12, 30}, kGold);
    AddText(list, "Play now - it's free", {540, 250}, 52, kDim);

    switch (s.kind) {
        case Kind::Video:
            countdown = "Video ends in " + std::to_string(left);
            break;
        case Kind::RewardedVideo:
            countdown = "Reward in " + std::to_string(left);
            break;
        case Kind::Interstitial:
            countdown = "Closes in " + std::to_string(left);
            break;
    }
    AddText(list, countdown, {540, 130}, 56, kWhite);

    if (s.kind == Kind::Video)
        button = CanClose() ? "Skip >" : "Skip in " + std::to_string(toClose);
    else if (s.kind == Kind::RewardedVideo)
        button = "Close";
    else
        button = CanClose() ? "Close X" : std::to_string(toClose);
    const Rect b = CloseButton();
    AddQuad(list, b.Center(), b.Size(), {1, 1, 1, CanClose() ? 0.92f : 0.35f});
    AddText(list, button, b.Center(), 52, {0.05f, 0.06f, 0.12f, 1});
}

}  // namespace platform
