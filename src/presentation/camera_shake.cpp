/*
 * Offsets the camera's local transform frame by frame in routines that wait for the next frame
 * between steps. Awake records the resting pose. The horizontal form ends by restoring that pose,
 * while the jolting form ends by restoring the one it found when it began.
 */
#include "presentation/camera_shake.h"

#include <cmath>

#include "platform/random.h"
#include "platform/time.h"

using platform::Time::DeltaTime;

void CameraShake::Awake() {
    cachedTransform = &transform();
    initialPos = cachedTransform->localPosition;
    initialRotation = cachedTransform->localRotation;
}

void CameraShake::Shake(float intensity, float frequency, float duration) {
    StartRoutine(InternalShake(intensity, frequency, duration));
}

void CameraShake::Test() { StartRoutine(Internal2DShare(2, 2, 20)); }

platform::Routine CameraShake::InternalShake(float intensity, float frequency, float duration) {
    float t = 0;
    do {
        // t is the elapsed share of the duration: 0.1 s frames in a 0.5 s shake add 0.2 each. A
        // zero duration gives infinity or NaN, and either ends the loop after one frame.
        t += DeltaTime() / duration;
        // The phase follows the game clock, not the start of the shake.
        float x = std::sin(platform::Time::GameTime() * frequency) * intensity;
        cachedTransform->localPosition = {x, initialPos.y, initialPos.z};
        co_await platform::NextFrame{};
    } while (t < 1);
    cachedTransform->localPosition = initialPos;
}

platform::Routine CameraShake::Internal2DShare(float intensity, float time, float rotationIntensity) {
    float startRotation = cachedTransform->localRotation;
    platform::Vec3 startPosition = cachedTransform->localPosition;
    while (time > 0) {
        // The time left scales the jolt, so it fades: at intensity 2 with 0.02 s frames, 2 s left
        // gives 0.08 and 1 s left gives 0.04.
        float displacement = time * DeltaTime() * intensity;
        // Integer draws from [-1, 1) give -1 or 0: the jolts only ever go one way.
        int a = platform::Random::Range(-1, 1);
        cachedTransform->localRotation =
            startRotation + rotationIntensity * displacement * static_cast<float>(a);
        int b = platform::Random::Range(-1, 1);
        int c = platform::Random::Range(-1, 1);
        cachedTransform->localPosition = {static_cast<float>(b) * displacement,
                                          static_cast<float>(c) * displacement, startPosition.z};
        time -= DeltaTime();
        co_await platform::NextFrame{};
    }
    cachedTransform->localRotation = startRotation;
    cachedTransform->localPosition = startPosition;
}
