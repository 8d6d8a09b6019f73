// The back action: Escape on a desktop, the back key of a phone. Once a frame, after the presses and
// before the every-frame hooks, an Escape that no text field takes goes to the BackTarget shown last
// (active and enabled most recently): its onBack runs, or, with no listener, its object is hidden.
// When no target is shown, the press asks the run to end (Scene::LeaveRequested): the desktop game
// quits, as a phone leaves the game when back is pressed on its first screen.
//     panel.AddComponent<BackTarget>();                     // a panel that Escape hides
//     auto& back = screen.AddComponent<BackTarget>();       // a screen that does more than hide
//     back.onBack.Subscribe(back, [&] { controller.Close(); });
#pragma once

#include "platform/event.h"
#include "platform/scene.h"

namespace platform {

class BackTarget : public Component {
  public:
    BackTarget() = default;
    ~BackTarget() override;
    BackTarget(const BackTarget&) = delete;
    BackTarget& operator=(const BackTarget&) = delete;

    // Runs when the back action reaches this target; with no listener the object is deactivated.
    Event<> onBack;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

namespace detail {
// Hands this frame's Escape to the scene's back targets; true when one took it, false when none is
// shown (the caller then asks the run to end). Scene::Tick calls it after DispatchPointer.
bool DispatchBack(const Scene& scene);
// The back target an Escape would reach now in scene, or null (tests).
const BackTarget* TopBackTarget(const Scene& scene);
}  // namespace detail

}  // namespace platform
