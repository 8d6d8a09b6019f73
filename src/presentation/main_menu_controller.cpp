/*
 * Connects the menu's buttons to the save record and to the online ranking. Start checks the
 * required links and fills the labels from the record; the sound and quality handlers then change
 * the record in place, save it and refresh what is shown. The ranking handler requests a list,
 * whose answer comes in through OnDataReceived and reaches the panel by way of the score asset.
 */
#include "presentation/main_menu_controller.h"

#include <utility>

#include "blocks/big_number.h"
#include "online/hall_of_fame_controller.h"
#include "online/json_requester.h"
#include "online/score_asset.h"
#include "persistence/data_manager.h"
#include "platform/log.h"
#include "platform/screen_ripple.h"
#include "platform/ui.h"

void MainMenuController::Start() {
    // The order matters: the image is looked up through soundButton, so the button is checked
    // first and || stops at the first missing link.
    if (!RequireLink(highScore, "highScore") || !RequireLink(soundButton, "soundButton") ||
        !RequireLink(soundButton->gameObject().GetComponent<platform::UIImage>(), "soundButton's image") ||
        !RequireLink(qualityButtonText, "qualityButtonText") || !RequireLink(rippleEffect, "rippleEffect"))
        return;
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    highScore->text = BigNumber(data.HighScore).ToString();
    ShowSound(data.Sound);
    ShowQuality(data.BlockDiePostFX);
    if (rankingButton) rankingButton->interactable = hallOfFame && scoreAsset;
}

void MainMenuController::OnSoundButton() {
    if (Stopped()) return;
    // The record is changed through a reference; a copy here would leave the stored one as it was.
    TALMO::Data& data = TALMO::DataManager::StoredData();
    data.Sound = !data.Sound;
    ShowSound(data.Sound);
    TALMO::DataManager::Instance()->Save();
}

void MainMenuController::OnQualityButton() {
    if (Stopped()) return;
    TALMO::Data& data = TALMO::DataManager::StoredData();
    // Each flag is turned over on its own: a record in which they differ keeps them different.
    data.BlockDieParticles = !data.BlockDieParticles;
    data.BlockDiePostFX = !data.BlockDiePostFX;
    TALMO::DataManager::Instance()->Save();
    // The ripple and the label follow BlockDiePostFX alone: with particles on and post effects
    // off, a press turns them off and on respectively, and the label reads HD.
    rippleEffect->SetEnabled(data.BlockDiePostFX);
    ShowQuality(data.BlockDiePostFX);
}

void MainMenuController::OnRankingButton() {
    if (Stopped()) return;
    if (!hallOfFame || !scoreAsset) {
        platform::Log::Warning("The menu has no hall-of-fame panel to open");
        return;
    }
    // The asset is marked as waiting only when Get returns true; otherwise it keeps its present
    // state.
    if (JSONRequester::Get([this](std::optional<ScoresContainer> list) { OnDataReceived(std::move(list)); }))
        scoreAsset->MarkWaiting();
    // The same panel may follow a new best; opened from here it leads back to the menu.
    if (auto* panel = hallOfFame->GetComponent<HallOfFameController>()) panel->ShowEndGameOnClose(nullptr);
    hallOfFame->SetActive(true);
}

void MainMenuController::OnDataReceived(std::optional<ScoresContainer> list) {
    // Tested again here because the component may have stopped since the button was pressed.
    if (!Stopped() && scoreAsset) scoreAsset->SetContainer(std::move(list));
}

void MainMenuController::ShowSound(bool on) const {
    soundButton->gameObject().GetComponent<platform::UIImage>()->sprite = on ? soundOn : soundOff;
}

void MainMenuController::ShowQuality(bool high) const {
    qualityButtonText->text = high ? kHighQualityLabel : kLowQualityLabel;
}
