// The running score of a game and its banking into the save record. (Placeholder: filled in later.)
#pragma once

#include "blocks/big_number.h"
#include "platform/scene.h"

class ScoreController : public platform::Component {
public:
    void AddScore(double scoreToAdd) { score += scoreToAdd; }
    void SaveScore() {}
    void DoubleScoreSave() {}
    BigNumber Score() const { return BigNumber(score); }
    bool NewBestAchieved() const { return newBestAchieved; }

private:
    bool newBestAchieved = false;
    double score = 0;
};
