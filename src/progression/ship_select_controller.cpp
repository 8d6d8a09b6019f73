/*
 * Start checks the authored lists, creates the ships inactive, hides the locks of the unlocked
 * ones and applies the stored choice to both the marker and the game manager. SelectShip later
 * does the same for a press on an unlocked slot and also saves the record. Both place the marker
 * through MoveSelection, which touches neither the record nor the game manager. Update only fades
 * the text that SelectShip makes opaque.
 */
#include "progression/ship_select_controller.h"

#include <algorithm>

#include "core/game_manager.h"
#include "persistence/data_manager.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ship/ship_controller.h"

void ShipSelectController::Start() {
    // The lengths are checked before the loops index all three lists up to kShipCount - 1; longer
    // lists pass too.
    const auto enough = [](const auto& list) { return list.size() >= static_cast<size_t>(kShipCount); };
    if (!RequireLink(selection, "selection") || !RequireLink(gameManager, "gameManager") ||
        !RequireLink(shipBlockedText, "shipBlockedText") ||
        !RequireLink(enough(shipsUIElement), "shipsUIElement") || !RequireLink(enough(locks), "locks") ||
        !RequireLink(enough(ships), "ships"))
        return;
    for (int i = 0; i < kShipCount; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!RequireLink(shipsUIElement[at], "shipsUIElement") || !RequireLink(locks[at], "locks") ||
            !RequireLink(ships[at], "ships"))
            return;
    }

    const TALMO::Data& data = TALMO::DataManager::StoredData();
    // Sized to the authored list, so templates beyond kShipCount leave null entries at the end.
    spawnedShips.assign(ships.size(), nullptr);
    for (int i = 0; i < kShipCount; ++i) {
        const auto at = static_cast<size_t>(i);
        if (data.unlockedShips[at]) locks[at]->SetActive(false);
        platform::GameObject& ship = scene().Instantiate(ships[at]);
        ship.SetActive(false);
        spawnedShips[at] = &ship;
        auto* slotImage = shipsUIElement[at]->gameObject().GetComponent<platform::UIImage>();
        if (auto* controller = ship.GetComponent<ShipController>(); slotImage && controller)
            slotImage->sprite = controller->shipSprite;
    }
    // A stored choice that is out of range or locked (an edited or older record) falls back to the
    // first ship; the record keeps what it holds until the player chooses.
    int chosen = data.selectedShip;
    // The range test comes first and short-circuits the lookup: a stored 7 becomes 0 without
    // reading unlockedShips[7].
    if (chosen >= kShipCount || !data.unlockedShips[static_cast<size_t>(chosen)]) chosen = 0;
    MoveSelection(chosen);
    gameManager->SetSelectedShip(*spawnedShips[static_cast<size_t>(chosen)]);
}

void ShipSelectController::Update() {
    platform::Color& color = shipBlockedText->color;
    // There is no clamp: alpha comes to rest at 0 or less than one frame's step below it, where
    // the test stops the fade.
    if (color.a > 0) color.a -= platform::Time::DeltaTime() * kFadePerSecond;
}

void ShipSelectController::SelectShip(int index) {
    if (Stopped() || spawnedShips.empty() || index < 0 || index >= kShipCount) return;
    TALMO::Data& data = TALMO::DataManager::StoredData();
    const auto at = static_cast<size_t>(index);
    if (data.unlockedShips[at]) {
        // The comparison is with the record, not the marker. If Start fell back from a locked 2 to
        // ship 0, pressing slot 0 still counts as a change and is saved.
        if (index == data.selectedShip) return;
        MoveSelection(index);
        data.selectedShip = static_cast<uint8_t>(index);
        gameManager->SetSelectedShip(*spawnedShips[at]);
        TALMO::DataManager::Instance()->Save();
        return;
    }
    if (index == 1) shipBlockedText->text = doubleCannonShipBlockReason;
    if (index == 2) shipBlockedText->text = rateUsUnblockShipReason;
    shipBlockedText->color = {1, 1, 1, 1};
}

void ShipSelectController::MoveSelection(int index) {
    // The marker's pivot goes onto the slot's pivot, whatever element each hangs from.
    const platform::RectTransform& slot = *shipsUIElement[static_cast<size_t>(index)];
    // The canvas distance is divided by the parent's scale before it is added to the anchored
    // position: a delta of 100 under a scale of 2 moves the marker by 50.
    const platform::Vec2 delta = slot.PivotOnCanvas() - selection->PivotOnCanvas();
    const platform::RectTransform* parent = selection->ParentElement();
    const platform::Vec2 scale = parent ? parent->CanvasScale() : platform::Vec2{1, 1};
    selection->anchoredPosition =
        selection->anchoredPosition + platform::Vec2{delta.x / scale.x, delta.y / scale.y};
}
