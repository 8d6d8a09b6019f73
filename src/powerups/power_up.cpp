#include "powerups/power_up.h"

#include <cassert>

#include "blocks/explosion_wave_controller.h"
#include "core/game_manager.h"
#include "platform/random.h"
#include "presentation/sound_controller.h"

namespace {
// Made ahead when a pickup is built, so a game's first powers and waves come from what is kept: a
// pickup holds one power and makes the next before it lets the last go, the ship queues the ones taken.
constexpr int kPowersAhead = 16;
constexpr int kWavesAhead = 3;  // a wave lasts about a second; pickups are rarely taken closer
}  // namespace

void PowerUp::Awake() {
    cachedTransform = &transform();
    cachedSprite = gameObject().GetComponent<platform::SpriteRenderer>();
    RequireLink(cachedSprite, "a SpriteRenderer on the pickup's root");
    Power::Reserve(kPowersAhead);
    if (pickupWave) {
        effectPool = platform::EffectPool::Of(scene());
        if (effectPool) effectPool->Reserve(pickupWave, kWavesAhead);
    }
}

void PowerUp::Setup(GameManager& gm) {
    if (Stopped()) return;
    gameManager = &gm;
    icons = &gm.GetPowerUpIcons();
    if (DrawShows(platform::Random::Value())) {
        Reposition();
        currentPower = GetRandomPower();
        cachedSprite->SetEnabled(true);
        gameObject().SetActive(true);
        auto icon = static_cast<size_t>(currentPower->IconIndex());
        assert(icon < icons->size() && "The game manager needs an icon for every kind of power");
        cachedSprite->sprite = (*icons)[icon];
    } else {
        currentPower.reset();
        cachedSprite->SetEnabled(false);
        gameObject().SetActive(false);
    }
}

void PowerUp::Reposition() {
    float w = cachedSprite->BoundsSize().x;
    // The spawner stands at the left edge, so this keeps the centre at least w inside both edges.
    float x =
        platform::Random::Range(w, 2 * gameManager->ScreenSizeInWorldCoords().RightScreenMargin().x - w);
    cachedTransform->localPosition = {x, 0, 0};
}

std::unique_ptr<Power> PowerUp::GetRandomPower() {
    switch (platform::Random::Range(0, 3)) {
        case 1:
            return std::make_unique<FireRate>();
        case 2:
            return std::make_unique<MultiShot>();
        default:
            return std::make_unique<Damage>();
    }
}

void PowerUp::OnContactBegin(platform::GameObject&) {
    if (!currentPower) return;  // already taken in this step
    platform::Vec3 position = cachedTransform->Position();
    gameManager->PowerUpShip(std::move(currentPower));
    gameObject().SetActive(false);
    if (pickupWave) {
        if (!effectPool) effectPool = platform::EffectPool::Of(scene());
        assert(effectPool && "The scene needs an EffectPool for the pickup wave");
        platform::GameObject& wave = effectPool->Spawn(pickupWave, position);
        if (auto* controller = wave.GetComponent<ExplosionWaveController>())
            controller->Setup(gameManager->ScrollSpeed());
    }
    if (SoundController* sound = gameManager->GetSoundController())
        sound->PlayAt(SoundClipName::PowerUp, position);
}
