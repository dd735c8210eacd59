// Reference twin of the sources' profiles: F at one point, with the constants of the LG and HG
// profiles applied. The engine never evaluates a profile point by point; it fills the mesh with
// the normalized shapes and scales the beam to its power afterwards. The tests check this
// against the closed forms of each source and the fill against it. A fault found here is mended
// in the fill first. Defined in source_profiles.cpp, beside the prepared profile they share.
#pragma once

#include "engine/waveoptics/source_profiles.h"

namespace lumavert::reference {

// F at (x, y) relative to the beam centre. The parameters must have passed CheckSource. For LG
// and HG sources of high orders F may exceed single precision (it is then infinite); the beam
// put on the mesh is the same shape scaled to unit power and does not.
Complex EvaluateProfile(const SourceProfile& source, float x, float y);

}  // namespace lumavert::reference
