/*
 * Derives the text grid and plot panel size from the frame size, and fills the plot color tables
 * from three overlapping parabolas; neither function reads what the other sets.
 */
#include "engine/core/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

// Nearest whole number, halves away from zero, clipped below at 0.
int Level(float value) { return std::max(0, static_cast<int>(std::lround(value))); }

}  // namespace

void SetScreenLayout(GRAPHIC& graphic, int frameWidth, int frameHeight) {
  graphic.FRAMEW = static_cast<std::int16_t>(frameWidth);
  graphic.FRAMEH = static_cast<std::int16_t>(frameHeight);
  graphic.TEXTROWS = static_cast<std::int16_t>(frameHeight / 16);
  graphic.TEXTCOLS = static_cast<std::int16_t>(frameWidth / 8);
  graphic.PLOTGAP = 25;
  graphic.PLOTBAND = 150;
  // The tighter dimension wins: a 1024 by 768 frame gives min(568, 308) = 308.
  graphic.PLOTSIZE = std::min(frameHeight - 200, (frameWidth - 100) / 3);
}

void BuildPalettes(GRAPHIC& graphic) {
  graphic.COLORPAL.fill(0);
  graphic.GRAYPAL.fill(0);
  for (int i = 0; i <= 235; ++i) {
    const float t = static_cast<float>(i) / 235.0f;
    // The parabola turns negative from i = 136 on; without Level's clip it would corrupt green and
    // red in the packed sum.
    const int blue = Level(255.0f * (1.0f - 3.0f * t * t));
    const int green = Level(255.0f * (1.0f - 4.0f * (t - 0.5f) * (t - 0.5f)));
    const int red = Level(255.0f * (1.0f - 3.0f * (t - 1.0f) * (t - 1.0f)));
    graphic.COLORPAL[i] = red + 256 * green + 65536 * blue;
    const int gray = Level(255.0f * t);
    graphic.GRAYPAL[i] = gray + 256 * gray + 65536 * gray;
  }
}

}  // namespace lumavert
