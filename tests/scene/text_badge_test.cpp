// The score's badge follows the score: wider for more digits, never narrower than it is high, with a
// picture painted once per width met.
#include "scene/text_badge.h"

#include <gtest/gtest.h>

#include "presentation/touch_detector.h"
#include "progression/score_controller.h"
#include "support/game_fixture.h"

TEST_F(GameTest, ScoreBadgeGrowsWithTheScoreAndKeepsItsPictures) {
    LoadGame();
    game.playSurface->onTouch.Invoke();  // the press that starts a game brings the score up
    Step(1);
    platform::UIText* label = game.hub.hud.scoreLabel;
    ASSERT_NE(label, nullptr);
    auto* badge = label->gameObject().GetComponent<TextBadge>();
    ASSERT_NE(badge, nullptr);
    float one = badge->Width();
    EXPECT_GE(one, badge->height);  // "0": a round badge, not a sliver
    EXPECT_GE(one, label->PreferredSize().x + badge->margin);

    label->text = "12345";
    Step(1);
    float five = badge->Width();
    EXPECT_GT(five, one);
    EXPECT_FLOAT_EQ(five, label->PreferredSize().x + badge->margin);
    const platform::Image* wide = badge->badge->sprite.image.get();
    label->text = "0";
    Step(1);
    EXPECT_FLOAT_EQ(badge->Width(), one);
    label->text = "12345";
    Step(1);
    EXPECT_EQ(badge->badge->sprite.image.get(), wide) << "a width met before reuses its picture";
}
