// Shakes the camera by moving its local transform for a short while. (Placeholder: filled in later.)
#pragma once

#include "platform/scene.h"

class CameraShake : public platform::Component {
public:
    // The horizontal shake: intensity in world units, frequency in radians per second, duration in s.
    platform::Routine InternalShake(float intensity, float frequency, float duration);
};
