// The ripple post-effect's mesh: the view split into a grid of cells whose texture coordinates are
// pulled radially around each droplet of a ScreenRipple, in a ring that spreads with the droplet's age
// and fades out over its lifetime. Only the cells the rings touch are emitted; the rest of the picture
// is drawn as one plain copy underneath.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/screen_ripple.h"

namespace platform::sdl {

// Half the width of a droplet's ring, in view heights.
inline constexpr float kRippleRingHalfWidth = 0.06f;
// Rows of grid cells down the view; columns follow the aspect.
inline constexpr int kRippleGridRows = 64;

// The sampling offset, in view heights, at a point given in view heights from the bottom-left
// ({viewport.x × aspect, viewport.y}). False, with a zero offset, where no ring reaches.
bool RippleOffset(const ScreenRipple& ripple, float aspect, Vec2 point, Vec2& offset);

class RippleMesh {
  public:
    // Builds the displaced cells for a view of width × height pixels; false when no cell moves.
    // Buffers are kept between frames, so a steady grid size allocates nothing.
    bool Build(const ScreenRipple& ripple, int width, int height);
    // Positions in view pixels (y down), texture coordinates over the whole view, white.
    const std::vector<SDL_Vertex>& Vertices() const { return vertices; }
    const std::vector<int>& Indices() const { return indices; }

  private:
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<unsigned char> moved;  // per vertex: a ring reaches it
};

}  // namespace platform::sdl
