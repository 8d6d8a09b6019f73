// The tutorial's slider, sweeping by itself from side to side like a finger steering the ship: its
// value is sin(2 t) / 2 + 1/2 for the game clock t in seconds, a full sweep there and back every π
// seconds.
#pragma once

#include "platform/scene.h"

namespace platform {
class UISlider;
}

class TutorialSliderController : public platform::Component {
  public:
    platform::UISlider* tutorialSlider = nullptr;  // authored, range 0 to 1

    // The value at game time t seconds.
    static float ValueAt(float t);

  protected:
    void Start() override;
    void Update() override;
};
