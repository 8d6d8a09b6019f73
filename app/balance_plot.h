// The balance report of a series: the field over the stage clock (blocks' health, the ship's damage per
// second, the score) for the first and the last game, and survival, score and levels over the games.
#pragma once

#include <string>
#include <vector>

#include "game_series.h"

namespace headless {

// The report as an SVG document.
std::string BalancePlot(const std::vector<GameResult>& games);

}  // namespace headless
