#include "powerups/powerup_maker.h"

void PowerupMaker::Setup(GameManager&) {}
void PowerupMaker::SelfUpdate() {}
