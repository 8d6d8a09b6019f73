// The play surface: fires onTouch each time a press goes down on it. It answers the UI's press
// notification, so a press taken by anything drawn above it (a button, a panel) never reaches it. Its
// object needs a RectTransform and a raycast-target graphic covering the area (a transparent image).
#pragma once

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"

class TouchDetector : public platform::Component, public platform::PointerTarget {
  public:
    platform::Event<> onTouch;  // authored: its listeners are bound by the scene

  protected:
    void OnPointerDown(platform::Vec2 /*point*/) override { onTouch.Invoke(); }
};
