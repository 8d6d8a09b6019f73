#include "progression/score_controller.h"

#include <cassert>

#include "persistence/data_manager.h"
#include "platform/time.h"

void ScoreController::AddScore(double scoreToAdd) {
    score.SetValue(score.Value() + scoreToAdd);
    if (scoreLabel) scoreLabel->text = score.ToString("", "");
    multiplier = kPulseScale;
    // The stored best is only raised by SaveScore, so this compares with the best the game began with.
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    if (score.Value() > data.HighScore && !data.FirstRun) {
        if (newBest) newBest->SetActive(true);
        SetNewBestAchieved(true);
    }
}

void ScoreController::Update() {
    // No clamp: the factor comes to rest up to one frame's time below 1.
    if (multiplier > 1.0f) multiplier -= platform::Time::DeltaTime();
    if (scoreLabel) scoreLabel->transform().localScale = {multiplier, multiplier, multiplier};
}

void ScoreController::SaveScore() {
    TALMO::Data& data = TALMO::DataManager::StoredData();
    double points = score.Value();
    if (points > data.HighScore) {
        data.HighScore = points;
        if (points > kShipUnlockScore) data.unlockedShips[1] = true;
    }
    if (data.FirstRun) data.FirstRun = false;
    data.UpgradePoints += points;
    data.gamesPlayed += 1;
    TALMO::DataManager::Instance()->Save();
}

void ScoreController::DoubleScoreSave() {
    TALMO::Data& data = TALMO::DataManager::StoredData();
    data.UpgradePoints += score.Value();
    score.SetValue(score.Value() * 2);
    TALMO::DataManager::Instance()->Save();
}
