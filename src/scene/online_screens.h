// The hall of fame's pieces in the scene: the score server's client, the new-best name entry and
// the hall-of-fame panel with its recycling list of rows.
#pragma once

#include "platform/scene.h"

class EndGameController;
class HallOfFameController;
class HighscoreController;
class JSONRequester;
class ScoreAsset;

struct OnlineScreens {
    JSONRequester* requester = nullptr;
    HighscoreController* highscore = nullptr;    // the name entry panel, hidden until a new best
    HallOfFameController* hallOfFame = nullptr;  // the hall-of-fame panel, hidden until opened
    ScoreAsset* scoreAsset = nullptr;
};

// Drawing orders: the name entry over the end-of-game screen, the hall of fame over everything the
// menu shows.
inline constexpr int kHighscoreOrder = 40;
inline constexpr int kHallOfFameOrder = 50;

// The score list shared by every scene of the run (the list received survives a reload).
ScoreAsset& SharedScoreAsset();

// Builds the requester (its URL and authorization from the settings), the name entry and the
// hall-of-fame panel; closing the hall of fame after a submitted best shows endGame. asset: the list
// the screens share.
OnlineScreens BuildOnlineScreens(platform::Scene& scene, EndGameController& endGame, ScoreAsset& asset);
