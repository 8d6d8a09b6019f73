#include "progression/end_game_controller.h"

#include <string>

#include "blocks/big_number.h"
#include "platform/log.h"

void EndGameController::Setup(double addedPoints) { points = addedPoints; }

void EndGameController::Show() {
    shown = true;
    platform::Log::Info("Game over: " + BigNumber(points).ToString("", "") + " points");
}
