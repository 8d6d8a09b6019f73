// The screen that follows a game: the points the game added, a video ad (an interstitial when the
// video fails), the rate-the-game panel after every fifth game, and the replay button, which plays
// the screen's outro and then reloads the scene for a fresh game. The upgrades panel sits on it.
//
// It is the component of the screen's own panel object, which stays hidden while a game runs.
#pragma once

#include "platform/ads.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/ui.h"

class AdmobController;
namespace platform {
class UIAnimator;
}

class EndGameController : public platform::Component {
  public:
    // Authored settings.
    platform::UIText* addedPoints = nullptr;     // shows the points the game added
    platform::UIAnimator* animator = nullptr;    // the screen's animations; has the trigger "Outro"
    platform::GameObject* rateUs = nullptr;      // the rate-the-game panel; hidden until shown here
    AdmobController* admobController = nullptr;  // the interstitial fallback; none in a game without ads

    // Every how many finished games the rate panel comes up.
    static constexpr int kRatePanelEvery = 5;
    // Seconds from the replay press (the outro) to the reload.
    static constexpr float kOutroSeconds = 0.5f;

    // Takes the game's score (already banked) and shows it as "+<points>".
    void Setup(double points);
    // Shows the screen, asks for a video ad, and brings up the rate panel after every fifth game.
    // Showing it again (after the hall of fame) asks again; the ad interval decides.
    void Show();
    // The replay button: fires "Outro" and reloads the scene kOutroSeconds later. Further presses
    // while the outro plays do nothing.
    void Replay();
    // The video ad's result: a failed video asks for an interstitial in its place.
    void ShowVideoComplete(platform::AdShowResult result);

    // Whether the screen is up.
    bool Shown() const { return gameObject().ActiveSelf(); }
    bool Replaying() const { return replaying; }

  protected:
    void Awake() override;

  private:
    platform::Routine WaitForOutro();

    bool replaying = false;
};
