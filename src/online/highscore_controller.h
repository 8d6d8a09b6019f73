// The new-best name entry. For now it logs the new best; the entry and the hall of fame come later.
#pragma once

#include "platform/scene.h"

class HighscoreController : public platform::Component {
  public:
    void Show();
    bool Shown() const { return shown; }

  private:
    bool shown = false;
};
