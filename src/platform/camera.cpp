/*
 * Converts points between screen pixels, viewport fractions and world space, with the viewport as
 * the middle step between screen and world.
 */
#include "platform/camera.h"

#include "platform/input.h"

namespace platform {

float Camera::Aspect() const { return Screen::Height() > 0 ? Screen::Width() / Screen::Height() : 1.0f; }

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    float halfHeight = orthographicSize, halfWidth = orthographicSize * Aspect();
    // With orthographicSize 5 on an 800 by 400 screen, halfWidth is 10, so viewport x 0.75 gives
    // (1.5 - 1) * 10 = 5 before the camera's rotation.
    Vec3 local{(v.x * 2 - 1) * halfWidth, (v.y * 2 - 1) * halfHeight, v.z};
    return transform().Position() + RotateZ(local, transform().Rotation());
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
    float halfHeight = orthographicSize, halfWidth = orthographicSize * Aspect();
    // The inverse runs in reverse order: the position comes off first, then the rotation.
    Vec3 local = RotateZ(w - transform().Position(), -transform().Rotation());
    return {local.x / (2 * halfWidth) + 0.5f, local.y / (2 * halfHeight) + 0.5f, local.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    return {s.x / Screen::Width(), s.y / Screen::Height(), s.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
    Vec3 v = WorldToViewportPoint(w);
    return {v.x * Screen::Width(), v.y * Screen::Height(), v.z};
}

}  // namespace platform
