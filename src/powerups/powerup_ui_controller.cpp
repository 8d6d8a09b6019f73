/*
 * Mirrors the queue of waiting powers onto a fixed strip of icons. Awake pairs each authored image
 * with its rect and hides it. Both queue events end in RebuildUI, which works from the queue and
 * not from the power passed in, so repeating a rebuild does no harm.
 */
#include "powerups/powerup_ui_controller.h"

#include <cassert>

#include "core/game_manager.h"

void PowerupUIController::Awake() {
    powerIcons.reserve(images.size());
    for (platform::UIImage* image : images) {
        assert(image && "Every slot of the power-up strip needs its UIImage");
        auto* rect = image->gameObject().GetComponent<platform::RectTransform>();
        assert(rect && "Every slot of the power-up strip needs a RectTransform");
        image->gameObject().SetActive(false);
        powerIcons.push_back({rect, image});
    }
}

void PowerupUIController::AddEnqueuedPowerUp(const Power&) { StartRoutine(DelayedRebuildUI()); }

void PowerupUIController::DequeuePower(const Power&) { RebuildUI(); }

void PowerupUIController::RebuildUI() {
    size_t i = 0;
    if (powersQueued && !powersQueued->empty()) {
        assert(gameManager && "The power-up strip needs its game manager for the icons");
        const std::vector<platform::Sprite>& icons = gameManager->GetPowerUpIcons();
        for (const std::unique_ptr<Power>& power : *powersQueued) {
            // Powers beyond the last slot get no icon until earlier ones leave the queue.
            if (i == powerIcons.size()) break;
            PowerupUIObjects& slot = powerIcons[i];
            auto icon = static_cast<size_t>(power->IconIndex());
            assert(icon < icons.size() && "The game manager needs an icon for every kind of power");
            slot.image->sprite = icons[icon];
            // The first slot sits at 0 and the third, with a step of 30, at -60.
            slot.transform->anchoredPosition.y = -(static_cast<float>(i) * spaceBetweenImages);
            slot.image->gameObject().SetActive(true);
            ++i;
        }
    }
    // i carries on from the loop above; without a queue it is still 0, so the whole strip is
    // hidden.
    for (; i < powerIcons.size(); ++i) powerIcons[i].image->gameObject().SetActive(false);
}

platform::Routine PowerupUIController::DelayedRebuildUI() {
    co_await platform::NextFrame{};
    co_await platform::NextFrame{};
    RebuildUI();
}
