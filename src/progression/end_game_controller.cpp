/*
 * Setup only writes the points label; Show activates the panel, asks for the video and then
 * decides on the rate panel from the stored game count. The video's result comes back through
 * ShowVideoComplete, which acts on a failure alone. Replay hands over to a routine that waits out
 * the animation and ends in the scene reload.
 */
#include "progression/end_game_controller.h"

#include "ads/admob_controller.h"
#include "ads/uads_controller.h"
#include "blocks/big_number.h"
#include "persistence/data_manager.h"
#include "platform/log.h"
#include "platform/ui_widgets.h"

void EndGameController::Awake() {
    bool linked = RequireLink(addedPoints, "addedPoints");
    linked = linked && RequireLink(animator, "animator");
    if (linked) RequireLink(rateUs, "rateUs");
}

void EndGameController::Setup(double points) {
    if (Stopped()) return;
    addedPoints->text = BigNumber(points).ToString("+", "");
}

void EndGameController::Show() {
    if (Stopped()) return;
    gameObject().SetActive(true);
    if (UAdsController::Instance())
        UAdsController::ShowVideo([this](platform::AdShowResult result) { ShowVideoComplete(result); }, true);
    else
        platform::Log::Warning("The end-of-game screen has no video ad controller to ask for an ad");

    // The game just ended is already counted, so this comes after the 5th, 10th, 15th game...
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    if (data.gamesPlayed > 0 && data.gamesPlayed % kRatePanelEvery == 0 && !data.rateItNever)
        rateUs->SetActive(true);
}

void EndGameController::ShowVideoComplete(platform::AdShowResult result) {
    if (result == platform::AdShowResult::Failed && admobController)
        admobController->Show(AdType::Interstitial, {});
}

void EndGameController::Replay() {
    if (Stopped() || replaying) return;
    // Nothing in this class sets the flag back: the reload ends this state, so a second press
    // cannot start a second routine.
    replaying = true;
    StartRoutine(WaitForOutro());
}

platform::Routine EndGameController::WaitForOutro() {
    animator->SetTrigger("Outro");
    co_await platform::WaitSeconds{kOutroSeconds};
    scene().RequestReload();
}
