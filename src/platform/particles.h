// A particle burst: when activated it emits a fixed number of particles at once, which fly outwards
// in straight lines and die after a constant lifetime. The component simulates its particles itself
// every frame, so the headless and the SDL builds agree on where they are; it draws each live one as a
// quad of its sprite. Particles live in the object's own space: moving the object carries them along.
//
// Storage for emissionCount particles is made when the component is created; playing and simulating
// allocate nothing. The burst's spread comes from its own random sequence, so effects never shift the
// game's draws from platform::Random.
//
// Trigger volumes: colliders listed in triggers count the particles that enter them; every simulated
// frame with live particles raises OnParticleTrigger with the number that entered during that frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/event.h"
#include "platform/renderer.h"

namespace platform {

class Collider2D;

class ParticleBurst : public Renderer {
  public:
    // Authored settings.
    Sprite sprite;            // drawn per particle, at startSize
    Color startColor;         // colour given to each particle as it is emitted
    float startLifetime = 1;  // seconds each particle lives (one constant value)
    int emissionCount = 20;   // particles per burst; also the storage made in Awake
    float startSpeedMin = 1;  // world units per second, drawn per particle in [min, max]
    float startSpeedMax = 3;
    float startSize = 0.1f;                   // world units (times the object's scale)
    float emitterRadius = 0;                  // particles start at random points within this radius
    float gravityModifier = 0;                // multiples of 9.81 world units/s² pulling down (0: none)
    bool shrinkOverLifetime = true;           // size falls linearly to 0 at the end of the lifetime
    bool playOnEnable = true;                 // activation plays the burst
    std::vector<const Collider2D*> triggers;  // trigger volumes (box or circle colliders)

    // Raised after a simulated frame with live particles and triggers, with the number of particles
    // that entered a trigger volume in that frame (0 when none did).
    Event<int> OnParticleTrigger;

    struct Particle {
        Vec2 position;  // in the object's own space
        Vec2 velocity;  // own-space units per second
        float age = 0;
        Color color;
        bool inTrigger = false;
    };

    // Clears the live particles; the burst is emitted on the next simulated frame (with the
    // startColor of that moment).
    void Play();
    // Removes every live particle and cancels a pending emission.
    void Clear();
    bool IsPlaying() const { return pendingEmit || aliveCount > 0; }
    int AliveCount() const { return aliveCount; }
    // The live particles: entries [0, AliveCount()).
    const Particle& ParticleAt(int i) const { return particles[static_cast<size_t>(i)]; }
    // World position of a live particle.
    Vec3 WorldPositionOf(int i) const;

    void Draw(DrawList& list) const override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void Emit();
    void Simulate(float dt);
    bool InsideTrigger(Vec3 world) const;
    float NextUnit();  // uniform in [0, 1)

    std::vector<Particle> particles;
    int aliveCount = 0;
    bool pendingEmit = false;
    uint32_t rngState = 0;
};

}  // namespace platform
