// Videos and rewarded videos: the interval in seconds, the readiness checks, the results and the
// mends (a callback set from inside the callback, an unavailable reward answered, damaged times).
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "ads/ads_fixture.h"

using platform::AdShowResult;
using platform::LogLevel;

TEST_F(AdsTest, StartWarnsInTestModeInitializesAndReadsTheLastAdTime) {
    videoAds.testMode = true;
    TALMO::Data record;
    record.timeTicksFromLastAdShown = At(-30);
    {
        TALMO::DataManager seed;  // not in a scene: only writes the file
        seed.Save("data", record);
    }
    LoadAds([](UAdsController& v, AdmobController&) { v.androidGameId = "1234567"; });
    EXPECT_EQ(log.Count(LogLevel::Warning, "Ads are in test mode!"), 1);
    ASSERT_EQ(videoAds.initializations.size(), 1u);
    EXPECT_EQ(videoAds.initializations[0].gameId, "1234567");
    EXPECT_FALSE(videoAds.initializations[0].testMode);
    EXPECT_EQ(videos->timeLastAdShownUTC, At(-30));
    EXPECT_EQ(UAdsController::Instance(), videos);
}

TEST_F(AdsTest, TheIntervalIsReachedAtExactlyItsSecondsAndNeverWithTheClockSetBack) {
    LoadAds();
    struct Case {
        float interval;
        int64_t last;
        bool allowed;
    } cases[] = {
        {90, 0, true},  // fresh record
        {90, At(-90), true},
        {90, At(-89.9), false},
        {0, At(0), true},
        {0, At(1), false},  // the clock set back before the last ad: not even with no interval
        {90, std::numeric_limits<int64_t>::min(), true},  // a damaged record: long ago
        {90, platform::kMaxUtcTicks + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.last);
        videos->timeBetweenAds = c.interval;
        videos->timeLastAdShownUTC = c.last;
        EXPECT_EQ(videos->CanAdBeShown(), c.allowed);
        videoAds.ready = {"video"};
        EXPECT_EQ(UAdsController::ShowVideo([](AdShowResult) {}, true), c.allowed);
        videoAds.shown.clear();
    }
}

TEST_F(AdsTest, OneMoreReadinessCheckAtOnceWhenRetryIsAsked) {
    LoadAds();
    videoAds.readiness = [](const std::string&, int before) { return before == 2; };  // the third look
    int answers = 0;
    EXPECT_FALSE(UAdsController::ShowVideo([&](AdShowResult) { ++answers; }, false));
    EXPECT_TRUE(UAdsController::ShowVideo([&](AdShowResult) { ++answers; }, true));
    EXPECT_EQ(videoAds.readyChecks, 3);
    ASSERT_EQ(videoAds.shown.size(), 1u);
    EXPECT_EQ(videoAds.shown[0].placement, "video");
    EXPECT_EQ(answers, 0);  // a video not ready is not answered (the caller has the false)
    videoAds.readiness = nullptr;
    EXPECT_FALSE(UAdsController::ShowVideo([&](AdShowResult) { ++answers; }, true));
    EXPECT_EQ(answers, 0);
}

TEST_F(AdsTest, EveryRewardedResultReachesTheCallerAndRestartsTheInterval) {
    LoadAds([](UAdsController& v, AdmobController&) { v.applyTimeLimitationToAdRewards = false; });
    videoAds.ready = {"rewardedVideo"};
    for (AdShowResult result : {AdShowResult::Finished, AdShowResult::Skipped, AdShowResult::Failed}) {
        SCOPED_TRACE(static_cast<int>(result));
        clock.AdvanceSeconds(10);  // well inside the interval: rewards ignore it here
        std::vector<AdShowResult> answers;
        ASSERT_TRUE(UAdsController::ShowAdForReward([&](AdShowResult r) { answers.push_back(r); }, true));
        EXPECT_EQ(videoAds.shown.back().placement, "rewardedVideo");
        videoAds.Finish(result);
        EXPECT_EQ(answers, std::vector<AdShowResult>{result});
        EXPECT_EQ(videos->timeLastAdShownUTC, clock.NowTicks());
        TALMO::DataManager reader;  // saved at once: the interval is positive
        EXPECT_EQ(reader.Load<TALMO::Data>("data")->timeTicksFromLastAdShown, clock.NowTicks());
    }
}

TEST_F(AdsTest, AnUnavailableRewardIsAnsweredFailedAtOnceWithoutStartingAnInterval) {
    LoadAds([](UAdsController& v, AdmobController&) { v.applyTimeLimitationToAdRewards = true; });
    std::vector<AdShowResult> answers;
    EXPECT_FALSE(UAdsController::IsRewardedVideoAvailable());
    EXPECT_FALSE(UAdsController::ShowAdForReward([&](AdShowResult r) { answers.push_back(r); }, true));
    EXPECT_EQ(answers, std::vector<AdShowResult>{AdShowResult::Failed});
    EXPECT_EQ(videos->timeLastAdShownUTC, 0);
    EXPECT_FALSE(static_cast<bool>(videos->currentAdCallback));

    videoAds.ready = {"rewardedVideo"};
    EXPECT_TRUE(UAdsController::IsRewardedVideoAvailable());
    videos->timeLastAdShownUTC = At(-10);  // inside the interval, which rewards obey here
    EXPECT_FALSE(UAdsController::IsRewardedVideoAvailable());
    EXPECT_FALSE(UAdsController::ShowAdForReward([&](AdShowResult r) { answers.push_back(r); }, true));
    EXPECT_EQ(answers, (std::vector<AdShowResult>{AdShowResult::Failed, AdShowResult::Failed}));
    EXPECT_TRUE(videoAds.shown.empty());
    EXPECT_THROW(UAdsController::ShowAdForReward({}, true), std::logic_error);
}

TEST_F(AdsTest, ARequestFromInsideTheResultCallbackIsAnsweredAndJudgedByThePreviousAd) {
    LoadAds([](UAdsController& v, AdmobController&) { v.timeBetweenAds = 60; });
    videos->timeLastAdShownUTC = At(-60);
    videoAds.ready = {"video"};
    std::vector<std::string> answers;
    ASSERT_TRUE(UAdsController::ShowVideo(
        [&](AdShowResult) {
            answers.push_back("first");
            // The new time is not recorded yet: this is judged against the ad of a minute ago.
            EXPECT_TRUE(UAdsController::ShowVideo([&](AdShowResult) { answers.push_back("second"); }, false));
        },
        false));
    videoAds.Finish(AdShowResult::Finished);
    EXPECT_EQ(answers, std::vector<std::string>{"first"});
    EXPECT_TRUE(static_cast<bool>(videos->currentAdCallback));  // not wiped after the first call
    videoAds.Finish(AdShowResult::Skipped);
    EXPECT_EQ(answers, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AdsTest, WithNoIntervalTheTimeIsKeptInMemoryOnly) {
    LoadAds([](UAdsController& v, AdmobController&) { v.timeBetweenAds = 0; });
    videoAds.ready = {"video"};
    ASSERT_TRUE(UAdsController::ShowVideo({}, false));
    videoAds.Finish(AdShowResult::Finished);
    EXPECT_EQ(Saved().timeTicksFromLastAdShown, clock.NowTicks());
    EXPECT_FALSE(std::filesystem::exists(folder / "data.dat"));
}

TEST_F(AdsTest, AResultAfterAReloadReachesNobodyAndAMissingControllerIsAnError) {
    LoadAds();
    videoAds.ready = {"video"};
    int answers = 0;
    ASSERT_TRUE(UAdsController::ShowVideo([&](AdShowResult) { ++answers; }, false));
    LoadAds();  // the scene again: a new controller, the old one gone
    videoAds.Finish(AdShowResult::Finished);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(videos->timeLastAdShownUTC, 0);
    scene.Load([](platform::Scene&) {});
    EXPECT_EQ(UAdsController::Instance(), nullptr);
    EXPECT_THROW(UAdsController::ShowVideo({}, true), std::logic_error);
}
