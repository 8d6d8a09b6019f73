/*
 * Emits and simulates bursts in a pool whose first aliveCount entries are the live particles. Play
 * only sets a flag; the next Update emits and then simulates in the same call, so new particles
 * age by one step at once. Simulate and Draw both walk that front range, so it must stay packed.
 */
#include "platform/particles.h"

#include <cmath>

#include "platform/physics2d.h"
#include "platform/time.h"

namespace platform {

void ParticleBurst::Awake() {
    // Each burst gets its own sequence; the order of creation makes it repeatable.
    static uint32_t nextSeed = 0x9E3779B9u;
    rngState = nextSeed;
    nextSeed = nextSeed * 1664525u + 1013904223u;
    // Xorshift maps 0 to 0, so a zero state would yield 0 for ever.
    if (rngState == 0) rngState = 1;
    particles.resize(static_cast<size_t>(std::max(emissionCount, 0)));
}

void ParticleBurst::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleBurst::Update() {
    if (pendingEmit) Emit();
    Simulate(Time::DeltaTime());
}

void ParticleBurst::Play() {
    aliveCount = 0;
    pendingEmit = true;
}

void ParticleBurst::Clear() {
    aliveCount = 0;
    pendingEmit = false;
}

float ParticleBurst::NextUnit() {
    // xorshift32
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, below 1.
    return static_cast<float>(rngState >> 8) * (1.0f / 16777216.0f);
}

void ParticleBurst::Emit() {
    pendingEmit = false;
    if (static_cast<int>(particles.size()) < emissionCount)
        particles.resize(static_cast<size_t>(emissionCount));
    constexpr float kTwoPi = 6.28318530718f;
    for (int i = 0; i < emissionCount; ++i) {
        Particle& p = particles[static_cast<size_t>(i)];
        float angle = NextUnit() * kTwoPi;
        float speed = startSpeedMin + (startSpeedMax - startSpeedMin) * NextUnit();
        // The square root spreads points evenly over the disc: a draw of 0.25 gives half the
        // radius, which encloses a quarter of the area.
        float spawnAngle = NextUnit() * kTwoPi, spawnRadius = emitterRadius * std::sqrt(NextUnit());
        p.position = {std::cos(spawnAngle) * spawnRadius, std::sin(spawnAngle) * spawnRadius};
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.age = 0;
        p.color = startColor;
        p.inTrigger = false;
    }
    aliveCount = emissionCount;
}

void ParticleBurst::Simulate(float dt) {
    int entered = 0;
    for (int i = 0; i < aliveCount;) {
        Particle& p = particles[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= startLifetime) {
            // Swap-remove keeps the live particles packed at the front.
            p = particles[static_cast<size_t>(--aliveCount)];
            // i stays put because the particle moved into it has not been stepped yet: with 5 live
            // and i = 1, entry 4 lands in 1 and is handled next.
            continue;
        }
        p.velocity.y -= gravityModifier * 9.81f * dt;
        p.position = p.position + p.velocity * dt;
        if (!triggers.empty()) {
            bool inside = InsideTrigger(WorldPositionOf(i));
            // Only a change from outside to inside counts, so passing straight from one volume
            // into an overlapping one adds nothing.
            entered += inside && !p.inTrigger;
            p.inTrigger = inside;
        }
        ++i;
    }
    if (!triggers.empty() && aliveCount > 0) OnParticleTrigger.Invoke(entered);
}

Vec3 ParticleBurst::WorldPositionOf(int i) const {
    Vec2 p = particles[static_cast<size_t>(i)].position;
    return transform().TransformPoint({p.x, p.y, 0});
}

bool ParticleBurst::InsideTrigger(Vec3 world) const {
    for (const Collider2D* c : triggers) {
        if (!c || !c->IsActiveAndEnabled()) continue;
        const Transform& t = c->transform();
        Vec3 s = t.LossyScale();
        // Position and rotation are undone here but scale is not, so offset and size are scaled
        // below instead.
        Vec3 local = RotateZ(world - t.Position(), -t.Rotation());
        float dx = local.x - c->offset.x * s.x, dy = local.y - c->offset.y * s.y;
        if (c->shape == ColliderShape::Box) {
            if (std::abs(dx) <= c->size.x * std::abs(s.x) * 0.5f &&
                std::abs(dy) <= c->size.y * std::abs(s.y) * 0.5f)
                return true;
        } else {
            // Taking the larger axis keeps a circle round under uneven scale: radius 0.5 at scale
            // (2, -3) gives 1.5.
            float r = c->radius * std::max(std::abs(s.x), std::abs(s.y));
            if (dx * dx + dy * dy <= r * r) return true;
        }
    }
    return false;
}

void ParticleBurst::Draw(DrawList& list) const {
    Vec3 scale = transform().LossyScale();
    for (int i = 0; i < aliveCount; ++i) {
        const Particle& p = particles[static_cast<size_t>(i)];
        float size = startSize * std::abs(scale.x);
        // At age 0.5 of a lifetime of 2, three quarters of the size is left; the test avoids
        // dividing by zero.
        if (shrinkOverLifetime && startLifetime > 0) size *= 1 - p.age / startLifetime;
        DrawItem item;
        item.order = sortingOrder;
        item.image = sprite.image.get();
        item.center = WorldPositionOf(i);
        item.size = {size, size};
        item.color = p.color;
        list.Add(item);
    }
}

}  // namespace platform
