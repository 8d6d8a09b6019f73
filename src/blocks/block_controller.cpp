/*
 * Turns a health value into a block's number and colour, fits the block into its row, and turns
 * bullet contacts into lost health and score. Setup runs SetMaxHealth, which runs SetHealth; later
 * hits enter at SetHealth too, and Die is reached only from there. Setup also stores the
 * GameManager that the other steps read, so it has to come first. A dead block is only
 * deactivated, and the same object can be set up again.
 */
#include "blocks/block_controller.h"

#include <cassert>

#include "blocks/explosion_controller.h"
#include "blocks/explosion_wave_controller.h"
#include "core/game_manager.h"
#include "persistence/data_manager.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "platform/screen_ripple.h"
#include "presentation/sound_controller.h"

using platform::Color;
using platform::Vec3;

const std::array<Color, 4>& BlockController::BlockColors() {
    static const std::array<Color, 4> blockColors{{
        {1.0f, 0.84f, 0.0f, 1.0f},   // gold: the ship's base DPS is at least 3/4 of the health
        {0.0f, 0.64f, 0.37f, 1.0f},  // green: at least a half
        {1.0f, 0.47f, 0.0f, 1.0f},   // orange: at least a quarter
        {0.93f, 0.13f, 0.0f, 1.0f},  // red: tougher still
    }};
    return blockColors;
}

void BlockController::Awake() {
    cachedSprite = gameObject().GetComponent<platform::SpriteRenderer>();
    if (!RequireLink(cachedSprite, "a SpriteRenderer on the block's root") ||
        !RequireLink(textMesh, "textMesh"))
        return;
    cachedTransform = &transform();
    spriteWidth = cachedSprite->sprite.size.x;
    initialScale = cachedTransform->localScale;
    if (platform::Camera* camera = scene().MainCamera())
        explosionRipple = camera->gameObject().GetComponent<platform::ScreenRipple>();
    effectPool = platform::EffectPool::Of(scene());
}

void BlockController::Setup(GameManager& gm, int32_t index, platform::Transform& parent, int64_t newHealth) {
    if (Stopped()) return;
    // Both scales go back to their starting values because a reused block still carries its last
    // fit, and the factors below would multiply onto it.
    cachedTransform->localScale = initialScale;
    textMesh->transform().localScale = {1, 1, 1};
    isAlive = true;
    currentIndex = index;
    gameManager = &gm;

    // For a view 6 units wide, 5 blocks and a sprite 1.5 wide, blockScale is 6 / 5 / 1.5 = 0.8.
    // Only the width is stretched; the height keeps its authored scale.
    blockScale =
        gm.ScreenSizeInWorldCoords().Width() / static_cast<float>(gm.CurrentNrBlocks()) / spriteWidth;
    Vec3 scaled = cachedTransform->localScale * blockScale;
    cachedTransform->localScale = {scaled.x, initialScale.y, 1};

    cachedTransform->SetParent(&parent, true);
    // The bounds are read after scaling, so this is half the fitted width. With blocks 1.2 wide,
    // index 2 is centred at 0.6 + 0.6 * 2 * 2 = 3.0, leaving room for two blocks on its left.
    float half = cachedSprite->BoundsSize().x * 0.5f;
    cachedTransform->localPosition = {half + half * static_cast<float>(index) * 2, 0, 0};

    InverseScaleText();
    SetMaxHealth(newHealth);
    gameObject().SetActive(true);
}

void BlockController::InverseScaleText() {
    // Undo the block's stretch so the number keeps its proportions.
    platform::Transform& text = textMesh->transform();
    // Divides the scale the text has now, so it relies on Setup having reset that to 1: at a
    // blockScale of 0.8 the text gets 1.25 in width, and the product is 1 again.
    text.localScale = {text.localScale.x / blockScale, text.localScale.y / cachedTransform->localScale.y,
                       text.localScale.z};
}

void BlockController::SetMaxHealth(int64_t newHealth) {
    maxHealth = static_cast<double>(newHealth);
    // A base DPS of 30 against 100 health gives 0.3, which is not below 0.25 but is below 0.5, so
    // index 2, orange. The colour and maxHealth must be set before SetHealth, which fades by them.
    float ratio = static_cast<float>(gameManager->GetCurrentShipBaseDPS()) / static_cast<float>(newHealth);
    size_t index = ratio < 0.25f ? 3 : ratio < 0.5f ? 2 : ratio < 0.75f ? 1 : 0;
    initialColor = BlockColors()[index];
    SetHealth(maxHealth);
    SetColor(initialColor);
}

void BlockController::SetHealth(double newHealth) {
    if (newHealth <= 0) {
        Die();
        return;
    }
    health.SetValue(newHealth);
    textMesh->text = health.ToString("", "");
    textMesh->characterSize = gameManager->EvaluateTextFontSize(GetWidth(textMesh->text));
    auto t = static_cast<float>(newHealth / maxHealth);
    SetColor(platform::Lerp(deathColor, initialColor, t));
}

void BlockController::Die() {
    isAlive = false;
    Vec3 position = cachedTransform->Position();
    float scrollSpeed = gameManager->ScrollSpeed();
    if (!effectPool) effectPool = platform::EffectPool::Of(scene());
    assert(effectPool && "BlockController: the scene needs an EffectPool");

    // The effects are objects of their own, so they stay when the block is hidden below, and they
    // take the scroll speed to go on moving with the rows.
    platform::GameObject& wave = effectPool->Spawn(explodeWave, position + Vec3{0, 0, 1}, 0);
    if (auto* waveController = wave.GetComponent<ExplosionWaveController>())
        waveController->Setup(scrollSpeed);

    if (TALMO::DataManager::StoredData().BlockDieParticles) {
        platform::GameObject& burst = effectPool->Spawn(explodeParticles, position + Vec3{0, 0, 5}, 0);
        // The burst takes the full-health colour, not the faded one the block shows now.
        if (auto* explosion = burst.GetComponent<ExplosionController>())
            explosion->Setup(initialColor, scrollSpeed);
    }

    if (explosionRipple) explosionRipple->AddDroplet(position);
    gameObject().SetActive(false);
    if (SoundController* sound = gameManager->GetSoundController())
        sound->PlayAt(SoundClipName::BlockExplode, position);
}

float BlockController::GetWidth(std::string_view text) const {
    const platform::Font& font = platform::Font::Default();
    float width = 0;
    for (char c : text) {
        int advance = 0;
        if (font.GetCharacterAdvance(static_cast<unsigned char>(c), advance))
            width += static_cast<float>(advance);
    }
    return width;
}

void BlockController::SetColor(Color col) { cachedSprite->color = col; }

Color BlockController::CurrentColor() const { return cachedSprite->color; }

void BlockController::OnContactBegin(platform::GameObject& other) {
    // A bullet spent on one block is already inactive, so it cannot damage a second one; a block
    // that has just died neither uses up another bullet nor scores again.
    if (!other.ActiveInHierarchy() || !isAlive) return;
    auto damage = static_cast<double>(gameManager->GetCurrentShipDamage());
    // Worked out before SetHealth, which does not store a value of zero or less. With 30 health
    // and 50 damage, remaining is -20 and the score is -20 + 50 = 30.
    double remaining = health.Value() - damage;
    SetHealth(remaining);
    // Only the health the block still had counts when the hit is more than enough.
    double points = remaining < 0 ? remaining + damage : damage;
    gameManager->AddScore(points);
    other.SetActive(false);
}
