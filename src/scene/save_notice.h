// Tells the player when progress could not be saved: a panel under the score with a plain title and
// the reason, shown for a few seconds at the first failed save of a scene (a game and its replay
// each get one), never again for that scene however many saves fail after it.
#pragma once

#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

class SaveNotice : public platform::Component {
  public:
    static constexpr const char* kTitle = "Your progress could not be saved";

    // Authored links and settings.
    platform::GameObject* panel = nullptr;  // authored inactive
    platform::UIText* detail = nullptr;     // the reason, shrunk to fit maxWidth
    float seconds = 8;
    float maxWidth = 940;  // canvas units

    // Times the panel was shown (0 or 1).
    int Shown() const { return shown; }

    // Shows the panel with reason, the first time only.
    void Show(const std::string& reason);

  protected:
    void Awake() override;
    void Update() override;

  private:
    int shown = 0;
    float remaining = 0;
};
