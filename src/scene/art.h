// Sprites drawn in code: shapes rendered from signed distances with a soft, anti-aliased edge.
// Every picture of the game is made from these, painted when first drawn; nothing is loaded from files.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/renderer.h"

namespace art {

using platform::Color;
using platform::Vec2;

// Makes an image by asking shade for the colour of each pixel centre, in coordinates where the image
// spans -1..1 on its longer side (y up). The image is painted when it is first drawn (never in a
// headless run), so shade keeps what it needs by value.
std::shared_ptr<platform::Image> Paint(int width, int height,
                                       std::function<Color(float x, float y, float pixel)> shade);

// Signed distances (negative inside) in the same -1..1 coordinates.
float RoundedBoxDistance(float x, float y, float halfWidth, float halfHeight, float radius);
float CircleDistance(float x, float y, float cx, float cy, float radius);
// A convex or concave polygon given counter-clockwise.
float PolygonDistance(float x, float y, const std::vector<Vec2>& points);

// Coverage (0..1) of a shape with the given distance, smoothed over one pixel.
float Coverage(float distance, float pixel);
// Puts colour c over base with coverage a (straight alpha).
Color Over(Color base, Color c, float a);

// Ready-made pictures. The ring, dot, spark and fade images are painted once per run and shared by
// every sprite made from them; the block pictures are painted anew on each call.
// A white rounded block, tinted by the material colour: a raised top face over a darker lip.
platform::Sprite RoundedBlock(float worldWidth, float worldHeight);
// The untinted highlights drawn over a RoundedBlock of the same size: a bright line along the top
// edge of its face and a soft gloss on its upper part, so every colour gets the same sheen.
platform::Sprite BlockShine(float worldWidth, float worldHeight);
// A white ring (for waves), tinted by the sprite colour.
platform::Sprite Ring(float worldDiameter);
// A soft white round dot (glows, shadows).
platform::Sprite SoftDot(float worldDiameter);
// A spark: a solid white disc in a soft halo, for particles that must read at a few pixels.
platform::Sprite Spark(float worldDiameter);
// A badge for labels: a rounded bar aspect times as wide as high with fully round ends, dark
// (black, fillOpacity opaque) inside a thin white rim; tint it to colour the rim.
platform::Sprite LabelBadge(float aspect, float worldHeight, float fillOpacity = 0.7f);
// A white rectangle whose opacity falls smoothly from 1 at its top to 0 at its bottom (shades).
platform::Sprite VerticalFade(float worldWidth, float worldHeight);

}  // namespace art
