// Geometry of the beam mesh shared by the wave-optics kernels and the elements.
//
// Lengths are in wavelengths of the medium. Pixel (j, k) of the NMAX x NMAY corner sits at
// MESH::X(j) = (j-NMAXH-1)*DX, MESH::Y(k) = (k-NMAYH-1)*DY, on whichever mesh (real or
// reciprocal) the arrays currently hold; nothing here depends on which one it is. Phases handed
// to CyclePhaseFactor are in cycles, not radians.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/engine_state.h"

namespace lumavert {

// The array holds the NMAX x NMAY corner of the mesh.
inline bool CornerFits(const ComplexArray& a, const MESH& mesh) {
  return a.rows() >= mesh.NMAX && a.cols() >= mesh.NMAY;
}

// The NMAX x NMAY corner of `from` into `to`; the rest of `to` keeps what it held. Both arrays
// must hold the corner.
void CopyMeshCorner(const ComplexArray& from, ComplexArray& to, const MESH& mesh);

// The whole of `from` into `to`, or the mesh corner when the two arrays differ in size.
void CopyBeamArray(const ComplexArray& from, ComplexArray& to, const MESH& mesh);

// The index, counted from 1 and not held to the mesh, of the pixel nearest `at` on an axis of
// spacing `spacing` whose origin is pixel half + 1.
inline double NearestIndex(float at, float spacing, int half) {
  return std::round(double{at} / spacing) + half + 1;
}

// How many of the mesh's X and of its Y positions a set of mesh points spans, counted up to 2. A
// beam, or an aperture that passes it, needs two along every axis on which the mesh has more than
// one point: at a single X (or Y) the mesh samples none of its width, and every later step would
// carry one pixel's light, not the beam's.
struct MeshSpan {
  int xs = 0;
  int ys = 0;
};

struct NarrowAxes {
  bool x = false;
  bool y = false;
  bool any() const { return x || y; }
};

NarrowAxes NarrowAlong(const MESH& mesh, const MeshSpan& spread);

// The mesh points of an aperture about (cx, cy) that holds the offsets (x, y) from its centre for
// which within(x, y) is true: the row and the column nearest the centre (held to the mesh's
// edges) hold the widest chords of a convex aperture.
MeshSpan ApertureSpan(const MESH& mesh, float cx, float cy,
                      const std::function<bool(float x, float y)>& within);

// The polar angle of (x, y) in radians, in (-pi, pi]; 0 at the origin.
float PhaseAngle(float x, float y);

// Where a point falls between four pixels, for bilinear interpolation. I, J are the lower pixel,
// I1, J1 its neighbours (NMAX -> 1 and NMAY -> 1 wrap around, the mesh being periodic) and
// FX, FY the fractions of the way to them.
struct MeshLocation {
  int I = 0, J = 0, I1 = 0, J1 = 0;
  float FX = 0, FY = 0;
};

// One axis of LocateOnMesh: the pixel below x on an axis of `count` pixels with spacing
// `spacing`, the origin at pixel half+1: t = x/spacing, lower pixel trunc(t) (one less for
// negative x) shifted to the origin pixel, the pixel just beyond either edge folded onto the last
// one. Nothing off the axis.
struct AxisLocation {
  int lower = 0, upper = 0;
  float fraction = 0;
};
// Inline, as InterpolateOnMesh: the plane-wave passes locate several samples for every pixel.
inline std::optional<AxisLocation> LocateOnAxis(float x, float spacing, int half, int count) {
  if (count < 1 || !(spacing > 0.0f)) return std::nullopt;
  const float t = x / spacing;
  // Far off the mesh (or NaN): refuse before the truncation could overflow an int.
  if (!(std::fabs(t) <= static_cast<float>(count) + 2.0f)) return std::nullopt;
  int start = static_cast<int>(t);
  if (x < 0.0f) --start;
  AxisLocation axis;
  axis.fraction = t - static_cast<float>(start);
  axis.lower = start + half + 1;
  if (axis.lower < 0 || axis.lower > count) return std::nullopt;
  if (axis.lower == 0) axis.lower = count;
  axis.upper = axis.lower == count ? 1 : axis.lower + 1;
  return axis;
}

// The pixels around (x, y), or nothing when the point lies off the mesh. Accepted along X is
// -(NMAXH+1)*DX < x < (NMAX-NMAXH)*DX, likewise along Y. A mesh without points or with a spacing
// that is not positive holds no point.
inline std::optional<MeshLocation> LocateOnMesh(const MESH& mesh, float x, float y) {
  const auto alongX = LocateOnAxis(x, mesh.DX, mesh.NMAXH, mesh.NMAX);
  if (!alongX) return std::nullopt;
  const auto alongY = LocateOnAxis(y, mesh.DY, mesh.NMAYH, mesh.NMAY);
  if (!alongY) return std::nullopt;
  return MeshLocation{alongX->lower, alongY->lower,    alongX->upper,
                      alongY->upper, alongX->fraction, alongY->fraction};
}

// (1-FX)(1-FY) B(I,J) + FX(1-FY) B(I1,J) + (1-FX) FY B(I,J1) + FX FY B(I1,J1).
// Inline: it runs once or twice for every pixel of the resampling passes.
inline Complex InterpolateOnMesh(const ComplexArray& b, const MeshLocation& at) {
  const float gx = 1.0f - at.FX;
  const float gy = 1.0f - at.FY;
  return gx * (gy * b(at.I, at.J) + at.FY * b(at.I, at.J1)) +
         at.FX * (gy * b(at.I1, at.J) + at.FY * b(at.I1, at.J1));
}

// P - trunc(P): the part of a phase in cycles that matters, with the sign of P, so that whole
// thousands of cycles do not swamp the fraction once it is taken to single precision.
double ReduceToOneCycle(double cycles);

// exp(i 2 pi P) for a phase P in cycles: reduced to one cycle in double precision, the
// exponential itself in single precision.
Complex CyclePhaseFactor(double cycles);

// Whether the mesh's edge cuts the field of the present components (null: absent): more than
// 1e-10 of its power lies on the mesh's outermost rows and columns, summed in one order whatever
// the threads. A step that changes the field's spectrum at all (the directions past the plane it
// drops, a response or an obliquity that changes across the spectrum) spreads the light of that
// cut on either side of it, and on a mesh of the field's own length the part beyond the edge
// comes round to the opposite one: such a field is landed on a longer mesh along both axes. A
// beam three 1/e radii inside the edge holds less than 1e-8 of its power there.
bool FieldCutByMeshEdge(const MESH& mesh, const ComplexArray* x, const ComplexArray* y);

// Along which axes the mesh's edge cuts the field, as FieldCutByMeshEdge judges it: X where more
// than 1e-10 of its power lies on the mesh's first and last columns, Y on its first and last rows.
// The light of a cut spreads across the edge that cuts it: a beam the left edge cuts sends it
// along X, and the band-limited tail of its spectrum's sharp ends lies along X alone.
std::array<bool, 2> FieldCutAlongAxes(const MESH& mesh, const ComplexArray* x,
                                      const ComplexArray* y);

// How many pixels from the mesh's edge FieldNearMeshEdge looks for light.
inline constexpr int kNearEdgePixels = 16;

// Whether more than 1e-10 of the field's power lies within kNearEdgePixels of the mesh's edge. A
// sharp field there (a uniform disc's rim) holds nothing on the samples beyond it, but its
// band-limited tail reaches past the edge, and a step that changes the spectrum (a response that
// changes across the directions) lays that tail on the samples: on a mesh of the field's own
// length the part beyond the edge comes round to the opposite one. A disc of radius 9.6 six
// pixels of 0.6 wavelength from the edge, reflected by glass at normal incidence and moved by three
// pixels towards the edge, moved its centroid by 0.0068 pixel less and its second moment by 0.5 %
// where the exact band-limited sum gives 0.0014 and 0.02 %.
bool FieldNearMeshEdge(const MESH& mesh, const ComplexArray* x, const ComplexArray* y);

// How far in from the band's edge, as a share of its half width along each axis,
// SpectrumNearBandEdge looks for light.
inline constexpr double kBandEdgeShare = 0.25;

// Whether more than 1e-6 of the spectrum's power (on the spectral mesh `spectral`, as
// FourierTransformBeam leaves it, its zero direction at NMAXH+1, NMAYH+1) lies in the outer
// kBandEdgeShare of the band along either axis: a sharp field (a uniform disc's rim, a cut)
// whose band-limited tail reaches far from it wherever it lies. A step that changes the spectrum
// lays that tail on the samples, and on a mesh of the field's own length the part beyond the edge
// comes round to the opposite one by an amount that depends on how far the field lies from the
// edge: a field so sharp is landed on a longer mesh wherever it lies, so that a scene and its twin
// moved across the mesh are computed alike (a disc of radius 9.6 at 15.6 pixels from the edge
// and its twin at 31 pixels, on their own mesh through a grating at normal incidence, parted by
// 0.35 % in the second moment; both on a mesh 1.78 times as long, by 0.002 %). A Gaussian of ten
// pixels' radius holds 1e-32 there, one of two pixels 4e-6, a disc of 16 pixels 1e-2.
bool SpectrumNearBandEdge(const MESH& spectral, const ComplexArray* x, const ComplexArray* y);

// SpectrumNearBandEdge of the field on the real mesh `mesh` (the components BEAMST flags),
// transformed on copies; false where the transform cannot be had.
bool FieldNearBandEdge(const MESH& mesh, const BEAMST& beamst, const ComplexArray& x,
                       const ComplexArray& y);

// How many half lengths more the landing mesh of a field the mesh's edge cuts is given where its
// new spectrum ends sharply inside the band (the cone of directions a refraction or a tilt
// carries): that edge sends the cut's light out in a tail whose amplitude falls off only as the
// distance, and a periodic mesh sums the tails of all its images into a floor over the whole
// mesh, as the inverse of the mesh's length. A mesh 4.75 times as long keeps it below 1e-5 of a
// beam cut at its 1/e radius, where one 1.75 times as long left 5e-5 (TM light into glass on a
// mesh of half a wavelength). A distance after the element does the same with the light of the
// band's own edge, which it spreads past where that direction lands.
inline constexpr double kConeEdgeMargin = 6;

// The margin of a field the mesh's edge cuts along one axis only, taken along that axis alone: in
// about as many points as kConeEdgeMargin along both, a floor some ten times lower. GRAT T at 40
// degrees of a beam w 12 px the left edge cuts a third of a radius from its centre, on 160 x 96
// points of half a wavelength: carried 24 wavelengths, 2.97e-4 of its power on the far side with
// the margin along both axes (784 x 480 landing points), 2.05e-4 with this one along X alone,
// where the exact band-limited sum leaves 2.05e-4; carried none, 1.11e-4 and 1.5e-5. Cut half a
// radius from its centre: 1.59e-4 and 9.56e-5 (exact 9.52e-5); carried none, 7.0e-5 and 9.1e-6
// (exact 8.0e-6).
inline constexpr double kOneAxisConeEdgeMargin = 22;

}  // namespace lumavert
