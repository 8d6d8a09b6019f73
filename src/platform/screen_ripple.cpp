/*
 * Keeps droplets as viewport points fixed when they fall, so later camera movement does not shift
 * them, and ages them until they expire.
 */
#include "platform/screen_ripple.h"

#include "platform/camera.h"
#include "platform/time.h"

namespace platform {

void ScreenRipple::AddDroplet(Vec3 worldPosition) {
    if (!IsActiveAndEnabled() || static_cast<int>(droplets.size()) >= kMaxDroplets) return;
    const Camera* camera = scene().MainCamera();
    if (!camera) return;
    Vec3 v = camera->WorldToViewportPoint(worldPosition);
    droplets.push_back({{v.x, v.y}, 0});
}

void ScreenRipple::Update() {
    for (Droplet& d : droplets) d.age += Time::DeltaTime();
    // An age equal to the lifetime already counts as expired.
    std::erase_if(droplets, [this](const Droplet& d) { return d.age >= dropletLifetime; });
}

}  // namespace platform
