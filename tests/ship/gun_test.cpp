// Guns and their bullet pools: shot timing with the carried remainder, pool growth and refusals,
// stopping with and without the live bullets, bullet lifetimes, and the ping-pong gun.
#include <memory>
#include <vector>

#include "platform/log.h"
#include "platform/time.h"
#include "ship/bullet_controller.h"
#include "ship/gun_controller.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

constexpr const char* kResized =
    "Bullet Cache Resized! Use a bigger initial size to avoid resizing during game";
constexpr const char* kForeign = "Tried to return to cache an foreign item!";

Template PlainBullet() {
    return [](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject("Bullet");
        root.AddComponent<BulletController>();
        return root;
    };
}

// Counts its shots, and fires them as a plain gun does.
class CountingGun : public GunController {
  public:
    int shots = 0;
    std::vector<long> shotFrames;

  protected:
    void SpawnBullet() override {
        ++shots;
        shotFrames.push_back(Time::FrameCount());
        GunController::SpawnBullet();
    }
};

// Steps a pool the way a gun does, for tests of the pool alone.
class PoolHost : public Component {
  public:
    std::unique_ptr<GunController::InternalBulletCache> pool;

  protected:
    void Awake() override {
        pool = std::make_unique<GunController::InternalBulletCache>(scene(), PlainBullet(), 5);
    }
    void Update() override { pool->Update(); }
};

class GunTest : public SceneTest {
  protected:
    // A disabled gun at `at`, turned by `rotation` degrees, with the given rate and bullets.
    template <typename Gun = CountingGun>
    Gun& BuildGun(float rate, float speed = 5, float lifetime = 100, Vec3 at = {0, 0, 0},
                  float rotation = 0) {
        Gun* made = nullptr;
        scene.Load([&](Scene& s) {
            GameObject& object = s.CreateObject("Gun");
            object.transform.localPosition = at;
            object.transform.localRotation = rotation;
            Gun& gun = object.AddComponent<Gun>();
            gun.fireRate = rate;
            gun.startSpeed = speed;
            gun.startLifetime = lifetime;
            gun.bulletTemplate = PlainBullet();
            gun.SetEnabled(false);
            made = &gun;
        });
        return *made;
    }
    GunController::InternalBulletCache& BuildPool() {
        PoolHost* host = nullptr;
        scene.Load([&](Scene& s) { host = &s.CreateObject("Pool").AddComponent<PoolHost>(); });
        return *host->pool;
    }
    static std::vector<float> Heights(const GunController& gun) {
        std::vector<float> ys;
        for (const BulletContainer& live : gun.BulletCache().LiveBullets())
            ys.push_back(live.transform->Position().y);
        return ys;
    }
};

}  // namespace

TEST_F(GunTest, LongFrameFiresSeveralShotsFromOnePointAndCarriesTheRest) {
    CountingGun& gun = BuildGun(2, /*speed*/ 1);
    gun.Play();
    Step(1, 1.2f);
    EXPECT_EQ(gun.shots, 2);
    EXPECT_NEAR(gun.AccumulatedTime(), 0.2f, 1e-6f);
    // Both left from the gun and made this frame's step.
    EXPECT_EQ(Heights(gun), (std::vector<float>{1.2f, 1.2f}));
    Step(1, 0.3f);  // 0.5 s now accumulated: the third shot
    EXPECT_EQ(gun.shots, 3);
}

TEST_F(GunTest, FirstShotComesOnTheFrameTheAccumulatedTimeReachesOneInterval) {
    CountingGun& gun = BuildGun(1);
    gun.Play();
    // The frame in which the float sum of 1/60 s frames first reaches 1 s.
    float sum = 0;
    long expected = 0;
    while (sum < 1.0f) {
        sum += 1.0f / 60.0f;
        ++expected;
    }
    Step(static_cast<int>(expected) - 1);
    EXPECT_EQ(gun.shots, 0);
    Step();
    ASSERT_EQ(gun.shots, 1);
    EXPECT_EQ(gun.shotFrames[0], expected);
}

TEST_F(GunTest, RateZeroNeverFiresAndTheRateSetterKeepsTheInterval) {
    CountingGun& gun = BuildGun(1);
    gun.SetRateOverTime(0);
    gun.Play();
    Step(2, 1.0f);
    EXPECT_EQ(gun.shots, 0);

    gun.SetRateOverTime(8);
    EXPECT_EQ(gun.RateOverTime(), 8);
    Step(1, 1.0f);  // the banked two seconds and this frame's second, at 8 a second
    EXPECT_EQ(gun.shots, 24);
}

TEST_F(GunTest, ADisabledGunKeepsItsRemainder) {
    CountingGun& gun = BuildGun(1);
    gun.Play();
    Step(1, 0.75f);
    gun.Stop(false);
    Step(10, 1.0f);
    EXPECT_EQ(gun.shots, 0);
    gun.Play();
    Step(1, 0.25f);
    EXPECT_EQ(gun.shots, 1);
}

TEST_F(GunTest, PoolGrowsByItsInitialSizeWithOneWarningPerGrowth) {
    CapturingLogSink log;
    auto& pool = BuildPool();
    EXPECT_EQ(pool.TotalObjects(), 5);
    for (int i = 0; i < 5; ++i) pool.Spawn({0, 0, 0}, false).Setup(1, 10, {0, 1, 0});
    EXPECT_EQ(log.Count(LogLevel::Warning, kResized), 0);

    pool.Spawn({0, 0, 0}, false).Setup(1, 10, {0, 1, 0});  // the sixth live bullet
    EXPECT_EQ(pool.TotalObjects(), 10);
    EXPECT_EQ(log.Count(LogLevel::Warning, kResized), 1);
    for (int i = 0; i < 5; ++i) pool.Spawn({0, 0, 0}, false).Setup(1, 10, {0, 1, 0});  // the eleventh
    EXPECT_EQ(pool.TotalObjects(), 15);
    EXPECT_EQ(log.Count(LogLevel::Warning, kResized), 2);
    EXPECT_EQ(pool.SimulatedObjects(), 11);
}

TEST_F(GunTest, PoolIsAStackOfIdleBulletsAndEveryLiveOneHasItsOwnId) {
    auto& pool = BuildPool();
    BulletController& a = pool.Spawn({1, 2, 0}, false);
    BulletController& b = pool.Spawn({3, 4, 0}, true);
    EXPECT_NE(a.InstanceId, b.InstanceId);
    EXPECT_EQ(a.transform().Position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(b.transform().localPosition, (Vec3{3, 4, 0}));
    EXPECT_TRUE(a.gameObject().ActiveSelf());

    pool.Return(a);
    EXPECT_FALSE(a.gameObject().ActiveSelf());
    EXPECT_EQ(pool.SimulatedObjects(), 1);
    EXPECT_EQ(&pool.Spawn({0, 0, 0}, false), &a);  // the last returned comes back first
}

TEST_F(GunTest, ReturningWhatThePoolDoesNotHoldIsRefused) {
    CapturingLogSink log;
    auto& pool = BuildPool();
    auto& other = *scene.CreateObject("Other pool").AddComponent<PoolHost>().pool;
    BulletController& mine = pool.Spawn({0, 0, 0}, false);
    BulletController& theirs = other.Spawn({0, 0, 0}, false);

    pool.Return(theirs);
    EXPECT_TRUE(theirs.gameObject().ActiveSelf());
    pool.Return(mine);
    pool.Return(mine);  // no longer live
    EXPECT_EQ(log.Count(LogLevel::Warning, kForeign), 2);
    EXPECT_EQ(pool.SimulatedObjects(), 0);
    EXPECT_EQ(other.SimulatedObjects(), 1);

    // The idle stack took the bullet back once only.
    BulletController* a = &pool.Spawn({0, 0, 0}, false);
    BulletController* b = &pool.Spawn({0, 0, 0}, false);
    EXPECT_EQ(a, &mine);
    EXPECT_NE(b, &mine);
}

TEST_F(GunTest, BulletMovesInThreeFramesOfItsLifetimeAndIsReturnedInTheFourth) {
    auto& pool = BuildPool();
    BulletController& bullet = pool.Spawn({0, 0, 0}, false);
    bullet.Setup(10, 0.05f, {0, 1, 0});
    std::vector<float> heights;
    for (int frame = 0; frame < 4; ++frame) {
        Step(1, 0.02f);
        heights.push_back(bullet.transform().Position().y);
        EXPECT_EQ(pool.SimulatedObjects(), frame < 3 ? 1 : 0) << "frame " << frame + 1;
    }
    EXPECT_NEAR(heights[0], 0.2f, 1e-5f);
    EXPECT_NEAR(heights[1], 0.4f, 1e-5f);
    EXPECT_NEAR(heights[2], 0.6f, 1e-5f);
    EXPECT_EQ(heights[3], heights[2]);
    EXPECT_FALSE(bullet.gameObject().ActiveSelf());
}

TEST_F(GunTest, ABulletSwitchedOffBySomethingElseIsTakenBackAtTheNextUpdate) {
    auto& pool = BuildPool();
    BulletController& bullet = pool.Spawn({0, 0, 0}, false);
    bullet.Setup(10, 5, {0, 1, 0});
    bullet.gameObject().SetActive(false);  // as a block does when it is hit
    Step();
    EXPECT_EQ(pool.SimulatedObjects(), 0);
    EXPECT_EQ(bullet.transform().Position().y, 0);
}

TEST_F(GunTest, StopWithLiveBulletsMakesThemVanishAtOnce) {
    GunController& gun = BuildGun(10);
    gun.Play();
    Step(1, 0.35f);
    ASSERT_EQ(gun.BulletCache().SimulatedObjects(), 3);
    size_t routines = scene.RoutineCount();
    gun.Stop(true);
    EXPECT_EQ(gun.BulletCache().SimulatedObjects(), 0);
    EXPECT_EQ(scene.RoutineCount(), routines);
    EXPECT_FALSE(gun.Enabled());
}

TEST_F(GunTest, StopKeepingBulletsFliesThemOnOneStepPerFrameUntilTheyDie) {
    GunController& gun = BuildGun(8, /*speed*/ 1, /*lifetime*/ 0.875f);
    gun.Play();
    Step(1, 0.375f);  // three shots, each stepped 0.375
    ASSERT_EQ(gun.BulletCache().SimulatedObjects(), 3);
    gun.Stop(false);  // the routine's first step runs within the call
    EXPECT_EQ(Heights(gun), (std::vector<float>(3, 0.75f)));
    EXPECT_EQ(scene.RoutineCount(), 1u);

    Step(1, 0.125f);  // the last step: no lifetime left
    EXPECT_EQ(Heights(gun), (std::vector<float>(3, 0.875f)));
    Step(1, 0.125f);  // returned
    EXPECT_EQ(gun.BulletCache().SimulatedObjects(), 0);
    Step();
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(GunTest, GunEnabledAgainWhileItsBulletsFlyOnMovesThemOncePerFrame) {
    CountingGun& gun = BuildGun(1, /*speed*/ 1);
    gun.Play();
    Step(1, 1.0f);
    gun.Stop(false);
    Step(1, 0.1f);
    float before = Heights(gun).front();
    gun.Play();
    for (int frame = 0; frame < 3; ++frame) {
        Step(1, 0.1f);
        float now = Heights(gun).front();
        EXPECT_NEAR(now - before, 0.1f, 1e-5f) << "frame " << frame;
        before = now;
    }
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(GunTest, ALaterStopTakesOverFromTheEarlierOne) {
    GunController& gun = BuildGun(1, /*speed*/ 1);
    gun.Play();
    Step(1, 1.0f);
    gun.Stop(false);
    gun.Play();
    gun.Stop(false);  // two Stop routines started: only the newest steps the bullets
    float before = Heights(gun).front();
    Step(1, 0.1f);
    EXPECT_NEAR(Heights(gun).front() - before, 0.1f, 1e-5f);
}

TEST_F(GunTest, BulletsFlyAlongTheGunsUpDirection) {
    GunController& gun = BuildGun(1, /*speed*/ 2, 100, {1, 1, 0}, 90);
    gun.Play();
    Step(1, 1.0f);
    const BulletController& bullet = *gun.BulletCache().LiveBullets().front().script;
    EXPECT_NEAR(bullet.Direction().x, -1, 1e-6f);
    EXPECT_NEAR(bullet.Direction().y, 0, 1e-6f);
    EXPECT_NEAR(bullet.transform().Position().x, 1 - 2, 1e-5f);
    EXPECT_NEAR(bullet.transform().Position().y, 1, 1e-5f);
}

TEST_F(GunTest, PingPongGunAlternatesRightAndLeftInWorldAxes) {
    // Turned a little, at speed 0 so every bullet stays where it left.
    auto& gun = BuildGun<PingPongGunController>(4, /*speed*/ 0, 100, {1, 2, 0}, 30);
    gun.Play();
    Step(1, 1.0f);
    std::vector<float> xs;
    for (const BulletContainer& live : gun.BulletCache().LiveBullets()) {
        xs.push_back(live.transform->Position().x);
        EXPECT_EQ(live.transform->Position().y, 2);
    }
    EXPECT_EQ(xs, (std::vector<float>{1.1f, 0.9f, 1.1f, 0.9f}));
}
