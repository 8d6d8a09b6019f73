#include "scene/powerup_templates.h"

#include "blocks/explosion_wave_controller.h"
#include "core/game_manager.h"
#include "platform/physics2d.h"
#include "platform/renderer.h"
#include "powerups/power_up.h"
#include "powerups/powerup_maker.h"
#include "powerups/powerup_ui_controller.h"
#include "progression/score_controller.h"
#include "scene/art.h"
#include "scene/collision_layers.h"
#include "scene/powerup_art.h"
#include "scene/save_notice.h"
#include "scene/text_badge.h"

using platform::GameObject;
using platform::RectTransform;
using platform::Scene;
using platform::Vec2;

namespace {
constexpr int kPickupOrder = 20;  // above the blocks
constexpr int kHudOrder = 10;
constexpr int kHudShadeOrder = kHudOrder - 2;  // under every HUD piece, over the field
// The shade across the top of the view, so the score and the strip read over the rows.
constexpr float kTopShadeHeight = 400;
constexpr platform::Color kTopShadeColor{0.02f, 0.02f, 0.06f, 0.6f};
}  // namespace

platform::EffectTemplate PickupWaveTemplate() {
    return platform::EffectTemplate([](Scene& scene) -> GameObject& {
        GameObject& wave = scene.CreateObject("PickupWave");
        auto& sprite = wave.AddComponent<platform::SpriteRenderer>();
        sprite.sprite = art::Ring(kPowerUpIconSize);
        sprite.sortingOrder = kPickupOrder - 1;
        auto& controller = wave.AddComponent<ExplosionWaveController>();
        controller.waveSprite = &sprite;
        controller.duration = 0.45f;
        controller.scaleOverLifetime = platform::AnimationCurve{{0, 1, 0, 4.5f}, {1, 3.2f, 0.8f, 0}};
        controller.colorAlphaOverLifetime = platform::AnimationCurve::Linear(0, 0.9f, 1, 0);
        return wave;
    });
}

platform::Template PowerUpTemplate(const platform::EffectTemplate& pickupWave) {
    return [pickupWave](Scene& scene) -> GameObject& {
        GameObject& pickup = scene.CreateObject("PowerUp");
        pickup.tag = "PowerUp";
        auto& sprite = pickup.AddComponent<platform::SpriteRenderer>();
        sprite.sprite = art::DamageIcon(kPowerUpIconSize);  // every icon has this size
        sprite.sortingOrder = kPickupOrder;
        layers::AddSensorCircle(pickup, platform::BodyType::Static, layers::kPickup, layers::kPickupMask,
                                kPowerUpIconSize * 0.45f);
        pickup.AddComponent<PowerUp>().pickupWave = pickupWave;

        // A soft halo so the pickup reads against the blocks.
        GameObject& halo = scene.CreateObject("Halo", &pickup.transform);
        auto& glow = halo.AddComponent<platform::SpriteRenderer>();
        glow.sprite = art::SoftDot(kPowerUpIconSize * 1.7f);
        glow.color = {1, 1, 1, 0.3f};
        glow.sortingOrder = kPickupOrder - 1;
        return pickup;
    };
}

std::vector<PowerupMaker*> BuildPowerupSpawners(Scene& scene, const std::vector<float>& rowHeights,
                                                float offsetAbove) {
    platform::Template pickup = PowerUpTemplate(PickupWaveTemplate());
    std::vector<PowerupMaker*> spawners;
    spawners.reserve(rowHeights.size());
    for (size_t i = 0; i < rowHeights.size(); ++i) {
        GameObject& object = scene.CreateObject("PowerupMaker " + std::to_string(i));
        object.transform.localPosition = {0, rowHeights[i] + offsetAbove, 0};
        auto& spawner = object.AddComponent<PowerupMaker>();
        spawner.powerUpObject = pickup;
        spawners.push_back(&spawner);
    }
    return spawners;
}

HudPieces BuildHud(Scene& scene, GameManager& gm, int slots) {
    HudPieces hud;
    GameObject& root = scene.CreateObject("HUD");
    platform::AddRectTransform(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, platform::kCanvasSize);
    root.AddComponent<platform::CanvasGroup>().blocksPresses = false;  // shows only: presses go through
    hud.root = &root;

    GameObject& shade = scene.CreateObject("TopShade", &root.transform);
    platform::AddRectTransform(shade, {0.5f, 1}, {0.5f, 1}, {}, {platform::kCanvasSize.x, kTopShadeHeight});
    auto& shadeImage = shade.AddComponent<platform::UIImage>();
    shadeImage.sprite = art::VerticalFade(1, 1);
    shadeImage.color = kTopShadeColor;
    shadeImage.sortingOrder = kHudShadeOrder;

    // The score, centred so that its pulse swells evenly.
    GameObject& score = scene.CreateObject("Score", &root.transform);
    platform::AddRectTransform(score, {0.5f, 1}, {0.5f, 0.5f}, {0, -140}, {1000, 150});
    auto& label = score.AddComponent<platform::UIText>();
    label.text = "0";
    label.fontSize = 120;
    label.color = {1, 1, 1, 1};
    label.sortingOrder = kHudOrder;
    hud.scoreLabel = &label;
    // On a dark badge of its own: the top row passes under the score, and its numbers would otherwise
    // run into the score's digits ("32" over a "2" block read as "322").
    GameObject& scoreBadge = scene.CreateObject("Badge", &score.transform);
    platform::AddRectTransform(scoreBadge, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -4}, {220, 140});
    auto& scoreBadgeImage = scoreBadge.AddComponent<platform::UIImage>();
    scoreBadgeImage.color = {0.55f, 0.62f, 0.8f, 1};  // a cool rim, quieter than the gold of a new best
    scoreBadgeImage.sortingOrder = kHudOrder - 1;
    auto& fit = score.AddComponent<TextBadge>();
    fit.label = &label;
    fit.badge = &scoreBadgeImage;

    GameObject& newBest = scene.CreateObject("NewBest", &root.transform);
    platform::AddRectTransform(newBest, {0.5f, 1}, {0.5f, 0.5f}, {0, -250}, {700, 80});
    auto& marker = newBest.AddComponent<platform::UIText>();
    marker.text = "NEW BEST!";
    marker.fontSize = 60;
    marker.color = {1.0f, 0.82f, 0.25f, 1};
    marker.sortingOrder = kHudOrder;
    // A dark badge with a gold rim behind it, so it reads over the rows (and over gold blocks).
    GameObject& badge = scene.CreateObject("Badge", &newBest.transform);
    platform::AddRectTransform(badge, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -2}, {430, 86});
    auto& badgeImage = badge.AddComponent<platform::UIImage>();
    badgeImage.sprite = art::LabelBadge(430.0f / 86.0f, 1);
    badgeImage.color = marker.color;
    badgeImage.sortingOrder = kHudOrder - 1;
    newBest.SetActive(false);
    hud.newBest = &newBest;

    // The notice of a save that did not reach the disk: a title and the reason in plain words.
    GameObject& notice = scene.CreateObject("SaveNotice", &root.transform);
    platform::AddRectTransform(notice, {0.5f, 1}, {0.5f, 0.5f}, {0, -420}, {1000, 150});
    auto& noticeBadge = notice.AddComponent<platform::UIImage>();
    noticeBadge.sprite = art::LabelBadge(1000.0f / 150.0f, 1, 0.88f);
    noticeBadge.color = {1.0f, 0.45f, 0.35f, 1};
    noticeBadge.sortingOrder = kHudOrder - 1;
    GameObject& noticeTitle = scene.CreateObject("Title", &notice.transform);
    platform::AddRectTransform(noticeTitle, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 26}, {960, 60});
    auto& titleText = noticeTitle.AddComponent<platform::UIText>();
    titleText.text = SaveNotice::kTitle;
    titleText.fontSize = 46;
    titleText.color = {1.0f, 0.62f, 0.52f, 1};
    titleText.sortingOrder = kHudOrder;
    GameObject& noticeDetail = scene.CreateObject("Reason", &notice.transform);
    platform::AddRectTransform(noticeDetail, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {960, 44});
    auto& detailText = noticeDetail.AddComponent<platform::UIText>();
    detailText.fontSize = 30;
    detailText.color = {0.92f, 0.92f, 0.95f, 1};
    detailText.sortingOrder = kHudOrder;
    notice.SetActive(false);
    auto& noticeController = root.AddComponent<SaveNotice>();
    noticeController.panel = &notice;
    noticeController.detail = &detailText;

    auto& controller = score.AddComponent<ScoreController>();
    controller.scoreLabel = &label;
    controller.newBest = &newBest;
    hud.score = &controller;

    // The strip steps its slots 30 of its own units apart; its scale makes that a comfortable gap on
    // the canvas. Each slot sits on a soft dark disc that shows and hides with it.
    GameObject& strip = scene.CreateObject("PowerUpStrip", &root.transform);
    platform::AddRectTransform(strip, {0, 1}, {0.5f, 1}, {76, -232}, {28, 30.0f * static_cast<float>(slots)});
    strip.transform.localScale = {3.4f, 3.4f, 1};
    auto& stripController = strip.AddComponent<PowerupUIController>();
    stripController.gameManager = &gm;
    for (int i = 0; i < slots; ++i) {
        GameObject& slot = scene.CreateObject("Slot " + std::to_string(i), &strip.transform);
        platform::AddRectTransform(slot, {0.5f, 1}, {0.5f, 1}, {0, -30.0f * static_cast<float>(i)}, {28, 28});
        auto& image = slot.AddComponent<platform::UIImage>();
        image.sortingOrder = kHudOrder;
        stripController.images.push_back(&image);
        GameObject& backing = scene.CreateObject("Backing", &slot.transform);
        platform::AddRectTransform(backing, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {40, 40});
        auto& disc = backing.AddComponent<platform::UIImage>();
        disc.sprite = art::SoftDot(1);
        disc.color = {0, 0, 0, 0.75f};
        disc.sortingOrder = kHudOrder - 1;
    }
    hud.powerStrip = &stripController;
    return hud;
}
