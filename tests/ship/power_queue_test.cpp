// The ship's power queue: each power runs for its 5 seconds of countdown, one after another, with
// the outline shown (blinking in the last 2 seconds) and its name popping up for one second.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui.h"
#include "powerups/power.h"
#include "powerups/powerup_ui_controller.h"
#include "scene/ship_templates.h"
#include "ship_fixture.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 16.0f;  // exact in binary: 80 frames are exactly 5 s

class PowerQueueTest : public ShipTest {
  protected:
    // A started ship at fire-rate level 4 whose power routine is running and idle.
    void StartShip(const ShipBuilder& makeShip = TestShip(1),
                   const std::function<void(Scene&)>& before = {}) {
        TALMO::Data data;
        data.SpeedUpgradeLevel = 4;
        Build(makeShip, data, 4, before);
        gm->StartGame();
        Step(3, kFrame);
    }
    // Queues a power of kind P and returns it (valid until the ship removes it).
    template <typename P>
    P& Queue() {
        auto power = std::make_unique<P>();
        P& ref = *power;
        ship->ApplyPower(std::move(power));
        return ref;
    }
    // Steps until the outline comes on (the frame a power starts); returns the frames it took.
    int StepUntilStarted(float dt = kFrame) {
        for (int frames = 1; frames <= 10; ++frames) {
            Step(1, dt);
            if (OutlineOn()) return frames;
        }
        ADD_FAILURE() << "no power started";
        return 0;
    }
    bool OutlineOn() const { return ship->glowOutline->gameObject().ActiveSelf(); }
    const TextMesh& Label() const { return *ship->powerUpText; }
    bool LabelShown() const { return Label().gameObject().ActiveSelf(); }
    float LabelScale() const { return Label().transform().localScale.x; }
};

}  // namespace

TEST_F(PowerQueueTest, APowerRunsItsFiveSecondsThenIsRemovedTheFrameAfter) {
    StartShip();
    Damage& power = Queue<Damage>();
    StepUntilStarted();
    // The frame it starts: applied, outlined, its name at half size; no countdown yet.
    EXPECT_EQ(ship->CurrentDamage(), 2);
    EXPECT_EQ(power.Duration(), 5);
    EXPECT_TRUE(ship->Powers().empty());
    EXPECT_TRUE(LabelShown());
    EXPECT_EQ(Label().text, "Damage");
    EXPECT_EQ(LabelScale(), 0.5f);

    Step(79, kFrame);
    EXPECT_EQ(power.Duration(), kFrame);
    EXPECT_FALSE(power.Expired());
    Step(1, kFrame);  // nothing left: expired, still applied, outline on
    EXPECT_TRUE(power.Expired());
    EXPECT_EQ(ship->CurrentDamage(), 2);
    EXPECT_TRUE(OutlineOn());
    Step(1, kFrame);  // removed
    EXPECT_EQ(ship->CurrentDamage(), 1);
    EXPECT_FALSE(OutlineOn());
}

TEST_F(PowerQueueTest, AnIdleQueueLooksEverySecondFrame) {
    std::vector<int> waits;
    for (int offset = 0; offset < 2; ++offset) {
        StartShip();
        Step(offset, kFrame);
        Queue<MultiShot>();
        waits.push_back(StepUntilStarted());
    }
    std::sort(waits.begin(), waits.end());
    EXPECT_EQ(waits, (std::vector<int>{1, 2}));
}

TEST_F(PowerQueueTest, OutlineBlinksInTheLastTwoSeconds) {
    StartShip();
    Power& power = Queue<FireRate>();
    StepUntilStarted(0.05f);
    bool checked195 = false, checked175 = false;
    for (int frame = 0; frame < 100 && !power.Expired(); ++frame) {  // 5 s of 0.05 s frames
        Step(1, 0.05f);
        float left = power.Duration();
        if (left >= 2) {
            EXPECT_TRUE(OutlineOn()) << left;
        }
        if (std::abs(left - 1.95f) < 1e-3f) {
            EXPECT_FALSE(OutlineOn());
            checked195 = true;
        }
        if (std::abs(left - 1.75f) < 1e-3f) {
            EXPECT_TRUE(OutlineOn());
            checked175 = true;
        }
    }
    EXPECT_TRUE(checked195 && checked175);
}

TEST_F(PowerQueueTest, TheNameGrowsFromHalfToFullSizeForOneSecondThenGoes) {
    StartShip();
    Queue<FireRate>();
    StepUntilStarted();
    EXPECT_EQ(LabelScale(), 0.5f);
    Step(8, kFrame);
    EXPECT_EQ(LabelScale(), 0.75f);
    EXPECT_EQ(Label().text, "Firerate");
    Step(7, kFrame);
    EXPECT_TRUE(LabelShown());
    Step(1, kFrame);  // one second after the start
    EXPECT_FALSE(LabelShown());
    EXPECT_EQ(Label().text, "");
    EXPECT_EQ(LabelScale(), 1.0f);
    EXPECT_EQ(Label().transform().localPosition, (Vec3{0, 0, 0}));  // never moved
}

TEST_F(PowerQueueTest, TwoPowersRunOneAfterTheOtherAndTheStripShowsTheWaitingOnes) {
    PowerupUIController* strip = nullptr;
    StartShip(TestShip(1), [&](Scene& s) {
        GameObject& object = s.CreateObject("Strip");
        strip = &object.AddComponent<PowerupUIController>();
        for (int i = 0; i < 3; ++i) {
            GameObject& slot = s.CreateObject("Slot", &object.transform);
            slot.AddComponent<RectTransform>();
            strip->images.push_back(&slot.AddComponent<UIImage>());
        }
        strip->gameManager = gm;
        gm->powerupUI = strip;
        gm->powerUPIcons.assign(3, Sprite{});
    });
    auto shownSlots = [&] {
        int n = 0;
        for (const PowerupUIObjects& slot : strip->Slots()) n += slot.image->gameObject().ActiveSelf();
        return n;
    };

    Queue<Damage>();
    Queue<FireRate>();
    StepUntilStarted();
    EXPECT_EQ(ship->CurrentDamage(), 2);
    EXPECT_EQ(ship->Powers().size(), 1u);
    Step(2, kFrame);
    EXPECT_EQ(shownSlots(), 1);  // the fire-rate power waits

    Step(79, kFrame);  // frame k + 81: the damage power is removed
    EXPECT_EQ(ship->CurrentDamage(), 1);
    EXPECT_EQ(ship->CurrentFireRate(), 4);
    Step(1, kFrame);  // the next frame: the fire-rate power starts
    EXPECT_EQ(ship->CurrentFireRate(), 8);
    EXPECT_TRUE(ship->Powers().empty());
    EXPECT_EQ(shownSlots(), 0);
    EXPECT_EQ(Label().text, "Firerate");
    EXPECT_TRUE(OutlineOn());
}

TEST_F(PowerQueueTest, MultiShotFiresTheExtraGunsForItsRun) {
    StartShip([](Scene& s) -> GameObject& { return s.Instantiate(ShipTemplate(0)); });
    Queue<MultiShot>();
    StepUntilStarted();
    EXPECT_TRUE(ship->guns[1]->Enabled() && ship->guns[2]->Enabled());
    Step(81, kFrame);
    EXPECT_FALSE(ship->guns[1]->Enabled() || ship->guns[2]->Enabled());
    EXPECT_TRUE(ship->guns[0]->Enabled());
    EXPECT_GT(ship->guns[1]->BulletCache().SimulatedObjects(), 0);  // in flight, flying on
}

TEST_F(PowerQueueTest, MultiShotOnAShipWithoutExtraGunsStillShowsItsRun) {
    StartShip(TestShip(1));
    Queue<MultiShot>();
    StepUntilStarted();
    EXPECT_EQ(Label().text, "MultiShot");
    EXPECT_TRUE(ship->guns[0]->Enabled());
    Step(81, kFrame);
    EXPECT_FALSE(OutlineOn());
    EXPECT_TRUE(ship->guns[0]->Enabled());
}

TEST_F(PowerQueueTest, QueueWaitsUntilTheGameStartsAndARunningPowerEndsWithTheShip) {
    TALMO::Data data;
    Build(TestShip(1), data);
    Queue<Damage>();
    Step(10, kFrame);
    EXPECT_EQ(ship->Powers().size(), 1u);  // the ship is not started: its queue holds
    gm->StartGame();
    StepUntilStarted();
    EXPECT_EQ(ship->DamageModifier(), 1);

    ship->SetVisibility(false);  // as the explosion does: the routine stops with the ship
    Step(200, kFrame);
    EXPECT_EQ(ship->DamageModifier(), 1);  // never removed
}
