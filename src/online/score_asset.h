// The hall of fame's shared data: the last list received, the medal colours, and the event that
// announces a new list. One asset is shared by the name entry, the hall-of-fame panel and its rows;
// it lives for the whole run (the list survives a reload of the scene) and is never saved.
#pragma once

#include <optional>

#include "online/score.h"
#include "platform/event.h"
#include "platform/math.h"

class ScoreAsset {
  public:
    // Authored colours.
    platform::Color goldColor{1.0f, 0.80f, 0.25f, 1};
    platform::Color silverColor{0.80f, 0.84f, 0.90f, 1};
    platform::Color bronzeColor{0.85f, 0.55f, 0.30f, 1};
    platform::Color defaultUnderlineColor{0.35f, 0.40f, 0.55f, 1};

    // Raised after a new list (or none) is stored.
    platform::Event<> ScoresUpdated;

    ScoreAsset() = default;
    // Starts with the authored list (none if none).
    explicit ScoreAsset(std::optional<ScoresContainer> authored) : container(std::move(authored)) {}
    ScoreAsset(const ScoreAsset&) = delete;
    ScoreAsset& operator=(const ScoreAsset&) = delete;

    // The last list received; none before any (unless authored) and after a failed request.
    const std::optional<ScoresContainer>& Container() const { return container; }
    // Stores list, then raises ScoresUpdated if anyone listens.
    void SetContainer(std::optional<ScoresContainer> list);

    platform::Color GoldColor() const { return goldColor; }
    platform::Color SilverColor() const { return silverColor; }
    platform::Color BronzeColor() const { return bronzeColor; }
    platform::Color DefaultUnderlineColor() const { return defaultUnderlineColor; }

    // Where the list stands, for what the panel tells the player.
    enum class ListState {
        Authored,  // nothing asked yet: the list is the authored one
        Waiting,   // a fetch or post is on its way
        Received,  // the last answer was a list
        Failed,    // the last request gave none
    };
    ListState State() const { return state; }
    // A request has gone out (the list stays as it was until the answer).
    void MarkWaiting() { state = ListState::Waiting; }

  private:
    std::optional<ScoresContainer> container;
    ListState state = ListState::Authored;
};
