// A press surface covering the view: fires onTouch each time the primary pointer goes down.
#pragma once

#include "platform/event.h"
#include "platform/input.h"
#include "platform/scene.h"

class TouchDetector : public platform::Component {
  public:
    platform::Event<> onTouch;  // authored: its listeners are bound by the scene

  protected:
    void Update() override {
        if (platform::Input::PrimaryPressedThisFrame()) onTouch.Invoke();
    }
};
