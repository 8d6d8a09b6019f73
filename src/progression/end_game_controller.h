// The end-of-game screen. For now it records the points of the game and logs the end; the screen
// itself (video ad, rate prompt, replay) comes with the screens.
#pragma once

#include "platform/scene.h"

class EndGameController : public platform::Component {
  public:
    // Takes the points the finished game added.
    void Setup(double addedPoints);
    void Show();

    double AddedPoints() const { return points; }
    bool Shown() const { return shown; }

  private:
    double points = 0;
    bool shown = false;
};
