#include "scene/field_tuning.h"

#include <vector>

#include "core/game_manager.h"

using platform::AnimationCurve;
using platform::Keyframe;

namespace field_tuning {

AnimationCurve DifficultyCurve() {
    // Tangents are the harmonic mean of the chords on either side (the chord itself at the ends), so
    // the curve rises through every key without overshooting between them.
    return AnimationCurve{
        {0, 2, 0.0100f, 0.0100f},    {50, 2.5f, 0.0125f, 0.0125f}, {80, 3, 0.0282f, 0.0282f},
        {102, 5, 0.1333f, 0.1333f},  {122, 10, 0.1481f, 0.1481f},  {160, 14, 0.0241f, 0.0241f},
        {600, 20, 0.0136f, 0.0136f},
    };
}

AnimationCurve BlockTextSizeCurve() {
    // size = min(numberMaxCharacterSize, k / width) with k = numberMaxWorldWidth × 64: keys on the
    // hyperbola with its exact slopes, flat below the width where the cap takes over.
    constexpr float k = numberMaxWorldWidth * 64;
    std::vector<Keyframe> keys{{0, numberMaxCharacterSize, 0, 0}, {100, numberMaxCharacterSize, 0, 0}};
    for (float w : {150.0f, 200.0f, 250.0f, 300.0f, 350.0f, 400.0f, 500.0f}) {
        float slope = -k / (w * w);
        keys.push_back({w, k / w, slope, slope});
    }
    keys[1].outTangent = -k / (100.0f * 100.0f);
    return AnimationCurve(std::move(keys));
}

AnimationCurve WaveScaleOverLifetime() {
    // Grows fast at first and settles: an ease-out from a small ring to about two block widths.
    return AnimationCurve{{0, 0.3f, 3.2f, 3.2f}, {1, 2.2f, 0.2f, 0.2f}};
}

AnimationCurve WaveAlphaOverLifetime() { return AnimationCurve::Linear(0, 0.9f, 1, 0); }

std::vector<float> RowHeights() {
    std::vector<float> heights;
    heights.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) heights.push_back(RowHeight(i));
    return heights;
}

void ApplyTo(GameManager& gameManager) {
    gameManager.scrollSpeed = scrollSpeed;
    gameManager.activeBlocks = activeBlocks;
    gameManager.difficultyCurve = DifficultyCurve();
    gameManager.progressiveBlockHealthMultiplier = progressiveBlockHealthMultiplier;
    gameManager.blockTextSizeCurve = BlockTextSizeCurve();
    gameManager.cameraFieldSize = cameraFieldSize;
}

}  // namespace field_tuning
