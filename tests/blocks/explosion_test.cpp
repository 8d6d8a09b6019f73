// Explosion effects: the wave's visuals over its lifetime and its return to the pool, the burst's
// lifetime, effects keeping their place in the scrolling field, and the particle sensor's sound.
#include "blocks/block_field.h"
#include "blocks/explosion_controller.h"
#include "blocks/explosion_wave_controller.h"
#include "blocks/particle_spawn_sensor.h"
#include "platform/particles.h"

using platform::Vec3;

namespace {

class ExplosionTest : public BlockFieldTest {
  protected:
    void SetUp() override { Build({}); }
};

// A wave whose scale is its normalised age, so each frame's visual can be read back.
platform::EffectTemplate AgeWave() {
    return platform::EffectTemplate([](platform::Scene& s) -> platform::GameObject& {
        platform::GameObject& root = s.CreateObject("Age Wave");
        auto& sprite = root.AddComponent<platform::SpriteRenderer>();
        auto& wave = root.AddComponent<ExplosionWaveController>();
        wave.duration = 1.0f;
        wave.scaleOverLifetime = platform::AnimationCurve::Linear(0, 0, 1, 1);
        wave.colorAlphaOverLifetime = platform::AnimationCurve::Linear(0, 1, 1, 0);
        wave.waveSprite = &sprite;
        return root;
    });
}

}  // namespace

TEST_F(ExplosionTest, WaveShowsAboutSixtyVisualsAtSixtyFramesASecondThenGoesBackToThePool) {
    platform::EffectTemplate tmpl = AgeWave();
    platform::GameObject& wave = pool->Spawn(tmpl, {0, 0, 1});
    auto* controller = wave.GetComponent<ExplosionWaveController>();
    controller->Setup(0);
    EXPECT_EQ(wave.transform.localScale.x, 0);  // the visual of age 0 is shown at activation

    std::vector<float> visuals;
    while (wave.ActiveSelf() && visuals.size() < 100) {
        Step();
        visuals.push_back(wave.transform.localScale.x);
    }
    EXPECT_NEAR(static_cast<double>(visuals.size()), 60, 1);
    EXPECT_EQ(visuals.front(), 0);
    EXPECT_LT(visuals.back(), 1);
    EXPECT_GT(visuals.back(), 0.98f);
    EXPECT_NEAR(wave.GetComponent<platform::SpriteRenderer>()->color.a, 1 - visuals.back(), 1e-5);
    EXPECT_FALSE(wave.ActiveSelf());
    EXPECT_EQ(pool->SpawnedCount(tmpl), 0);

    // The next spawn reuses the instance and starts again at age 0.
    EXPECT_EQ(&pool->Spawn(tmpl, {1, 1, 1}), &wave);
    EXPECT_EQ(controller->Age(), 0);
    EXPECT_EQ(wave.transform.localScale.x, 0);
    EXPECT_EQ(pool->InstanceCount(tmpl), 1);
}

TEST_F(ExplosionTest, BurstDespawnsAfterItsParticlesLifetime) {
    platform::GameObject& burst = pool->Spawn(templates.explodeParticles, {0, 0, 5});
    auto& ps = *burst.GetComponent<platform::ParticleBurst>();
    burst.GetComponent<ExplosionController>()->Setup({0.2f, 0.4f, 0.6f, 1}, 0);
    int frames = 0;
    while (burst.ActiveSelf() && frames < 200) {
        Step();
        ++frames;
        if (burst.ActiveSelf()) {
            EXPECT_GT(ps.AliveCount(), 0) << frames;
        }
    }
    EXPECT_NEAR(frames, field_tuning::burstStartLifetime * 60, 1.5);
    EXPECT_EQ(pool->SpawnedCount(templates.explodeParticles), 0);
}

TEST_F(ExplosionTest, EffectsOfADeadBlockKeepTheirPlaceInTheScrollingField) {
    Build({.rowHeights = {2}});
    StartGame();
    Step(10);
    BlocksMaker& row = *rows[0];
    BlockController& block = *row.Blocks()[2];
    block.SetHealth(0);  // dies where it stands
    platform::GameObject& wave = *pool->SpawnedInstance(templates.explodeWave);
    platform::GameObject& burst = *pool->SpawnedInstance(templates.explodeParticles);
    Vec3 waveOffset = wave.transform.Position() - row.transform().Position();
    Vec3 burstOffset = burst.transform.Position() - row.transform().Position();
    for (int i = 0; i < 30; ++i) {
        Step();
        EXPECT_NEAR(wave.transform.Position().y - row.transform().Position().y, waveOffset.y, 1e-4);
        EXPECT_NEAR(burst.transform.Position().y - row.transform().Position().y, burstOffset.y, 1e-4);
    }
    EXPECT_LT(row.transform().Position().y, 2 - 0.5f);
}

TEST_F(ExplosionTest, SensorPlaysTheShotSoundWhenParticlesEnterItsTriggerVolume) {
    // A burst with a trigger box around its emitter: every particle is inside on the first frame.
    auto build = [&](bool setUp) {
        Build({});
        ParticleSpawnSensor* sensor = nullptr;
        scene.Instantiate([&](platform::Scene& s) -> platform::GameObject& {
            platform::GameObject& effect = s.CreateObject("Sensor Burst");
            effect.transform.localPosition = {1, 1, 0};
            platform::GameObject& volume = s.CreateObject("Volume", &effect.transform);
            auto& box = volume.AddComponent<platform::Collider2D>();
            box.size = {4, 4};
            box.categoryBits = 0;  // a volume for particles only: no body pairs with it
            box.maskBits = 0;
            auto& ps = effect.AddComponent<platform::ParticleBurst>();
            ps.triggers.push_back(&box);
            sensor = &effect.AddComponent<ParticleSpawnSensor>();
            return effect;
        });
        if (setUp) sensor->Setup(*gm);
    };
    build(false);
    Step();
    EXPECT_EQ(Playing("shoot"), 0);  // nothing set the sensor up

    build(true);
    Step();
    ASSERT_EQ(Playing("shoot"), 1);
    EXPECT_EQ(sound->ActiveSources().front()->transform().Position(), (Vec3{1, 1, 0}));
    Step();
    EXPECT_EQ(Playing("shoot"), 1);  // particles that stay inside enter only once
}
