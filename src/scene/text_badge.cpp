#include "scene/text_badge.h"

#include <algorithm>
#include <cmath>

#include "scene/art.h"

void TextBadge::Fit() {
    if (!label || !badge) return;
    float wanted = std::max(label->PreferredSize().x + margin, height);
    if (wanted == width) return;
    width = wanted;
    if (auto* rect = badge->gameObject().GetComponent<platform::RectTransform>())
        rect->size = {width, height};
    int quarters = std::max(4, static_cast<int>(std::lround(4 * width / height)));
    auto found = pictures.find(quarters);
    if (found == pictures.end())
        found = pictures.emplace(quarters, art::LabelBadge(static_cast<float>(quarters) / 4, 1, fillOpacity))
                    .first;
    badge->sprite = found->second;
}
