// The direct sums behind the exact band-limited references of tests/support/band_limited_tilt.h:
// a sampled field's band-limited spectrum on a finer grid, each plane wave of it turned into a
// tilted frame or refracted or reflected at a tilted plane, and summed back on a mesh. They are
// compiled apart (band_limited_sums.cpp), optimized also in the sanitized build: each reference
// is some hundred million complex products, which unoptimized and sanitized took minutes of CI
// for a few dozen scenes.
#pragma once

#include <array>
#include <complex>
#include <vector>

namespace lumavert::testing {

// A field as its samples on the mesh: x fastest, pixel (j, k) at ((j - nx/2) dx, (k - ny/2) dy).
struct SampledField {
  int nx = 0, ny = 0;
  double dx = 1, dy = 1, index = 1;
  std::vector<std::complex<double>> ax, ay;
};

// How a plane-wave element (MLYR, GRAT, MIRR at THETA about Y, or a tilted frame) maps each plane
// wave of the incident beam.
struct PlaneWaveLaw {
  enum Kind { kTilt, kRefractFresnel, kRefractWhole, kReflect } kind = kTilt;
  double theta = 0;                      // degrees
  double index = 1;                      // the refracting glass's
  std::complex<double> mirror = {1, 0};  // the reflecting medium's index
  char polarization = 'p';
};

// The intensity, x fastest on the field's own mesh, of the field tilted by `degrees` about Y (the
// vectorial turned spectrum on a grid `finerX` x `finerY` times as fine as the mesh's).
std::vector<double> BandLimitedTiltIntensity(const SampledField& f, double degrees, int finerX,
                                             int finerY);

// The intensity, x fastest on the emergent mesh of nxOut x nyOut pixels dxOut, dyOut (both
// transverse components, or 'p' X' or 's' Y' alone), that the plane-wave element leaves carried
// z emergent wavelengths (the sum over the incident spectrum `finerX` x `finerY` times as fine).
std::vector<double> BandLimitedPlaneWaveIntensity(const SampledField& f, const PlaneWaveLaw& law,
                                                  int nxOut, int nyOut, double dxOut, double dyOut,
                                                  double z, char component, int finerX, int finerY);

// A plane reflecting the field (MIRR, MLYR R off a bare substrate): its normal, the emergent
// frame's axes X', Y', Z' and the reflecting medium's index.
struct ReflectingPlane {
  std::array<double, 3> normal;
  std::array<std::array<double, 3>, 3> emergent;
  std::complex<double> index;
};

// The intensity, x fastest on the emergent mesh of nxOut x nyOut pixels dxOut, dyOut (both
// transverse components, or 'p' X' or 's' Y' alone), of the field reflected by `plane` and carried
// z wavelengths along Z', summed over a spectrum finerX x finerY times as fine as the field's
// (band_limited_reflection.h says how).
std::vector<double> BandLimitedReflectionIntensity(const SampledField& f,
                                                   const ReflectingPlane& plane, int nxOut,
                                                   int nyOut, double dxOut, double dyOut, double z,
                                                   int finerX, int finerY, char component = 0);

// The intensity the refraction `law` (kRefractFresnel or kRefractWhole) leaves on its emergent mesh
// (nxOut x nyOut points of pixel dxOut, dyOut in the glass's wavelengths), carried z of them,
// summed over the emergent directions (refracted_emergent_sum.h says why).
std::vector<double> EmergentGridIntensity(const SampledField& f, const PlaneWaveLaw& law, int nxOut,
                                          int nyOut, double dxOut, double dyOut, double z,
                                          int finerX, int finerY);

// The integral of (1 - r^2)^(-1/4) over [a, b] within [0, 1], the radii of a cell: over the
// cell's width, the mean of the c^(-1/2) a transmitted grating order takes near grazing. By the
// midpoint rule in `steps` steps after r = 1 - s^4, which leaves the smooth 4 s^2 (2 - s^4)^(-1/4).
double RootMeanIntegral(double a, double b, int steps);

}  // namespace lumavert::testing
