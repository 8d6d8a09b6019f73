// The end-of-game screen as the scene authors it: a dim over the still-scrolling field, the points
// the game added, the double-points offer, the upgrades card and the replay button, with the
// screen's intro and "Outro" animations. It stays hidden until the game manager shows it. Escape on
// it does what the replay button does.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

class EndGameController;
class GameManager;
class ScoreController;
class UpgradeUIController;
namespace platform {
class UIAnimator;
}

// The pieces of the screen, for the scene's links and for tests.
struct EndScreen {
    platform::GameObject* panel = nullptr;  // the screen's own object; carries the controller
    EndGameController* controller = nullptr;
    UpgradeUIController* upgrades = nullptr;
    platform::UIAnimator* animator = nullptr;
    // The rate-the-game panel: a canvas-sized element over the rest of the screen, hidden until the
    // controller shows it. BuildEndScreen leaves it empty; the game scene builds the rate prompt into it.
    platform::GameObject* rateUs = nullptr;
    platform::Button* replay = nullptr;
    platform::Button* doublePoints = nullptr;  // on the offer object (upgrades->doublePointsButton)
    platform::Button* fireRate = nullptr;
    platform::Button* damage = nullptr;
};

// Drawing orders: the dim sits over the field and the HUD's shade, under the HUD's score (which
// shows the game's score above the screen); everything else of the screen is drawn over the HUD.
inline constexpr int kEndScreenDimOrder = 9;
inline constexpr int kEndScreenOrder = 20;
inline constexpr int kRatePanelOrder = 30;  // what the rate panel draws should use this or above

// Builds the screen, hidden, into scene. scoreLabel is the HUD's score label, which shows the game's
// score once it has been doubled.
EndScreen BuildEndScreen(platform::Scene& scene, GameManager& gameManager, ScoreController& score,
                         platform::UIText& scoreLabel);
