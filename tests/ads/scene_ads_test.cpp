// The ad controllers as the played game's scene wires them.
#include <gtest/gtest.h>

#include "ads/admob_controller.h"
#include "ads/uads_controller.h"
#include "settings.h"
#include "support/game_fixture.h"

TEST_F(GameTest, TheGameSceneRegistersTheVideoAdsAndPreparesAnInterstitialFromTheSettings) {
    LoadGame();
    Step();
    ASSERT_NE(game.ads.videos, nullptr);
    ASSERT_NE(game.ads.interstitials, nullptr);
    EXPECT_EQ(UAdsController::Instance(), game.ads.videos);
    ASSERT_EQ(videoAds.initializations.size(), 1u);
    EXPECT_EQ(videoAds.initializations[0].gameId, settings::AdsGameId());
    ASSERT_EQ(mobileAds.live.size(), 1u);
    EXPECT_EQ(mobileAds.Last().adUnitId, settings::AdUnitId());
    EXPECT_EQ(mobileAds.Last().requests.size(), 1u);
    EXPECT_EQ(game.ads.interstitials->AdsEnabled, settings::AdsEnabled());

    // A reload makes both anew: the new controller is the instance, a new ad is prepared.
    scene.RequestReload();
    Step(2);
    EXPECT_EQ(UAdsController::Instance(), game.ads.videos);
    EXPECT_EQ(videoAds.initializations.size(), 2u);
    EXPECT_EQ(mobileAds.created, 2);
    EXPECT_EQ(mobileAds.live.size(), 1u);
}
