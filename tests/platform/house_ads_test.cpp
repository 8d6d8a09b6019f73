// The house-ad services: loads that take time, fill and failure shares, the countdown, skip and close,
// the interstitial's events, and input held by the ad while it covers the view.
#include "platform/house_ads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame_services.h"

using namespace platform;

namespace {

HouseAdsConfig Quick() {
    HouseAdsConfig c;
    c.loadSeconds = 1;
    c.retrySeconds = 2;
    c.videoSeconds = 10;
    c.videoSkippableAfter = 5;
    c.rewardedSeconds = 15;
    c.interstitialSeconds = 6;
    c.interstitialClosableAfter = 2;
    return c;
}

// Steps the services for seconds in frames of 0.1 s.
void Play(HouseAds& ads, double seconds) {
    for (long i = 0, n = std::lround(seconds * 10); i < n; ++i) ads.StepFrame(0.1f);
}

const Vec2 kButton = HouseAds::CloseButton().Center();
const Vec2 kBody{540, 900};

bool DrawsText(const HouseAds& ads, std::string_view text) {
    DrawList list;
    ads.Draw(list);
    for (const DrawItem& item : list.Items())
        if (item.kind == DrawItem::Kind::Text && item.text == text) return true;
    return false;
}

}  // namespace

TEST(HouseAdsTest, VideosLoadOverTimeAndEndFinishedSkippedOrFailed) {
    struct Case {
        const char* placement;
        double pressAt;  // seconds into the ad the button is pressed; past the end: never
        std::optional<AdShowResult> result;
        double endsAt;
        bool escape = false;  // Escape instead of the button
    } cases[] = {
        {"video", 3, AdShowResult::Finished, 10},  // too early to skip: the press does nothing
        {"video", 5, AdShowResult::Skipped, 5},
        {"video", 3, AdShowResult::Finished, 10, true},  // nor Escape
        {"video", 5, AdShowResult::Skipped, 5, true},
        {"video", 99, AdShowResult::Finished, 10},
        {"rewardedVideo", 0, AdShowResult::Skipped, 0},  // closed at once: no reward
        {"rewardedVideo", 14.5, AdShowResult::Skipped, 14.5},
        {"rewardedVideo", 99, AdShowResult::Finished, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.placement << " " << c.pressAt << (c.escape ? " escape" : ""));
        HouseAds ads(Quick());
        VideoAdsService& videos = ads.Videos();
        EXPECT_FALSE(videos.IsReady(c.placement));
        videos.Initialize("4218533", false);
        videos.Initialize("4218533", false);  // again: harmless
        Play(ads, 0.9);
        EXPECT_FALSE(videos.IsReady(c.placement));
        Play(ads, 0.2);
        ASSERT_TRUE(videos.IsReady(c.placement));
        EXPECT_FALSE(videos.IsReady("nonesuch"));

        std::vector<AdShowResult> results;
        double endedAt = -1, t = 0;
        videos.Show(c.placement, {.resultCallback = [&](AdShowResult r) {
                        results.push_back(r);
                        endedAt = t;
                    }});
        EXPECT_TRUE(ads.BlocksInput());
        EXPECT_FALSE(videos.IsReady("video"));  // one ad at a time
        bool pressed = false;
        for (; t < 20 && results.empty(); t += 0.1) {
            if (!pressed && t >= c.pressAt - 1e-9) {
                if (c.escape)
                    ads.Back();
                else
                    ads.Press(kButton);
                pressed = true;
            }
            ads.StepFrame(0.1f);
        }
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.result);
        EXPECT_NEAR(endedAt, c.endsAt, 0.11);
        EXPECT_FALSE(ads.BlocksInput());
        Play(ads, 1.1);
        EXPECT_TRUE(videos.IsReady(c.placement));  // the next one loaded
    }
}

TEST(HouseAdsTest, FillRateFailuresAndTheSwitchDecideWhatLoadsAndPlays) {
    HouseAdsConfig unfilled = Quick();
    unfilled.fillRate = 0;
    HouseAds empty(unfilled);
    empty.Videos().Initialize("id", false);
    Play(empty, 10);
    EXPECT_FALSE(empty.Videos().IsReady("video"));
    auto ad = empty.Mobile().CreateInterstitial("unit");
    std::vector<std::string> failures;
    Subscription failed = ad->OnAdFailedToLoad.Subscribe(
        [&](const AdFailedToLoadEventArgs& a) { failures.push_back(a.Message); });
    ad->LoadAd({});
    EXPECT_TRUE(failures.empty());  // never inside the call
    Play(empty, 1.1);
    EXPECT_EQ(failures, std::vector<std::string>{"No fill"});

    HouseAdsConfig broken = Quick();
    broken.failureRate = 1;
    HouseAds failing(broken);
    failing.Videos().Initialize("id", false);
    Play(failing, 1.1);
    std::vector<AdShowResult> results;
    failing.Videos().Show("video", {.resultCallback = [&](AdShowResult r) { results.push_back(r); }});
    EXPECT_FALSE(failing.BlocksInput());
    EXPECT_TRUE(results.empty());
    failing.StepFrame(0.1f);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::Failed});

    HouseAdsConfig off = Quick();
    off.enabled = false;
    HouseAds none(off);
    none.Videos().Initialize("id", false);
    auto quiet = none.Mobile().CreateInterstitial("unit");
    int events = 0;
    Subscription loaded = quiet->OnAdLoaded.Subscribe([&] { ++events; });
    Subscription failedOff =
        quiet->OnAdFailedToLoad.Subscribe([&](const AdFailedToLoadEventArgs&) { ++events; });
    quiet->LoadAd({});
    Play(none, 30);
    EXPECT_FALSE(none.Videos().IsReady("video"));
    EXPECT_FALSE(quiet->IsLoaded());
    EXPECT_EQ(events, 0);
    results.clear();
    none.Videos().Show("rewardedVideo", {.resultCallback = [&](AdShowResult r) { results.push_back(r); }});
    none.StepFrame(0.1f);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::Failed});  // not ready: failed, a frame on
}

TEST(HouseAdsTest, AnInterstitialShowsWithACountdownClosesAndCanBeDroppedFromItsOwnEvent) {
    HouseAds ads(Quick());
    std::unique_ptr<InterstitialAd> ad = ads.Mobile().CreateInterstitial("unit");
    std::vector<std::string> events;
    Subscription a = ad->OnAdLoaded.Subscribe([&] { events.push_back("loaded"); });
    Subscription b = ad->OnAdLeavingApplication.Subscribe([&] { events.push_back("leaving"); });
    Subscription c = ad->OnAdClosed.Subscribe([&] {
        events.push_back("closed");
        ad->Destroy();
        ad.reset();  // the game drops the used ad inside its closed event
    });
    ad->Show();  // not loaded: nothing
    EXPECT_FALSE(ads.BlocksInput());
    ad->LoadAd({});
    Play(ads, 1.1);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());
    ASSERT_TRUE(ads.BlocksInput());
    EXPECT_TRUE(DrawsText(ads, "Closes in 6"));
    EXPECT_TRUE(DrawsText(ads, "2"));  // the button counts down to when it closes
    ads.Press(kButton);                // too soon
    ads.Press(kBody);                  // the ad itself: the player follows it
    Play(ads, 2.05);
    EXPECT_TRUE(DrawsText(ads, "Close X"));
    EXPECT_TRUE(DrawsText(ads, "Closes in 4"));
    ads.Press(kButton);
    EXPECT_FALSE(ads.BlocksInput());  // gone from the view at once
    ads.StepFrame(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "leaving", "closed"}));
    EXPECT_EQ(ad, nullptr);
    Play(ads, 10);  // nothing more comes for the dropped ad
    EXPECT_EQ(events.size(), 3u);

    // Shown while a video covers the view: it cannot play, and closes at once.
    ads.Videos().Initialize("id", false);
    auto second = ads.Mobile().CreateInterstitial("unit");
    int closed = 0;
    Subscription d = second->OnAdClosed.Subscribe([&] { ++closed; });
    second->LoadAd({});
    Play(ads, 1.1);
    ads.Videos().Show("video", {});
    ASSERT_TRUE(ads.BlocksInput());
    second->Show();
    ads.StepFrame(0.1f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ads.Screen()->kind, HouseAds::Kind::Video);
}

TEST(HouseAdsTest, BannersShowAtTheirPositionOnceLoadedWithoutTakingInput) {
    HouseAds ads(Quick());
    auto banner = ads.Mobile().CreateBanner("unit", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd({});
    banner->Show();
    DrawList list;
    ads.Draw(list);
    EXPECT_TRUE(list.Items().empty());  // still loading
    Play(ads, 1.1);
    ads.Draw(list);
    ASSERT_FALSE(list.Items().empty());
    EXPECT_EQ(list.Items()[0].size, (Vec2{960, 150}));
    EXPECT_EQ(list.Items()[0].center.y, 75);
    EXPECT_FALSE(ads.BlocksInput());
    banner->Hide();
    list.Clear();
    ads.Draw(list);
    EXPECT_TRUE(list.Items().empty());
}

TEST(HouseAdsTest, TheFrameServicesStepTheAdsOnEveryTick) {
    HouseAds ads(Quick());
    ads.Videos().Initialize("id", false);
    for (int i = 0; i < 11; ++i) FrameService::StepAll(0.1f);
    EXPECT_TRUE(ads.Videos().IsReady("video"));
}
