// One visible row of the hall of fame: rank and name, score, a highlight on the player's own entries
// and an underline in the medal colour of the first three places. The recycling list tells it which
// entry it shows; it redraws whenever the shared asset gets a new list. A row without an entry shows
// its rank and "N/A".
#pragma once

#include <string>
#include <string_view>

#include "platform/event.h"
#include "platform/score_list_view.h"
#include "platform/ui.h"

class ScoreAsset;

class ScrollCellController : public platform::Component, public platform::ScrollCell {
  public:
    // Authored links.
    ScoreAsset* scoreAsset = nullptr;
    platform::UIText* playerName = nullptr;  // rank and name, drawn as plain text
    platform::UIText* score = nullptr;
    platform::GameObject* myScoreHighlight = nullptr;
    platform::UIImage* underline = nullptr;

    int currentIndex = 0;  // the entry this row shows

    void ScrollCellIndex(int idx) override;
    void UpdateVisual();
    // "<rank>. <input>", the rank being currentIndex + 1.
    std::string FormatWithRank(std::string_view input) const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ScoreAsset_ScoresUpdated() { UpdateVisual(); }

    platform::Subscription updates;
};
