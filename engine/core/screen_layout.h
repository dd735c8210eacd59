// Screen layout values and the two 236-entry palettes of the plots.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Fills FRAMEW/FRAMEH and the values derived from them (text rows and columns, plot panel
// size, gap and band).
void SetScreenLayout(GRAPHIC& graphic, int frameWidth, int frameHeight);

// Builds COLORPAL (blue-green-red ramp) and GRAYPAL (black-to-white ramp) in entries 0..235;
// entries 236..255 stay 0. Values are red + 256*green + 65536*blue.
void BuildPalettes(GRAPHIC& graphic);

}  // namespace lumavert
