// Many games in a row for the headless runner: the bot plays each game and then, as a player does,
// presses the screens that follow it: SKIP on the new-best entry, LATER on the rate panel, the upgrades
// card's buttons by a simple rule while they are offered, and PLAY AGAIN. One save record is carried
// from game to game (or a new one is started for each game). Records what every game gave, and samples
// the field over the stage clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game_bot.h"
#include "headless_runner.h"
#include "persistence/data.h"
#include "platform/scene.h"
#include "platform/ui.h"

class GameManager;

namespace headless {

struct SeriesOptions {
    int games = 1;
    bool fresh = false;       // every game starts from a new save record
    std::optional<int> ship;  // play this ship, unlocking it in the record
    // Put these upgrade levels (fire rate, damage) in the record before every game.
    std::optional<std::pair<uint16_t, uint16_t>> levels;
    double maxGameSeconds = 900;  // a game still running then is cut short (reported as not exploded)
    double endScreenSeconds = 1;  // how long the bot looks at the end screen before it buys and replays
    double stuckSeconds = 60;     // after a game, no way to the next one this long ends the series
};

// One second of a game, sampled on the stage clock.
struct StageSample {
    double stageSeconds = 0;
    double blockHealth = 0;  // base health of a row set up at that moment
    double shipDps = 0;      // damage per second of the guns firing then, the running power included
    double score = 0;        // the running score
};

// What one game of the series gave.
struct GameResult {
    double score = 0;
    double survivalSeconds = 0;
    bool shipExploded = false;
    int speedLevel = 1;        // SpeedUpgradeLevel after the game and the bot's purchases
    int powerLevel = 1;        // PowerUpgradeLevel likewise
    int upgradesBought = 0;    // levels bought on the screens after it
    int powersTaken = 0;       // pickups the ship took
    double upgradePoints = 0;  // points left after the purchases
    int ship = 0;
    std::vector<StageSample> samples;
};

// Drives a series frame by frame: call BeforeFrame before every frame of the scene; Done() tells when
// the last game has been recorded.
class GameSeries {
  public:
    explicit GameSeries(SeriesOptions options);

    void BeforeFrame(platform::Scene& scene);
    bool Done() const { return stuck || static_cast<int>(results.size()) >= options.games; }
    // Whether the series stopped early: after a game no screen offered a way to the next one.
    bool Stuck() const { return stuck; }
    const std::vector<GameResult>& Results() const { return results; }

    // The bot's purchase rule: the level that is lower (fire rate on a tie), which is also the cheaper
    // one. True for fire rate.
    static bool NextIsFireRate(const TALMO::Data& data);

  private:
    enum class Phase { Preparing, Playing, AfterGame, Replaying };

    void PrepareRecord();
    void Sample();
    // The game is over (the ship exploded, or the cap was reached): its figures are taken.
    void EndGame(bool exploded);
    // One step through the screens after a game: at most one press (down this frame, up the next).
    void AfterGame(platform::Scene& scene);
    // Presses button where a player would: its centre, down now and up in the next frame.
    void Press(const platform::Button& button);
    void Record();

    SeriesOptions options;
    GameBot bot;
    std::vector<GameResult> results;
    GameResult current;
    Phase phase = Phase::Preparing;
    int loadSeen = 0;
    GameManager* gameManager = nullptr;
    double endedAt = 0;  // stage time of the explosion
    double nextSample = 0;
    double afterGameSeconds = 0;  // since the game ended
    double lastPressAt = -1;      // afterGameSeconds of the last press
    double screenShownAt = -1;    // afterGameSeconds when the end-of-game screen was first seen
    bool releasePending = false;  // a press is down and is let go in the next frame
    bool stuck = false;
    int levelsAtStart = 2;  // both levels of the record as the game began
};

// Plays the series on the game scene with the runner's options (their seed and frame time; the run
// lasts until the last game is recorded). The report holds the run's figures, a summary of the series
// and one entry per game; results receives every game in full.
Report PlaySeries(Options options, const SeriesOptions& series, std::vector<GameResult>& results);

// Median of values (0 when empty).
double Median(std::vector<double> values);

}  // namespace headless
