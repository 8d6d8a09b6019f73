// The running score of a game: shown in a label that swells on every gain, lighting the new-best
// marker once the stored best is passed, and banked into the save record when the game ends.
#pragma once

#include "blocks/big_number.h"
#include "platform/scene.h"
#include "platform/ui.h"

class ScoreController : public platform::Component {
  public:
    // Authored settings.
    platform::UIText* scoreLabel = nullptr;   // shows the running score
    platform::GameObject* newBest = nullptr;  // the new-best marker; authored inactive

    // Adds points (the damage a block took), refreshes the label, makes it swell, and lights the
    // new-best marker when the score passes the stored best (never in the first game).
    void AddScore(double scoreToAdd);
    // Banks the game into the save record (best score, ship unlock, first run, upgrade points, games
    // played) and saves it. Called once, when the game ends.
    void SaveScore();
    // Counts the game's points a second time into the upgrade points, doubles the score and saves.
    void DoubleScoreSave();

    // The running score (a copy).
    BigNumber Score() const { return score; }
    // Whether the score has passed the stored best during this game.
    bool NewBestAchieved() const { return newBestAchieved; }
    // The label's current scale factor.
    float Multiplier() const { return multiplier; }

    // Score above which a new best unlocks the second ship.
    static constexpr double kShipUnlockScore = 100000;
    // The label's scale right after a gain; it shrinks back by 1 per second.
    static constexpr float kPulseScale = 1.2f;

  protected:
    // The label pulse.
    void Update() override;

  private:
    void SetNewBestAchieved(bool value) { newBestAchieved = value; }

    bool newBestAchieved = false;
    BigNumber score;
    float multiplier = 1.0f;
};
