// Blocks: colour by toughness and its fade, the fitted number, hits through real contacts and their
// score, and what a dying block leaves behind.
#include "blocks/block_field.h"
#include "blocks/explosion_controller.h"
#include "blocks/explosion_wave_controller.h"
#include "platform/font.h"
#include "platform/particles.h"

using platform::Color;
using platform::Vec3;

namespace {

// The block's colours are compared with these exactly, so a change to a shade in the game has to
// be repeated here. kDeath is the end of the fade, which a block nears as its health runs out.
const Color kGold{1.0f, 0.84f, 0.0f, 1.0f};
const Color kGreen{0.0f, 0.64f, 0.37f, 1.0f};
const Color kOrange{1.0f, 0.47f, 0.0f, 1.0f};
const Color kRed{0.93f, 0.13f, 0.0f, 1.0f};
const Color kDeath{1.0f, 0.952f, 0.4f, 1.0f};

// For faded colours: interpolation in floats may differ in the last digits, so exact equality
// would be too strict.
void ExpectColorNear(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5);
    EXPECT_NEAR(actual.g, expected.g, 1e-5);
    EXPECT_NEAR(actual.b, expected.b, 1e-5);
    EXPECT_NEAR(actual.a, expected.a, 1e-5);
}

// Every test starts from a game built with the default options. A test that calls Build again
// loads a new game with its score at zero, and has to make its blocks and bullets after that call.
class BlockTest : public BlockFieldTest {
  protected:
    void SetUp() override { Build({}); }
    const platform::TextMesh& Number(const BlockController& b) const {
        return *b.gameObject().GetComponentInChildren<platform::TextMesh>();
    }
    int Spawned(const platform::EffectTemplate& t) const { return pool->SpawnedCount(t); }
};

}  // namespace

TEST_F(BlockTest, FullHealthColourComesFromTheShipsBaseDpsOverTheHealth) {
    struct Case {
        int64_t health;
        Color color;
    };
    // DPS 1: ratio 1 gold, 0.5 green, 0.333 and 0.25 orange, 0.2 red.
    for (Case c : {Case{1, kGold}, Case{2, kGreen}, Case{3, kOrange}, Case{4, kOrange}, Case{5, kRed}}) {
        // The colour is settled during set-up, so no frame is needed, and it doesn't matter that
        // these blocks all lie at index 0 of the same holder. The ship's strength has to be set
        // before the block is made.
        BlockController& b = MakeBlock(c.health);
        SCOPED_TRACE(c.health);
        EXPECT_EQ(b.InitialColor(), c.color);
        EXPECT_EQ(b.CurrentColor(), c.color);
    }
    ship->SetStrength(3, 1);  // DPS 3 against 4: ratio 0.75, gold again
    EXPECT_EQ(MakeBlock(4).InitialColor(), kGold);
}

// A hit of 600 on 1500 leaves 900, which is 0.6 of full health, so the colour lies 0.6 of the way
// from the death colour to the full one. The number changes form too, from "1.50K" to "900".
TEST_F(BlockTest, HitLowersTheNumberFadesTheColourAndScoresTheDamage) {
    ship->SetStrength(1, 600);
    BlockController& b = MakeBlock(1500);
    Color full = b.InitialColor();
    EXPECT_EQ(Number(b).text, "1.50K");
    platform::GameObject& bullet = MakeBullet();
    Shoot(bullet, b);
    EXPECT_TRUE(b.IsAlive());
    EXPECT_EQ(b.Health(), 900);
    EXPECT_EQ(Number(b).text, "900");
    ExpectColorNear(b.CurrentColor(), platform::Lerp(kDeath, full, 0.6f));
    EXPECT_EQ(score->Score().Value(), 600);
    EXPECT_FALSE(bullet.ActiveSelf());
}

// The points are the smaller of the damage and the health left: 250 health under 600 damage scores
// 250, while 601 health scores 600 and survives with 1. The game is rebuilt for each case so that
// scores don't add up.
TEST_F(BlockTest, KillingHitScoresOnlyTheHealthThatWasLeft) {
    struct Case {
        int64_t health;
        int32_t damage;
        double points;
    };
    for (Case c : {Case{600, 600, 600}, Case{250, 600, 250}, Case{601, 600, 600}}) {
        Build({});
        ship->SetStrength(1, c.damage);
        BlockController& b = MakeBlock(c.health);
        Shoot(MakeBullet(), b);
        SCOPED_TRACE(c.health);
        EXPECT_EQ(score->Score().Value(), c.points);
        EXPECT_EQ(b.IsAlive(), c.health > c.damage);
        EXPECT_EQ(b.gameObject().ActiveSelf(), c.health > c.damage);
    }
}

// Both contacts arrive in the same physics step, so the second must find the bullet already spent.
// Which block is reported first is up to the physics, hence the check on the sum: 10 + 10 less one
// damage is 19.
TEST_F(BlockTest, OneBulletTouchingTwoBlocksInOneStepHitsOnlyOne) {
    BlockController& left = MakeBlock(10, 0);
    BlockController& right = MakeBlock(10, 1);
    // On the seam between the two blocks, inside both.
    Vec3 seam = (left.transform().Position() + right.transform().Position()) * 0.5f;
    platform::GameObject& bullet = MakeBullet();
    Shoot(bullet, seam);
    EXPECT_EQ(left.Health() + right.Health(), 19);
    EXPECT_EQ(score->Score().Value(), 1);
    EXPECT_FALSE(bullet.ActiveSelf());
}

TEST_F(BlockTest, DeadBlockIgnoresContactsUntilItIsSetUpAgain) {
    BlockController& b = MakeBlock(1);
    Vec3 at = b.transform().Position();
    Shoot(MakeBullet(), at);
    ASSERT_FALSE(b.IsAlive());
    // A dead block is hidden, so its body is off; a contact reaching it anyway is ignored.
    platform::GameObject& second = MakeBullet();
    Shoot(second, at);
    // A bullet that is still active was not used up, so the dead block did not take the hit.
    EXPECT_TRUE(second.ActiveSelf());
    b.gameObject().SetActive(true);  // shown again without being set up: still dead
    Step();
    // The bullet has been lying on the block since the earlier shot; the small shift moves it
    // while keeping the two in touch.
    Shoot(second, at + Vec3{0.01f, 0, 0});
    EXPECT_TRUE(second.ActiveSelf());
    EXPECT_EQ(score->Score().Value(), 1);

    // Set-up is what brings a block back to life, here with 3 health under the same parent.
    b.Setup(*gm, 0, *b.transform().Parent(), 3);
    Step();
    // The bullet is moved away for a frame so that the old contact ends. A hit comes from a
    // contact that begins, so without this the next shot would only continue the old overlap and
    // the health would stay at 3.
    second.transform.localPosition = {0, -50, 0};
    Step();
    Shoot(second, at);
    EXPECT_EQ(b.Health(), 2);
    EXPECT_FALSE(second.ActiveSelf());
}

TEST_F(BlockTest, DyingBlockLeavesAWaveABurstInItsFullColourARippleAndASound) {
    for (bool particles : {true, false}) {
        SCOPED_TRACE(particles);
        Build({});
        // Set after Build, which loads a new game along with its save data, and before the kill
        // that reads it.
        TALMO::DataManager::StoredData().BlockDieParticles = particles;
        ship->SetStrength(1, 2);
        BlockController& b = MakeBlock(3);  // DPS 2 over 3: green
        ASSERT_EQ(b.InitialColor(), kGreen);
        Vec3 at = b.transform().Position();
        platform::GameObject& bullet = MakeBullet();
        Shoot(bullet, b);  // 1 left: faded most of the way to the death colour
        EXPECT_NE(b.CurrentColor(), kGreen);
        // The hit switched the bullet off and Shoot switches it on again, so a new contact begins
        // at the same spot. The damage of 2 takes the last 1 health, for a score of 2 + 1 = 3.
        Shoot(bullet, b);
        ASSERT_FALSE(b.IsAlive());
        EXPECT_FALSE(b.gameObject().ActiveSelf());
        EXPECT_EQ(score->Score().Value(), 3);
        EXPECT_EQ(Number(b).text, "1");  // the last number stays on the hidden block

        // Fatal, because the instance is dereferenced on the next line.
        ASSERT_EQ(Spawned(templates.explodeWave), 1);
        platform::GameObject& wave = *pool->SpawnedInstance(templates.explodeWave);
        EXPECT_EQ(wave.transform.Position(), (at + Vec3{0, 0, 1}));
        EXPECT_EQ(wave.transform.localRotation, 0);
        // The wave takes the game's scroll speed, as the burst does below, so both travel with the
        // field the block belonged to.
        EXPECT_EQ(wave.GetComponent<ExplosionWaveController>()->ScrollSpeed(), gm->ScrollSpeed());

        ASSERT_EQ(Spawned(templates.explodeParticles), particles ? 1 : 0);
        if (particles) {
            platform::GameObject& burst = *pool->SpawnedInstance(templates.explodeParticles);
            EXPECT_EQ(burst.transform.Position(), (at + Vec3{0, 0, 5}));
            EXPECT_EQ(burst.GetComponent<ExplosionController>()->ScrollSpeed(), gm->ScrollSpeed());
            const auto& ps = *burst.GetComponent<platform::ParticleBurst>();
            // The burst uses the colour of full health, although the block had already faded when
            // it died.
            EXPECT_EQ(ps.startColor, kGreen);
            // The particles are only emitted once a frame has run.
            Step();
            ASSERT_EQ(ps.AliveCount(), ps.emissionCount);
            for (int i = 0; i < ps.AliveCount(); ++i) EXPECT_EQ(ps.ParticleAt(i).color, kGreen);
        }

        // Exactly one ripple, and below one sound, after two hits: the hit the block survived
        // caused neither.
        ASSERT_EQ(ripple->Droplets().size(), 1u);
        Vec3 v = camera->WorldToViewportPoint(at);
        EXPECT_EQ(ripple->Droplets()[0].viewport, (platform::Vec2{v.x, v.y}));
        ASSERT_EQ(Playing("block"), 1);
        for (const platform::AudioSource* s : sound->ActiveSources())
            if (s->clip->Name() == "block") {
                EXPECT_EQ(s->transform().Position(), at);
            }
    }
}

TEST_F(BlockTest, WidthOfATextIsTheSumOfTheFontsAdvances) {
    BlockController& b = MakeBlock(1);
    // Gives the advance in font pixels, without any scaling. The cast keeps a character above 127
    // from turning into a negative code where char is signed.
    auto advance = [](char c) {
        int a = 0;
        EXPECT_TRUE(platform::Font::Default().GetCharacterAdvance(static_cast<unsigned char>(c), a));
        return static_cast<float>(a);
    };
    EXPECT_EQ(b.GetWidth(""), 0);
    EXPECT_EQ(b.GetWidth("1.50K"), advance('1') + advance('.') + advance('5') + advance('0') + advance('K'));
    EXPECT_EQ(b.GetWidth("9\x01"), advance('9'));  // a character the font lacks adds nothing
}

TEST_F(BlockTest, EveryNumberFitsItsBlockWithFourAndWithFiveBlocksARow) {
    struct Layout {
        float halfHeight;
        int32_t blocks;
    };
    // The widest texts of each length: "1", "99", "999", "1000", "999.99K", "1000.00K", "1000.00M", ...
    const std::vector<int64_t> healths{1,      99,     999,       1000,         1001,          99990,
                                       999990, 999999, 999999999, 5000000000LL, 999990000000LL};
    for (Layout layout : {Layout{3, 4}, Layout{4, 5}, Layout{3, 5}}) {
        Build({.halfHeight = layout.halfHeight, .rowHeights = {}});
        // Must be set before the blocks are made, since set-up derives a block's width from it. A
        // view 3.375 wide gives 0.84 with four blocks and 0.675 with five; the wider view of 4.5
        // gives 0.9 with five.
        gm->activeBlocks = layout.blocks;
        for (int64_t h : healths) {
            BlockController& b = MakeBlock(h);
            const platform::TextMesh& text = Number(b);
            // Turns font pixels into world units: the summed advances times the character size
            // over the font's pixel size, then times the scale inherited from the block.
            float textWidth = b.GetWidth(text.text) * text.characterSize / platform::Font::kPixelSize *
                              text.transform().LossyScale().x;
            float blockWidth = b.gameObject().GetComponent<platform::SpriteRenderer>()->BoundsSize().x;
            SCOPED_TRACE(text.text);
            // A lower limit, so that the number cannot pass the width check by shrinking until it
            // is unreadable.
            EXPECT_GT(text.characterSize, 0.05f);
            // Inside the rounded edges of the 4- and 5-wide rows; the 5-wide row of the narrow view
            // exists only off screen for the second of the widening.
            EXPECT_LE(textWidth,
                      layout.halfHeight == 3 && layout.blocks == 5 ? blockWidth : 0.8f * blockWidth);
            // The number is not stretched with the block.
            EXPECT_NEAR(text.transform().LossyScale().x, text.transform().LossyScale().y, 1e-5);
        }
    }
}
