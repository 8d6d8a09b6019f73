#include "online/highscore_controller.h"

#include "platform/log.h"

void HighscoreController::Show() {
    shown = true;
    platform::Log::Info("Game over with a new best score");
}
