#include "online/score_asset.h"

#include <utility>

void ScoreAsset::SetContainer(std::optional<ScoresContainer> list) {
    state = list ? ListState::Received : ListState::Failed;
    container = std::move(list);
    if (ScoresUpdated.HasListeners()) ScoresUpdated.Invoke();
}
