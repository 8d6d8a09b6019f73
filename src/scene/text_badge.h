// A dark badge kept behind a label, as wide as the label's text plus a margin, so the label reads as
// the HUD's and hides what passes under it (the score over the top row's numbers). The badge's
// picture has round ends, so there is one for each width-to-height ratio, to a quarter: those of a text
// as wide as the label's own rectangle are made at its start (each is painted when first drawn), so a
// score gaining a digit in play makes nothing.
#pragma once

#include <map>

#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/ui.h"

class TextBadge : public platform::Component {
  public:
    // Authored links and settings.
    const platform::UIText* label = nullptr;
    platform::UIImage* badge = nullptr;  // on an element whose width follows the text
    float margin = 80;                   // canvas units added to the text's width
    float height = 140;                  // canvas units
    float fillOpacity = 0.85f;

    // The badge's current width in canvas units (0 before its first frame).
    float Width() const { return width; }

  protected:
    void Start() override;
    void Update() override { Fit(); }

  private:
    void Fit();
    // The width-to-height ratio of the badge for a width, in quarters.
    int QuartersOf(float badgeWidth) const;
    const platform::Sprite& PictureOf(int quarters);

    std::map<int, platform::Sprite> pictures;  // by ratio in quarters
    float width = 0;
};
