/*
 * Fits a badge element to its label each frame: when the text's padded width changes, the element
 * takes that exact width, while its sprite comes from a cache keyed by the nearest quarter ratio.
 */
#include "scene/text_badge.h"

#include <algorithm>
#include <cmath>

#include "scene/art.h"

void TextBadge::Start() {
    if (label && badge) {
        if (const auto* rect = label->gameObject().GetComponent<platform::RectTransform>())
            for (int quarters = QuartersOf(height); quarters <= QuartersOf(rect->size.x + margin); ++quarters)
                PictureOf(quarters);
    }
    Fit();
}

int TextBadge::QuartersOf(float badgeWidth) const {
    // At height 140, a width of 300 gives lround(8.57) = 9 quarters, a picture 2.25 times as wide
    // as high.
    return std::max(4, static_cast<int>(std::lround(4 * badgeWidth / height)));
}

const platform::Sprite& TextBadge::PictureOf(int quarters) {
    auto found = pictures.find(quarters);
    if (found == pictures.end())
        found = pictures.emplace(quarters, art::LabelBadge(static_cast<float>(quarters) / 4, 1, fillOpacity))
                    .first;
    return found->second;
}

void TextBadge::Fit() {
    if (!label || !badge) return;
    float wanted = std::max(label->PreferredSize().x + margin, height);
    if (wanted == width) return;
    width = wanted;
    if (auto* rect = badge->gameObject().GetComponent<platform::RectTransform>())
        rect->size = {width, height};
    badge->sprite = PictureOf(QuartersOf(width));
}
