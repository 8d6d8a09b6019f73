// The instance pool every recycling part of the game stands on.
#include "platform/instance_pool.h"

#include <vector>

#include "platform/log.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

// Records where its object stood each time it was activated.
class Probe : public Component {
  public:
    // Gains an entry per activation, so its size tells how often the object woke as well as where.
    std::vector<Vec3> activatedAt;
    void OnEnable() override { activatedAt.push_back(transform().Position()); }
};
struct ProbeItem {
    Probe* probe;
    GameObject* go;
};

class InstancePoolTest : public SceneTest {
  protected:
    // The first lambda builds one pooled object; the second looks up its Probe, so an item carries
    // plain pointers to things the scene holds.
    InstancePool<ProbeItem> MakePool(int32_t growBy, std::string warning = "pool grew") {
        return InstancePool<ProbeItem>(
            scene,
            [](Scene& s) -> GameObject& {
                GameObject& o = s.CreateObject("probe");
                o.AddComponent<Probe>();
                return o;
            },
            [](GameObject& o) {
                return ProbeItem{o.GetComponent<Probe>(), &o};
            },
            growBy, std::move(warning));
    }
    // The callback sets the position before the pool activates the object, so OnEnable records the
    // new place, not the place of creation.
    ProbeItem& TakeAt(InstancePool<ProbeItem>& pool, Vec3 at) {
        return pool.Take([at](ProbeItem& item) { item.go->transform.localPosition = at; });
    }
    CapturingLogSink log;
};

}  // namespace

TEST_F(InstancePoolTest, IdleObjectsWaitOnAStackAndArePlacedBeforeTheyWake) {
    scene.Load([](Scene&) {});
    InstancePool<ProbeItem> pool = MakePool(3);
    pool.Reserve(3);
    EXPECT_EQ(scene.ObjectCount(), 3u);
    EXPECT_EQ(pool.IdleCount(), 3);

    ProbeItem a = TakeAt(pool, {1, 0, 0});
    EXPECT_TRUE(a.go->ActiveSelf());
    EXPECT_EQ(a.probe->activatedAt, (std::vector<Vec3>{{1, 0, 0}}));  // never woken where it was made
    ProbeItem b = TakeAt(pool, {2, 0, 0});
    EXPECT_EQ(pool.Taken().size(), 2u);
    EXPECT_EQ(pool.Taken()[0].go, a.go);  // in the order taken

    EXPECT_EQ(pool.Return(*a.go), PoolReturn::Returned);
    EXPECT_FALSE(a.go->ActiveSelf());
    EXPECT_EQ(TakeAt(pool, {3, 0, 0}).go, a.go);  // the one returned last goes out first
    // Returning a took it off the front of the taken list and taking it again put it at the end,
    // which leaves b first.
    EXPECT_EQ(pool.Taken()[0].go, b.go);
    pool.ReturnAll();
    EXPECT_EQ(pool.TakenCount(), 0);
    EXPECT_EQ(pool.Count(), 3);
    // At most two of the three reserved objects were out at once, so the pool never had to grow.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(InstancePoolTest, RunningDryGrowsByItsSizeWithTheOwnersWarning) {
    scene.Load([](Scene&) {});
    struct Case {
        int32_t growBy;
        const char* warning;
        int32_t countAfterFourTakes;
        int warnings;
    };
    // Starting from one object, growth of 1 is needed at takes 2, 3 and 4; growth of 3 is needed
    // once, at take 2. Growth of 0 acts as 1. Growth of 2 happens at takes 2 and 4, ending at 5
    // objects with one idle.
    for (Case c : {Case{1, "one more", 4, 3}, Case{3, "three more", 4, 1}, Case{0, "at least one", 4, 3},
                   Case{2, "", 5, 0}}) {
        // The sink is shared by the cases, so it is emptied to count one case at a time.
        log.Clear();
        InstancePool<ProbeItem> pool = MakePool(c.growBy, c.warning);
        pool.Reserve(1);
        for (int i = 0; i < 4; ++i) pool.Take();
        EXPECT_EQ(pool.Count(), c.countAfterFourTakes) << c.warning;
        EXPECT_EQ(pool.IdleCount(), c.countAfterFourTakes - 4) << c.warning;
        EXPECT_EQ(log.Count(LogLevel::Warning, c.warning), c.warnings) << c.warning;
    }
}

TEST_F(InstancePoolTest, RefusesObjectsItDidNotHandOutAndReturnsNothingTwice) {
    GameObject* stranger = nullptr;
    scene.Load([&](Scene& s) { stranger = &s.CreateObject("stranger"); });
    InstancePool<ProbeItem> pool = MakePool(2);
    InstancePool<ProbeItem> other = MakePool(2);
    pool.Reserve(2);
    ProbeItem mine = pool.Take();
    ProbeItem theirs = other.Take();

    EXPECT_EQ(pool.Return(*stranger), PoolReturn::Foreign);
    // This object was built by the same recipe and has a Probe too; what counts is which pool made
    // it.
    EXPECT_EQ(pool.Return(*theirs.go), PoolReturn::Foreign);
    EXPECT_TRUE(theirs.go->ActiveSelf());
    EXPECT_TRUE(stranger->ActiveSelf());
    EXPECT_EQ(pool.Return(*mine.go), PoolReturn::Returned);
    // A second push onto the idle stack would later hand one object to two takers, hence the
    // unchanged idle count below.
    EXPECT_EQ(pool.Return(*mine.go), PoolReturn::AlreadyIdle);
    EXPECT_EQ(pool.IdleCount(), 2);
    EXPECT_EQ(mine.probe->activatedAt.size(), 1u);
}

TEST_F(InstancePoolTest, ReserveMakesObjectsAheadSoTakingMakesNone) {
    scene.Load([](Scene&) {});
    InstancePool<ProbeItem> pool = MakePool(1);
    pool.Reserve(5);
    pool.Reserve(2);  // already holds more
    EXPECT_EQ(pool.Count(), 5);
    size_t objects = scene.ObjectCount();
    // Takes exactly the five reserved. With growth of 1, a shortage would show both as a new
    // object and as a warning.
    for (int i = 0; i < 5; ++i) pool.Take();
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}
