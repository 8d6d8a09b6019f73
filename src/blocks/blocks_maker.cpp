#include "blocks/blocks_maker.h"

void BlocksMaker::Setup(GameManager&) {}
void BlocksMaker::SelfUpdate() {}
