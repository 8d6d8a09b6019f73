// The corners of the camera's view in world units.
#pragma once

#include "platform/math.h"

class ScreenWorldSize {
  public:
    ScreenWorldSize() = default;
    // Stores both corners unchanged.
    ScreenWorldSize(platform::Vec3 leftScreenCoords, platform::Vec3 rightScreenCoords)
        : leftScreenMargin(leftScreenCoords), rightScreenMargin(rightScreenCoords) {}

    // Bottom-left corner: x is the left edge, y the bottom edge; z the camera's depth.
    platform::Vec3 LeftScreenMargin() const { return leftScreenMargin; }
    // Top-right corner: x is the right edge, y the top edge.
    platform::Vec3 RightScreenMargin() const { return rightScreenMargin; }
    float Width() const { return rightScreenMargin.x - leftScreenMargin.x; }

  private:
    platform::Vec3 leftScreenMargin;
    platform::Vec3 rightScreenMargin;
};
