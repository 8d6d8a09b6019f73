/*
 * Drives pickups and their spawners through seeded random draws and stepped frames. Setting up a
 * spawner creates its pickup and draws whether it shows, where it stands and which power it
 * carries; the spawner then scrolls down and draws again once it wraps to the top. Contact with
 * the ship moves the power into the ship's queue, hides the pickup and leaves a wave and a sound.
 * Many tests seed the generator just before a setup, so the order in which draws are taken is part
 * of what they check.
 */
#include <cmath>
#include <typeinfo>

#include "blocks/explosion_wave_controller.h"
#include "powerup_fixture.h"

using namespace platform;

TEST(PowerUpDraw, OnlyDrawsAboveSevenTenthsShowAPickup) {
    // These are the floats directly next to 0.7f, so the checks pin the boundary itself: 0.7f
    // hides the pickup and the very next float shows it.
    const float justAbove = std::nextafter(0.7f, 1.0f), justBelow = std::nextafter(0.7f, 0.0f);
    EXPECT_FALSE(PowerUp::DrawShows(0.7f));
    EXPECT_FALSE(PowerUp::DrawShows(justBelow));
    EXPECT_FALSE(PowerUp::DrawShows(0));
    EXPECT_TRUE(PowerUp::DrawShows(justAbove));
    EXPECT_TRUE(PowerUp::DrawShows(1));
}

TEST_F(PowerUpTest, EachDrawShowsOrHidesThePickupWithARandomPlaceAndPowerAndItsIcon) {
    Build();
    PowerupMaker& spawner = *spawners[0];
    const ScreenWorldSize view = gm->ScreenSizeInWorldCoords();
    int shown = 0;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        // The draws in the order the pickup takes them: show or not, then x, then the kind.
        Random::Seed(seed);
        // The double 0.7 lies between 0.7f and the next float up, so this comparison splits float
        // draws at the same place as DrawShows.
        bool shows = Random::Value() > 0.7;
        const float w = kPowerUpIconSize;
        // The place is local to the spawner, which stands at the left screen edge, so twice the
        // right margin is the full view width. One icon width stays free at either side.
        float x = Random::Range(w, 2 * view.RightScreenMargin().x - w);
        int kind = Random::Range(0, 3);

        // Starts the stream over, so the pickup takes the same draws as the prediction above. It
        // also makes the x and kind drawn for a hidden pickup harmless.
        Random::Seed(seed);
        // The pickup exists only once its spawner has been set up, so the first round goes through
        // the spawner and later rounds redraw the same pickup directly.
        if (seed == 1)
            spawner.Setup(*gm);
        else
            spawner.Pickup()->Setup(*gm);
        PowerUp& pickup = *spawner.Pickup();
        ASSERT_EQ(pickup.gameObject().ActiveSelf(), shows);
        ASSERT_EQ(pickup.gameObject().GetComponent<SpriteRenderer>()->Enabled(), shows);
        if (!shows) continue;
        ++shown;
        EXPECT_EQ(pickup.transform().localPosition, (Vec3{x, 0, 0}));
        float worldX = pickup.transform().Position().x;
        EXPECT_GE(worldX, view.LeftScreenMargin().x + w - 1e-5f);
        EXPECT_LE(worldX, view.RightScreenMargin().x - w + 1e-5f);
        const Power& power = *pickup.CurrentPower();
        const std::type_info& expected = kind == 1   ? typeid(FireRate)
                                         : kind == 2 ? typeid(MultiShot)
                                                     : typeid(Damage);
        EXPECT_EQ(typeid(power), expected);
        EXPECT_EQ(pickup.gameObject().GetComponent<SpriteRenderer>()->sprite.image,
                  gm->GetPowerUpIcons()[static_cast<size_t>(power.IconIndex())].image);
    }
    // About 30% of 200 draws show, so some 60 are expected. The seeds are fixed, so the count is
    // the same on each run.
    EXPECT_GT(shown, 35);
    EXPECT_LT(shown, 85);
}

TEST_F(PowerUpTest, SpawnerStandsAtTheLeftEdgeAndResetsOnlyBelowMinusFour) {
    Build({-4.5f});
    PowerupMaker& spawner = *spawners[0];
    spawner.transform().localPosition.y = -3.5f;  // wherever the scene puts it above its row
    spawner.Setup(*gm);
    const float left = gm->ScreenSizeInWorldCoords().LeftScreenMargin().x;
    Transform& t = spawner.transform();
    EXPECT_EQ(t.localPosition, (Vec3{left, -3.5f, 0}));
    EXPECT_EQ(spawner.Pickup()->transform().Parent(), &t);

    // The game scrolls at -1 per second, so half a second takes the spawner from -3.5 to -4. These
    // steps are exact in binary, which allows comparing with ==.
    Step(1, 0.5f);
    EXPECT_EQ(t.localPosition.y, -4.0f) << "exactly -4 is not below it";
    Step(1, 0.25f);
    // At -4.25 it is below the limit and moves up by 12, to 7.75. The overshoot is kept, because
    // 12 is added instead of a fixed height being set.
    EXPECT_EQ(t.localPosition, (Vec3{left, -4.25f + 12, 0}));

    spawner.SetEnabled(false);
    Step(5, 0.25f);
    EXPECT_EQ(t.localPosition.y, 7.75f) << "a disabled spawner does not move";
}

TEST_F(PowerUpTest, TakingAPickupQueuesItsPowerLeavesAWaveAndPlaysTheSound) {
    Build();
    PowerUp& pickup = SetUpShowing();
    // Kept to prove that the very same object ends up in the ship's queue, moved and not copied.
    // The icon index is read now, while the pickup still owns the power.
    const Power* carried = pickup.CurrentPower();
    const int iconIndex = carried->IconIndex();
    // A power already running: the pickup's power waits behind it.
    ship->ApplyPower(std::make_unique<Damage>());
    // Gives the first power time to leave the queue and run. Otherwise the pickup's power might
    // not be the one left waiting at the front.
    Step(3);
    ASSERT_TRUE(ship->Powers().empty());

    spawners[0]->SetEnabled(false);  // holds the pickup still, so it is taken where it was put
    ShipOnto(pickup);
    Vec3 where = pickup.transform().Position();
    Step(2);
    EXPECT_FALSE(pickup.gameObject().ActiveSelf());
    ASSERT_EQ(ship->Powers().size(), 1u);
    EXPECT_EQ(ship->Powers().front().get(), carried);
    EXPECT_TRUE(ship->gameObject().ActiveSelf()) << "the ship ignores pickups";

    EXPECT_EQ(pool->SpawnedCount(pickup.pickupWave), 1);
    GameObject* waveObject = pool->SpawnedInstance(pickup.pickupWave);
    ASSERT_NE(waveObject, nullptr);
    auto* wave = waveObject->GetComponent<ExplosionWaveController>();
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->ScrollSpeed(), -1);
    ASSERT_EQ(sounds->ActiveSources().size(), 1u);
    EXPECT_EQ(sounds->ActiveSources()[0]->transform().Position(), where);

    // The strip shows the waiting power two frames after the gain.
    Step(1);
    const PowerupUIObjects& slot = strip->Slots()[0];
    EXPECT_TRUE(slot.image->gameObject().ActiveSelf());
    EXPECT_EQ(slot.image->sprite.image, gm->GetPowerUpIcons()[static_cast<size_t>(iconIndex)].image);
}

TEST_F(PowerUpTest, TakenPickupStaysHiddenUntilItsSpawnerResets) {
    Build({-0.5f});
    spawners[0]->transform().localPosition.y = 0.5f;
    PowerUp& pickup = SetUpShowing();
    ShipOnto(pickup);
    Step(2);
    ASSERT_FALSE(pickup.gameObject().ActiveSelf());
    ASSERT_EQ(pickup.CurrentPower(), nullptr);

    // The ship leaves and comes back over the same place.
    Vec3 spot = ship->transform().localPosition;
    // Two units down is clear of the pickup, so coming back makes a new contact, which must not
    // take it a second time.
    ship->transform().localPosition = {spot.x, spot.y - 2, 0};
    Step(2);
    ship->transform().localPosition = spot;
    Step(2);
    EXPECT_FALSE(pickup.gameObject().ActiveSelf());
    EXPECT_EQ(pool->SpawnedCount(pickup.pickupWave), 1);

    // Scrolling down past -4 resets the spawner and draws the pickup anew.
    Random::Seed(SeedWhereDrawShows(true));
    // The spawner started at 0.5 and has only moved down since, so 4.6 more puts it at -4.1 or
    // lower and it resets. The seed is set right before this step so that the redraw shows the
    // pickup.
    Step(1, 4.6f);
    EXPECT_TRUE(pickup.gameObject().ActiveSelf());
    EXPECT_NE(pickup.CurrentPower(), nullptr);
}

TEST_F(PowerUpTest, OnlyTheShipTakesAPickup) {
    Build();
    PowerUp& pickup = SetUpShowing();
    // Keeps the pickup under the bullet for all three frames.
    spawners[0]->SetEnabled(false);
    GameObject& bullet = scene.CreateObject("bullet");
    bullet.transform.localPosition = pickup.transform().Position();
    auto& body = bullet.AddComponent<Collider2D>();
    body.bodyType = BodyType::Dynamic;
    body.radius = 0.1f;
    body.shape = ColliderShape::Circle;
    body.categoryBits = layers::kBullet;
    // The mask names blocks only, while the ship's also names pickups.
    body.maskBits = layers::kBlock;
    Step(3);
    EXPECT_TRUE(pickup.gameObject().ActiveSelf());
    EXPECT_NE(pickup.CurrentPower(), nullptr);
}

TEST_F(PowerUpTest, PlacementKeepsTheRenderedWidthNotTheSpriteSizeInside) {
    Build();
    spawners[0]->transform().localScale = {2, 2, 1};  // the pickup is drawn twice its sprite size
    const uint64_t seed = SeedWhereDrawShows(true);
    Random::Seed(seed);
    // Discards the draw that decides showing, so the next one is the x, as in the pickup's own
    // order.
    Random::Value();
    // The margin follows the spawner's scale of 2. With the bare sprite size the range, and so the
    // x drawn from this seed, would come out different.
    const float w = 2 * kPowerUpIconSize;
    const float x = Random::Range(w, 2 * gm->ScreenSizeInWorldCoords().RightScreenMargin().x - w);
    Random::Seed(seed);
    spawners[0]->Setup(*gm);
    EXPECT_EQ(spawners[0]->Pickup()->transform().localPosition, (Vec3{x, 0, 0}));
}
