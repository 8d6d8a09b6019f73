/*
 * The panel keeps no copy of a level or a total: each refresh reads the save record again and
 * formats the number through the shared numberFormatter. A purchase goes to the game manager
 * first, and the refresh that follows picks up whatever the record then holds. Doubling runs
 * through an ad request whose result arrives in RewardCallback, possibly before the request
 * returns. Since numberFormatter is overwritten by every refresh, a value in it is good only until
 * the next update call.
 */
#include "progression/upgrade_ui_controller.h"

#include <cstdint>
#include <string>

#include "ads/uads_controller.h"
#include "core/game_manager.h"
#include "core/upgrade_type.h"
#include "persistence/data_manager.h"
#include "progression/score_controller.h"

// The && chain stops at the first missing link, so later ones are not checked once one has failed.
void UpgradeUIController::Awake() {
    bool linked = RequireLink(fireRateUpgradeText, "fireRateUpgradeText");
    linked = linked && RequireLink(fireRateLevel, "fireRateLevel");
    linked = linked && RequireLink(fireRateButton, "fireRateButton");
    linked = linked && RequireLink(damageUpgradeText, "damageUpgradeText");
    linked = linked && RequireLink(damageLevel, "damageLevel");
    linked = linked && RequireLink(damageRateButton, "damageRateButton");
    linked = linked && RequireLink(totalPointsText, "totalPointsText");
    linked = linked && RequireLink(gameManager, "gameManager");
    linked = linked && RequireLink(scoreCtrl, "scoreCtrl");
    linked = linked && RequireLink(currentScoreText, "currentScoreText");
    linked = linked && RequireLink(doublePointsButton, "doublePointsButton");
    if (linked) RequireLink(rewardAdUnavailable, "rewardAdUnavailable");
}

void UpgradeUIController::OnEnable() {
    UpdateFireRateButton();
    UpdateDamageButton();
    UpdateTotalPoints();
    // A game without points has nothing to double.
    if (scoreCtrl->Score().Value() <= 0) doublePointsButton->SetActive(false);
}

void UpgradeUIController::UpdateUpgrade(uint16_t level, platform::UIText& levelLabel,
                                        platform::UIText& priceLabel, platform::Button& button) {
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    levelLabel.text = "LEVEL " + std::to_string(level);
    if (level == UINT16_MAX) {
        // The last level: the next one's price would wrap round to 0 and buy nothing.
        levelLabel.text += " MAX";
        priceLabel.text = topLevelPrice;
        button.interactable = false;
        return;
    }
    numberFormatter.SetValue(GameManager::PointsNeededForUpgrade(level));
    priceLabel.text = numberFormatter.ToString("", ptsDescriptor);
    // This tests the very number just put in the label. A price equal to the points is affordable:
    // 500 against 500 leaves the button enabled, 501 against 500 disables it.
    button.interactable = numberFormatter.Value() <= data.UpgradePoints;
}

void UpgradeUIController::UpdateFireRateButton() {
    UpdateUpgrade(TALMO::DataManager::StoredData().SpeedUpgradeLevel, *fireRateLevel, *fireRateUpgradeText,
                  *fireRateButton);
}

void UpgradeUIController::UpdateDamageButton() {
    UpdateUpgrade(TALMO::DataManager::StoredData().PowerUpgradeLevel, *damageLevel, *damageUpgradeText,
                  *damageRateButton);
}

void UpgradeUIController::UpdateTotalPoints() {
    numberFormatter.SetValue(TALMO::DataManager::StoredData().UpgradePoints);
    totalPointsText->text = numberFormatter.ToString("", "");
}

void UpgradeUIController::UpgradeFireRate() {
    if (Stopped()) return;
    // The purchase has to come before the refreshes, which read the level and the remaining points
    // back from the record.
    gameManager->Upgrade(UpgradeType::FIRERATE);
    UpdateFireRateButton();
    UpdateDamageButton();
    UpdateTotalPoints();
}

void UpgradeUIController::UpgradeDamage() {
    if (Stopped()) return;
    gameManager->Upgrade(UpgradeType::DAMAGE);
    UpdateDamageButton();
    UpdateFireRateButton();
    UpdateTotalPoints();
}

void UpgradeUIController::DoublePoints() {
    if (Stopped()) return;
    // This must precede the request: RewardCallback(Failed) can run inside ShowAdForReward, and
    // hiding the notice afterwards would wipe out the one just raised.
    rewardAdUnavailable->SetActive(false);  // a new try: an earlier notice goes
    if (!UAdsController::Instance()) {      // a game built without its ads: no video to be had
        RewardCallback(platform::AdShowResult::Failed);
        return;
    }
    // With no video to show, RewardCallback(Failed) has already run (the notice is up) and the offer
    // stays for another try.
    if (UAdsController::ShowAdForReward([this](platform::AdShowResult r) { RewardCallback(r); }, true))
        doublePointsButton->SetActive(false);  // once per screen, whatever the video's outcome
}

void UpgradeUIController::RewardCallback(platform::AdShowResult result) {
    if (Stopped()) return;
    switch (result) {
        case platform::AdShowResult::Failed:
            rewardAdUnavailable->SetActive(true);
            break;
        case platform::AdShowResult::Finished:
            // Doubling comes first because the labels below read the score afterwards: once 300
            // has become 600, they show 600 and +600.
            gameManager->DoubleScore();
            numberFormatter = scoreCtrl->Score();
            currentScoreText->text = numberFormatter.ToString("", "");
            // The game's points were banked a second time: the screen's "+<points>" says so.
            if (addedPointsText) addedPointsText->text = numberFormatter.ToString("+", "");
            // This overwrites numberFormatter with the total, so it has to stay below the two
            // labels that show the game's score. The buttons are refreshed as well, since the
            // extra points can make an upgrade affordable.
            UpdateTotalPoints();
            UpdateDamageButton();
            UpdateFireRateButton();
            break;
        // A skipped video brings neither points nor the notice, and DoublePoints does not bring
        // the offer back.
        case platform::AdShowResult::Skipped:
            break;
    }
}
