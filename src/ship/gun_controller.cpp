/*
 * Turns elapsed time into shots and steps the bullets those shots leave behind. While the gun is
 * enabled, Update banks frame time, fires once per full interval through the virtual SpawnBullet,
 * then advances the pool. Bullets flag their own death and the pool collects them on a later pass.
 * After Stop a routine steps the remaining bullets in place of Update; the two must not both drive
 * the pool in a frame, or bullets would move twice.
 */
#include "ship/gun_controller.h"

#include <algorithm>
#include <cassert>

#include "core/game_manager.h"
#include "platform/authoring.h"
#include "platform/log.h"
#include "platform/time.h"
#include "presentation/sound_controller.h"
#include "ship/bullet_controller.h"

using platform::Vec3;

// ---------------------------------------------------------------- pool

GunController::InternalBulletCache::InternalBulletCache(platform::Scene& scene,
                                                        platform::Template itemTemplate, int32_t initialSize)
    : cache(
          scene, std::move(itemTemplate),
          [](platform::GameObject& go) {
              auto* script = go.GetComponent<BulletController>();
              assert(script && "The bullet template's root must carry a BulletController");
              return BulletContainer{&go.transform, script, &go};
          },
          initialSize, "Bullet Cache Resized! Use a bigger initial size to avoid resizing during game") {
    assert(initialSize > 0 && "A bullet pool needs an initial size of at least one");
    cache.Reserve(initialSize);
}

BulletController& GunController::InternalBulletCache::Spawn(Vec3 position, bool isLocal) {
    // The bullet takes its InstanceId when it is activated.
    return *cache
                .Take([&](BulletContainer& container) {
                    if (isLocal)
                        container.transform->localPosition = position;
                    else
                        container.transform->SetPosition(position);
                })
                .script;
}

// A bullet that dies inside Simulate stays listed until the next pass, where the IsAlive test
// returns it.
void GunController::InternalBulletCache::Update() {
    // Backwards, so that returning a bullet never skips or repeats another.
    for (size_t i = cache.Taken().size(); i-- > 0;) {
        BulletController* bullet = cache.Taken()[i].script;
        if (bullet->IsAlive)
            bullet->Simulate();
        else
            cache.ReturnTakenAt(i);
    }
}

void GunController::InternalBulletCache::ReturnAll() { cache.ReturnAll(); }

void GunController::InternalBulletCache::Return(BulletController& bullet) {
    if (cache.Return(bullet.gameObject()) != platform::PoolReturn::Returned)
        platform::Log::Warning("Tried to return to cache an foreign item!");
}

// ---------------------------------------------------------------- gun

void GunController::Awake() {
    if (!RequireLink(bulletTemplate, "bulletTemplate")) return;
    startSpeed =
        platform::RequireAtLeast(*this, "startSpeed", startSpeed, 0.0f, 5.0f, "a speed cannot be negative");
    bulletCache = std::make_unique<InternalBulletCache>(scene(), bulletTemplate, kInitialPoolSize);
    // Despite its name this holds seconds per shot: a fireRate of 4 gives 0.25.
    fireRatePerSecond = 1 / fireRate;
    cachedTransform = &transform();
}

// Time already banked is kept. With 0.9 s banked, going from rate 1 to rate 5 shortens the
// interval to 0.2 s, so the next update fires at least four shots at once.
void GunController::SetRateOverTime(float v) {
    fireRate = v;
    fireRatePerSecond = 1 / v;
}

void GunController::Setup(GameManager& gm) { gameManager = &gm; }

void GunController::Play() { SetEnabled(true); }

void GunController::Update() {
    // With an interval of 0.02 s and nothing banked, a frame of 0.05 s fires twice and carries
    // 0.01 s over.
    _fireRate += platform::Time::DeltaTime();
    // The remainder carries over, so the shots follow the rate exactly whatever the frame length.
    // A rate of 0 gives an infinite interval; a negative one (never set by the ship) fires nothing
    // rather than looping for ever.
    while (fireRatePerSecond > 0 && _fireRate >= fireRatePerSecond) {
        _fireRate -= fireRatePerSecond;
        SpawnBullet();
    }
    // Runs after firing, so a new bullet makes its first step in the frame it is fired.
    bulletCache->Update();
}

void GunController::SpawnBullet() {
    FireFrom(cachedTransform->Position());
    PlayBulletSound();
}

void GunController::FireFrom(Vec3 position) {
    BulletController& bullet = bulletCache->Spawn(position, false);
    // The up direction is read at the moment of firing, so turning the gun later does not bend
    // bullets already in flight.
    bullet.Setup(startSpeed, startLifetime, cachedTransform->Up());
}

void GunController::PlayBulletSound() {
    float now = platform::Time::GameTime();
    // A gap equal to the limit is still silent. The time is noted below even when there is no
    // sound controller.
    if (now - lastTimeSoundPlayed <= maxDeltaSoundTime) return;
    SoundController* sound = gameManager ? gameManager->GetSoundController() : nullptr;
    if (sound) sound->PlayAt(SoundClipName::Shoot, cachedTransform->Position());
    lastTimeSoundPlayed = now;
}

void GunController::Stop(bool stopSimulationOfLiveBullets) {
    SetEnabled(false);
    if (Stopped()) return;
    if (stopSimulationOfLiveBullets) bulletCache->ReturnAll();
    // After ReturnAll the count is zero and no routine starts. The new generation number retires a
    // routine left from an earlier Stop; two running together would move each bullet twice per
    // frame.
    if (bulletCache->SimulatedObjects() > 0 && gameObject().ActiveInHierarchy())
        StartRoutine(StopAfterDelay(++stopGeneration));
}

platform::Routine GunController::StopAfterDelay(int generation) {
    // Ends as soon as the gun fires again (its own step moves the bullets then), the last bullet is
    // gone, or a later Stop has taken over.
    while (!Enabled() && generation == stopGeneration && bulletCache->SimulatedObjects() > 0) {
        bulletCache->Update();
        co_await platform::NextFrame{};
    }
}

// ---------------------------------------------------------------- ping-pong

void PingPongGunController::SpawnBullet() {
    // Stop does not reset pingpong, so a restarted gun resumes the alternation where it left off.
    FireFrom(cachedTransform->Position() + (pingpong ? left : right));
    pingpong = !pingpong;
    PlayBulletSound();
}
