// The hall-of-fame panel: the ranked list in a recycling scroll list, a line that tells the player
// how the list stands (on its way, offline, unreachable, empty), and a close button. Opened after a
// new best was posted, it shows the end-of-game screen when closed; opened from the main menu's ranking
// button (MainMenuController::OnRankingButton, which fetches the list), it just closes.
#pragma once

#include "online/json_requester.h"
#include "platform/event.h"
#include "platform/score_list_view.h"
#include "platform/ui.h"

class EndGameController;
class ScoreAsset;

class HallOfFameController : public platform::Component {
  public:
    // Authored links.
    ScoreAsset* scoreAsset = nullptr;
    platform::ScoreListView* list = nullptr;
    platform::UIText* status = nullptr;  // one line under the title; empty while the list is shown
    // Rows shown even when the list has fewer entries (they show their rank and "N/A").
    int placeholderRows = 10;

    // The texts of the status line.
    static constexpr const char* kWaitingText = "Loading the hall of fame...";
    static constexpr const char* kOfflineText = "The hall of fame is offline: no score server is set";
    static constexpr const char* kFailedText = "The hall of fame could not be reached. Try again later";
    static constexpr const char* kEmptyText = "No scores yet";

    // The end-of-game screen to show when the panel is closed (none: closing shows nothing else).
    void ShowEndGameOnClose(EndGameController* endGameController);
    EndGameController* EndGameOnClose() const { return endGameController; }
    // The close button: shows the stored end-of-game screen once, then hides the panel.
    void OnCloseButton();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Refresh();

    EndGameController* endGameController = nullptr;
    platform::Subscription updates;
};
