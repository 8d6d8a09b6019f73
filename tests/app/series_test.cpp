#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "balance_plot.h"
#include "core/game_manager.h"
#include "game_series.h"
#include "persistence/data_manager.h"
#include "support/temp_data_dir.h"
#include "svg_plot.h"

using headless::GameResult;
using headless::SeriesOptions;

namespace {

// Runs fn on the save record of the current data folder and writes it back.
template <typename Fn>
void EditRecord(Fn fn) {
    platform::Scene store;
    store.Load([](platform::Scene& s) { s.CreateObject("store").AddComponent<TALMO::DataManager>(); });
    fn(TALMO::DataManager::StoredData());
    TALMO::DataManager::Instance()->Save();
}

TALMO::Data ReadRecord() {
    TALMO::Data copy;
    EditRecord([&copy](TALMO::Data& data) { copy = data; });
    return copy;
}

// The points the bot spent going from one pair of levels to the next.
double Spent(int speedFrom, int powerFrom, const GameResult& after) {
    double spent = 0;
    for (int level = speedFrom; level < after.speedLevel; ++level)
        spent += GameManager::PointsNeededForUpgrade(static_cast<uint16_t>(level));
    for (int level = powerFrom; level < after.powerLevel; ++level)
        spent += GameManager::PointsNeededForUpgrade(static_cast<uint16_t>(level));
    return spent;
}

std::vector<GameResult> Play(const SeriesOptions& series, uint64_t seed, headless::Report* report = nullptr) {
    headless::Options options;
    options.seed = seed;
    std::vector<GameResult> results;
    headless::Report r = headless::PlaySeries(options, series, results);
    if (report) *report = r;
    return results;
}

}  // namespace

// One record carried through three games: each game banks its score, the bot buys while the points
// cover the cheaper level (so the two levels stay within one of each other), levels bought are never
// lost, and the record on disk ends as the last game left it.
TEST(GameSeriesTest, CarriedRecordBanksEveryGameAndKeepsTheLevelsBought) {
    TempDataDir folder("series");
    const double startPoints = 4000;  // a few levels' worth, so the first game already buys
    EditRecord([&](TALMO::Data& data) { data.UpgradePoints = startPoints; });

    SeriesOptions series;
    series.games = 3;
    headless::Report report;
    std::vector<GameResult> games = Play(series, 7, &report);
    ASSERT_EQ(games.size(), 3u);

    double points = startPoints, best = 0;
    int speed = 1, power = 1;
    for (size_t i = 0; i < games.size(); ++i) {
        const GameResult& g = games[i];
        SCOPED_TRACE("game " + std::to_string(i + 1));
        EXPECT_TRUE(g.shipExploded);
        EXPECT_GT(g.score, 0);
        EXPECT_GE(g.speedLevel, speed);
        EXPECT_GE(g.powerLevel, power);
        EXPECT_LE(std::abs(g.speedLevel - g.powerLevel), 1);
        points += g.score - Spent(speed, power, g);
        EXPECT_NEAR(g.upgradePoints, points, 1e-6);
        uint16_t cheaper = static_cast<uint16_t>(std::min(g.speedLevel, g.powerLevel));
        EXPECT_LT(g.upgradePoints, GameManager::PointsNeededForUpgrade(cheaper));  // bought all it could
        speed = g.speedLevel;
        power = g.powerLevel;
        best = std::max(best, g.score);
    }
    EXPECT_GT(speed + power, 2) << "the points given should buy something";

    TALMO::Data saved = ReadRecord();
    EXPECT_EQ(saved.gamesPlayed, 3);
    EXPECT_EQ(saved.HighScore, best);
    EXPECT_EQ(saved.SpeedUpgradeLevel, speed);
    EXPECT_EQ(saved.PowerUpgradeLevel, power);
    EXPECT_NEAR(saved.UpgradePoints, points, 1e-6);

    // The report lists the games with the record's levels after each.
    auto json = nlohmann::json::parse(report.ToJson());
    ASSERT_EQ(json["games"].size(), 3u);
    EXPECT_EQ(json["games"][2]["speed_level"], speed);
    EXPECT_EQ(json["games"][2]["power_level"], power);
    EXPECT_EQ(json["games"][0]["ship"], 0);
    EXPECT_EQ(json["games_played"], 3);
}

// A fresh record for every game: the points and levels a game leaves are its own alone, whatever the
// record held before; a chosen ship is unlocked and played.
TEST(GameSeriesTest, FreshRecordsStartEveryGameAnewAndTheChosenShipIsPlayed) {
    TempDataDir folder("series-fresh");
    EditRecord([](TALMO::Data& data) {
        data.UpgradePoints = 1e6;
        data.SpeedUpgradeLevel = data.PowerUpgradeLevel = 9;
    });

    SeriesOptions series;
    series.games = 2;
    series.fresh = true;
    series.ship = 2;
    std::vector<GameResult> games = Play(series, 11);
    ASSERT_EQ(games.size(), 2u);
    for (const GameResult& g : games) {
        EXPECT_EQ(g.ship, 2);
        EXPECT_NEAR(g.upgradePoints, g.score - Spent(1, 1, g), 1e-6);
    }
    TALMO::Data saved = ReadRecord();
    EXPECT_EQ(saved.gamesPlayed, 1);
    EXPECT_TRUE(saved.unlockedShips[2]);
    EXPECT_EQ(saved.selectedShip, 2);
    EXPECT_EQ(saved.HighScore, games.back().score);
}

TEST(SvgPlotTest, TicksAreRoundStepsCoveringTheRange) {
    struct Case {
        double low, high;
        int count;
        std::vector<double> ticks;
    } cases[] = {
        {0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        {0, 600, 5, {0, 200, 400, 600}},
        {1, 30, 10, {5, 10, 15, 20, 25, 30}},
        {-3, 7, 5, {-2, 0, 2, 4, 6}},
        {4, 4, 5, {4}},
    };
    for (const Case& c : cases) {
        std::vector<double> ticks = svg::LinearTicks(c.low, c.high, c.count);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
    }
}

TEST(BalancePlotTest, DrawsTheFirstAndLastGameOverTheClockAndEveryGameOverTheSeries) {
    std::vector<GameResult> games(3);
    for (size_t i = 0; i < games.size(); ++i) {
        games[i].score = 100.0 * static_cast<double>(i + 1);
        games[i].survivalSeconds = 50.0 + static_cast<double>(i);
        for (int t = 0; t < 4; ++t) games[i].samples.push_back({double(t), 2.0 + t, 1.0, 10.0 * t});
    }
    games[1].samples.clear();
    std::string svg = headless::BalancePlot(games);
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("block health, game 3"), std::string::npos);
    EXPECT_NE(svg.find("block health, game 1"), std::string::npos);
    EXPECT_EQ(svg.find("game 2"), std::string::npos);
    EXPECT_NE(svg.find("Over the games"), std::string::npos);
    EXPECT_NE(svg.find("10 minutes"), std::string::npos);
    // Stage series: health, DPS, score and the block in seconds of fire, for two games; over the
    // games: survival, score and two levels.
    size_t paths = 0;
    for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
    EXPECT_EQ(paths, 8u + 4u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}
