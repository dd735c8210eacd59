// Sampling the beam on the plot grid: NDSP by NDSP points spread evenly over the plot window
// (XMIN..XMAX, YMIN..YMAX of GRAPHIC, in wavelengths of the environment), both ends included.
// Sample (i, j) of a display array lies at x_i = XMIN + (i-1)(XMAX-XMIN)/(NDSP-1),
// y_j = YMIN + (j-1)(YMAX-YMIN)/(NDSP-1), 1-based, column i along x and row j along y.
//
// Values between mesh pixels are interpolated bilinearly from the four pixels around the point
// (the mesh is periodic, so the upper neighbour of the last pixel is the first). A point off the
// mesh is skipped: its sample keeps whatever the display array held (PLOT clears them to 0) and
// it does not count for the extremes.
//
// Intensities are NVIRON |A|^2; phases and polarization angles are in degrees. The arrays are on
// the real mesh (a plot after a forward transform shows the spectrum on the reciprocal mesh the
// same way).
#pragma once

#include "engine/core/engine_state.h"
#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {

inline constexpr float kLargestFloat = 3.402823e38f;

// Smallest and largest sample taken; they start reversed, so minimum > maximum afterwards
// means no sample was taken.
struct Extremes {
  float minimum = kLargestFloat;
  float maximum = -kLargestFloat;
};

// Position of sample `index` (1-based) of `count` between `low` and `high`; a grid of one
// point sits at `low`.
float GridPosition(float low, float high, int index, int count);

// Calls visit(i, j, location) for every grid point that lies on the mesh, column by column.
template <typename Visit>
void WalkPlotGrid(const GRAPHIC& window, const MESH& mesh, int ndsp, Visit&& visit) {
  for (int i = 1; i <= ndsp; ++i) {
    const float x = GridPosition(window.XMIN, window.XMAX, i, ndsp);
    for (int j = 1; j <= ndsp; ++j) {
      const float y = GridPosition(window.YMIN, window.YMAX, j, ndsp);
      if (const auto at = LocateOnMesh(mesh, x, y)) visit(i, j, *at);
    }
  }
}

// NVIRON times the bilinear interpolation of |A|^2 into `out`. The minimum starts at the
// largest float and the maximum at 0, so an all-dark window gives maximum 0.
Extremes SampleIntensity(const ComplexArray& a, float nviron, const MESH& mesh,
                         const GRAPHIC& window, int ndsp, RealArray& out);

// Turns linear intensities into log10 of the intensity normalized to `extremes.maximum`, every
// element of the NDSP by NDSP block (skipped points too); ratios at or below 10^-scale become
// -scale. The extremes become -scale and 0. A component whose maximum is not above 0 is left as
// it is.
void ToLogIntensity(RealArray& values, int ndsp, float scale, Extremes& extremes);

// The phase of the bilinearly interpolated amplitude in degrees, (-180, 180]; 0 where the
// amplitude is not above 1e-9.
Extremes SamplePhase(const ComplexArray& a, const MESH& mesh, const GRAPHIC& window, int ndsp,
                     RealArray& out);

// Rotation and ellipticity angles of the polarization ellipse, in degrees.
struct PolarizationAngles {
  float rotation = 0;     // (-90, 90]
  float ellipticity = 0;  // [-45, 45], + for EY = i EX
};

// The angles of the field (EX, EY), or nothing when the point is dark: the power in one pixel,
// (|EX|^2 + |EY|^2) * pixelArea, not above 1e-9, or no circular component above it.
std::optional<PolarizationAngles> EllipseAngles(std::complex<double> ex, std::complex<double> ey,
                                                double pixelArea);

struct PolarizationExtremes {
  Extremes rotation;
  Extremes ellipticity;
};

// Rotation angle into `rotation` and ellipticity angle into `ellipticity`. A component whose
// flag is off counts as zero. Dark points hold 0 and do not count for the extremes.
PolarizationExtremes SamplePolarization(const ComplexArray& ax, bool axOn, const ComplexArray& ay,
                                        bool ayOn, const MESH& mesh, const GRAPHIC& window,
                                        int ndsp, RealArray& rotation, RealArray& ellipticity);

// The ray components of BX = RX + i RY and BY = RZ + i R0, each interpolated bilinearly into
// its own array (R0 is never sampled).
struct RaySamples {
  Extremes rx, ry, rz;
};
RaySamples SampleRays(const ComplexArray& bx, const ComplexArray& by, const MESH& mesh,
                      const GRAPHIC& window, int ndsp, RealArray& rx, RealArray& ry, RealArray& rz);

}  // namespace lumavert
