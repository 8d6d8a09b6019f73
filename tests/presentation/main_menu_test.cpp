// The main menu: the best score, the sound and effect-quality buttons with what they store and switch,
// and the presses that start a game (on the play area) or do not (on the menu).
#include <gtest/gtest.h>

#include "blocks/block_controller.h"
#include "blocks/blocks_maker.h"
#include "platform/effect_pool.h"
#include "platform/screen_ripple.h"
#include "presentation/main_menu_controller.h"
#include "support/menu_fixture.h"

namespace {

class MainMenuTest : public MenuTest {
  protected:
    MainMenuController& Menu() { return *game.menu.controller; }
    const platform::Image* SoundPicture() {
        return game.menu.sound->gameObject().GetComponent<platform::UIImage>()->sprite.image.get();
    }
    std::string QualityLabel() { return Menu().qualityButtonText->text; }
    bool RippleOn() { return game.camera.ripple->Enabled(); }
};

}  // namespace

TEST_F(MainMenuTest, AFreshRecordShowsBestZeroSoundOnAndHD) {
    LoadMenu();
    EXPECT_TRUE(game.menu.root->ActiveSelf());
    EXPECT_EQ(Menu().highScore->text, "0");
    EXPECT_EQ(SoundPicture(), Menu().soundOn.image.get());
    EXPECT_NE(Menu().soundOn.image, Menu().soundOff.image);
    EXPECT_EQ(QualityLabel(), "HD");
    EXPECT_TRUE(RippleOn());
}

TEST_F(MainMenuTest, BestScoreIsShownInTheShortNumberForm) {
    TALMO::Data d;
    d.HighScore = 123456;
    LoadMenu(d);
    EXPECT_EQ(Menu().highScore->text, "123.46K");
}

TEST_F(MainMenuTest, SoundButtonTurnsTheStoredFlagOverAndSavesEachPress) {
    LoadMenu();
    Tap(*game.menu.sound);
    EXPECT_FALSE(Stored().Sound);
    EXPECT_EQ(SoundPicture(), Menu().soundOff.image.get());
    EXPECT_EQ(saves, 1);
    Tap(*game.menu.sound);
    EXPECT_TRUE(Stored().Sound);
    EXPECT_EQ(SoundPicture(), Menu().soundOn.image.get());
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(gm->GameStarted());
}

TEST_F(MainMenuTest, QualityButtonTurnsEachFlagOverOnItsOwnAndTheLabelAndRippleFollowThePostEffect) {
    struct Case {
        bool particles, postFX;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.particles) + std::to_string(c.postFX));
        TALMO::Data d;
        d.BlockDieParticles = c.particles;
        d.BlockDiePostFX = c.postFX;
        LoadMenu(d);
        // At start the ripple and the label follow the stored post-effect alone.
        EXPECT_EQ(RippleOn(), c.postFX);
        EXPECT_EQ(QualityLabel(), c.postFX ? "HD" : "SD");

        Tap(*game.menu.quality);
        EXPECT_EQ(Stored().BlockDieParticles, !c.particles);
        EXPECT_EQ(Stored().BlockDiePostFX, !c.postFX);
        EXPECT_EQ(RippleOn(), !c.postFX);
        EXPECT_EQ(QualityLabel(), !c.postFX ? "HD" : "SD");
        EXPECT_EQ(saves, 1);

        Tap(*game.menu.quality);
        EXPECT_EQ(Stored().BlockDieParticles, c.particles);
        EXPECT_EQ(Stored().BlockDiePostFX, c.postFX);
        EXPECT_EQ(RippleOn(), c.postFX);
        EXPECT_EQ(QualityLabel(), c.postFX ? "HD" : "SD");
        EXPECT_FALSE(gm->GameStarted());
    }
}

TEST_F(MainMenuTest, TheQualityChoiceShowsInTheNextGameAndAfterARestart) {
    LoadMenu();
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "back to HD" : "SD");
        Tap(*game.menu.quality);
        // A replay and a restart alike build the scene anew over what the save file holds.
        TALMO::DataManager::StoredData() = {};
        LoadGame();
        Step();
        EXPECT_EQ(QualityLabel(), high ? "HD" : "SD");
        EXPECT_EQ(RippleOn(), high);
        TapAt({540, 300});
        ASSERT_TRUE(gm->GameStarted());
        Step(10);
        gm->blockMaker.front()->Blocks().front()->SetHealth(0);
        // A block that dies bursts into particles and sends a ripple in HD only.
        EXPECT_EQ(game.effects->SpawnedCount(game.blocks.explodeParticles), high ? 1 : 0);
        EXPECT_EQ(game.camera.ripple->Droplets().size(), high ? 1u : 0u);
        LoadGame();
        Step();
    }
}

TEST_F(MainMenuTest, APressOnThePlayAreaStartsAGameAndPutsTheMenuAway) {
    LoadMenu();
    // The HUD's score stays out of the menu (its "0" stood over the title) and comes with the game.
    const platform::GameObject& score = game.hub.hud.scoreLabel->gameObject();
    EXPECT_FALSE(score.ActiveInHierarchy());
    // Between the buttons, on the title, on the lock text line: the menu keeps those presses.
    for (platform::Vec2 at : {platform::Vec2{405, 1175}, {540, 1560}, {540, 680}, {20, kPlayAreaTop + 5}}) {
        TapAt(at);
        EXPECT_FALSE(gm->GameStarted()) << at.x << "," << at.y;
    }
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(score.ActiveInHierarchy());
    TapAt({20, kPlayAreaTop - 5});  // the play area's top corner
    EXPECT_TRUE(gm->GameStarted());
    EXPECT_FALSE(game.menu.root->ActiveSelf());
    EXPECT_TRUE(score.ActiveInHierarchy());
    EXPECT_EQ(game.hub.hud.scoreLabel->text, "0");
}

TEST_F(MainMenuTest, RankingButtonWaitsForAHallOfFamePanelAndThenOpensIt) {
    platform::CapturingLogSink log;
    LoadGame({}, [&](platform::Scene&) { game.menu.controller->hallOfFame = nullptr; });
    Step();
    EXPECT_FALSE(game.menu.ranking->Interactable());
    Menu().OnRankingButton();
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, "The menu has no hall-of-fame panel to open"), 1);

    LoadMenu();  // the scene links its hall of fame
    ASSERT_TRUE(game.menu.ranking->Interactable());
    Tap(*game.menu.ranking);
    EXPECT_TRUE(game.menu.controller->hallOfFame->ActiveSelf());
    EXPECT_FALSE(gm->GameStarted());
}
