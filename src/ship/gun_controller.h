// A gun on a child object of the ship. While enabled it fires pooled bullets along its own up
// direction at a steady rate and moves its live bullets every frame. PingPongGunController fires
// alternately from a point right and a point left of the gun.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/instance_pool.h"
#include "platform/scene.h"

class GameManager;
class BulletController;

// One pooled bullet: its transform, its component and its object.
struct BulletContainer {
    platform::Transform* transform = nullptr;
    BulletController* script = nullptr;
    platform::GameObject* go = nullptr;
};

class GunController : public platform::Component {
  public:
    // A gun's pool of bullets made from one template, on the platform's instance pool. Idle bullets
    // are inactive and wait on a stack; live ones are listed in the order they were taken. Bullets
    // are made in batches of the initial size and only ever added; once the pool is large enough
    // nothing is allocated per shot.
    class InternalBulletCache {
      public:
        // Makes initialSize bullets at once, inactive, at the root of scene.
        InternalBulletCache(platform::Scene& scene, platform::Template itemTemplate, int32_t initialSize);

        // Takes an idle bullet (growing the pool when none is left), places it at position (local or
        // world) and activates it. The caller sets it up.
        BulletController& Spawn(platform::Vec3 position, bool isLocal);
        // This frame's step of every live bullet, newest first; dead ones are returned.
        void Update();
        // Returns every live bullet, dead or alive.
        void ReturnAll();
        // Deactivates a live bullet of this pool and puts it back on the idle stack. A bullet the
        // pool does not hold as live is refused with a warning.
        void Return(BulletController& bullet);
        // Makes bullets up front until the pool holds at least total.
        void Reserve(int32_t total) { cache.Reserve(total); }

        // The number of live bullets.
        int32_t SimulatedObjects() const { return cache.TakenCount(); }
        // The number of bullets made so far, idle and live.
        int32_t TotalObjects() const { return cache.Count(); }
        // The live bullets, in the order they were taken.
        const std::vector<BulletContainer>& LiveBullets() const { return cache.Taken(); }

      private:
        platform::InstancePool<BulletContainer> cache;
    };

    // Bullets the pool makes at once, and again each time it runs dry.
    static constexpr int32_t kInitialPoolSize = 5;

    // Authored settings.
    float fireRate = 1;                 // shots per second; replaced by the ship (RateOverTime)
    float startSpeed = 5;               // bullet speed, world units per second
    float startLifetime = 1;            // bullet lifetime in seconds; replaced by the ship on screen changes
    platform::Template bulletTemplate;  // its root carries a BulletController
    float maxDeltaSoundTime = 0.1f;     // this gun's shot sounds lie more than this many seconds apart

    // Shots per second.
    float RateOverTime() const { return fireRate; }
    // Stores the rate and its shot interval 1 / v.
    void SetRateOverTime(float v);
    // Speed (world units per second) and lifetime (seconds) given to each new bullet.
    float StartSpeed() const { return startSpeed; }
    void SetStartSpeed(float v) { startSpeed = v; }
    float StartLifetime() const { return startLifetime; }
    void SetStartLifetime(float v) { startLifetime = v; }

    // Keeps the game manager (for the shot sound). Called by the ship's setup.
    void Setup(GameManager& gm);
    // Enables the gun. The time banked towards the next shot carries on from where it stopped, so
    // the first shot after the very first enable comes one full interval later.
    void Play();
    // Stops firing. With stopSimulationOfLiveBullets the live bullets vanish at once; otherwise they
    // fly on, moved once per frame, until each dies or the gun is enabled again.
    void Stop(bool stopSimulationOfLiveBullets);

    // The gun's own bullet pool.
    const InternalBulletCache& BulletCache() const { return *bulletCache; }
    // Seconds accumulated towards the next shot.
    float AccumulatedTime() const { return _fireRate; }

  protected:
    void Awake() override;
    void Update() override;

    // Fires one bullet.
    virtual void SpawnBullet();
    // The shot sound, throttled per gun to one per maxDeltaSoundTime.
    void PlayBulletSound();
    // Takes a bullet at position (world) and starts it along the gun's up direction.
    void FireFrom(platform::Vec3 position);

    float fireRatePerSecond = 1;  // the interval between two shots, in seconds
    platform::Transform* cachedTransform = nullptr;

  private:
    platform::Routine StopAfterDelay(int generation);

    std::unique_ptr<InternalBulletCache> bulletCache;
    float _fireRate = 0;
    GameManager* gameManager = nullptr;
    float lastTimeSoundPlayed = 0;
    int stopGeneration = 0;  // a newer StopAfterDelay ends the older one
};

// A gun that fires alternately from right and left of its position, starting with right.
class PingPongGunController : public GunController {
  public:
    // Authored settings: world-space offsets of the two firing points (not turned with the gun).
    platform::Vec3 left{-0.1f, 0, 0};
    platform::Vec3 right{0.1f, 0, 0};

  protected:
    void SpawnBullet() override;

  private:
    bool pingpong = false;  // true when the next shot leaves from left
};
