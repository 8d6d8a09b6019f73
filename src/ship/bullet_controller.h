// One pooled bullet. It has no frame hook of its own: its gun's pool moves it (Simulate) and takes it
// back once it is dead, so a gun walks all its bullets in one loop.
#pragma once

#include <cstdint>

#include "platform/scene.h"

class BulletController : public platform::Component {
  public:
    // The instance's unique id, taken each time it is activated; the pool's key for it.
    int32_t InstanceId = 0;
    // The bullet flies and may hit things; false once its lifetime ran out or it touched something.
    bool IsAlive = false;

    // Starts a flight: speed in world units per second, lifetime in seconds, dir in world space.
    void Setup(float startSpeed, float startLifetime, platform::Vec3 dir);
    // One step of this frame: moves along the direction, then ages; dies when no lifetime is left.
    // Called only by the bullet's pool.
    void Simulate();

    // The direction of flight given by Setup, world space.
    platform::Vec3 Direction() const { return direction; }

  protected:
    void OnEnable() override;
    // A bullet switched off by someone else (a block it hit) is dead too, so its pool takes it back
    // at its next update instead of flying it on unseen.
    void OnDisable() override;
    void OnContactBegin(platform::GameObject& other) override;

  private:
    float speed = 5;
    float lifetime = 0;
    platform::Vec3 direction;
    platform::Transform* cachedTransform = nullptr;
};
