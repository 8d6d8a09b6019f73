// Switches the main camera's screen ripple on or off before its first frame as the save record's
// effect-quality choice says (BlockDiePostFX), so a stored "SD" holds after a restart.
#pragma once

#include "persistence/data_manager.h"
#include "platform/scene.h"
#include "platform/screen_ripple.h"

class RippleQuality : public platform::Component {
  public:
    platform::ScreenRipple* ripple = nullptr;  // authored

  protected:
    void Start() override {
        if (RequireLink(ripple, "ripple"))
            ripple->SetEnabled(TALMO::DataManager::StoredData().BlockDiePostFX);
    }
};
