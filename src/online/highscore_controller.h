// The new-best name entry: shown when a game ends with a new personal best. Submit posts the best
// under the typed name and opens the hall of fame half a second later (closing it leads on to the
// end-of-game screen); skip leads to the end-of-game screen directly.
//
// The typed name is trimmed of blanks at both ends and kept to the field's character limit; a blank
// name is not posted. Once submitted or skipped, further presses do nothing.
#pragma once

#include <optional>
#include <string>

#include "online/score.h"
#include "platform/routine.h"
#include "platform/scene.h"

class EndGameController;
class ScoreAsset;
namespace platform {
class InputField;
class UIAnimator;
class UIText;
}  // namespace platform

class HighscoreController : public platform::Component {
  public:
    // Authored links.
    EndGameController* endGame = nullptr;
    platform::GameObject* hallOfFame = nullptr;  // the hall-of-fame panel (a HallOfFameController)
    platform::InputField* nameField = nullptr;
    ScoreAsset* scoreAsset = nullptr;
    platform::UIAnimator* animator = nullptr;  // has the trigger "outro"
    platform::UIText* hint = nullptr;          // optional: says why a press did nothing
    platform::UIText* bestScore = nullptr;     // optional: shows the new best

    // Seconds from the press to the next screen (the outro's length).
    static constexpr float kOutroSeconds = 0.5f;
    static constexpr const char* kBlankNameHint = "Type a name first";

    // Shows the panel (the game ended with a new best).
    void Show();
    bool Shown() const { return gameObject().ActiveSelf(); }

    void OnSubmitButton();
    void OnSkipButton();
    // The answer to the post: the list (or none) goes into the asset.
    void OnDataReceived(std::optional<ScoresContainer> list);

    // The name as it would be posted: trimmed, within the field's limit.
    std::string NameToPost() const;
    // Whether submit or skip has been pressed.
    bool Done() const { return done; }

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    platform::Routine ShowHallOfFame();
    platform::Routine ShowEndGame();

    bool done = false;
};
