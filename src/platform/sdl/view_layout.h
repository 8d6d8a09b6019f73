// Where the game's portrait view sits in a window: the largest 9:16 rectangle, centred, with black
// bars on the other sides. Pure arithmetic, shared by the drawing and the pointer mapping.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace platform::sdl {

inline constexpr int kViewAspectWidth = 9, kViewAspectHeight = 16;
// The UI canvas: 1080 × 1920 units, origin bottom-left, stretched over the view.
inline constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;

// A rectangle in window pixels, origin top-left, y down.
struct ViewRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The letterboxed view inside a window of the given size in pixels (at least 1 × 1).
inline ViewRect FitPortraitView(int windowWidth, int windowHeight) {
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    ViewRect view;
    if (static_cast<long>(windowWidth) * kViewAspectHeight >
        static_cast<long>(windowHeight) * kViewAspectWidth) {
        view.height = windowHeight;  // too wide: bars left and right
        view.width = std::max(
            1, static_cast<int>(std::lround(windowHeight * double(kViewAspectWidth) / kViewAspectHeight)));
    } else {
        view.width = windowWidth;  // too tall: bars above and below
        view.height = std::max(
            1, static_cast<int>(std::lround(windowWidth * double(kViewAspectHeight) / kViewAspectWidth)));
    }
    view.x = (windowWidth - view.width) / 2;
    view.y = (windowHeight - view.height) / 2;
    return view;
}

// The largest size of the shape width × height that fits area, larger or smaller than it was (each side
// at least 1). An empty area or size changes nothing.
inline void SizeToArea(int& width, int& height, int areaWidth, int areaHeight) {
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return;
    double scale = std::min(double(areaWidth) / width, double(areaHeight) / height);
    width = std::max(1, static_cast<int>(std::floor(width * scale)));
    height = std::max(1, static_cast<int>(std::floor(height * scale)));
}

// A window pixel position (y down) as a view position in pixels from the view's bottom-left corner.
// Points over the bars lie outside 0..width / 0..height; they are not clamped.
inline Vec2 WindowToView(const ViewRect& view, float x, float y) {
    return {x - static_cast<float>(view.x), static_cast<float>(view.y + view.height) - y};
}

}  // namespace platform::sdl
