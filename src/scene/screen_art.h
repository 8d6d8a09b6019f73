// Pictures of the screens' panels and buttons, drawn in code like the rest of the game's art.
#pragma once

#include "platform/renderer.h"

namespace art {

// A raised tile for buttons, in the look of the blocks: a white top face over a darker lip, with a
// soft gloss on its upper part; tint it with the button's colour. widthPixels × heightPixels is the
// image's resolution (about the size it is drawn at on a full-size canvas); radius in pixels.
platform::Sprite ButtonTile(int widthPixels, int heightPixels, float radiusPixels);

// A card behind a group of a screen's pieces: a dark, nearly opaque rounded rectangle with a faint
// light rim, drawn untinted (white).
platform::Sprite Card(int widthPixels, int heightPixels, float radiusPixels);

}  // namespace art
