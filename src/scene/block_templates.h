// The authored pieces of the field of blocks: the block template with its explosion effects, the
// rows that make blocks from it, and the effect pool the explosions come from.
#pragma once

#include <vector>

#include "platform/effect_pool.h"
#include "platform/scene.h"

class BlocksMaker;

struct BlockTemplates {
    platform::EffectTemplate explodeWave;       // a ring that grows and fades (ExplosionWaveController)
    platform::EffectTemplate explodeParticles;  // a burst of soft dots (ExplosionController)
    platform::Template block;                   // sprite, sensor collider, number; links both effects
};

// Makes the block's templates. Each call makes new effect identities, so make them once per scene
// build and share the result. The pictures are painted once per run.
BlockTemplates MakeBlockTemplates();

// A wave effect (ring, scale and alpha curves, ExplosionWaveController), with a new identity. The
// block's wave is one of these; pickups may make their own.
platform::EffectTemplate MakeWaveTemplate();
// The particle burst a dead block leaves (ParticleBurst + ExplosionController), with a new identity.
platform::EffectTemplate MakeBurstTemplate();

// Creates the scene's effect pool on an object named "Effects" and makes the block effects ahead of use.
platform::EffectPool& BuildEffectPool(platform::Scene& scene, const BlockTemplates& templates);

// Creates one row ("Row 0" ...) at the top level per entry of heights, each making blocks from
// templates.block, and returns them in tick order (for GameManager::blockMaker).
std::vector<BlocksMaker*> BuildBlockRows(platform::Scene& scene, const BlockTemplates& templates,
                                         const std::vector<float>& heights);
