#include "online/scroll_cell_controller.h"

#include "blocks/big_number.h"
#include "online/score_asset.h"
#include "persistence/data_manager.h"

void ScrollCellController::Awake() {
    if (!RequireLink(scoreAsset, "scoreAsset") || !RequireLink(playerName, "playerName") ||
        !RequireLink(score, "score") || !RequireLink(myScoreHighlight, "myScoreHighlight") ||
        !RequireLink(underline, "underline"))
        return;
    // Names come from other players: nothing in them is read as markup.
    playerName->richText = false;
    score->richText = false;
}

void ScrollCellController::OnEnable() {
    if (Stopped()) return;
    updates = scoreAsset->ScoresUpdated.Subscribe([this] { ScoreAsset_ScoresUpdated(); });
    UpdateVisual();
}

void ScrollCellController::OnDisable() { updates.Reset(); }

void ScrollCellController::ScrollCellIndex(int idx) {
    currentIndex = idx;
    UpdateVisual();
}

std::string ScrollCellController::FormatWithRank(std::string_view input) const {
    std::string text = std::to_string(static_cast<long long>(currentIndex) + 1);
    text += ". ";
    text += input;
    return text;
}

void ScrollCellController::UpdateVisual() {
    if (Stopped()) return;
    const platform::Color white{1, 1, 1, 1};
    myScoreHighlight->SetActive(false);
    playerName->text = FormatWithRank("N/A");
    score->text.clear();
    underline->color = scoreAsset->DefaultUnderlineColor();
    score->color = white;
    playerName->color = white;

    const auto& list = scoreAsset->Container();
    if (!list || currentIndex < 0 || static_cast<size_t>(currentIndex) >= list->scores.size()) return;
    const Score& entry = list->scores[static_cast<size_t>(currentIndex)];
    playerName->text = FormatWithRank(entry.name);
    score->text = BigNumber(entry.value).ToString();
    if (!entry.id.empty() && entry.id == TALMO::DataManager::StoredData().userId)
        myScoreHighlight->SetActive(true);

    const platform::Color* medal = currentIndex == 0   ? &scoreAsset->goldColor
                                   : currentIndex == 1 ? &scoreAsset->silverColor
                                   : currentIndex == 2 ? &scoreAsset->bronzeColor
                                                       : nullptr;
    if (medal) underline->color = score->color = playerName->color = *medal;
}
