// The effect pool and the particle burst.
#include <cmath>

#include "platform/effect_pool.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

// Records where its object stood when it was activated.
class ActivationProbe : public Component {
  public:
    // One entry per activation, so a test can tell both how often the object was enabled and
    // whether its position was already set by then.
    std::vector<Vec3> activatedAt;
    void OnEnable() override { activatedAt.push_back(transform().Position()); }
};

// Each call makes a distinct template, while copies of one result count as the same template to
// the pool. The lambda keeps only the pointer to the name, so the text must outlive the template;
// string literals do.
EffectTemplate ProbeEffect(const char* name) {
    return EffectTemplate([name](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject(name);
        root.AddComponent<ActivationProbe>();
        return root;
    });
}

class EffectsTest : public SceneTest {
  protected:
    EffectsTest() {
        scene.Load([this](Scene& s) { pool = &s.CreateObject("Effects").AddComponent<EffectPool>(); });
    }
    EffectPool* pool = nullptr;
};

}  // namespace

TEST_F(EffectsTest, PoolReusesDespawnedInstancesOfTheSameTemplateOnly) {
    EffectTemplate a = ProbeEffect("a"), b = ProbeEffect("b");
    EffectTemplate copyOfA = a;  // NOLINT(performance-unnecessary-copy-initialization): copies are the case
    EXPECT_EQ(EffectPool::Of(scene), pool);

    GameObject& first = pool->Spawn(a, {1, 2, 3}, 30);
    // Exactly one entry is expected: the pool must place the instance before enabling it, and must
    // not enable it at some other position first.
    EXPECT_EQ(first.GetComponent<ActivationProbe>()->activatedAt, std::vector<Vec3>{(Vec3{1, 2, 3})});
    EXPECT_EQ(first.transform.localRotation, 30);
    GameObject& second = pool->Spawn(copyOfA, {0, 0, 0});
    EXPECT_NE(&second, &first);  // the first is still out
    pool->Despawn(first);
    EXPECT_FALSE(first.ActiveSelf());

    EXPECT_NE(&pool->Spawn(b, {0, 0, 0}), &first);  // another template builds its own
    // The despawned instance comes back for its own template. Its old rotation of 30 must be
    // overwritten by the 0 given here, and OnEnable must run again at the new position.
    GameObject& again = pool->Spawn(a, {4, 5, 6}, 0);
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.ActiveSelf());
    EXPECT_EQ(again.transform.localRotation, 0);
    EXPECT_EQ(again.GetComponent<ActivationProbe>()->activatedAt.back(), (Vec3{4, 5, 6}));
    // Three spawns of this template, counting the one through its copy, needed two instances
    // because the last reused the first. Both are out again at this point.
    EXPECT_EQ(pool->InstanceCount(a), 2);
    EXPECT_EQ(pool->SpawnedCount(a), 2);
    EXPECT_EQ(pool->InstanceCount(b), 1);
}

TEST_F(EffectsTest, PrewarmedInstancesWaitInactiveAndServeTheFirstSpawns) {
    EffectTemplate a = ProbeEffect("a");
    pool->Prewarm(a, 3);
    EXPECT_EQ(pool->InstanceCount(a), 3);
    EXPECT_EQ(pool->SpawnedCount(a), 0);
    // Counted after the prewarm, so the three spawns below must add no object. The fourth finds
    // none waiting and builds one more, which adds a single object because the probe template has
    // no children.
    size_t objects = scene.ObjectCount();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pool->Spawn(a, {}).ActiveSelf());
    EXPECT_EQ(scene.ObjectCount(), objects);
    pool->Spawn(a, {});
    EXPECT_EQ(scene.ObjectCount(), objects + 1);
}

TEST_F(EffectsTest, ForeignObjectIsRefusedWithAWarning) {
    CapturingLogSink log;
    GameObject& stranger = scene.CreateObject("stranger");
    pool->Despawn(stranger);
    EXPECT_TRUE(stranger.ActiveSelf());
    EXPECT_EQ(log.Count(LogLevel::Warning, "EffectPool: stranger is not one of this pool's effects", true),
              1);
}

TEST_F(EffectsTest, BurstEmitsWhenActivatedFliesOutwardsAndDiesAfterItsLifetime) {
    ParticleBurst* ps = nullptr;
    GameObject* object = nullptr;
    scene.Load([&](Scene& s) {
        object = &s.CreateObject("burst");
        object->transform.localPosition = {2, 3, 0};
        ps = &object->AddComponent<ParticleBurst>();
        ps->emissionCount = 16;
        ps->startLifetime = 0.5f;
        ps->startSpeedMin = 1;
        ps->startSpeedMax = 2;
        ps->startColor = {0.1f, 0.2f, 0.3f, 1};
        // Switched off while still loading, so the step below must leave the burst idle and the
        // emission waits for the later activation.
        object->SetActive(false);
    });
    Step();
    EXPECT_FALSE(ps->IsPlaying());
    object->SetActive(true);
    ps->startColor = {0.9f, 0.8f, 0.7f, 1};  // set right after activation: the burst takes it
    // Activation alone creates no particles; they appear during the next step, which is why a
    // colour set in between still reaches them.
    EXPECT_EQ(ps->AliveCount(), 0);
    constexpr float dt = 1.0f / 64;  // exact in binary, so the lifetime ends on a frame
    Step(20, dt);
    ASSERT_EQ(ps->AliveCount(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(ps->ParticleAt(i).color, (Color{0.9f, 0.8f, 0.7f, 1}));
        Vec3 d = ps->WorldPositionOf(i) - Vec3{2, 3, 0};
        float distance = std::hypot(d.x, d.y);
        // 20 frames of 1/64 s make 0.3125 s, so speeds from 1 to 2 give distances from 0.3125 to
        // 0.625. The frame that emits moves the particles too. The small margin absorbs float
        // rounding.
        EXPECT_GE(distance, 20 * dt * 1 - 1e-4f);
        EXPECT_LE(distance, 20 * dt * 2 + 1e-4f);
    }
    // Particles live in the object's space: moving it carries them along.
    Vec3 before = ps->WorldPositionOf(0);
    object->transform.localPosition.y += 1;
    EXPECT_FLOAT_EQ(ps->WorldPositionOf(0).y, before.y + 1);

    // 31 frames are 0.484375 s, just short of the lifetime; the 32nd reaches exactly 0.5 s, and a
    // particle whose age equals its lifetime is gone.
    Step(11, dt);
    EXPECT_EQ(ps->AliveCount(), 16);
    Step(1, dt);  // 0.5 s since emission
    EXPECT_EQ(ps->AliveCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
    DrawList list;
    ps->Draw(list);
    EXPECT_TRUE(list.Items().empty());
}

TEST_F(EffectsTest, BurstDrawsOneQuadPerLiveParticleInItsColour) {
    ParticleBurst* ps = nullptr;
    scene.Load([&](Scene& s) {
        ps = &s.CreateObject("burst").AddComponent<ParticleBurst>();
        ps->emissionCount = 5;
        ps->startSize = 0.2f;
        // With shrinking on, the size could depend on the particle's age after the step; off, each
        // quad must keep the start size of 0.2.
        ps->shrinkOverLifetime = false;
        ps->startColor = {1, 0, 0, 1};
    });
    Step();
    DrawList list;
    ps->Draw(list);
    ASSERT_EQ(list.Items().size(), 5u);
    for (const DrawItem& item : list.Items()) {
        EXPECT_EQ(item.kind, DrawItem::Kind::Quad);
        EXPECT_EQ(item.size, (Vec2{0.2f, 0.2f}));
        EXPECT_EQ(item.color, (Color{1, 0, 0, 1}));
    }
}
