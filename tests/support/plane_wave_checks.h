// Runs of one element after a beam, measured by DTCT and printed by PSIG, for the tables of the
// elements that act on plane waves (MIRR, MLYR, GRAT): the power the element passes on, and the
// share of it that lands on the far side of the mesh.
#pragma once

#include <map>
#include <string>

#include "tests/support/command_lines.h"
#include "tests/support/status_blocks.h"

namespace lumavert::testing {

// The signals of `beam`, the differential detector into 1, 2, `element`, the split detector
// (gap 50: y < -25 into 3, y > 25 into 4) and the differential detector into 5, 6; `run` keeps
// the run. Arrays of 512 points, so that the landing meshes fit.
inline std::map<int, double> ElementSignals(const std::string& beam, const std::string& element,
                                            ZoomRun& run) {
  run = RunSession("! element\n!!!!!\n" + beam + PowerDetector(1) + element +
                       SplitDetector(3, "50") + PowerDetector(5) + PrintSignals(6) + Quit(),
                   {"RUN", "ZOOM", "512", "101", "NoRays"});
  return Signals(run);
}

// The power after the element over the power before it.
inline double PassedPower(std::map<int, double>& s) { return (s[5] + s[6]) / (s[1] + s[2]); }

// The share of the power after the element at y > 25.
inline double FarSideShare(std::map<int, double>& s) { return s[4] / (s[5] + s[6]); }

}  // namespace lumavert::testing
