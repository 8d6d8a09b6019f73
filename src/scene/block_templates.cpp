/*
 * Supplies the factories from which the field's blocks and their explosions are built, and sets up
 * the objects that use them. A template is a function that assembles a fresh object in the scene
 * it is given, so nothing is created when the templates themselves are made. MakeBlockTemplates
 * makes the two effects first and stores them in the block template, which hands them to the
 * controller of each block it builds. BuildEffectPool and BuildBlockRows must be given the same
 * BlockTemplates, so that the effects made ahead are the ones the blocks refer to.
 */
#include "scene/block_templates.h"

#include "blocks/block_controller.h"
#include "blocks/blocks_maker.h"
#include "blocks/explosion_controller.h"
#include "blocks/explosion_wave_controller.h"
#include "platform/particles.h"
#include "platform/physics2d.h"
#include "platform/renderer.h"
#include "scene/art.h"
#include "scene/collision_layers.h"
#include "scene/field_tuning.h"

using platform::GameObject;
using platform::Scene;

namespace {

// Kept in a static because art::RoundedBlock paints a new picture on each call; this way one
// picture serves every block instead of one per block.
const platform::Sprite& BlockSprite() {
    static const platform::Sprite sprite =
        art::RoundedBlock(field_tuning::blockSpriteSize.x, field_tuning::blockSpriteSize.y);
    return sprite;
}
const platform::Sprite& ShineSprite() {
    static const platform::Sprite sprite =
        art::BlockShine(field_tuning::blockSpriteSize.x, field_tuning::blockSpriteSize.y);
    return sprite;
}
const platform::Sprite& WaveSprite() {
    static const platform::Sprite sprite = art::Ring(field_tuning::waveDiameter);
    return sprite;
}
const platform::Sprite& ParticleSprite() {
    static const platform::Sprite sprite = art::Spark(1);
    return sprite;
}

}  // namespace

platform::EffectTemplate MakeWaveTemplate() {
    return platform::EffectTemplate([](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject("Block Wave");
        auto& sprite = root.AddComponent<platform::SpriteRenderer>();
        sprite.sprite = WaveSprite();
        sprite.sortingOrder = field_tuning::waveSortingOrder;
        auto& wave = root.AddComponent<ExplosionWaveController>();
        wave.duration = field_tuning::waveDuration;
        wave.scaleOverLifetime = field_tuning::WaveScaleOverLifetime();
        wave.colorAlphaOverLifetime = field_tuning::WaveAlphaOverLifetime();
        // Links the controller to the renderer of this same instance, so waves alive at the same
        // time don't share one.
        wave.waveSprite = &sprite;
        return root;
    });
}

platform::EffectTemplate MakeBurstTemplate() {
    return platform::EffectTemplate([](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject("Block Burst");
        auto& burst = root.AddComponent<platform::ParticleBurst>();
        burst.sprite = ParticleSprite();
        burst.sortingOrder = field_tuning::burstSortingOrder;
        burst.emissionCount = field_tuning::burstEmissionCount;
        burst.startLifetime = field_tuning::burstStartLifetime;
        burst.startSpeedMin = field_tuning::burstSpeedMin;
        burst.startSpeedMax = field_tuning::burstSpeedMax;
        burst.startSize = field_tuning::burstStartSize;
        burst.emitterRadius = field_tuning::burstEmitterRadius;
        burst.gravityModifier = 0;
        root.AddComponent<ExplosionController>().explosionParticles = &burst;
        return root;
    });
}

BlockTemplates MakeBlockTemplates() {
    BlockTemplates t;
    t.explodeWave = MakeWaveTemplate();
    t.explodeParticles = MakeBurstTemplate();
    // The effects are captured by value because this function outlives the local t. Calling
    // MakeWaveTemplate or MakeBurstTemplate inside it instead would give each block effects with
    // new identities, unlike those in t that the pool prewarms.
    t.block = [wave = t.explodeWave, particles = t.explodeParticles](Scene& s) -> GameObject& {
        GameObject& root = s.CreateObject("Block");
        auto& sprite = root.AddComponent<platform::SpriteRenderer>();
        sprite.sprite = BlockSprite();
        sprite.sortingOrder = field_tuning::blockSortingOrder;

        // The box has the sprite's size, so picture and collider match at scale 1. kBlockMask is
        // 0x0004 | 0x0008 = 0x000C: a bullet (0x0004) passes it, a pickup (0x0010) does not.
        layers::AddSensorBox(root, platform::BodyType::Static, layers::kBlock, layers::kBlockMask,
                             field_tuning::blockSpriteSize);

        // The sheen is a child, so it stretches and hides with the block but keeps its own colour.
        GameObject& shine = s.CreateObject("Shine", &root.transform);
        auto& sheen = shine.AddComponent<platform::SpriteRenderer>();
        sheen.sprite = ShineSprite();
        // Order 1 lies between the block's 0 and the number's 2, so the sheen brightens the face
        // without covering the digits.
        sheen.sortingOrder = field_tuning::shineSortingOrder;

        GameObject& number = s.CreateObject("Number", &root.transform);
        auto& text = number.AddComponent<platform::TextMesh>();
        text.color = field_tuning::blockNumberColor;
        text.sortingOrder = field_tuning::numberSortingOrder;

        auto& block = root.AddComponent<BlockController>();
        block.textMesh = &text;
        block.explodeWave = wave;
        block.explodeParticles = particles;
        return root;
    };
    return t;
}

platform::EffectPool& BuildEffectPool(Scene& scene, const BlockTemplates& templates) {
    auto& pool = scene.CreateObject("Effects").AddComponent<platform::EffectPool>();
    pool.Prewarm(templates.explodeWave, field_tuning::prewarmedWaves);
    pool.Prewarm(templates.explodeParticles, field_tuning::prewarmedBursts);
    return pool;
}

// Row i takes heights[i], and the result keeps that order; with field_tuning::RowHeights the rows
// start at 3.5, 5.9, 8.3, 10.7 and 13.1. An empty list creates no rows. The returned pointers
// don't own the makers, which belong to their row objects, so they must not be used after those
// are destroyed.
std::vector<BlocksMaker*> BuildBlockRows(Scene& scene, const BlockTemplates& templates,
                                         const std::vector<float>& heights) {
    std::vector<BlocksMaker*> rows;
    rows.reserve(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) {
        GameObject& row = scene.CreateObject("Row " + std::to_string(i));
        row.transform.localPosition = {0, heights[i], 0};
        auto& maker = row.AddComponent<BlocksMaker>();
        maker.blockTemplate = templates.block;
        rows.push_back(&maker);
    }
    return rows;
}
