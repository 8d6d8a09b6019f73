/*
 * Turns live droplets into a displaced grid: Build asks RippleOffset for the pull at every vertex,
 * converts it to texture coordinates and marks the vertex, then emits two triangles for each cell
 * with a marked corner. Distances are in view heights, so rings stay round at any aspect.
 */
#include "platform/sdl/ripple_mesh.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

bool RippleOffset(const ScreenRipple& ripple, float aspect, Vec2 point, Vec2& offset) {
    constexpr float kPi = 3.14159265f;
    offset = {};
    bool reached = false;
    for (const ScreenRipple::Droplet& d : ripple.Droplets()) {
        if (ripple.dropletLifetime <= 0 || d.age >= ripple.dropletLifetime) continue;
        Vec2 delta{point.x - d.viewport.x * aspect, point.y - d.viewport.y};
        float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        // At age 0.5 and speed 0.9 the ring's middle is 0.45 out, so a point 0.48 away gets 0.03 /
        // 0.06 = 0.5.
        float across = (distance - d.age * ripple.waveSpeed) / kRippleRingHalfWidth;  // -1..1 over the ring
        // A point exactly on the droplet has no direction to be pulled in, and would divide by
        // zero below.
        if (across <= -1 || across >= 1 || distance <= 0) continue;
        float fade = 1 - d.age / ripple.dropletLifetime;
        // One crest and one trough across the ring, zero at both edges.
        float pull = ripple.amplitude * fade * std::sin(kPi * across) * (1 - across * across);
        offset = offset + Vec2{delta.x / distance, delta.y / distance} * pull;
        reached = true;
    }
    return reached;
}

bool RippleMesh::Build(const ScreenRipple& ripple, int width, int height) {
    indices.clear();
    if (width <= 0 || height <= 0 || ripple.Droplets().empty()) return false;
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    int rows = kRippleGridRows;
    // A 16:9 view gives 114 columns, so cells are nearly square; a very narrow view still gets
    // one.
    int cols = std::max(1, static_cast<int>(std::lround(rows * aspect)));
    int stride = cols + 1;
    vertices.resize(static_cast<size_t>(stride) * (rows + 1));
    moved.resize(vertices.size());

    for (int j = 0; j <= rows; ++j) {
        float v = static_cast<float>(j) / rows;  // 0 at the top
        for (int i = 0; i <= cols; ++i) {
            float u = static_cast<float>(i) / cols;
            Vec2 offset;
            bool reached = RippleOffset(ripple, aspect, {u * aspect, 1 - v}, offset);
            SDL_Vertex& vertex = vertices[static_cast<size_t>(j) * stride + i];
            vertex.position = {u * width, v * height};
            vertex.color = {255, 255, 255, 255};
            // Sampling towards the droplet pushes the picture outwards; y of the offset points up.
            vertex.tex_coord = {std::clamp(u - offset.x / aspect, 0.0f, 1.0f),
                                std::clamp(v + offset.y, 0.0f, 1.0f)};
            moved[static_cast<size_t>(j) * stride + i] = reached;
        }
    }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            int a = j * stride + i, b = a + 1, c = a + stride, d = c + 1;
            // One marked corner keeps the cell. An edge shared with a skipped cell has two unmoved
            // ends, so it meets the plain copy without a seam.
            if (!(moved[a] | moved[b] | moved[c] | moved[d])) continue;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    return !indices.empty();
}

}  // namespace platform::sdl
