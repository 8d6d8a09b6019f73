// A screen-space ripple on the main camera: droplets dropped at world positions spread as rings for a
// short while. At most three show at once; while disabled, new droplets are ignored. The SDL backend
// draws the scene through a grid displaced near each droplet; headless keeps only the droplets.
#pragma once

#include <vector>

#include "platform/scene.h"

namespace platform {

class ScreenRipple : public Component {
  public:
    static constexpr int kMaxDroplets = 3;
    float dropletLifetime = 0.8f;  // seconds a droplet lasts
    float waveSpeed = 0.9f;        // ring radius growth, in view heights per second
    float amplitude = 0.012f;      // peak displacement, in view heights

    struct Droplet {
        Vec2 viewport;  // where it fell, 0..1 across and up the view
        float age = 0;  // seconds since it fell
    };

    // Drops a droplet at a world position (turned into a screen position by the main camera);
    // ignored while the effect is disabled or already shows three.
    void AddDroplet(Vec3 worldPosition);
    const std::vector<Droplet>& Droplets() const { return droplets; }

  protected:
    void Awake() override { droplets.reserve(kMaxDroplets); }
    void Update() override;
    void OnDisable() override { droplets.clear(); }

  private:
    std::vector<Droplet> droplets;
};

}  // namespace platform
