/*
 * Plays a series of games by acting once before each frame of the scene. A scene load puts the
 * wanted settings into the save record and begins a game; the bot then steers until the ship
 * explodes or the time cap is reached. After an explosion, simulated presses work through the
 * screens until the replay button brings the next load, while a capped game asks for the reload
 * itself. The game in progress gathers in current, and Record moves it to results, whose size
 * decides when the series is done. PlaySeries connects this to the runner and turns the results
 * into report figures.
 */
#include "game_series.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/game_manager.h"
#include "online/highscore_controller.h"
#include "persistence/data_manager.h"
#include "platform/input.h"
#include "platform/time.h"
#include "progression/end_game_controller.h"
#include "progression/score_controller.h"
#include "progression/upgrade_ui_controller.h"
#include "scene/game_scene.h"
#include "ship/gun_controller.h"
#include "ship/ship_controller.h"

namespace headless {

GameSeries::GameSeries(SeriesOptions options) : options(options) {}

// Starting from levels 1 and 1, successive purchases give 2/1, then 2/2, then 3/2, so the two
// levels stay within one of each other.
bool GameSeries::NextIsFireRate(const TALMO::Data& data) {
    return data.SpeedUpgradeLevel <= data.PowerUpgradeLevel;
}

void GameSeries::PrepareRecord() {
    TALMO::Data& data = TALMO::DataManager::StoredData();
    // The wipe has to come before the ship and the levels are written, or it would erase them
    // again.
    if (options.fresh) data = TALMO::Data{};
    if (options.ship) {
        // The index is used as given, so it must lie within unlockedShips; the command line admits
        // 0 to 2.
        auto index = static_cast<size_t>(*options.ship);
        data.unlockedShips[index] = true;
        data.selectedShip = static_cast<uint8_t>(index);
    }
    if (options.levels) {
        data.SpeedUpgradeLevel = options.levels->first;
        data.PowerUpgradeLevel = options.levels->second;
    }
    // With none of the three options set, the record stays as the last game left it and there is
    // nothing to write.
    if (options.fresh || options.ship || options.levels) TALMO::DataManager::Instance()->Save();
}

void GameSeries::Sample() {
    ShipController* ship = gameManager->Ship();
    StageSample sample;
    sample.stageSeconds = gameManager->StageTime();
    sample.blockHealth = static_cast<double>(gameManager->GetProgressiveBlockHealth().BaseValue());
    // The rates of the enabled guns are added first and the sum is multiplied by the damage once:
    // rates 5 and 5 with damage 3 give 30.
    for (const GunController* gun : ship->guns)
        if (gun->Enabled()) sample.shipDps += gun->RateOverTime();
    sample.shipDps *= ship->CurrentDamage();
    sample.score = gameManager->scoreController->Score().Value();
    current.samples.push_back(sample);
}

namespace {

// The button on the object called name at or under root (none when there is no such object).
platform::Button* ButtonNamed(platform::GameObject& root, const std::string& name) {
    // The search goes depth first and ends at a name match. A match without a Button gives null
    // and its own children are not searched, but the loop in the caller goes on to its siblings.
    if (root.name == name) return root.GetComponent<platform::Button>();
    for (platform::Transform* child : root.transform.Children())
        if (platform::Button* button = ButtonNamed(child->gameObject(), name)) return button;
    return nullptr;
}

// Whether a player could press button now: it is shown, and takes presses.
bool Pressable(const platform::Button* button) {
    // The null test comes first, so the result of ButtonNamed can be passed in directly.
    return button && button->gameObject().ActiveInHierarchy() && button->Interactable();
}

}  // namespace

void GameSeries::EndGame(bool exploded) {
    current.score = gameManager->scoreController->Score().Value();
    // An explosion is dated by the moment it happened, which can lie before the frame that notices
    // it; a capped game takes the stage clock as it stands.
    current.survivalSeconds = exploded ? gameManager->ShipExplodedAt() : gameManager->StageTime();
    current.shipExploded = exploded;
    // Adding onto current works because Record leaves a blank GameResult behind, so the count
    // starts from zero in each game.
    for (int kind = 0; kind < 3; ++kind) current.powersTaken += gameManager->PowersTaken(kind);
    afterGameSeconds = 0;
    // A negative value means no press yet, so the pause between presses does not hold up the first
    // one.
    lastPressAt = -1;
    platform::Input::SetPrimary(false, platform::Input::PrimaryPosition());  // the finger leaves the field
    phase = Phase::AfterGame;
}

void GameSeries::Record() {
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    // Levels are compared as sums: a game that began at 3/3 and ends at 4/3 gives 7 - 6 = 1. This
    // must run before the next load, where PrepareRecord may overwrite the levels.
    current.upgradesBought = data.SpeedUpgradeLevel + data.PowerUpgradeLevel - levelsAtStart;
    current.speedLevel = data.SpeedUpgradeLevel;
    current.powerLevel = data.PowerUpgradeLevel;
    current.upgradePoints = data.UpgradePoints;
    results.push_back(std::move(current));
    // The moved-from object is replaced by a new one, so no sample or count of this game reaches
    // the next.
    current = GameResult{};
}

void GameSeries::Press(const platform::Button& button) {
    // The button's centre is in canvas units while the input takes screen pixels, so each axis is
    // scaled by its own ratio. On a canvas half as wide as the screen, x 100 becomes 200.
    platform::Vec2 canvas =
        button.gameObject().GetComponent<platform::RectTransform>()->CanvasRect().Center();
    platform::Vec2 screen{
        canvas.x * static_cast<float>(platform::Screen::Width()) / platform::kCanvasSize.x,
        canvas.y * static_cast<float>(platform::Screen::Height()) / platform::kCanvasSize.y};
    platform::Input::SetPrimary(true, screen);
    releasePending = true;
    lastPressAt = afterGameSeconds;
}

void GameSeries::AfterGame(platform::Scene& scene) {
    afterGameSeconds += platform::Time::DeltaTime();
    // Letting go takes up the whole step, so a release and the next press cannot fall in the same
    // frame.
    if (releasePending) {
        platform::Input::SetPrimary(false, platform::Input::PrimaryPosition());
        releasePending = false;
        return;
    }
    // The clock runs from the end of the game and presses do not reset it, so purchases use up
    // this time too. The game is not yet in results here: hence the + 1 in the message, and a
    // series that stops this way leaves its last game out.
    if (afterGameSeconds >= options.stuckSeconds) {
        std::fprintf(stderr,
                     "blockfall-headless: after game %zu no screen offered the next game; the series stops\n",
                     results.size() + 1);
        stuck = true;
        return;
    }
    // A few frames between presses, for the screen to answer the last one.
    if (lastPressAt >= 0 && afterGameSeconds - lastPressAt < 0.25) return;

    // The new-best entry comes first: the bot gives no name.
    if (auto* entry = scene.FindObjectOfType<HighscoreController>();
        entry && entry->Shown() && !entry->Done()) {
        // While the entry is up the step ends here even if the button cannot be pressed yet; the
        // next frame tries again and the screens behind it stay untouched.
        if (platform::Button* skip = ButtonNamed(entry->gameObject(), "Skip"); Pressable(skip)) Press(*skip);
        return;
    }
    EndGameController* screen = gameManager->endGameController;
    if (!screen || !screen->Shown() || screen->Replaying()) return;
    if (screen->rateUs && screen->rateUs->ActiveSelf()) {
        if (platform::Button* later = ButtonNamed(*screen->rateUs, "Later"); Pressable(later)) Press(*later);
        return;
    }
    // The reading time starts once the entry and the rate panel are out of the way, not at the end
    // of the game. First reached at 3.0 s with a wait of 1 s, the screen gets its first press at
    // 4.0 s or later.
    if (screenShownAt < 0) screenShownAt = afterGameSeconds;
    if (afterGameSeconds - screenShownAt < options.endScreenSeconds) return;  // the player reads it first

    // Buy while the card offers the level the rule picks, then play again.
    if (auto* card = scene.FindObjectOfType<UpgradeUIController>()) {
        // Only the button the rule picks is considered. If it cannot be pressed, the bot goes on
        // to replay even when the other one could be; after a purchase the rule reads the record
        // afresh.
        platform::Button* buy =
            NextIsFireRate(TALMO::DataManager::StoredData()) ? card->fireRateButton : card->damageRateButton;
        if (Pressable(buy)) {
            Press(*buy);
            return;
        }
    }
    if (platform::Button* replay = ButtonNamed(screen->gameObject(), "Replay"); Pressable(replay)) {
        // Taken before the press, while the record still shows this game's purchases. For the last
        // game this makes Done() true, and the runner stops before another frame.
        Record();
        Press(*replay);
        phase = Phase::Replaying;
    }
}

void GameSeries::BeforeFrame(platform::Scene& scene) {
    // A changed load count is the sign of a new scene, so gameManager is looked up again before
    // anything below uses it.
    if (loadSeen != scene.LoadCount()) {
        // A new scene: its store has read the record, and nothing has looked at it yet.
        loadSeen = scene.LoadCount();
        gameManager = scene.FindObjectOfType<GameManager>();
        if (Done()) return;
        PrepareRecord();
        const TALMO::Data& data = TALMO::DataManager::StoredData();
        // The index is compared with the size first, so a record naming a ship beyond the list
        // falls back to ship 0 without reading past the end.
        bool chosen = data.selectedShip < data.unlockedShips.size() && data.unlockedShips[data.selectedShip];
        current.ship = chosen ? data.selectedShip : 0;  // as the hangar chooses
        // Read after PrepareRecord, so levels put in by the options count as the start and not as
        // purchases: 5/5 gives 10.
        levelsAtStart = data.SpeedUpgradeLevel + data.PowerUpgradeLevel;
        nextSample = 0;
        screenShownAt = -1;
        phase = Phase::Playing;
    }
    if (!gameManager) return;

    switch (phase) {
        case Phase::Preparing:
            // A capped game waits here until the reload it asked for arrives.
            return;
        case Phase::Replaying:
            if (releasePending) {
                platform::Input::SetPrimary(false, platform::Input::PrimaryPosition());
                releasePending = false;
            }
            return;  // the outro plays, then the scene reloads
        case Phase::Playing:
            if (Done()) return;
            bot.Steer(scene);
            // The bot steers before the game has started too; only sampling and the end checks
            // wait for the start.
            if (!gameManager->GameStarted()) return;
            if (gameManager->StageTime() >= nextSample) {
                Sample();
                // Adding 1 to the due time, not to the current time, keeps samples on whole
                // seconds: one taken at 3.01 is followed by one due at 4.
                nextSample += 1;
            }
            // Tested before the cap, so a ship that explodes in the frame where time runs out
            // counts as exploded.
            if (gameManager->ShipExplodedAt() >= 0) {
                EndGame(true);
            } else if (gameManager->StageTime() >= options.maxGameSeconds) {
                // Cut short: the runner ends the game here (nothing banked) and starts the next.
                EndGame(false);
                // A capped game skips the after-game screens, so it is recorded at once. Done()
                // must be asked after this, or the last game would trigger a needless reload.
                Record();
                phase = Phase::Preparing;
                if (!Done()) scene.RequestReload();
            }
            return;
        case Phase::AfterGame:
            AfterGame(scene);
            return;
    }
}

// With the default limits, 10 games get 10 * (900 + 1 + 1) = 9020 seconds. Run clamps the total to
// kMaxSeconds, and stopWhen normally ends the run much sooner.
Report PlaySeries(Options options, const SeriesOptions& series, std::vector<GameResult>& results) {
    // Room for every game to run to its cap, its end screen and its reload.
    options.seconds = series.games * (series.maxGameSeconds + series.endScreenSeconds + 1);
    GameSeries driver(series);
    // Both hooks refer to the local driver, which outlives the call to Run. Setting beforeFrame
    // also switches the pointer script off.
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

// Sorts its own copy, so the caller's order survives. {4, 1, 3} gives 3, and {1, 2, 4, 10} gives
// (2 + 4) / 2 = 3. The empty case must return early, as there is no middle element to read.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace headless
