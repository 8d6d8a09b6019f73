#include "powerups/powerup_ui_controller.h"

void PowerupUIController::AddEnqueuedPowerUp(const Power&) {}
void PowerupUIController::DequeuePower(const Power&) {}
