/*
 * Turns a list of game results into two charts and returns what svg::Render makes of them. The
 * first chart plots samples against stage seconds, for the last game and, dashed, for game 1; the
 * second has one point per game. AddStageSeries relies on the panels BalancePlot made before
 * calling it: index 0 takes health, DPS and score, index 1 takes the ratio.
 */
#include "balance_plot.h"

#include "svg_plot.h"

namespace headless {

namespace {

// In the stage chart a quantity keeps its colour in both games, so the dash alone tells them
// apart.
const char* kHealth = "#c0392b";
const char* kDps = "#2471a3";
const char* kScore = "#27ae60";
const char* kRatio = "#8e44ad";

void AddStageSeries(std::vector<svg::Panel>& panels, const GameResult& game, const std::string& which,
                    bool dashed) {
    svg::Series health{"block health, " + which, kHealth, {}, dashed};
    svg::Series dps{"ship DPS, " + which, kDps, {}, dashed};
    svg::Series score{"score, " + which, kScore, {}, dashed};
    svg::Series ratio{"seconds of fire a base block takes, " + which, kRatio, {}, dashed};
    for (const StageSample& s : game.samples) {
        health.points.emplace_back(s.stageSeconds, s.blockHealth);
        dps.points.emplace_back(s.stageSeconds, s.shipDps);
        score.points.emplace_back(s.stageSeconds, s.score);
        // A sample without DPS gets no point, which avoids a division by zero. Health 50 at 20 DPS
        // plots 2.5 seconds.
        if (s.shipDps > 0) ratio.points.emplace_back(s.stageSeconds, s.blockHealth / s.shipDps);
    }
    panels[0].series.push_back(std::move(health));
    panels[0].series.push_back(std::move(dps));
    panels[0].series.push_back(std::move(score));
    panels[1].series.push_back(std::move(ratio));
}

svg::Panel MakePanel(std::string yLabel, bool logY) {
    svg::Panel panel;
    panel.yLabel = std::move(yLabel);
    panel.logY = logY;
    return panel;
}

}  // namespace

std::string BalancePlot(const std::vector<GameResult>& games) {
    svg::Chart stage{"Over the stage clock",
                     "stage seconds",
                     {MakePanel("health, DPS, score (log)", true), MakePanel("seconds", false)}};
    // The check also keeps size() - 1 from wrapping on an empty list. One game gives solid lines
    // only; of three, game 3 is solid and game 1 dashed.
    if (!games.empty()) {
        size_t last = games.size() - 1;
        AddStageSeries(stage.panels, games[last], "game " + std::to_string(last + 1), false);
        if (last > 0) AddStageSeries(stage.panels, games[0], "game 1", true);
    }

    svg::Chart series{"Over the games",
                      "game",
                      {MakePanel("survival seconds", false), MakePanel("score (log)", true),
                       MakePanel("upgrade level", false)}};
    series.panels[0].guides.emplace_back(600, "10 minutes");
    svg::Series survival{"survival", "#d35400", {}, false, true};
    svg::Series score{"score", kScore, {}, false, true};
    svg::Series speed{"fire rate (SpeedUpgradeLevel)", "#2471a3", {}, false, true};
    svg::Series power{"damage (PowerUpgradeLevel)", "#c0392b", {}, true, true};
    for (size_t i = 0; i < games.size(); ++i) {
        // Games count from 1 here, matching the "game 1" label above.
        auto n = static_cast<double>(i + 1);
        survival.points.emplace_back(n, games[i].survivalSeconds);
        score.points.emplace_back(n, games[i].score);
        speed.points.emplace_back(n, games[i].speedLevel);
        power.points.emplace_back(n, games[i].powerLevel);
    }
    series.panels[0].series.push_back(std::move(survival));
    series.panels[1].series.push_back(std::move(score));
    series.panels[2].series.push_back(std::move(speed));
    series.panels[2].series.push_back(std::move(power));
    return svg::Render({stage, series});
}

}  // namespace headless
