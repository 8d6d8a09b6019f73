// The rate-the-game panel. Its title names the game; its rate button sends the player to the game's
// store page and unlocks the third ship for the press alone, whether or not the player then rates.
#pragma once

#include <string>

#include "platform/scene.h"

namespace platform {
class UIText;
}

class RateThisApp : public platform::Component {
  public:
    // Authored settings.
    std::string androidID;                   // the game's id in the store (the build's store id)
    std::string iosID;                       // kept for the scene; not used
    platform::GameObject* canvas = nullptr;  // the panel, hidden after the press
    platform::UIText* title = nullptr;       // "Rate " and the product name

    // The store page of a game id: "market://details?id=" and the id.
    static std::string StoreLink(const std::string& id) { return "market://details?id=" + id; }

    // Bound to the panel's rate button: remembers the player went to rate (the end-of-game screen no
    // longer offers the panel), unlocks the third ship, saves, hides the panel and opens the store
    // page. Where the system cannot open the link a warning is logged and the game goes on.
    void OnRatePressed();

  protected:
    void Start() override;
};
