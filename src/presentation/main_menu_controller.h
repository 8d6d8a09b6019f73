// The main menu over the idle field: the best score, the sound on/off button, the effect-quality
// button (particles and screen ripple together, "HD" or "SD") and the ranking button. It reads the save
// record once before its first frame and writes it on every press.
#pragma once

#include <optional>

#include "online/score.h"
#include "platform/renderer.h"
#include "platform/scene.h"

class ScoreAsset;

namespace platform {
class Button;
class ScreenRipple;
class UIImage;
class UIText;
}  // namespace platform

class MainMenuController : public platform::Component {
  public:
    // Authored settings.
    platform::UIText* highScore = nullptr;           // the best score
    platform::Sprite soundOn;                        // the sound button's picture while sound is on
    platform::Sprite soundOff;                       // ... and while it is off
    platform::Button* soundButton = nullptr;         // its object's UIImage shows soundOn or soundOff
    platform::UIText* qualityButtonText = nullptr;   // "HD" or "SD"
    platform::ScreenRipple* rippleEffect = nullptr;  // switched by the quality button
    // The menu's hall-of-fame panel (it carries a HallOfFameController), opened by the ranking button,
    // and the list it shows; optional: while either is missing the ranking button (rankingButton,
    // optional) is shown as not interactable.
    platform::GameObject* hallOfFame = nullptr;
    ScoreAsset* scoreAsset = nullptr;
    platform::Button* rankingButton = nullptr;

    // Bound to the menu's buttons.
    void OnSoundButton();
    void OnQualityButton();
    // Fetches a fresh list into scoreAsset and opens the hall-of-fame panel at once (it shows what the
    // asset holds until the answer comes); closing it returns to the menu.
    void OnRankingButton();
    // The answer to the fetch: the list (or none, when it failed) goes into scoreAsset.
    void OnDataReceived(std::optional<ScoresContainer> list);

    static constexpr const char* kHighQualityLabel = "HD";
    static constexpr const char* kLowQualityLabel = "SD";

  protected:
    void Start() override;

  private:
    void ShowSound(bool on) const;
    void ShowQuality(bool high) const;
};
