// Peak intensity and full widths at half maximum (the MEAS option). The peak is the largest
// pixel of the intensity map in WRKY (with the Z component, as the Z computation leaves it, or
// without, written here); each FWHM is measured along a line through the peak at THETA degrees
// to X, as the sum of two half-widths found by bisection on the map interpolated bilinearly
// between pixels.
//
// Conventions. Lengths in wavelengths of the medium on the real mesh; pixel (j, k) centred at
// ((j-NMAXH-1) DX, (k-NMAYH-1) DY). The map is the real part of WRKY. The last column and the
// last row count as off the mesh for the interpolation. The bisection runs in double precision,
// so that its 1e-6 bracket can be met anywhere on the mesh.
#pragma once

#include <optional>

#include "engine/core/engine_state.h"

namespace lumavert {

// The peak of a map: its value and the centre of its pixel.
struct MapPeak {
  float value = 0, x = 0, y = 0;
};

// Writes NVIRON (|AX|^2 when AXON + |AY|^2 when AYON) into WRKY (imaginary parts zero) and finds
// its largest value, the first in scan order (rows outer). An all-zero map has its peak 0 at the
// centre pixel of the mesh.
MapPeak WriteIntensityMap(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                          const ComplexArray& ay, ComplexArray& wrky);

// The half-width from the peak toward THETA + 180 degrees (side 1) or toward THETA (side 2);
// nothing when the map does not fall to half the peak before the search bracket closes (a beam
// wider than the mesh, or a peak that is not positive).
std::optional<double> HalfWidth(const ComplexArray& map, const MESH& mesh, const MapPeak& peak,
                                float theta, int side);

// The FWHM along THETA: both half-widths added; nothing when either fails.
std::optional<double> FullWidth(const ComplexArray& map, const MESH& mesh, const MapPeak& peak,
                                float theta);

// The MEAS option. Returns 1.
int MeasurePeakAndFwhm(EngineContext& context);

}  // namespace lumavert
