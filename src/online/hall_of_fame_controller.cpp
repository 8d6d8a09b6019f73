/*
 * Mirrors the score asset while the panel is active: enabling subscribes to its updates and
 * refreshes once, which picks up changes made while the panel was hidden, and disabling drops the
 * subscription. Each refresh sets both the row count and the status line from the asset's state.
 */
#include "online/hall_of_fame_controller.h"

#include <algorithm>
#include <utility>

#include "online/score_asset.h"
#include "progression/end_game_controller.h"

void HallOfFameController::Awake() {
    if (!RequireLink(scoreAsset, "scoreAsset") || !RequireLink(list, "list")) return;
    RequireLink(status, "status");
}

void HallOfFameController::OnEnable() {
    if (Stopped()) return;
    updates = scoreAsset->ScoresUpdated.Subscribe([this] { Refresh(); });
    list->SetScrollOffset(0);
    Refresh();
}

void HallOfFameController::OnDisable() { updates.Reset(); }

void HallOfFameController::ShowEndGameOnClose(EndGameController* screen) { endGameController = screen; }

void HallOfFameController::OnCloseButton() {
    // The stored screen is cleared as it is taken, so a later opening from the menu does not show
    // it again on closing.
    if (EndGameController* screen = std::exchange(endGameController, nullptr)) screen->Show();
    gameObject().SetActive(false);
}

void HallOfFameController::Refresh() {
    const auto& received = scoreAsset->Container();
    const int entries = received ? static_cast<int>(received->scores.size()) : 0;
    // With 10 placeholder rows, 3 entries give 10 rows and 25 entries give 25.
    list->SetItemCount(std::max(entries, placeholderRows));
    const char* line = "";
    switch (scoreAsset->State()) {
        case ScoreAsset::ListState::Waiting:
            line = kWaitingText;
            break;
        case ScoreAsset::ListState::Failed:
            line = JSONRequester::Online() ? kFailedText : kOfflineText;
            break;
        case ScoreAsset::ListState::Received:
            line = entries == 0 ? kEmptyText : "";
            break;
        case ScoreAsset::ListState::Authored:
            line = JSONRequester::Online() ? "" : kOfflineText;
            break;
    }
    status->text = line;
}
