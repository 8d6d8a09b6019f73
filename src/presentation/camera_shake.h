// Shakes the camera by moving (and, in the jolting form, turning) its local transform for a short
// while, then putting it back.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

class CameraShake : public platform::Component {
  public:
    // Starts InternalShake with the same arguments.
    void Shake(float intensity, float frequency, float duration);
    // The horizontal shake: x = sin(game clock × frequency) × intensity, for duration seconds (at least
    // one frame); then back to the position the camera had when this component was created.
    // intensity in world units, frequency in radians per second of game clock, duration in seconds.
    platform::Routine InternalShake(float intensity, float frequency, float duration);
    // The jolting shake: random jolts towards -x/-y and turns one way, shrinking as time (seconds)
    // runs out; rotationIntensity is degrees per unit of displacement. Restores where it started.
    platform::Routine Internal2DShare(float intensity, float time, float rotationIntensity);
    // Starts Internal2DShare(2, 2, 20).
    void Test();
    // Where the camera rests between shakes: its local position and rotation when this component was
    // created.
    platform::Vec3 RestingPosition() const { return initialPos; }
    float RestingRotation() const { return initialRotation; }

  protected:
    void Awake() override;

  private:
    platform::Transform* cachedTransform = nullptr;
    platform::Vec3 initialPos;
    float initialRotation = 0;
};
