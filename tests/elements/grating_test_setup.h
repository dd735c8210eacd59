// The setup of a grating of grooves for the tests of the order recombination: the media, the
// period and the two frames; the beam crosses both surfaces unchanged unless the test says.
#pragma once

#include <array>

#include "engine/elements/order_recombination.h"

namespace lumavert::testing {

inline GratingSetup GrooveSetup(bool reflection, float ninc, float nsub, float PERYD,
                                const std::array<float, 3>& grating,
                                const std::array<float, 3>& emergent) {
  GratingSetup setup;
  setup.reflection = reflection;
  setup.ninc = ninc;
  setup.nsub = nsub;
  setup.F = reflection ? 1.0f : ninc / nsub;
  setup.PERYD = PERYD;
  setup.gratingAngles = grating;
  setup.emergentAngles = emergent;
  return setup;
}

}  // namespace lumavert::testing
