// Saves a screenshot of the view each time the secondary mouse button goes down: "screenshot<N>.png"
// in the data folder, N counting up from 0. A number whose file is already there (from an earlier
// game or run) is skipped, so a screenshot never replaces another.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene.h"

class Screenshot : public platform::Component {
  public:
    // The number the next screenshot tries first; starts at 0 with the scene.
    int32_t counter = 0;

    // The file name of screenshot number n.
    static std::string FileName(int32_t n) { return "screenshot" + std::to_string(n) + ".png"; }

  protected:
    void Update() override;

  private:
    // The first number from counter on whose file is not in the data folder yet.
    int32_t NextFreeNumber() const;
};
