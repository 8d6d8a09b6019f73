#include "game_series.h"

#include <algorithm>

#include "core/game_manager.h"
#include "persistence/data_manager.h"
#include "progression/score_controller.h"
#include "scene/game_scene.h"
#include "ship/gun_controller.h"
#include "ship/ship_controller.h"

namespace headless {

GameSeries::GameSeries(SeriesOptions options) : options(options) {}

int GameSeries::BuyUpgrades(GameManager& gameManager) {
    int bought = 0;
    for (;;) {
        TALMO::Data& data = TALMO::DataManager::StoredData();
        bool speed = data.SpeedUpgradeLevel <= data.PowerUpgradeLevel;
        uint16_t level = speed ? data.SpeedUpgradeLevel : data.PowerUpgradeLevel;
        if (data.UpgradePoints < GameManager::PointsNeededForUpgrade(level)) return bought;
        gameManager.Upgrade(speed ? UpgradeType::FIRERATE : UpgradeType::DAMAGE);
        if ((speed ? data.SpeedUpgradeLevel : data.PowerUpgradeLevel) == level) return bought;  // refused
        ++bought;
    }
}

void GameSeries::Replay(platform::Scene& scene) { scene.RequestReload(); }

void GameSeries::PrepareRecord() {
    TALMO::Data& data = TALMO::DataManager::StoredData();
    if (options.fresh) data = TALMO::Data{};
    if (options.ship) {
        auto index = static_cast<size_t>(*options.ship);
        data.unlockedShips[index] = true;
        data.selectedShip = static_cast<uint8_t>(index);
    }
    if (options.levels) {
        data.SpeedUpgradeLevel = options.levels->first;
        data.PowerUpgradeLevel = options.levels->second;
    }
    if (options.fresh || options.ship || options.levels) TALMO::DataManager::Instance()->Save();
}

void GameSeries::Sample() {
    ShipController* ship = gameManager->Ship();
    StageSample sample;
    sample.stageSeconds = gameManager->StageTime();
    sample.blockHealth = static_cast<double>(gameManager->GetProgressiveBlockHealth().BaseValue());
    for (const GunController* gun : ship->guns)
        if (gun->Enabled()) sample.shipDps += gun->RateOverTime();
    sample.shipDps *= ship->CurrentDamage();
    sample.score = gameManager->scoreController->Score().Value();
    current.samples.push_back(sample);
}

void GameSeries::FinishGame(platform::Scene& scene, bool exploded) {
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    current.score = gameManager->scoreController->Score().Value();
    current.survivalSeconds = exploded ? gameManager->ShipExplodedAt() : gameManager->StageTime();
    current.shipExploded = exploded;
    for (int kind = 0; kind < 3; ++kind) current.powersTaken += gameManager->PowersTaken(kind);
    current.upgradesBought = BuyUpgrades(*gameManager);
    current.speedLevel = data.SpeedUpgradeLevel;
    current.powerLevel = data.PowerUpgradeLevel;
    current.upgradePoints = data.UpgradePoints;
    results.push_back(std::move(current));
    current = GameResult{};
    if (!Done()) Replay(scene);
    phase = Phase::Preparing;
}

void GameSeries::BeforeFrame(platform::Scene& scene) {
    if (Done()) return;
    if (loadSeen != scene.LoadCount()) {
        // A new scene: its store has read the record, and nothing has looked at it yet.
        loadSeen = scene.LoadCount();
        gameManager = scene.FindObjectOfType<GameManager>();
        PrepareRecord();
        const TALMO::Data& data = TALMO::DataManager::StoredData();
        bool chosen = data.selectedShip < data.unlockedShips.size() && data.unlockedShips[data.selectedShip];
        current.ship = chosen ? data.selectedShip : 0;  // as the hangar chooses
        nextSample = 0;
        phase = Phase::Playing;
    }
    if (!gameManager) return;

    switch (phase) {
        case Phase::Preparing:
            return;  // the reload comes at the end of this frame
        case Phase::Playing:
            bot.Steer(scene);
            if (!gameManager->GameStarted()) return;
            if (gameManager->StageTime() >= nextSample) {
                Sample();
                nextSample += 1;
            }
            if (gameManager->ShipExplodedAt() >= 0) {
                endedAt = gameManager->ShipExplodedAt();
                phase = Phase::EndScreen;
            } else if (gameManager->StageTime() >= options.maxGameSeconds) {
                FinishGame(scene, false);
            }
            return;
        case Phase::EndScreen:
            if (gameManager->StageTime() - endedAt >= options.endScreenSeconds) FinishGame(scene, true);
            return;
    }
}

Report PlaySeries(Options options, const SeriesOptions& series, std::vector<GameResult>& results) {
    // Room for every game to run to its cap, its end screen and its reload.
    options.seconds = series.games * (series.maxGameSeconds + series.endScreenSeconds + 1);
    GameSeries driver(series);
    options.beforeFrame = [&driver](platform::Scene& scene) { driver.BeforeFrame(scene); };
    options.stopWhen = [&driver] { return driver.Done(); };
    Report report = Run(options, BuildGameScene, nullptr);

    results = driver.Results();
    std::vector<double> survival, scores;
    for (const GameResult& g : results) {
        survival.push_back(g.survivalSeconds);
        scores.push_back(g.score);
        report.games.push_back({{"score", g.score},
                                {"survival_seconds", g.survivalSeconds},
                                {"ship_exploded", g.shipExploded ? 1 : 0},
                                {"speed_level", g.speedLevel},
                                {"power_level", g.powerLevel},
                                {"upgrades_bought", g.upgradesBought},
                                {"powers_taken", g.powersTaken},
                                {"upgrade_points", g.upgradePoints},
                                {"ship", g.ship}});
    }
    report.figures.emplace_back("games_played", static_cast<double>(results.size()));
    report.figures.emplace_back("median_survival", Median(survival));
    report.figures.emplace_back("median_score", Median(scores));
    return report;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace headless
