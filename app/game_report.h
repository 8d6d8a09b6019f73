// The game's own figures for the headless runner's report: score, survival time, powers taken.
#pragma once

#include "core/game_manager.h"
#include "headless_runner.h"
#include "progression/score_controller.h"

// Appends its figures to the report in a fixed order, and adds none when the scene has no
// GameManager.
class GameReport {
  public:
    void AddFigures(platform::Scene& scene, headless::Report& report) {
        const GameManager* gm = scene.FindObjectOfType<GameManager>();
        if (!gm) return;
        report.figures.emplace_back("score", gm->scoreController ? gm->scoreController->Score().Value() : 0);
        // A negative time means the ship has not exploded: the stage time then counts as survival
        // and ship_exploded is 0. An end at 42.5 gives 42.5 and 1.
        float ended = gm->ShipExplodedAt();
        report.figures.emplace_back("survival_seconds", ended >= 0 ? ended : gm->StageTime());
        report.figures.emplace_back("ship_exploded", ended >= 0 ? 1 : 0);
        static const char* kinds[] = {"powers_damage", "powers_firerate", "powers_multishot"};
        for (int i = 0; i < 3; ++i) report.figures.emplace_back(kinds[i], gm->PowersTaken(i));
    }
};
