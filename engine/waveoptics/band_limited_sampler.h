// A field's plane-wave spectrum taken anywhere between its samples, as exactly as the field's own
// samples define it:
//   A^(u, v) = DX*DY * sum A(x, y) exp(-2 pi i (u x + v y))
// over the pixels of the real mesh, at any (u, v), not only at the reciprocal mesh's samples. A
// transmitted, turned or far-field spectrum is taken there.
//
// A short kernel between the spectrum's own samples cannot do it: a beam centred at x0 carries a
// phase ramp of 2 pi x0/LMAX per spectral sample, and the light near the mesh's edge one of
// nearly half a turn, where an eight-tap windowed sinc passes it with a gain or loss of a percent
// or more. So the spectrum is sampled twice as finely, from the field padded with zeros to twice
// the mesh's lengths, and taken between those samples by a Kaiser-Bessel kernel of eight taps per
// axis, the field having been divided first by the kernel's own transform: what the kernel would
// weight is weighted back, and the light of the mesh's periodic copies, which the padding has put
// one mesh length away, falls where the kernel's transform is below 1e-7 of its peak. Light
// anywhere on the mesh is taken to a few parts in ten million of the beam's peak spectrum (the
// rounding of single precision), centred or not, one beam or several. Only the lines of the finer
// spectrum that hold light are transformed along Y, and a point whose taps meet none of them
// reads 0 without a sum: a beam's spectrum usually covers a small part of its mesh.
//
// Lengths are in wavelengths of the medium; (u, v) are spatial frequencies in cycles per
// wavelength, the direction cosines. Pixel (j, k) of the real mesh sits at ((j-NMAXH-1)*DX,
// (k-NMAYH-1)*DY) as everywhere in the engine.
#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/windowed_sinc_sample.h"

namespace lumavert {

// How far from a sample, in pixels, a point taken from a band-limited spectrum still counts as
// lying on it, so that the nearest sample itself is taken: above the rounding of the traced
// directions on meshes of up to some ten thousand pixels across, where a reflection or normal
// incidence puts every point. The nearest sample is the spectrum a fraction f of a pixel away,
// which turns a plane wave's phase by at most pi f and keeps its power; a bilinear value there
// would miss up to 2f of the amplitude of light near the mesh's edge, which the phase ramp across
// the spectrum turns by half a cycle per sample. Anything farther is taken exactly. (A mapping
// that drifts slowly across the samples, as a far field does near its axis, would move the power
// of the points it takes this way by about f of theirs: the far field takes every lit point
// exactly.)
inline constexpr float kOnBandLimitedSample = 1e-3f;

inline bool OnBandLimitedSampleLine(float fraction) {
  return fraction <= kOnBandLimitedSample || fraction >= 1.0f - kOnBandLimitedSample;
}

// The sample of `a` nearest to the point `at`.
inline Complex NearestOnMesh(const ComplexArray& a, const MeshLocation& at) {
  return a(at.FX < 0.5f ? at.I : at.I1, at.FY < 0.5f ? at.J : at.J1);
}

// The points of a mesh of the same spacing on which a field whose light lands up to `reach` times
// the half length of a mesh of n points from its centre is transformed back without the light
// beyond the mesh coming round onto it: n when reach is at most 1, else enough for reach + 2.5
// half lengths (the light of directions near the plane lands farther still, thinly), an even count
// of factors 2, 3, 5 and 7, which the transforms take fast.
int LandingMeshPoints(int n, double reach);

// The least even count of points from `least` on with no prime factor beyond 7.
int FastTransformPoints(int least);

// How far, in half lengths of the mesh along the plane's axis `axis` (0: X', 1: Y'), light from
// the corners of a mesh of lengths lx, ly lands on a plane through its centre: carried along the
// mesh's Z onto the surface through the centre of normal `normal`, then along `direction` onto the
// plane of axes `axes` (X', Y', Z'), all in the mesh's frame. A tilt is the plane as its own
// surface; a refracting surface carries the light on along the refracted axis. As
// LandingMeshPoints takes it; 1 where the light cannot reach the plane.
using Axis3 = std::array<double, 3>;
double LandingReach(double lx, double ly, const Axis3& normal, const Axis3& direction,
                    const std::array<Axis3, 3>& axes, int axis);

// The linear map under LandingReach: the mesh's point (x, y) lands at (m[0] x + m[1] y,
// m[2] x + m[3] y) along the plane's X', Y', in the mesh's lengths; nothing where the light cannot
// reach the plane or the map cannot be undone.
using LandingMatrix = std::array<double, 4>;
std::optional<LandingMatrix> LandingMap(const Axis3& normal, const Axis3& direction,
                                        const std::array<Axis3, 3>& axes);

// The mesh's corners carried along its Z onto the surface through its centre of normal `normal`,
// in the frame `axes` (X', Y', Z') of a plane through the same centre: where the light of the
// corners leaves for that plane, and at what height above it. Nothing where the surface holds
// the mesh's Z.
using LandingCorners = std::array<Axis3, 4>;
std::optional<LandingCorners> CornersOnSurface(double lx, double ly, const Axis3& normal,
                                               const std::array<Axis3, 3>& axes);

// How far, in half lengths of the mesh (lx/2, ly/2) along X' and Y', the light of the spectrum
// in sx, sy (on the spectral mesh `spectral` of the plane's mesh) lands from `corners`: each plane
// wave (u, v, w) leaving a corner at height h above the plane crosses it h (u, v)/w farther on, so
// that the directions near the plane, which an obliquity weights up, land far away. The reach is
// the farthest landing but for the plane waves that hold `share` of the power, to a twentieth of
// a half length. A mesh that holds the light up to that reach brings none of the rest round onto
// the part kept but what lands beyond it. `carried` moves each plane wave on as a propagation
// after the plane does: by distance (t - quadratic s) in the lengths of lx, ly, where t = u/w
// (v/w) and s = u (v), `quadratic` the share of a paraxial step that a chirp takes instead (the
// extended Fresnel regime), 0 for the whole step. A reach above kSpectrumReachLimit half lengths
// means only that the light lands farther than that.
inline constexpr double kSpectrumReachLimit = 64;
struct CarriedStep {
  double distance = 0;
  double quadratic = 0;
};
std::array<double, 2> SpectrumReach(const MESH& spectral, const ComplexArray& sx,
                                    const ComplexArray& sy, const LandingCorners& corners,
                                    double lx, double ly, double share,
                                    const CarriedStep& carried = {});

// The points of LandingMeshPoints for a mesh that holds light up to `reach` half lengths from its
// centre without bringing any round onto the central mesh of n points: LandingMeshPoints's own
// margin for the light beyond its reach is 1.5 half lengths.
int HoldingMeshPoints(int n, double reach);

// How far, in half lengths of a mesh of n points, a mesh of `points` points of the same spacing
// holds light without bringing any round onto the central n (as HoldingMeshPoints counts them);
// kNoReach when it is no longer, and so brings round whatever leaves the n.
inline constexpr double kNoReach = 1e30;
double HeldReach(int n, int points);

// Clears the plane waves of the spectrum in sx, sy (on the spectral mesh `spectral`) whose light,
// from the farthest of `corners` (as SpectrumReach takes them), lands beyond `reach` half lengths
// of a mesh of lengths lx, ly along X' or Y'. A mesh that holds light up to `reach` brings theirs
// round onto the part kept; the part that lands on it comes from a strip about its centre that
// narrows as they near the plane. SpectrumReach bounds their power by its share of the spectrum
// it measured, but not on a finer spectral mesh, whose samples come nearer the plane, where the
// obliquity weights them up without limit: one plane wave within a degree of it can carry a
// hundred times the peak's power.
void DropLightBeyondReach(const MESH& spectral, ComplexArray& sx, ComplexArray& sy,
                          const LandingCorners& corners, double lx, double ly,
                          const std::array<double, 2>& reach);

// Whether light of the real mesh `mesh`, carried by `map`, lands along axis `axis` (0: X', 1: Y')
// beyond the pixels of a mesh of the same lengths and points on the plane: past its last pixel,
// say, where a mirror sends the first column, which lies half a pixel farther from the centre
// than the last. A spectrum of such light, transformed back on the mesh, brings it round to the
// opposite edge.
bool LandsBeyondThePixels(const MESH& mesh, const LandingMatrix& map, int axis);

// Makes x, y arrays of nx x ny samples for a landing mesh, keeping them as they are when they
// have that shape: their user writes every sample before reading it. False when the memory
// cannot be had.
bool LandingArrays(int nx, int ny, ComplexArray& x, ComplexArray& y);

// Takes the spectrum in sx, sy, on ReciprocalMesh(extended), back to space, and keeps in ax, ay
// the part on `mesh`, a mesh of the same spacing centred on the longer `extended`: the light that
// lands beyond the mesh stays beyond it instead of coming back round at the opposite edge. Only
// the lines along Y that hold light are transformed, and along X only those of the mesh kept; sx
// and sy are left as scratch. False when a transform refused.
bool LandOnMesh(const MESH& extended, const MESH& mesh, ComplexArray& sx, ComplexArray& sy,
                ComplexArray& ax, ComplexArray& ay);

// Copies into ax, ay the part of sx, sy (a field on the real mesh `extended`) that lies on `mesh`,
// a mesh of the same spacing centred on it.
void KeepCentre(const MESH& extended, const MESH& mesh, const ComplexArray& sx,
                const ComplexArray& sy, ComplexArray& ax, ComplexArray& ay);

// Transforms along Y, in direction dir and with every sample multiplied by weight, the lines of
// `a` (ny samples each, leading dimension a.rows()) whose lit[j] is set, j = 1 .. lit.size() - 1,
// run by run of neighbouring lines; the others are left as they are. False as
// TransformCornerLines.
bool TransformLitLinesAlongY(ComplexArray& a, int ny, const std::vector<unsigned char>& lit,
                             int dir, double weight);

// The factor f with y = f x at every sample of the nmax x nmay corner, to a millionth of the
// brightest sample's amplitude (a linearly polarized beam's two components): nothing where there
// is none or x is dark. The same factor whatever the thread count.
std::optional<Complex> ProportionalComponents(int nmax, int nmay, const ComplexArray& x,
                                              const ComplexArray& y);

// The samples j0 .. j1, k0 .. k1 of a mesh (1-based, inclusive).
struct SampleBox {
  int j0 = 1, j1 = 0, k0 = 1, k1 = 0;
  bool Empty() const { return j0 > j1 || k0 > k1; }
};

// ProportionalComponents over the samples of `box` alone.
std::optional<Complex> ProportionalComponents(const SampleBox& box, const ComplexArray& x,
                                              const ComplexArray& y);

class BandLimitedSpectrum {
 public:
  BandLimitedSpectrum() = default;
  // With the work arrays kept in `work` (the engine's SpectrumWork::fine), taken for the
  // spectrum's life and handed back at its end: only what the last use wrote beyond the field's
  // block is cleared, instead of a fresh array of four times the mesh on every call.
  explicit BandLimitedSpectrum(FineSpectrumWork* work);
  ~BandLimitedSpectrum();
  BandLimitedSpectrum(const BandLimitedSpectrum&) = delete;
  BandLimitedSpectrum& operator=(const BandLimitedSpectrum&) = delete;

  // From the field on the real mesh `mesh` (a null component is absent and reads 0). False when
  // the memory for the finer spectrum or the transforms cannot be had, or the mesh holds no
  // points.
  bool FromField(const MESH& mesh, const ComplexArray* x, const ComplexArray* y);

  // From the spectrum on the reciprocal mesh `spectral`, as FourierTransformBeam leaves it: the
  // field is taken back first. False as FromField.
  bool FromSpectrum(const MESH& spectral, const ComplexArray* x, const ComplexArray* y);

  // The spectrum of both components at (u, v) (0 for an absent one). The spectrum repeats with
  // the reciprocal mesh's lengths, as the samples' spectrum does. Before the spectrum is made, 0,
  // and Wanted() turns true: a pass that meets points between the samples can make it then and
  // go again, and one that meets none (a reflection, normal incidence) never pays for it.
  std::array<Complex, 2> At(double u, double v) const;

  // At for `count` points given as the pixels below them on the reciprocal mesh and the fractions
  // of the way to the next ones (as LocateOnMesh gives them), up to kMaxSincPoints at once.
  void AtPoints(int count, const SincPoint* points, std::array<Complex, 2>* samples) const;

  // The span of (u, v) outside which At reads 0 (its taps meet no line that holds light), as
  // {uLow, uHigh, vLow, vHigh}; nothing when the light lies on the finer spectrum's edge, whose
  // taps come round from the far side, or the spectrum is not made.
  std::optional<std::array<double, 4>> LitSpan() const;

  bool Holds() const { return nx_ > 0; }
  bool Wanted() const { return wanted_.load(std::memory_order_relaxed); }
  bool XOn() const { return xOn_; }
  bool YOn() const { return yOn_ || share_.has_value(); }

 private:
  bool Prepare(int nmax, int nmay, const ComplexArray* x, const ComplexArray* y);
  // y, or null where it is x times one factor (ProportionalComponents), which share_ then keeps
  // and At applies to the first component's value: one finer spectrum serves both.
  const ComplexArray* ShareComponents(int nmax, int nmay, const ComplexArray* x,
                                      const ComplexArray* y);
  bool Finish(double weight);
  std::array<Complex, 2> AtFine(double tx, double ty) const;

  // The coarse mesh's points and the finer spectrum's (twice as many along each axis), and the
  // reciprocal spacings of the coarse spectrum.
  int nmax_ = 0, nmay_ = 0, nx_ = 0, ny_ = 0;
  double du_ = 0, dv_ = 0;
  bool xOn_ = false, yOn_ = false;
  // The finer spectra (work_.x, work_.y) and the lines of the finer spectrum along Y (one per
  // finer u) that hold light (work_.lit): the others hold less than 1e-13 of the brightest one's
  // power, are left untransformed and read as 0.
  FineSpectrumWork work_;
  FineSpectrumWork* home_ = nullptr;
  // The lines across Y (one per finer v) that hold light, both components together, after the
  // transform along Y: a point whose taps meet none of them reads 0 as one whose taps meet no lit
  // line along Y does. And the first and last lit finer line along each axis.
  std::vector<unsigned char> rowsLit_;
  std::optional<Complex> share_;
  int firstX_ = 0, lastX_ = 0, firstY_ = 0, lastY_ = 0;
  // Whether each finer array (x, y) was made afresh by Prepare, its block still all 0.
  bool blockZero_[2] = {false, false};
  mutable std::atomic<bool> wanted_{false};
};

// A field taken anywhere between its samples, as exactly as its samples define it: the value at
// (x, y) of the band-limited field whose samples they are, the sum over its plane-wave spectrum.
// A mapping that reads a field at points between its samples (a lens's pupil mapping) keeps with
// it the power of a field whose spectrum fills its mesh's band, as a sharp-edged or masked beam's
// does, where bilinear weights lose up to a percent of it at the edges. It is BandLimitedSpectrum
// with the roles of the field and its spectrum exchanged: the field on a mesh twice as fine along
// each axis, divided by the kernel's transform, read by the same eight by eight taps. Only what
// holds light is made and kept: the field's rows, its spectrum's lines and the finer field's rows
// above 1e-13 of the brightest one's power (the rest reads 0), each kept whole and packed, so that
// a beam's usual small share of its mesh costs the transforms and memory of that share. One finer
// field serves both components where one is the other times a factor.
class BandLimitedField {
 public:
  // From the field on `mesh` (a null component is absent and reads 0). The samples are read
  // again by At, so `x` and `y` must stay as they are while it is used. False when the memory or
  // a transform cannot be had, or the mesh holds no points.
  bool FromField(const MESH& mesh, const ComplexArray* x, const ComplexArray* y);
  // The same for a field that holds light only within the samples of `light`: the rest are not
  // looked at, and must be 0.
  bool FromField(const MESH& mesh, const ComplexArray* x, const ComplexArray* y,
                 const SampleBox& light);

  // Both components at (x, y): the sample itself where the point lies on a sample along both axes
  // (within kOnBandLimitedSample of a pixel), 0 beyond the mesh's pixels (half a pixel beyond
  // its outermost samples), the band-limited value elsewhere. The outermost pixels are read whole:
  // a beam the mesh's edge cuts keeps the light of its last column where a mapping moves the
  // reads a hair beyond it, as a lens's pupil mapping does off its axis.
  std::array<Complex, 2> At(double x, double y) const;

  // At, but the band-limited value also within kOnBandLimitedSample of a sample: for a mapping
  // that drifts slowly off the samples about a centre (a converging beam's pupil read at x/w),
  // whose points near the centre the nearest samples would all move inwards, gaining power.
  std::array<Complex, 2> AtBetween(double x, double y) const;

 private:
  bool Spans(double x, double y) const;
  // Lays the lit finer rows `litFine` of component c from `lines` (the finer field along Y of
  // each lit u, litU) and transforms them along X, keeping finer columns from .. to of each in
  // rows_[c] and the lit ones' span. A span too short for the light leaves rows_[c] empty (the
  // caller lays whole rows then). `spare`, an array whose samples are no longer needed, serves as
  // the buffer of the batches where it is large enough. False when the memory or a transform
  // cannot be had.
  bool FinerRows(int c, const std::vector<int>& litU, const std::vector<int>& litFine,
                 const ComplexArray& lines, int offX, int from, int to, ComplexArray& spare);
  // The band-limited value from the finer field's taps, at a point the mesh spans.
  std::array<Complex, 2> Between(double x, double y) const;

  MESH mesh_;
  const ComplexArray* x_ = nullptr;
  const ComplexArray* y_ = nullptr;
  // The finer mesh's points, and per component the finer field's lit rows, each a whole line of
  // nx_ samples: rows_[c] is nx_ x (lit rows), rowOf_[p] the packed column of finer row p (-1:
  // dark, reads 0). firstX_ .. lastX_: the finer columns that hold light in any row.
  int nx_ = 0, ny_ = 0;
  ComplexArray rows_[2];
  std::vector<int> rowOf_[2];
  // The finer column that each kept row of rows_[c] starts with: 1, or where only the span about
  // the light is kept, the span's first.
  int spanFrom_[2] = {1, 1};
  // firstRow_ .. lastRow_: the finer rows that hold light. A component without light has a span
  // that no point meets.
  int firstX_[2] = {9, 9}, lastX_[2] = {8, 8}, firstRow_[2] = {9, 9}, lastRow_[2] = {8, 8};
  bool built_[2] = {false, false};
  std::optional<Complex> share_;
};

// A field taken between its samples along one axis only, on the samples of the other: the value
// at (x_j, y) (or (x, y_k)) of the band-limited field whose samples these are, which is the
// band-limited line through the samples of row j (column k) along the read axis. It is
// BandLimitedField made along that axis alone: a finer field of twice the points along it, the
// same Kaiser-Bessel kernel of eight taps, and the taps' pixels and weights taken once for a
// whole line of reads at one height, so that a read costs eight products where BandLimitedField
// pays sixty-four and a finer field of four times the mesh.
class BandLimitedLines {
 public:
  // The taps of the reads at one coordinate along the read axis: none outside the span of the
  // mesh's samples (the reads are 0), the sample itself within kOnBandLimitedSample of one.
  struct Taps {
    int count = 0;  // 0: outside; 1: on the sample pixel[0]; else eight
    int pixel[8] = {};
    float weight[8] = {};
  };

  // From the field on `mesh` (a null component is absent and reads 0), read between its samples
  // along Y (alongY) or along X. The samples are read again, so `x` and `y` must stay as they are
  // while it is used. False when the memory or a transform cannot be had.
  bool FromField(const MESH& mesh, const ComplexArray* x, const ComplexArray* y, bool alongY);

  // The taps at `t` (a length along the read axis, the mesh centre at 0).
  Taps TapsAt(double t) const;

  // Both components at the sample `line` of the other axis (j for reads along Y, k along X).
  std::array<Complex, 2> At(const Taps& taps, int line) const;

 private:
  MESH mesh_;
  bool alongY_ = true;
  int fine_ = 0;
  const ComplexArray* x_ = nullptr;
  const ComplexArray* y_ = nullptr;
  ComplexArray fx_, fy_;
  // As BandLimitedSpectrum shares one finer field between proportional components.
  std::optional<Complex> share_;
};

}  // namespace lumavert
