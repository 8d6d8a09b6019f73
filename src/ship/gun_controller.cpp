#include "ship/gun_controller.h"

#include <algorithm>
#include <cassert>

#include "core/game_manager.h"
#include "platform/log.h"
#include "platform/time.h"
#include "presentation/sound_controller.h"
#include "ship/bullet_controller.h"

using platform::Vec3;

// ---------------------------------------------------------------- pool

void GunController::InternalBulletCache::IdMap::Insert(int32_t id, const BulletContainer& container) {
    auto at = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& entry, int32_t key) { return entry.first < key; });
    if (at != entries.end() && at->first == id) {
        at->second = container;
        return;
    }
    entries.insert(at, {id, container});
}

const BulletContainer* GunController::InternalBulletCache::IdMap::Find(int32_t id) const {
    auto at = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& entry, int32_t key) { return entry.first < key; });
    return at != entries.end() && at->first == id ? &at->second : nullptr;
}

void GunController::InternalBulletCache::IdMap::Erase(int32_t id) {
    auto at = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& entry, int32_t key) { return entry.first < key; });
    if (at != entries.end() && at->first == id) entries.erase(at);
}

GunController::InternalBulletCache::InternalBulletCache(platform::Scene& scene,
                                                        platform::Template itemTemplate, int32_t initialSize)
    : scene(&scene), itemTemplate(std::move(itemTemplate)), size(initialSize) {
    assert(this->itemTemplate && "A gun needs a bullet template");
    assert(size > 0 && "A bullet pool needs an initial size of at least one");
    cache.reserve(static_cast<size_t>(size));
    fastAccessCachedObjects.reserve(static_cast<size_t>(size));
    WarmCache();
}

void GunController::InternalBulletCache::WarmCache() {
    madeCount += size;
    // Room for every bullet the pool holds, so taking and returning them never allocates.
    auto total = static_cast<size_t>(madeCount);
    cache.reserve(total);
    fastAccessCachedObjects.reserve(total);
    slowCacheContainer.Reserve(total);
    for (int32_t i = 0; i < size; ++i) {
        platform::GameObject& go = scene->Instantiate(itemTemplate);
        auto* script = go.GetComponent<BulletController>();
        assert(script && "The bullet template's root must carry a BulletController");
        go.SetActive(false);
        cache.push_back({&go.transform, script, &go});
    }
}

BulletContainer GunController::InternalBulletCache::Internal_Spawn() {
    if (cache.empty()) {
        WarmCache();
        platform::Log::Warning(
            "Bullet Cache Resized! Use a bigger initial size to avoid resizing during game");
    }
    BulletContainer container = cache.back();
    cache.pop_back();
    return container;
}

BulletController& GunController::InternalBulletCache::Spawn(Vec3 position, bool isLocal) {
    BulletContainer container = Internal_Spawn();
    if (isLocal)
        container.transform->localPosition = position;
    else
        container.transform->SetPosition(position);
    container.go->SetActive(true);  // the bullet takes its InstanceId here
    slowCacheContainer.Insert(container.script->InstanceId, container);
    fastAccessCachedObjects.push_back(container.script);
    return *container.script;
}

void GunController::InternalBulletCache::Update() {
    // Backwards, so that returning a bullet never skips or repeats another.
    for (size_t i = fastAccessCachedObjects.size(); i-- > 0;) {
        BulletController* bullet = fastAccessCachedObjects[i];
        if (bullet->IsAlive)
            bullet->Simulate();
        else
            ReturnAt(i);
    }
}

void GunController::InternalBulletCache::ReturnAll() {
    for (size_t i = fastAccessCachedObjects.size(); i-- > 0;) ReturnAt(i);
}

void GunController::InternalBulletCache::ReturnAt(size_t index) {
    BulletController* bullet = fastAccessCachedObjects[index];
    const BulletContainer* container = slowCacheContainer.Find(bullet->InstanceId);
    assert(container && "A listed bullet is always in the id map");
    cache.push_back(*container);
    container->go->SetActive(false);
    slowCacheContainer.Erase(bullet->InstanceId);
    fastAccessCachedObjects.erase(fastAccessCachedObjects.begin() + static_cast<std::ptrdiff_t>(index));
}

void GunController::InternalBulletCache::Return(BulletController& bullet) {
    const BulletContainer* container = slowCacheContainer.Find(bullet.InstanceId);
    if (!container || container->script != &bullet) {
        platform::Log::Warning("Tried to return to cache an foreign item!");
        return;
    }
    auto at = std::find(fastAccessCachedObjects.begin(), fastAccessCachedObjects.end(), &bullet);
    ReturnAt(static_cast<size_t>(at - fastAccessCachedObjects.begin()));
}

// ---------------------------------------------------------------- gun

void GunController::Awake() {
    bulletCache = std::make_unique<InternalBulletCache>(scene(), bulletTemplate, kInitialPoolSize);
    fireRatePerSecond = 1 / fireRate;
    cachedTransform = &transform();
}

void GunController::SetRateOverTime(float v) {
    fireRate = v;
    fireRatePerSecond = 1 / v;
}

void GunController::Setup(GameManager& gm) { gameManager = &gm; }

void GunController::Play() { SetEnabled(true); }

void GunController::Update() {
    _fireRate += platform::Time::DeltaTime();
    // The remainder carries over, so the shots follow the rate exactly whatever the frame length.
    // A rate of 0 gives an infinite interval; a negative one (never set by the ship) fires nothing
    // rather than looping for ever.
    while (fireRatePerSecond > 0 && _fireRate >= fireRatePerSecond) {
        _fireRate -= fireRatePerSecond;
        SpawnBullet();
    }
    bulletCache->Update();
}

void GunController::SpawnBullet() {
    FireFrom(cachedTransform->Position());
    PlayBulletSound();
}

void GunController::FireFrom(Vec3 position) {
    BulletController& bullet = bulletCache->Spawn(position, false);
    bullet.Setup(startSpeed, startLifetime, cachedTransform->Up());
}

void GunController::PlayBulletSound() {
    float now = platform::Time::GameTime();
    if (now - lastTimeSoundPlayed <= maxDeltaSoundTime) return;
    SoundController* sound = gameManager ? gameManager->GetSoundController() : nullptr;
    if (sound) sound->PlayAt(SoundClipName::Shoot, cachedTransform->Position());
    lastTimeSoundPlayed = now;
}

void GunController::Stop(bool stopSimulationOfLiveBullets) {
    SetEnabled(false);
    if (stopSimulationOfLiveBullets) bulletCache->ReturnAll();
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
    FireFrom(cachedTransform->Position() + (pingpong ? left : right));
    pingpong = !pingpong;
    PlayBulletSound();
}
