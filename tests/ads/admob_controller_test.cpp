// Interstitials and banners: the delay in minutes, the show loop, the SDK's events and the mends
// (a failed load handled a frame later, callbacks set from inside callbacks, damaged stored times).
#include <gtest/gtest.h>

#include <limits>

#include "ads/ads_fixture.h"

using platform::LogLevel;

namespace {
constexpr const char* kDelayLog = "Ads: Delay has not yet expired!";
}

TEST_F(AdsTest, TheDelayInMinutesIsStrictAndHoldsAcrossRestarts) {
    LoadAds();
    EXPECT_EQ(admob->data.lastViewAdDateTicks, 0);  // first run: no record
    EXPECT_TRUE(admob->HasDelayExpired());

    admob->MarkAdShown();  // saved under "admob.dat"
    EXPECT_TRUE(std::filesystem::exists(folder / "admob.dat.dat"));
    struct Case {
        double minutesLater;
        bool expired;
    } cases[] = {{0, false}, {2.99, false}, {3, false}, {3.01, true}, {-1, false}, {60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesLater);
        clock.SetTicks(k2026);
        clock.AdvanceMinutes(c.minutesLater);
        LoadAds();  // a restart: the record is read back from its file
        EXPECT_EQ(admob->data.lastViewAdDateTicks, k2026);
        log.Clear();
        EXPECT_EQ(admob->HasDelayExpired(), c.expired);
        EXPECT_EQ(log.Count(LogLevel::Info, kDelayLog), c.expired ? 0 : 1);
    }
}

TEST_F(AdsTest, AStoredTimeOutsideTheCalendarCountsAsLongAgo) {
    LoadAds();
    for (int64_t damaged : {std::numeric_limits<int64_t>::min(), int64_t{-1}, platform::kMaxUtcTicks + 1,
                            std::numeric_limits<int64_t>::max()}) {
        admob->data.lastViewAdDateTicks = damaged;
        EXPECT_TRUE(admob->HasDelayExpired()) << damaged;
    }
    admob->data.lastViewAdDateTicks =
        platform::kMaxUtcTicks;  // far ahead but in the calendar: a clock set back
    EXPECT_FALSE(admob->HasDelayExpired());
}

TEST_F(AdsTest, TheShowLoopLooksEveryHalfSecondAndGivesUpPastTheWait) {
    struct Case {
        float wait;
        int looks;
        double givenUpAt;
    } cases[] = {{3, 7, 3.5}, {0, 1, 0.5}, {1, 3, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        platform::Time::Reset();
        clock.AdvanceMinutes(10);  // past the delay the last case restarted
        LoadAds([&](UAdsController&, AdmobController& a) {
            a.totalTimeToWaitForAdLoad = c.wait;
            a.IsInterstitialRepeatable = false;  // the ad looked at stays
        });
        auto& ad = mobileAds.Last();
        const double start = platform::Time::GameTimeExact();
        double givenUpAt = -1;
        ASSERT_TRUE(
            admob->Show(AdType::Interstitial, [&] { givenUpAt = platform::Time::GameTimeExact() - start; }));
        EXPECT_EQ(log.Count(LogLevel::Info, "Entering show interstitial loop"), 1);
        Step(300);
        ASSERT_EQ(static_cast<int>(ad.loadedChecks.size()), c.looks);
        for (int i = 0; i < c.looks; ++i)
            EXPECT_NEAR(ad.loadedChecks[static_cast<size_t>(i)] - start, 0.5 * i, 1.5 / 60);
        EXPECT_NEAR(givenUpAt, c.givenUpAt, 1.5 / 60);
        EXPECT_EQ(admob->data.lastViewAdDateTicks, clock.NowTicks());  // a give-up restarts the delay
        log.Clear();
    }
}

TEST_F(AdsTest, ALoadedAdIsShownAndItsCloseEndsTheRequestAndPreparesTheNext) {
    LoadAds([](UAdsController&, AdmobController& a) { a.testDevicesIds = {"phone-1", "tablet-2"}; });
    auto* first = &mobileAds.Last();
    EXPECT_EQ(first->requests.at(0).testDevices, (std::vector<std::string>{"phone-1", "tablet-2"}));
    first->FinishLoad();
    int ended = 0;
    EXPECT_TRUE(admob->Show(AdType::Interstitial, [&] { ++ended; }));
    EXPECT_EQ(first->shows, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Showing interstitial ad"), 1);
    clock.AdvanceSeconds(30);
    first->LeaveApplication();
    first->Close();
    EXPECT_EQ(log.Count(LogLevel::Info, "HandleOnAdLeavingApplication"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "HandleOnAdClosed"), 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(admob->data.lastViewAdDateTicks, At(30));
    // Repeatable: the used ad is gone and a fresh one is loading.
    EXPECT_EQ(mobileAds.destroyed, 1);
    ASSERT_EQ(mobileAds.live.size(), 1u);
    EXPECT_NE(&mobileAds.Last(), first);
    EXPECT_EQ(mobileAds.Last().requests.size(), 1u);
    Step();  // the old ad object is released a frame later, outside its own event

    // The delay now refuses, logging; off, a request runs the callback at once without a word.
    log.Clear();
    EXPECT_FALSE(admob->Show(AdType::Interstitial, [&] { ++ended; }));
    EXPECT_EQ(log.Count(LogLevel::Info, kDelayLog), 1);
    clock.AdvanceMinutes(10);
    admob->AdsEnabled = false;
    log.Clear();
    EXPECT_FALSE(admob->Show(AdType::Interstitial, [&] { ++ended; }));
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(ended, 3);
    EXPECT_FALSE(admob->Show(AdType::None, [&] { ++ended; }));
    EXPECT_EQ(ended, 3);
}

TEST_F(AdsTest, ARefusedRequestsCallbackRunsAgainWhenThePreparedAdFails) {
    LoadAds([](UAdsController&, AdmobController& a) { a.IsInterstitialRepeatable = false; });
    admob->MarkAdShown();
    int runs = 0;
    EXPECT_FALSE(admob->Show(AdType::Interstitial, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    mobileAds.Last().FailLoad("No fill");
    EXPECT_EQ(log.Count(LogLevel::Error, "Ad failed to load with message: No fill"), 1);
    EXPECT_EQ(runs, 1);  // handled on the next frame
    Step();
    EXPECT_EQ(runs, 2);
    Step(5);
    EXPECT_EQ(runs, 2);               // and cleared once run
    EXPECT_EQ(mobileAds.created, 1);  // not repeatable: no new ad
}

TEST_F(AdsTest, FailuresReportedInsideTheLoadCallAskForOneNewAdAFrameAndNeverRecurse) {
    mobileAds.failLoadsAtOnce = "Network error";
    LoadAds();  // the first failure came inside Start's load
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        clock.AdvanceSeconds(1);
        Step();
        EXPECT_EQ(mobileAds.created, 1 + frame);  // one new ad and request per failure
        EXPECT_EQ(mobileAds.live.size(), 1u);
        EXPECT_EQ(admob->data.lastViewAdDateTicks, At(frame));  // each failure restarts the delay
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Ad failed to load with message: Network error"), 6);
}

TEST_F(AdsTest, ARequestMadeFromInsideTheCloseCallbackKeepsItsCallback) {
    LoadAds([](UAdsController&, AdmobController& a) { a.delayBetweenAds = 0; });
    mobileAds.Last().FinishLoad();
    int outer = 0, inner = 0;
    ASSERT_TRUE(admob->Show(AdType::Interstitial, [&] {
        ++outer;
        clock.AdvanceSeconds(1);
        admob->Show(AdType::Interstitial, [&] { ++inner; });
    }));
    mobileAds.Last().Close();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    Step(300);  // the second request's loop gives up on the fresh ad, which never loads
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}

TEST_F(AdsTest, BannersIgnoreTheDelayAndAreMadeOnTheFirstRequest) {
    LoadAds([](UAdsController&, AdmobController& a) {
        a.UsesBannerAd = true;
        a.UsesInterstitialAd = false;
    });
    admob->MarkAdShown();
    EXPECT_EQ(mobileAds.created, 0);  // no banner view before it is asked for
    int ended = 0;
    EXPECT_TRUE(admob->Show(AdType::Banner, [&] { ++ended; }));
    auto& banner = static_cast<platform::ScriptedMobileAds::Banner&>(*admob->banner->banner);
    EXPECT_EQ(banner.size, platform::AdSize::Banner());
    EXPECT_EQ(banner.position, platform::AdPosition::Top);
    EXPECT_EQ(banner.requests.size(), 1u);
    EXPECT_EQ(banner.shows, 0);  // loaded, not explicitly shown
    banner.Close();
    banner.Close();
    EXPECT_EQ(ended, 2);  // a banner's callback is kept: it runs on each close
    EXPECT_TRUE(admob->Show(AdType::Banner, {}));
    EXPECT_EQ(banner.shows, 1);  // later requests show the view made first
    banner.Close();
    EXPECT_EQ(ended, 2);

    admob->ConfigureBanner({728, 90}, platform::AdPosition::BottomLeft);
    EXPECT_EQ(mobileAds.destroyed, 1);
    EXPECT_TRUE(admob->Show(AdType::Banner, {}));
    auto& wide = static_cast<platform::ScriptedMobileAds::Banner&>(*admob->banner->banner);
    EXPECT_EQ(wide.size, (platform::AdSize{728, 90}));
    EXPECT_EQ(wide.position, platform::AdPosition::BottomLeft);
    admob->AdsEnabled = false;
    EXPECT_FALSE(admob->Show(AdType::Banner, [&] { ++ended; }));
    EXPECT_EQ(ended, 3);
}
