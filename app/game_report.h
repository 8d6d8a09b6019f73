// The game's own figures for the headless runner's report.
#pragma once

#include "headless_runner.h"

class GameReport {
public:
    void AddFigures(platform::Scene& /*scene*/, headless::Report& /*report*/) {}
};
