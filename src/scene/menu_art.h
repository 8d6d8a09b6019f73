// The main menu's pictures, drawn in code like the rest of the game's art: the button tiles and their
// icons, the ship slots with their lock and selection marker, and the tutorial's sliding finger.
#pragma once

#include "platform/renderer.h"

namespace art {

// A menu tile: a dark, nearly opaque rounded rectangle with a light rim (tint it to colour the rim),
// widthPixels × heightPixels, about the size it is drawn at on the full canvas.
platform::Sprite MenuTile(int widthPixels, int heightPixels);
// The sound button: a tile with a loudspeaker sending out waves (on) or crossed out (off).
platform::Sprite SoundButton(bool on);
// The ranking button: a tile with a three-step podium, the middle step gold.
platform::Sprite RankingButton();
// A padlock over a dark veil, for a locked ship slot.
platform::Sprite ShipLock();
// The chosen slot's marker: a glowing rounded frame (tint it).
platform::Sprite SelectionFrame();
// The tutorial slider's track (a thin rounded bar) and its handle (a fingertip: a soft white disc
// in a ring).
platform::Sprite SliderTrack();
platform::Sprite Fingertip();

}  // namespace art
