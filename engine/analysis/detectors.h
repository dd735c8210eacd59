// Photodetectors (the DTCT option): a quad cell, a split cell, a phi detector (a circle and a
// line through its centre) and a differential module (a polarizing splitter with two detectors).
// A detector never changes the beam; its element signals go to the SIGNAL array at the IDs the
// user gives, and the combinations (SUM, normalized differences) are printed and logged.
//
// Conventions. Lengths in wavelengths of the medium on the real mesh; pixel (j, k) centred at
// ((j-NMAXH-1) DX, (k-NMAYH-1) DY). The intensity of a pixel is |AX|^2 (when AXON) + |AY|^2 (when
// AYON); the Z component never enters. A signal is NVIRON times the sum of intensity x area over
// its element: the power it receives, in the units of XPOWER. THETA turns a detector about its
// centre (DCX, DCY): the detector-frame point (x', y') lies at
// (DCX + x' cos THETA - y' sin THETA, DCY + x' sin THETA + y' cos THETA). Angles are typed in
// degrees. Sums accumulate in double, rows outer and columns inner.
#pragma once

#include <array>

#include "engine/core/engine_state.h"

namespace lumavert {

// The beam a detector reads.
struct DetectorBeam {
  const MESH& mesh;
  const ComplexArray& ax;
  const ComplexArray& ay;
  bool axon = false;
  bool ayon = false;
  float nviron = 1;
};

DetectorBeam BeamOf(const EngineContext& context);

// Where a rectangular-element detector sits: centre, turn in degrees, element size and gap.
struct RectangleDetector {
  float dcx = 0, dcy = 0, theta = 0;
  float lx = 0, ly = 0, gw = 0;
};

// The four quad elements (first quadrant, second, third, fourth of the detector frame) and the
// two split elements (below, above the splitting line), NVIRON included.
std::array<float, 4> MeasureQuadSignals(const DetectorBeam& beam, const RectangleDetector& d);
std::array<float, 2> MeasureSplitSignals(const DetectorBeam& beam, const RectangleDetector& d);

// The phi detector: circle of radius r about (dcx, dcy), line at theta degrees through it, dead
// bands of width gw along both. Segments: 1 inside and below the line, 2 inside and above,
// 3 outside and below, 4 outside and above. Each pixel is quartered down to DX/32 where a
// boundary crosses it; squares still undecided there are dropped.
struct PhiDetector {
  float dcx = 0, dcy = 0, r = 0, theta = 0, gw = 0;
};
std::array<float, 4> ComputePhiSignals(const DetectorBeam& beam, const PhiDetector& d);
// The weights (areas) of one square of the mesh in the four segments; `side` is its extent
// along X, `height` along Y, (x0, y0) its lower-left corner, `smallest` the side below which an
// undecided square is dropped.
std::array<double, 4> PhiSegmentWeights(const PhiDetector& d, float x0, float y0, float side,
                                        float height, float smallest);

// The differential module turned by theta degrees: the power along the transmission axis and
// across it.
std::array<float, 2> MeasureDifferentialSignals(const DetectorBeam& beam, float theta);

// The DTCT option: asks the type and runs one detector. Returns 1.
int SelectDetector(EngineContext& context);

}  // namespace lumavert
