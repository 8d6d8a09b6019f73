// The ship: following the pointer within the screen edges, its height and bullet range as the view
// widens, attributes from the upgrade levels and powers, upgrades, extra guns, and its contacts.
#include <cmath>
#include <filesystem>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics2d.h"
#include "platform/time.h"
#include "scene/collision_layers.h"
#include "scene/ship_templates.h"
#include "ship_fixture.h"
#include "support/storage_fault.h"

using namespace platform;

namespace {

// The arguments run fire rate first, then damage, so Levels(4, 1) is fire-rate level 4 with damage
// level 1. Fields not named here keep their defaults, and Build fills in the user id after copying
// the record.
TALMO::Data Levels(uint16_t speed, uint16_t power, double points = 0) {
    TALMO::Data data;
    data.SpeedUpgradeLevel = speed;
    data.PowerUpgradeLevel = power;
    data.UpgradePoints = points;
    return data;
}

// The flags keep the order of ship.guns, so one comparison with an expected vector checks both
// which guns fire and how many guns there are.
std::vector<bool> GunsEnabled(const ShipController& ship) {
    std::vector<bool> on;
    for (const GunController* gun : ship.guns) on.push_back(gun->Enabled());
    return on;
}

}  // namespace

// The 1080 pixels span 4.5 units, so a pixel x maps to x / 240 - 2.25: 810 gives 3.375 - 2.25 =
// 1.125.
TEST_F(ShipTest, PointerIsClampedToTheScreenEdges) {
    Build(TestShip(1));
    gm->StartGame();
    struct Case {
        float screenX;
        float targetX;
    };
    // The view is 4.5 wide: edges at -2.25 and 2.25; beyond them the target is the edge exactly.
    for (Case c : {Case{-300, -2.25f}, Case{1500, 2.25f}}) {
        Input::SetPrimary(true, {c.screenX, 300});
        Step();
        // Compared exactly, because a clamped target must be the edge itself and not a rounded
        // conversion near it. The pointers inside the screen, in the next loop, do go through the
        // conversion and get a tolerance.
        EXPECT_EQ(ship->TargetPosition().x, c.targetX) << "pointer at " << c.screenX;
    }
    for (Case c : {Case{0, -2.25f}, Case{1080, 2.25f}, Case{540, 0}, Case{810, 1.125f}}) {
        Input::SetPrimary(true, {c.screenX, 300});
        Step();
        EXPECT_NEAR(ship->TargetPosition().x, c.targetX, 1e-6f) << "pointer at " << c.screenX;
    }
    // Released: the target stays where the pointer left it.
    Input::SetPrimary(true, {1500, 300});
    // This step puts the target on the right edge before the release. The released pointer then
    // reports pixel 0, which would give -2.25 if the ship still followed it, so an unchanged 2.25
    // proves it is ignored.
    Step();
    Input::SetPrimary(false, {0, 0});
    Step();
    EXPECT_EQ(ship->TargetPosition().x, 2.25f);
    EXPECT_EQ(ship->TargetPosition().y, -2.2f);  // only x follows the pointer
}

// A speed of 1 over a 0.02 s frame allows a move of 0.02. The pointer is read and the move made
// within the same step, so the very first frame already heads for 2.25: 1.25 becomes 1.27.
TEST_F(ShipTest, MovesTowardsItsTargetAtMostMovementSpeedPerSecond) {
    Build(TestShip(1, /*movementSpeed*/ 1));
    gm->StartGame();
    Input::SetPrimary(true, {1500, 0});             // target x = 2.25
    shipObject->transform.localPosition.x = 1.25f;  // a unit away
    Step(1, 0.02f);
    EXPECT_NEAR(ship->Position().x, 1.27f, 1e-6f);
    EXPECT_EQ(ship->Position().y, -2.2f);

    // The remaining 0.01 is less than the 0.02 allowed, so the ship must land on the target
    // exactly instead of overshooting to 2.26.
    shipObject->transform.localPosition.x = 2.24f;  // 0.01 away: reached in this frame
    Step(1, 0.02f);
    EXPECT_EQ(ship->Position().x, 2.25f);
}

// The pointer is held at the edge throughout, so a ship that moved before StartGame would leave x
// = 0 within these ten frames.
TEST_F(ShipTest, StandsStillUntilTheGameStarts) {
    Build(TestShip(1));
    Input::SetPrimary(true, {1500, 0});
    Step(10);
    EXPECT_EQ(ship->Position(), (Vec3{0, -2.2f, 0}));
    EXPECT_FALSE(ship->guns[0]->Enabled());
}

// The view opens at half-height 3 and widens to 4 once the game runs. The ship has to keep its
// relative height, and its bullets have to live just long enough to reach the new top edge.
TEST_F(ShipTest, KeepsItsPlaceInTheViewAndRefitsTheBulletRangeWhenTheViewWidens) {
    Build([](Scene& s) -> GameObject& { return s.Instantiate(ShipTemplate(0)); }, {}, /*halfHeight*/ 3);
    // Until the first report the guns keep the authored lifetime.
    for (const GunController* gun : ship->guns) EXPECT_EQ(gun->StartLifetime(), ship_tuning::startLifetime);

    // The height is taken inside the listener because the lifetimes are worked out from where the
    // gun is at the report. The ship glides on afterwards, so a height read after the loop could
    // differ.
    float gun0Height = 0;
    int resizes = 0;
    Subscription watching = gm->OnScreenResize.Subscribe([&] {  // runs right after the ship's own listener
        gun0Height = ship->guns[0]->transform().Position().y;
        ++resizes;
    });
    gm->StartGame();
    // Stops at the first report; the frame limit keeps a view that never widens from hanging the
    // test, and the assertion below then fails.
    for (int frame = 0; frame < 32 * 60 && resizes == 0; ++frame) Step();
    ASSERT_EQ(resizes, 1);
    ASSERT_EQ(camera->orthographicSize, 4);

    // -2.2 was 0.8 / 6 up the opening view; the same share of the wider view is -4 + 8 × 0.8 / 6.
    EXPECT_NEAR(ship->TargetPosition().y, -4 + 8 * (0.8f / 6), 1e-5f);
    // The distance from gun 0 to the top edge at y = 4. It serves for every gun, and each divides
    // it by its own bullet speed.
    float range = 4 - gun0Height;
    for (const GunController* gun : ship->guns)
        EXPECT_FLOAT_EQ(gun->StartLifetime(), range / gun->StartSpeed());

    Step(60);  // it glides there at movementSpeed
    EXPECT_NEAR(ship->Position().y, ship->TargetPosition().y, 1e-6f);
}

// The power is a percentage of the level. At level 4, 20 percent is 0.8 of a shot, under one, so
// the rate doubles to 8. At level 5 it is exactly one shot, so it is added: 6. At level 10 it is
// two: 12.
TEST_F(ShipTest, FireRatePowerAddsItsShareOrDoublesWhenTheShareIsUnderOneShot) {
    struct Case {
        uint16_t level;
        int power;
        int32_t rate;
    };
    for (Case c : {Case{4, 20, 8}, Case{5, 20, 6}, Case{1, 20, 2}, Case{10, 20, 12}, Case{3, 100, 6}}) {
        Build(TestShip(3), Levels(c.level, 1));
        EXPECT_EQ(ship->CurrentFireRate(), c.level);
        ship->ChangeFireRate(c.power);
        EXPECT_EQ(ship->CurrentFireRate(), c.rate) << "level " << c.level;
        // Every gun gets the rate, firing or not.
        for (const GunController* gun : ship->guns)
            EXPECT_EQ(gun->RateOverTime(), static_cast<float>(c.rate));
        // A power is taken off by applying its negative. The modifier must come back to 0 and the
        // guns to the plain level, or every power used would leave a trace on the next.
        ship->ChangeFireRate(-c.power);
        EXPECT_EQ(ship->FireRateModifier(), 0);
        EXPECT_EQ(ship->guns[2]->RateOverTime(), static_cast<float>(c.level));
        EXPECT_EQ(ship->CurrentBaseFireRate(), c.level);  // the base never moves
    }
}

// Checks the rate by counting shots: 8 in the first second under the power, then 4 more at the
// plain level, which makes 12.
TEST_F(ShipTest, FireRatePowerFiresTheMainGunEightTimesASecondAtLevelFour) {
    Build(TestShip(1), Levels(4, 1));
    ship->guns[0]->SetStartLifetime(100);  // every shot stays live, so live bullets count shots
    gm->StartGame();
    ship->ChangeFireRate(20);
    Step(1, 1.0f);
    EXPECT_EQ(ship->guns[0]->BulletCache().SimulatedObjects(), 8);
    ship->ChangeFireRate(-20);
    Step(1, 1.0f);
    EXPECT_EQ(ship->guns[0]->BulletCache().SimulatedObjects(), 12);
}

// At damage level 1, 100 percent adds 1, giving 2. The game manager must report the same figure as
// the ship, while the base damage leaves the power out.
TEST_F(ShipTest, DamagePowerDoublesTheDamageOfOneBullet) {
    Build(TestShip(1), Levels(1, 1));
    ship->ChangeDamage(100);
    EXPECT_EQ(ship->CurrentDamage(), 2);
    EXPECT_EQ(gm->GetCurrentShipDamage(), 2);
    EXPECT_EQ(ship->CurrentBaseDamage(), 1);
    ship->ChangeDamage(-100);
    EXPECT_EQ(ship->DamageModifier(), 0);
    EXPECT_EQ(ship->CurrentDamage(), 1);
}

// For the double cannon, level 5 halves to 2 and level 1 halves to 0, which is raised to 1. The
// power works on the halved figure, so level 5 gives 4 under it and not 5.
TEST_F(ShipTest, DoubleCannonDealsHalfTheDamageLevelRoundedDownButAtLeastOne) {
    struct Case {
        bool doubleCannon;
        uint16_t level;
        int32_t damage;
        int32_t underPower;
    };
    for (Case c : {Case{false, 1, 1, 2}, Case{false, 2, 2, 4}, Case{false, 5, 5, 10}, Case{true, 1, 1, 2},
                   Case{true, 2, 1, 2}, Case{true, 3, 1, 2}, Case{true, 5, 2, 4}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.doubleCannon ? "double cannon" : "single gun") << ", level " << c.level);
        Build(c.doubleCannon ? TestShip<DoubleCannonShipController>(2) : TestShip(1), Levels(3, c.level));
        EXPECT_EQ(ship->CurrentBaseDamage(), c.damage);
        EXPECT_EQ(ship->CurrentBaseFireRate(), 3);
        // Fire rate times the damage of one bullet: the double cannon at damage level 5 gives 3 ×
        // 2 = 6.
        EXPECT_EQ(gm->GetCurrentShipBaseDPS(), 3 * c.damage);  // so blocks get health it can break
        ship->ChangeDamage(100);
        EXPECT_EQ(ship->CurrentDamage(), c.underPower);
    }
}

// The price from level 1 is 260 × 3.22 = 837.2 points. Having exactly that buys the level and
// leaves 0, 5 more leaves 5, and 0.01 less buys nothing and writes nothing.
TEST_F(ShipTest, UpgradeBuysALevelAtExactlyItsPriceAndSavesAtOnce) {
    const double price = ShipController::UpgradeCost(1);
    EXPECT_DOUBLE_EQ(price, 260 * (2 * 1.61));
    EXPECT_EQ(GameManager::PointsNeededForUpgrade(1), price);

    struct Case {
        UpgradeType type;
        double points;
        bool bought;
    };
    for (Case c :
         {Case{UpgradeType::FIRERATE, price, true}, Case{UpgradeType::FIRERATE, price - 0.01, false},
          Case{UpgradeType::DAMAGE, price + 5, true}, Case{UpgradeType::DAMAGE, price - 0.01, false}}) {
        Build(TestShip(1), Levels(1, 1, c.points));
        // Any earlier save is removed first, so a file found after Upgrade can only come from the
        // purchase.
        std::filesystem::remove(folder.string() + "/data.dat");
        ship->Upgrade(c.type);
        const TALMO::Data& data = TALMO::DataManager::StoredData();
        uint16_t bought = c.bought ? 2 : 1;
        EXPECT_EQ(c.type == UpgradeType::FIRERATE ? data.SpeedUpgradeLevel : data.PowerUpgradeLevel, bought);
        // The other attribute must stay at level 1, which catches an upgrade that raises the wrong
        // one.
        EXPECT_EQ(c.type == UpgradeType::FIRERATE ? data.PowerUpgradeLevel : data.SpeedUpgradeLevel, 1);
        EXPECT_DOUBLE_EQ(data.UpgradePoints, c.bought ? c.points - price : c.points);
        EXPECT_EQ(c.type == UpgradeType::FIRERATE ? ship->CurrentBaseFireRate() : ship->CurrentBaseDamage(),
                  bought);
        EXPECT_EQ(ship->guns[0]->RateOverTime(), static_cast<float>(ship->CurrentBaseFireRate()));
        ASSERT_EQ(std::filesystem::exists(folder.string() + "/data.dat"), c.bought);
        if (c.bought) {  // what was saved is what a load gives back
            // Memory is wiped before loading, so the levels can only come from the file. Their sum
            // is 3: the bought level 2 and the untouched 1.
            TALMO::DataManager::StoredData() = {};
            store->Load();
            EXPECT_EQ(TALMO::DataManager::StoredData().SpeedUpgradeLevel +
                          TALMO::DataManager::StoredData().PowerUpgradeLevel,
                      3);
        }
    }
}

// Only the last stage of saving fails here, when the file is already in place. That counts as a
// successful purchase with a warning, so the ship must take on the new level and a load must find
// it.
TEST_F(ShipTest, AnUpgradeWhoseFolderCouldNotBeFlushedIsSavedAndRefreshesTheShip) {
    const double price = ShipController::UpgradeCost(1);
    Build(TestShip(1), Levels(1, 1, price));
    // Created after Build, so the counts below cover the upgrade's messages and not those of the
    // setup.
    CapturingLogSink log;
    {
        StorageFault fault(StorageFault::Operation::SyncFolder);
        ship->Upgrade(UpgradeType::DAMAGE);
        // Proves that the failure really happened; without it the test could pass on an ordinary
        // save. The fault ends with this block, so the load further down runs normally.
        EXPECT_EQ(fault.Hits(), 1);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "The save of \"data\" is in place, but ", true), 1);
    EXPECT_EQ(ship->CurrentBaseDamage(), 2);
    TALMO::DataManager::StoredData() = {};
    store->Load();
    EXPECT_EQ(TALMO::DataManager::StoredData().PowerUpgradeLevel, 2);
}

// With 1e9 points the price of 837.2 is no obstacle, so unchanged points and levels show that the
// missing type alone stops the purchase. The base rate of 3 shows the ship read the stored levels
// again.
TEST_F(ShipTest, UpgradeWithoutATypeWarnsAndOnlyRefreshesTheAttributes) {
    CapturingLogSink log;
    Build(TestShip(1), Levels(1, 1, 1e9));
    TALMO::DataManager::StoredData().SpeedUpgradeLevel = 3;  // changed behind the ship's back
    ship->Upgrade(UpgradeType::NONE);
    EXPECT_EQ(log.Count(LogLevel::Warning, "You need to supply an upgrade type!"), 1);
    EXPECT_EQ(TALMO::DataManager::StoredData().UpgradePoints, 1e9);
    EXPECT_EQ(TALMO::DataManager::StoredData().PowerUpgradeLevel, 1);
    EXPECT_EQ(ship->CurrentBaseFireRate(), 3);
    EXPECT_FALSE(std::filesystem::exists(folder.string() + "/data.dat"));
}

// The level is a 16-bit number already at its maximum, and 1e12 points rule out a refusal for lack
// of points. Neither the level nor the points may change, and nothing is saved.
TEST_F(ShipTest, TheTopLevelCannotBeBoughtPast) {
    Build(TestShip(1), Levels(UINT16_MAX, 1, 1e12));
    TALMO::DataManager::StoredData().PowerUpgradeLevel = 7;  // changed behind the ship's back
    ship->Upgrade(UpgradeType::FIRERATE);  // its price wraps to 0; the level would wrap to 0
    EXPECT_EQ(TALMO::DataManager::StoredData().SpeedUpgradeLevel, UINT16_MAX);
    EXPECT_EQ(TALMO::DataManager::StoredData().UpgradePoints, 1e12);
    EXPECT_FALSE(std::filesystem::exists(folder.string() + "/data.dat"));
    EXPECT_EQ(ship->CurrentBaseDamage(), 7);  // the attempt still refreshes the attributes
}

// A plain ship has one main gun and a double cannon two; guns after those are extra. A ship with
// no more than its main guns has none to enable, so the calls must leave it as it was.
TEST_F(ShipTest, ExtraGunsAreTheOnesAfterTheMainGuns) {
    struct Case {
        bool doubleCannon;
        int guns;
        std::vector<bool> enabled;  // after EnableExtraGuns on a ship whose game has not started
    };
    for (const Case& c : {Case{false, 1, {false}}, Case{false, 3, {false, true, true}},
                          Case{true, 2, {false, false}}, Case{true, 3, {false, false, true}}}) {
        Build(c.doubleCannon ? TestShip<DoubleCannonShipController>(c.guns) : TestShip(c.guns));
        ship->EnableExtraGuns();
        EXPECT_EQ(GunsEnabled(*ship), c.enabled) << c.guns << " guns";
        ship->DisableExtraGuns();
        // The game has not started, so the main guns are still off and every flag is false.
        EXPECT_EQ(GunsEnabled(*ship), std::vector<bool>(static_cast<size_t>(c.guns), false));
        gm->StartGame();  // main guns only
        std::vector<bool> main(static_cast<size_t>(c.guns), false);
        // Marks the first one or two guns as main, never going past the guns the ship has.
        for (int i = 0; i < (c.doubleCannon ? 2 : 1) && i < c.guns; ++i) main[static_cast<size_t>(i)] = true;
        EXPECT_EQ(GunsEnabled(*ship), main);
        ship->DisableExtraGuns();  // leaves the main guns firing
        EXPECT_EQ(GunsEnabled(*ship), main);
    }
}

// At four shots a second, half a second gives each gun two bullets. After the stop the extra gun's
// count must stay at two: none added, none removed.
TEST_F(ShipTest, ExtraGunsStoppedLetTheirBulletsFlyOn) {
    Build(TestShip(3), Levels(4, 1));
    for (GunController* gun : ship->guns) gun->SetStartLifetime(100);
    gm->StartGame();
    ship->EnableExtraGuns();
    Step(1, 0.5f);
    const GunController& extra = *ship->guns[1];
    ASSERT_EQ(extra.BulletCache().SimulatedObjects(), 2);
    ship->DisableExtraGuns();
    EXPECT_FALSE(extra.Enabled());
    EXPECT_TRUE(ship->guns[0]->Enabled());
    // The height of one live bullet, compared after the next step. At speed 9 it must rise 0.45 in
    // 0.05 s, which shows that bullets of a stopped gun are still moved and not merely kept.
    float before = extra.BulletCache().LiveBullets().front().transform->Position().y;
    Step(1, 0.05f);
    EXPECT_EQ(extra.BulletCache().SimulatedObjects(), 2);
    EXPECT_NEAR(extra.BulletCache().LiveBullets().front().transform->Position().y - before, 9 * 0.05f, 1e-5f);
}

TEST_F(ShipTest, SetupRunsOnceAndStopsEveryGun) {
    // Guns authored firing are stopped by the first setup.
    Build([](Scene& s) -> GameObject& {
        GameObject& root = TestShip(2)(s);
        for (GunController* gun : root.GetComponent<ShipController>()->guns) gun->SetEnabled(true);
        return root;
    });
    EXPECT_EQ(GunsEnabled(*ship), (std::vector<bool>{false, false}));

    // Build has already run the first setup by selecting the ship. A repeated setup would show up
    // here as an extra resize listener, and the gun started next would be stopped again.
    int listeners = gm->OnScreenResize.ListenerCount();
    ship->guns[1]->Play();
    ship->Setup(*gm, nullptr);  // a second call: ignored
    EXPECT_EQ(gm->OnScreenResize.ListenerCount(), listeners);
    EXPECT_TRUE(ship->guns[1]->Enabled());
}

namespace {
// Counts the contacts that begin on the object it is attached to, whatever the other object is.
struct HitCounter : Component {
    int count = 0;
    void OnContactBegin(GameObject&) override { ++count; }
};

// A block-like body (a static sensor on the block layer) or a pickup tagged "PowerUp", made as a
// template so that its collider takes its settings before it is created.
GameObject& Obstacle(Scene& scene, Vec3 at, bool pickup) {
    return scene.Instantiate([&](Scene& s) -> GameObject& {
        GameObject& o = s.CreateObject(pickup ? "Pickup" : "Block");
        o.transform.localPosition = at;
        if (pickup) o.tag = "PowerUp";
        auto& body = o.AddComponent<Collider2D>();
        // The box reaches 0.4 from its centre on each side, which sets how far from the ship or a
        // bullet an obstacle may be placed and still touch.
        body.size = {0.8f, 0.8f};
        body.bodyType = BodyType::Static;
        body.isSensor = true;
        body.categoryBits = pickup ? layers::kPickup : layers::kBlock;
        body.maskBits = pickup ? layers::kPickupMask : layers::kBlockMask;
        o.AddComponent<HitCounter>();
        return o;
    });
}
}  // namespace

// Losing the ship also clears bullets in flight, unlike DisableExtraGuns, which lets them fly on.
// The extra guns are switched on so that the check covers them too.
TEST_F(ShipTest, ABlockTouchingTheShipEndsTheGameAndItsBulletsVanish) {
    Build([](Scene& s) -> GameObject& { return s.Instantiate(ShipTemplate(0)); }, Levels(10, 1));
    gm->StartGame();
    ship->EnableExtraGuns();
    Step(30);
    // Bullets must be in the air and the end screen hidden beforehand, or the checks after the
    // contact would prove nothing.
    ASSERT_GT(ship->guns[0]->BulletCache().SimulatedObjects(), 0);
    ASSERT_FALSE(gm->endGameController->Shown());

    Obstacle(scene, {0.5f, -2.1f, 0}, /*pickup*/ false);
    Step();
    EXPECT_FALSE(shipObject->ActiveSelf());
    // Either screen may follow the end of a game, so one of them is enough.
    EXPECT_TRUE(gm->endGameController->Shown() || gm->highscoreController->Shown());
    EXPECT_EQ(TALMO::DataManager::StoredData().gamesPlayed, 1);  // the game was banked
    for (const GunController* gun : ship->guns) {
        EXPECT_FALSE(gun->Enabled());
        EXPECT_EQ(gun->BulletCache().SimulatedObjects(), 0);
    }
}

// The pickup sits right on the ship's position and stays there for five frames, so an ignored
// contact is what keeps the ship alive, not a near miss.
TEST_F(ShipTest, APickupTouchingTheShipIsIgnored) {
    Build([](Scene& s) -> GameObject& { return s.Instantiate(ShipTemplate(0)); });
    gm->StartGame();
    Obstacle(scene, {0, -2.2f, 0}, /*pickup*/ true);
    Step(5);
    EXPECT_TRUE(shipObject->ActiveSelf());
    EXPECT_FALSE(gm->endGameController->Shown());
    EXPECT_TRUE(ship->guns[0]->Enabled());
}

// The 1.02 is 0.9 of bullet travel plus 0.12 of scrolling. That is more than the block's height of
// 0.8, so the block alone is not tall enough to guarantee a touch.
TEST_F(ShipTest, BulletsOfTheTemplatesNeverStepOverABlockInTheLongestFrame) {
    // In 0.1 s frames (the longest the game allows) a bullet closes 1.02 units on a block scrolling
    // down at 1.2 units a second; whatever the phase between them, the bullet still touches it.
    for (int index = 0; index < ShipTemplateCount(); ++index) {
        // Ten starting heights, 0.1 apart, spread over nearly one closing step of 1.02, so the
        // bullet meets the block at many different offsets.
        for (int phase = 0; phase < 10; ++phase) {
            Build([index](Scene& s) -> GameObject& { return s.Instantiate(ShipTemplate(index)); },
                  Levels(1, 1));
            GameObject& block = Obstacle(scene, {0, 1.0f + 0.1f * static_cast<float>(phase), 0}, false);
            HitCounter& hits = *block.GetComponent<HitCounter>();
            gm->StartGame();
            for (int frame = 0; frame < 16; ++frame) {
                // The test scrolls the block itself, since the game is built without rows. Over 16
                // frames it drops 1.92 in all, so the lowest start, 1.0, ends at -0.92.
                block.transform.localPosition.y -= 0.12f;
                Step(1, 0.1f);
            }
            EXPECT_GT(hits.count, 0) << "ship " << index << ", phase " << phase;
        }
    }
}
