// The main menu as the scene authors it, over the idle field before a game: the game's name, the best
// score, the sound, effect-quality and ranking buttons, the ship chooser with its locks and lock text,
// and the tutorial hint (where to tap to play, and a sweeping finger showing how to steer) over the
// play area at the bottom, where the ship waits. The play surface covers only that area, so a press on
// the menu's upper part never starts a game; the scene hides the menu when a game starts.
#pragma once

#include <vector>

#include "platform/scene.h"

class GameManager;
class MainMenuController;
class RateThisApp;
class Screenshot;
class ShipSelectController;
class TutorialSliderController;
namespace platform {
class Button;
class ScreenRipple;
class UIText;
}  // namespace platform

// Drawing order of the menu's pieces (over the HUD, which shows the score above it).
inline constexpr int kMenuOrder = 20;
// The play area: the canvas from its bottom edge up to this height (canvas units) is the play
// surface's; the menu's buttons all sit above it.
inline constexpr float kPlayAreaTop = 650;

// The menu's pieces, for the scene's links and for tests.
struct MainMenu {
    platform::GameObject* root = nullptr;  // "Main Menu", a canvas-sized element; carries the controllers
    MainMenuController* controller = nullptr;
    ShipSelectController* ships = nullptr;
    TutorialSliderController* tutorial = nullptr;
    platform::Button* sound = nullptr;
    platform::Button* quality = nullptr;
    platform::Button* ranking = nullptr;   // opens controller->hallOfFame once the hall of fame links it
    std::vector<platform::Button*> slots;  // slot i chooses ship i
    platform::UIText* lockText = nullptr;  // ships->shipBlockedText
};

// Builds the menu, shown, into scene. Its ship chooser hands the stored ship to gameManager before the
// first frame; its quality button switches ripple.
MainMenu BuildMainMenu(platform::Scene& scene, GameManager& gameManager, platform::ScreenRipple& ripple);

// The screenshot taker ("Screenshot"): the secondary mouse button saves the view into the data folder.
Screenshot& BuildScreenshot(platform::Scene& scene);

// Fills panel (an empty, canvas-sized element, hidden until its screen shows it) with the rate-the-game
// prompt: a dim, a card with the title, a line on what rating gives, the rate button and a button that
// only closes the prompt (as Escape does). The RateThisApp goes on the panel; the store id comes from
// the settings.
// order is the drawing order of the panel's lowest piece.
RateThisApp& BuildRatePanel(platform::Scene& scene, platform::GameObject& panel, int order);
