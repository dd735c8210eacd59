// The output-driven pass over the plane-wave spectrum that the elements acting on plane waves
// share (the multilayer stack, and the grating and flat mirror in the same way): the beam is
// transformed into its spectrum, each pixel of the emergent spectrum asks the element which
// incident plane wave feeds it and with what field, the emergent spectrum replaces the beam on a
// mesh rescaled to the emergent environment, and the beam is propagated or transformed back.
//
// Lengths are in wavelengths of the medium. On the spectral mesh pixel (j, k) is the direction
// (u, v) with direction cosines in the environment of that mesh; the emergent mesh is scaled by
// NVIRON/NEMERG so that its (u, v) are direction cosines in the emergent environment. AZ and WRKY
// hold the emergent spectrum while AX, AY still hold the incident one.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/parallel_for.h"
#include "engine/platform/vector_lanes.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/windowed_sinc_sample.h"

namespace lumavert {

// The incident field of one plane wave: samples of AX and AY at (Sx, Sy), each 0 when its
// component is absent.
struct IncidentSample {
  Complex ex, ey;
};

// The band of a spectral mesh of length `length` (LMAX or LMAY) and `count` samples along an
// axis, as twice the largest |u| a plane wave may have and still fetch its light there: the
// Nyquist line u = +-length/2 is inside, up to the rounding of the traced directions
// (kOnBandLimitedSample of a pixel). An even mesh holds that line once, as its first sample at
// -length/2, and the spectrum's period puts the same sample at +length/2: a reflection, which
// fetches the plane wave of -u for the pixel u, takes it there. Leaving it out loses the
// Nyquist row and column, which a sharp edge centred on a sample fills (a tenth of a percent of a
// disc of eight pixels' radius).
//
// With `pastEdge` (FoldsPastTheBand) the band reaches a sample further on either side, whose
// light is the period's other end: an element that shifts the spectrum by less than a sample (a
// stack or a grating turned by a degree, whose emergent band fetches from -u_N + d to u_N + d)
// then fetches every sample of the period once, and no emergent line is left dark. Such a line
// laid a plane wave's fringe of a cut beam's light over the whole mesh (1.4e-5 of its power
// beyond the footprint).
inline float SpectralBand(float length, int count, bool pastEdge = false) {
  const float reach = (pastEdge ? 1.0f : 0.0f) + kOnBandLimitedSample;
  return length * (1.0f + 2.0f * reach / static_cast<float>(std::max(count, 1)));
}

// u on or past the band's edge at +length/2 taken a period lower, from -length/2 on, where the
// mesh holds those samples; every other u as it is (past -length/2 the mesh's location wraps
// round to its last sample of itself). On or past the edge is judged on the quotient the mesh's
// location is worked out from, u/spacing against count/2 (LocateOnAxis): 2u against the length,
// rounded apart from it, left a point on the edge past the last sample and off the mesh.
inline float FoldOntoMesh(float u, float length, float spacing, int count) {
  return u / spacing >= 0.5f * static_cast<float>(count) ? u - length : u;
}

// FoldOntoMesh for points in lanes, given the quotients u/spacing (or u times 1/spacing) that
// their locations are worked out from.
template <class F>
F FoldOntoMeshLanes(F u, F quotient, float length, int count) {
  const F edge = Lanes<F>::Broadcast(0.5f * static_cast<float>(count));
  return u - Select<F>(quotient >= edge, Lanes<F>::Broadcast(length), F{});
}

// Whether the band may reach a sample past the Nyquist line along X and along Y (SpectralBand's
// pastEdge): whether the emergent mesh's outermost samples along that axis, carried back through
// a surface of normal `normal` (in the incident frame) that refracts from NVIRON into nemerg or
// reflects, fetch from a range of the incident spectrum shorter than its period by half a sample
// and reaching less than a sample past either edge of the band. A
// wider range (a stack turned by 30 degrees stretches the band) reaches past both edges, and
// folding it would fetch a sample twice; a shift by more than a sample leaves the band dark past
// its edge, where one folded sample alone would be a bright line. context.mesh is the incident
// spectral mesh.
std::array<bool, 2> FoldsPastTheBand(const EngineContext& context, float nemerg, bool reflection,
                                     const std::array<float, 3>& normal,
                                     const std::array<std::array<float, 3>, 3>& emergentAxes);

// Along which axes, X (first) and Y, the emergent spectrum, taken as periodic, is broken at its
// band's edge: the emergent mesh's outermost samples along that axis, carried back through the
// surface (as FoldsPastTheBand carries them), fetch from other than the incident band's outermost
// samples (within a quarter of a sample, or mirrored). A stack or a grating turned by a few
// degrees, or a mirror off normal incidence, shifts and stretches the band so, folded or not: the
// two ends of the emergent band then hold light from two directions that are not one period apart,
// and the cut of a field the mesh's edge cuts, whose spectrum falls off only as the direction,
// sends its light out from that break in a tail that falls off only as the distance
// (LandingExtent). A beam the mesh's right edge cuts at 0.8 of its radius, on 99 x 96 points of 0.8
// wavelength through a grating at 3 degrees, left 1.64e-5 of its power 4.5 radii from it on a
// landing mesh 1.8 times as long, 5.1e-6 on one 2.75 times, 1.0e-6 on one 4.75 times and 1.4e-7 on
// one 7.75 times as long.
std::array<bool, 2> BandEdgeInsideAlong(const EngineContext& context, float nemerg, bool reflection,
                                        const std::array<float, 3>& normal,
                                        const std::array<std::array<float, 3>, 3>& emergentAxes);

// Sample of the incident spectrum, or nothing off the mesh. Given the band-limited spectrum
// (band_limited_sampler.h): the nearest sample where the point lies on the samples up to
// rounding, the band-limited spectrum, which takes light anywhere on the mesh exactly, between
// them. Without it: bilinear on the samples' lines, the windowed sinc of windowed_sinc_sample.h
// between them. A plain class rather than a
// std::function, and the pixel below a template parameter: both run for every emergent pixel (the
// sampler for every order of a grating), and inlined they cost a fraction of an indirect call.
class SpectrumSampler {
 public:
  SpectrumSampler(const MESH& mesh, const ComplexArray& ax, const ComplexArray& ay, bool on1,
                  bool on2, const BandLimitedSpectrum* fine = nullptr)
      : mesh_(mesh), ax_(ax), ay_(ay), on1_(on1), on2_(on2), fine_(fine) {}

  std::optional<IncidentSample> operator()(float sx, float sy) const {
    const auto at = LocateOnMesh(mesh_, FoldOntoMesh(sx, mesh_.LMAX, mesh_.DX, mesh_.NMAX),
                                 FoldOntoMesh(sy, mesh_.LMAY, mesh_.DY, mesh_.NMAY));
    if (!at) return std::nullopt;
    if (fine_ != nullptr) {
      if (OnBandLimitedSampleLine(at->FX) && OnBandLimitedSampleLine(at->FY)) {
        return IncidentSample{on1_ ? NearestOnMesh(ax_, *at) : Complex{},
                              on2_ ? NearestOnMesh(ay_, *at) : Complex{}};
      }
      const SincPoint point{at->I, at->FX, at->J, at->FY};
      std::array<Complex, 2> both;
      fine_->AtPoints(1, &point, &both);
      return IncidentSample{on1_ ? both[0] : Complex{}, on2_ ? both[1] : Complex{}};
    }
    if (OnSampleLine(at->FX) && OnSampleLine(at->FY)) {
      return IncidentSample{on1_ ? InterpolateOnMesh(ax_, *at) : Complex{},
                            on2_ ? InterpolateOnMesh(ay_, *at) : Complex{}};
    }
    const auto [ex, ey] = WindowedSincSample(on1_ ? &ax_ : nullptr, on2_ ? &ay_ : nullptr,
                                             mesh_.NMAX, mesh_.NMAY, at->I, at->FX, at->J, at->FY);
    return IncidentSample{ex, ey};
  }

  // What it samples, for a caller that locates several samples at once.
  const MESH& Mesh() const { return mesh_; }
  const ComplexArray& X() const { return ax_; }
  const ComplexArray& Y() const { return ay_; }
  bool XOn() const { return on1_; }
  bool YOn() const { return on2_; }
  // The band-limited spectrum taken between the samples, or null for the windowed sinc.
  const BandLimitedSpectrum* Fine() const { return fine_; }

 private:
  const MESH& mesh_;
  const ComplexArray& ax_;
  const ComplexArray& ay_;
  bool on1_, on2_;
  const BandLimitedSpectrum* fine_;
};

// Folds a stored curvature (with the aperture RA about the centroid), notes whether the mesh's
// edge cuts the field (SpectrumWork::edgeLit) and transforms the beam into its spectrum. False
// when the transform refused the mesh.
bool EnterSpectrum(EngineContext& context);

// EnterSpectrum, ending the run when the transform refuses the mesh.
void EnterSpectrumOrAbort(EngineContext& context);

// The emergent mesh of MapEmergentSpectrum (the incident one scaled by NVIRON/nemerg), with the
// columns of AZ and WRKY past the mesh's NMAY cleared; the mapping clears each column it fills.
MESH BeginEmergentSpectrum(EngineContext& context, float nemerg);

// Makes AZ, WRKY the beam: AX, AY, both present, on the emergent mesh, NVIRON := nemerg. AZ and
// WRKY are left holding whatever the exchange gives them (the incident spectrum).
void EndEmergentSpectrum(EngineContext& context, const MESH& emergent, float nemerg);

// Makes `fine` the band-limited spectrum of the incident spectrum in AX, AY (the present
// components), for the plane waves taken between its samples; ends the run when its memory cannot
// be had.
void MakeIncidentBandLimitedSpectrum(EngineContext& context, BandLimitedSpectrum& fine);

// The direction cosines of a row of the emergent mesh, u and w^2 = 1 - u^2 - v^2 and w, worked
// out over the whole row before its pixels are visited: the loop takes vector registers, the values
// are those of one pixel at a time.
struct EmergentRow {
  std::vector<float> u, w2, w;
};

// Calls visit(j, u, v, w) for the pixels of row k of the emergent mesh that are plane waves:
// (u, v) the pixel's direction cosines, w = sqrt(1 - u^2 - v^2) > 0. `row` is scratch space.
template <class Visit>
void VisitEmergentRow(const MESH& incident, const MESH& emergent, int k, EmergentRow& row,
                      const Visit& visit) {
  using L = Lanes<FloatLanes4>;
  const float v = static_cast<float>(k - incident.NMAYH - 1) * emergent.DY;
  if (!(v * v < 1.0f)) return;
  const int n = incident.NMAX;
  const std::size_t padded = static_cast<std::size_t>(n + L::kCount - 1) / L::kCount * L::kCount;
  row.u.resize(padded);
  row.w2.resize(padded);
  row.w.resize(padded);
  float* u = row.u.data();
  float* w2 = row.w2.data();
  float* w = row.w.data();
  const float v2 = v * v, du = emergent.DX;
  const int origin = incident.NMAXH + 1;
  for (int j = 1; j <= static_cast<int>(padded); ++j) {
    const float x = static_cast<float>(j - origin) * du;
    u[j - 1] = x;
    w2[j - 1] = 1.0f - x * x - v2;
  }
  // The roots of whole registers (a negative w^2 gives NaN there, and its pixel is left out).
  for (std::size_t i = 0; i < padded; i += L::kCount) {
    FloatLanes4 lanes;
    std::memcpy(&lanes, w2 + i, sizeof lanes);
    lanes = L::Sqrt(lanes);
    std::memcpy(w + i, &lanes, sizeof lanes);
  }
  for (int j = 1; j <= n; ++j) {
    if (!(w2[j - 1] > 0.0f) || !(w[j - 1] > 0.0f)) continue;
    visit(j, u[j - 1], v, w[j - 1]);
  }
}

// How far the spectral cell of the pixel (u, v), du x dv, reaches on either side of it along the
// radius sqrt(u^2 + v^2): the half width the mean of a factor that depends on that radius alone
// is taken over (GrazingCellFactor).
inline float CellRadialHalfWidth(float u, float v, float du, float dv) {
  const double rho = std::hypot(double{u}, double{v});
  if (!(rho > 0)) return 0.0f;
  return static_cast<float>(0.5 * (std::fabs(u) * du + std::fabs(v) * dv) / rho);
}

// The factor that turns 1/c at a pixel into the mean of 1/c over its spectral cell, for the
// longitudinal part of a plane wave's field, -(u Ex + v Ey)/c for a direction of cosine c: c is
// the square root of 1 - rho^2, which grows without bound where the cell meets the light cone.
// The emergent spectrum is read as samples of an integral over the directions, whose weight du dv
// each pixel takes: 1/c is integrable across the cone's edge (its mean over the radii rho - h to
// min(rho + h, 1) is (asin(min(rho + h, 1)) - asin(rho - h))/2h, the part of the cell past the
// cone holding no wave), but its value at a pixel a hair inside the cone is not that mean. A pixel
// whose cosine is 2.5e-3 (the landing mesh of a mirror at 11 degrees of a disc on a mesh of 0.6
// wavelength put one there) took 1/c = 400 where the cell's mean is 14: a single plane wave 1e-3 of
// the power over the whole emergent mesh. The mean is taken for the cells within three half
// widths of the cone (c^2 < 6 h), where 1/c curves most; farther in, the pixel keeps its 1/c, which
// differs from the mean by h^2 (1 + 2 rho^2)/(6 c^4) of it, at most 1.4 % of the longitudinal part
// at that line and falling as 1/c^4 (a coarse spectral mesh of a hundredth of a unit keeps 1/c
// to single precision beyond c = 0.7, and each wave its textbook reflection).
inline float GrazingCellFactor(float cosine, float halfWidth) {
  const double c = cosine, h = halfWidth;
  if (!(h > 0) || !(c > 0) || c * c >= 6 * h) return 1.0f;
  const double rho = std::sqrt(std::max(0.0, (1 - c) * (1 + c)));
  const double mean =
      (std::asin(std::min(rho + h, 1.0)) - std::asin(std::max(rho - h, 0.0))) / (2 * h);
  return static_cast<float>(mean * c);
}

// The factor that turns c^(-1/2) at a pixel into its mean over the pixel's spectral cell, where a
// plane wave of cosine c = sqrt(1 - rho^2) takes an amplitude that grows as c^(-1/2) towards the
// light cone (a refraction that keeps each wave's power along the normal, whose sqrt(c_in/c_out)
// meets the incident longitudinal part's 1/c): integrable across the cone's edge, but its value a
// hair inside it is not the cell's mean. With rho = sin(theta) and theta = pi/2 - phi^2 the mean
// over the radii rho - h to min(rho + h, 1), the part past the cone holding no wave, is the
// integral of 2 phi sqrt(sin(phi^2)) d phi over 2h, smooth enough for eight Gauss points. Taken
// for the cells within three half widths of the cone (c^2 < 6 h), as GrazingCellFactor.
inline float GrazingCellRootFactor(float cosine, float halfWidth) {
  const double c = cosine, h = halfWidth;
  if (!(h > 0) || !(c > 0) || c * c >= 6 * h) return 1.0f;
  const double rho = std::sqrt(std::max(0.0, (1 - c) * (1 + c)));
  const double halfPi = 1.5707963267948966;
  const double phiHigh = std::sqrt(halfPi - std::asin(std::max(rho - h, 0.0)));
  const double phiLow = std::sqrt(std::max(0.0, halfPi - std::asin(std::min(rho + h, 1.0))));
  static constexpr double kNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                       0.9602898564975363};
  static constexpr double kWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                         0.1012285362903763};
  const double mid = 0.5 * (phiHigh + phiLow), half = 0.5 * (phiHigh - phiLow);
  double integral = 0;
  for (int i = 0; i < 4; ++i) {
    for (const double side : {-1.0, 1.0}) {
      const double phi = mid + side * half * kNodes[i];
      integral += kWeights[i] * 2 * phi * std::sqrt(std::sin(phi * phi));
    }
  }
  integral *= half;
  return static_cast<float>(integral / (2 * h) * std::sqrt(c));
}

// Whether a reflection carries the Nyquist column (first) and row (second) of the incident
// spectral mesh onto the emergent one's (MapEmergentSpectrumInBatches then splits them between
// -u_N and +u_N, -v_N and +v_N): the plane wave k leaves as its mirror image k - 2 (k.N) N, and
// its emergent X'' (Y'') component is the incident u (v), or its negative, wherever the emergent
// axis is the mirror image of the incident X (Y), or its negative: X - 2 N_x N. So it is at
// normal incidence with the emergent axes along the incident ones, and off normal incidence for a
// normal in the XZ plane with the emergent frame the mirror image of the incident one (the
// reflected axis as Z'', Y'' along Y). `normal` need not be of unit length. Off normal incidence
// the two waves of a line answer differently as well (the cross terms odd in v, the longitudinal
// part): a uniform disc of radius 9.6 centred on 97 x 96 points of 0.6 wavelength, s-polarized,
// reflected by glass at 5 degrees laid a floor over the mesh from its Nyquist row (the row's
// waves at the light cone), 1.1 % of the reflected peak off the exact band-limited reflection,
// 0.29 % with the row split (the rest is the landing mesh's quadrature of the light cone).
inline std::array<bool, 2> NyquistOwnImage(bool reflection, const std::array<float, 3>& normal,
                                           const std::array<float, 3>& emergentX,
                                           const std::array<float, 3>& emergentY) {
  if (!reflection) return {false, false};
  const double n2 =
      double{normal[0]} * normal[0] + double{normal[1]} * normal[1] + double{normal[2]} * normal[2];
  if (!(n2 > 0)) return {false, false};
  const auto ownImage = [&](int axis, const std::array<float, 3>& emergent) {
    // The mirror image of the incident axis, against the emergent one.
    double along = emergent[axis];
    for (int i = 0; i < 3; ++i) along -= 2 * normal[axis] * normal[i] * emergent[i] / n2;
    return std::fabs(along) > 1 - 1e-6;
  };
  return {ownImage(0, emergentX), ownImage(1, emergentY)};
}

// Where the emergent light is to be left. Without inSpace: the emergent spectrum on the emergent
// mesh, for the caller's LeaveSpectrum. With it, the beam is left in space, or propagated as
// PROPZ asks, and the emergent mesh keeps the part of the light that lands on it, where it lands:
// a footprint the element lays across the mesh's edge does not come back round at the opposite
// edge, at the element's plane or after a distance. `map` carries the incident mesh's points onto
// the emergent plane (LandingMap, in the incident mesh's lengths), `reach` is how far the light
// of its corners lands, in half lengths of the mesh along X and Y (LandingReach), and `walk` the
// tangent of the angle between the element's axis and the emergent Z along X and Y, which a
// distance turns into a move across the mesh.
struct EmergentLanding {
  bool inSpace = false;
  std::array<double, 2> reach = {1, 1};
  LandingMatrix map = {1, 0, 0, 1};
  std::array<double, 2> walk = {0, 0};
  // Where the light of the incident mesh's corners leaves the surface (CornersOnSurface), for
  // the directions that land farther than the footprint.
  std::optional<LandingCorners> corners;
  // Whether the band of the incident spectrum reaches the cone of directions the element refracts
  // into the emergent medium, where its spectrum ends sharply (LandingExtent).
  bool coneInBand = false;
  // Whether the incident band's edge lands inside the emergent band (BandEdgeInsideAlong, along
  // either axis).
  bool bandEdgeInside = false;
  // Whether the element answers the plane waves at the band's two ends along X (first) and Y
  // differently, so that a sharp field's emergent spectrum, taken as periodic, breaks there
  // (ReflectedOffTheNormalAlong).
  std::array<bool, 2> responseBreaksAtBandEdge = {false, false};
  // Along which axes a refraction's emergent band fetches from other than the incident band's
  // two ends (BandEdgeInsideAlong): there the emergent spectrum of a sharp field breaks inside the
  // band, whatever the response, at the element's plane and over a distance alike.
  std::array<bool, 2> refractedBandBreaks = {false, false};
};

// Along which axes, X (first) and Y, a reflection meets its surface of normal `normal` (need not
// be of unit length) off normal incidence. The emergent band's two ends along such an axis fetch
// the incident band's two ends mirrored, but meet the surface at angles that differ by the band's
// width (a stack at 31 degrees on a mesh of 0.8 wavelength: at 31 - 39 and 31 + 39 degrees), so
// Fresnel's r differs there: the emergent spectrum of a sharp field (a uniform disc's rim), taken
// as periodic, breaks at the band's edge, and that break sends a tail over the whole plane whose
// amplitude falls off only as the distance. Along an axis the normal does not lean towards, the
// two ends meet the surface alike, as mirror images of each other.
inline std::array<bool, 2> ReflectedOffTheNormalAlong(bool reflection,
                                                      const std::array<float, 3>& normal) {
  if (!reflection) return {false, false};
  const double n2 =
      double{normal[0]} * normal[0] + double{normal[1]} * normal[1] + double{normal[2]} * normal[2];
  const auto leans = [&](int axis) { return n2 > 0 && normal[axis] * normal[axis] > 1e-12 * n2; };
  return {leans(0), leans(1)};
}

// The share of the emergent power whose landing the landing mesh need not hold (SpectrumReach):
// it lands thinly, and only the part of it that comes round onto the mesh reaches the result.
inline constexpr double kFarLandingShare = 1e-6;

// The EmergentLanding (inSpace) of an element whose surface of normal `normal` (in the incident
// frame) refracts the light from NVIRON into nemerg, or reflects it, onto the emergent frame's
// plane: the incident mesh's corners carried along the incident axis onto the surface, then along
// the axis's refracted (reflected) direction. context.mesh is the incident spectral mesh.
EmergentLanding EmergentLandingOf(const EngineContext& context, float nemerg, bool reflection,
                                  const std::array<float, 3>& normal,
                                  const std::array<std::array<float, 3>, 3>& emergentAxes);

// How far, in half lengths of the emergent mesh along X and Y, the light of `landing` lands
// (context.mesh the incident spectral mesh, `emergent` the emergent one): its reach, a little
// more where it lands only past the last pixel (a mirrored first column) and along both axes
// where the mesh's edge cut the incident field (SpectrumWork::edgeLit) or the element's response
// breaks a sharp field's spectrum at the band's edge (responseBreaksAtBandEdge, along that axis),
// and with PROPZ in the Fresnel regimes as far again as the distance moves it, along the element's
// axis and within the beam's largest direction sine SMAX. {1, 1} where the emergent mesh holds it
// all.
std::array<double, 2> LandingExtent(const EngineContext& context, const MESH& emergent,
                                    const EmergentLanding& landing);

// How far the light of the emergent spectrum sx, sy on `grid` (the spectral mesh of the landing
// mesh) lands, as SpectrumReach gives it from landing.corners (context.mesh the incident spectral
// mesh): at the element's plane, or with PROPZ in the Fresnel regimes after the step the landing
// mesh carries it by. Ends the run, naming the distance's line, when that lands farther than
// SpectrumReach can tell.
std::array<double, 2> FarLandingReach(EngineContext& context, const MESH& grid,
                                      const ComplexArray& sx, const ComplexArray& sy,
                                      const EmergentLanding& landing, float nemerg);

// How far, in half lengths of the emergent mesh, the landing mesh reaches where the light lands
// as far as `far` (FarLandingReach) beside LandingExtent's `reach`: the farther of the two along
// each axis. With a distance to carry, where that passes the landing budget, the margin `reach`
// gave a sharp field whose emergent spectrum breaks at the band's edge gives way first: the
// light must land, and the margin only keeps that break's tail from coming round.
std::array<double, 2> FarLandingExtent(const EngineContext& context, const MESH& emergent,
                                       const EmergentLanding& landing,
                                       const std::array<double, 2>& reach,
                                       const std::array<double, 2>& far);

// The real mesh of the emergent mesh's spacing (`emergent` is its spectral mesh) on which light
// that reaches `reach` half lengths lands (LandingMeshPoints), and ex, ey allocated for its
// spectrum; ends the run when the memory cannot be had, and, naming the distance's line, when a
// Fresnel step is to carry the light on a mesh of more than 16 NDIM^2 points (a distance that
// spreads it that far).
MESH BeginLanding(EngineContext& context, const MESH& emergent, const std::array<double, 2>& reach,
                  ComplexArray& ex, ComplexArray& ey);

// Makes the beam of the emergent spectrum in ex, ey, on the spectral mesh `grid` of the longer
// real mesh `extended` of the emergent one's spacing: the part that lands on the emergent mesh,
// AX, AY, both present, on the real emergent mesh, NVIRON := nemerg. With PROPZ the spectrum is
// carried first on the longer mesh (the direct and extended Fresnel regimes; the extended one's
// chirp then on the emergent mesh), or the part on the emergent mesh is taken to the far field
// (Fraunhofer). Ends the run when a transform refuses the mesh.
void LandEmergentSpectrum(EngineContext& context, const MESH& extended, ComplexArray& ex,
                          ComplexArray& ey, const MESH& emergent, float nemerg);

// MapEmergentSpectrum for an element that takes its plane waves several at a time, up to
// Element::kBatch of one row: element.Start(u, v, w, sample, slot) sets up the plane wave in
// `slot` (an Element::Slot) and says whether light may reach it (false: none does), and
// element.Finish(slots, count, fields) gives the emergent fields of the first `count` slots, as
// the pixel of MapEmergentSpectrum would. Both are called from several threads at once. True when
// the beam was left in space or propagated (landing.inSpace), so that LeaveSpectrum is not wanted.
template <class Element>
bool MapEmergentSpectrumInBatches(EngineContext& context, float nemerg, const Element& element,
                                  const EmergentLanding& landing = {}) {
  const MESH incident = context.mesh;
  const MESH emergent = BeginEmergentSpectrum(context, nemerg);
  EngineArrays& a = context.arrays;
  // In space: the emergent spectrum sampled on the spectral mesh of a real mesh as long as the
  // landing needs, of the emergent mesh's spacing, into arrays of its own.
  const std::array<double, 2> reach =
      landing.inSpace ? LandingExtent(context, emergent, landing) : std::array<double, 2>{1, 1};
  const bool inSpace = reach[0] > 1 + 1e-6 || reach[1] > 1 + 1e-6;
  MESH grid = incident, extended;
  ComplexArray spaceX, spaceY;
  if (inSpace) {
    extended = BeginLanding(context, emergent, reach, spaceX, spaceY);
    grid = ReciprocalMesh(extended);
  }
  ComplexArray& outX = inSpace ? spaceX : a.AZ;
  ComplexArray& outY = inSpace ? spaceY : a.WRKY;
  const MESH& spacing = inSpace ? grid : emergent;
  // The band-limited spectrum is made only when a plane wave falls between the samples: the
  // first pass stops at the first such wave, and the second takes them all.
  BandLimitedSpectrum fine(&a.spectrumWork.fine);
  const SpectrumSampler sample(incident, a.AX, a.AY, context.beamst.AXON, context.beamst.AYON,
                               &fine);
  const auto pass = [&] {
    ParallelFor(grid.NMAY, KernelThreadCount(), [&](int begin, int end) {
      constexpr int kBatch = Element::kBatch;
      typename Element::Slot slots[kBatch];
      std::optional<IncidentSample> fields[kBatch];
      int columns[kBatch];
      float parts[kBatch];  // the share of its pixel's sample the slot gives (1: all of it)
      EmergentRow row;
      for (int k = begin + 1; k <= end; ++k) {
        if (!fine.Holds() && fine.Wanted()) return;
        // The column is written once, in the order of its pixels: each field where the element
        // gave one, zero elsewhere (instead of a clearing pass before the fields).
        Complex* const ex = outX.column(k);
        Complex* const ey = outY.column(k);
        int cleared = 0;  // the pixels before this one are written
        auto clearTo = [&](int j) {
          if (j <= cleared) return;
          std::fill(ex + cleared, ex + j, Complex{});
          std::fill(ey + cleared, ey + j, Complex{});
          cleared = j;
        };
        int count = 0;
        int partAt = -1;  // the pixel whose first part is written
        auto flush = [&] {
          element.Finish(slots, count, fields);
          for (int i = 0; i < count; ++i) {
            const int at = columns[i] - 1;
            const Complex fx = fields[i] ? fields[i]->ex : Complex{};
            const Complex fy = fields[i] ? fields[i]->ey : Complex{};
            if (parts[i] < 1 && at == partAt) {
              ex[at] += parts[i] * fx;
              ey[at] += parts[i] * fy;
              continue;
            }
            clearTo(at);
            ex[at] = parts[i] * fx;
            ey[at] = parts[i] * fy;
            if (parts[i] < 1) partAt = at;
            cleared = at + 1;
          }
          count = 0;
        };
        const auto queue = [&](int j, float u, float v, float w, float part) {
          // A part that no light reaches leaves the others alone in the sample.
          if (!element.Start(u, v, w, sample, slots[count])) return;
          if constexpr (requires { slots[0].cellReach; }) {
            slots[count].cellReach = CellRadialHalfWidth(u, v, spacing.DX, spacing.DY);
          }
          if constexpr (requires { slots[0].cellDu; }) {
            slots[count].cellDu = spacing.DX;
            slots[count].cellDv = spacing.DY;
          }
          parts[count] = part;
          columns[count++] = j;
          if (count == kBatch) flush();
        };
        VisitEmergentRow(grid, spacing, k, row, [&](int j, float u, float v, float w) {
          // An even mesh's first column is its Nyquist line, the plane waves of -u_N and +u_N
          // at once, both fetched from the one incident sample where the element carries that
          // line onto itself (NyquistOwnImage): it answers the two differently wherever its
          // answer is odd in u (the longitudinal part, the cross terms), and the sample takes
          // the mean of both; the same along Y for the first row. Taking -u_N alone laid a fringe
          // of alternating sign along X over the whole mesh: a uniform disc of radius 16 pixels
          // reflected by glass at normal incidence 6 pixels from the mesh's edge on 150 x 96 points
          // of 0.6 wavelength kept 1.5e-4 of its power there, and its second moment along X grew by
          // 0.7 %.
          if constexpr (requires { element.nyquistOwnImage; }) {
            const bool splitU = element.nyquistOwnImage[0] && j == 1 && grid.NMAX % 2 == 0;
            const bool splitV = element.nyquistOwnImage[1] && k == 1 && grid.NMAY % 2 == 0;
            if (splitU || splitV) {
              const float part = (splitU ? 0.5f : 1.0f) * (splitV ? 0.5f : 1.0f);
              for (const float su : {1.0f, -1.0f}) {
                if (su < 0 && !splitU) continue;
                for (const float sv : {1.0f, -1.0f}) {
                  if (sv < 0 && !splitV) continue;
                  queue(j, su * u, sv * v, w, part);
                }
              }
              return;
            }
          }
          queue(j, u, v, w, 1.0f);
        });
        if (count > 0) flush();
        std::fill(ex + cleared, ex + outX.rows(), Complex{});
        std::fill(ey + cleared, ey + outY.rows(), Complex{});
      }
    });
  };
  pass();
  if (fine.Wanted()) {
    MakeIncidentBandLimitedSpectrum(context, fine);
    pass();
  }
  // The directions near the emergent plane land farther than the footprint: where their light
  // would come round onto the mesh, the landing mesh is made as long as they need and the pass
  // made again.
  if (inSpace && landing.corners) {
    const std::array<double, 2> far =
        FarLandingReach(context, grid, spaceX, spaceY, landing, nemerg);
    const MESH emergentReal = ReciprocalMesh(emergent);
    if (HoldingMeshPoints(emergentReal.NMAX, far[0]) > extended.NMAX ||
        HoldingMeshPoints(emergentReal.NMAY, far[1]) > extended.NMAY) {
      extended =
          BeginLanding(context, emergent, FarLandingExtent(context, emergent, landing, reach, far),
                       spaceX, spaceY);
      grid = ReciprocalMesh(extended);
      pass();
    }
  }
  if (inSpace) {
    LandEmergentSpectrum(context, extended, spaceX, spaceY, emergent, nemerg);
    return true;
  }
  EndEmergentSpectrum(context, emergent, nemerg);
  return false;
}

// The pixel of MapEmergentSpectrum as an element of batches of one.
template <class Pixel>
struct PixelAtATime {
  static constexpr int kBatch = 1;
  struct Slot {
    std::optional<IncidentSample> field;
  };
  const Pixel& pixel;

  bool Start(float u, float v, float w, const SpectrumSampler& sample, Slot& slot) const {
    slot.field = pixel(u, v, w, sample);
    return slot.field.has_value();
  }
  void Finish(const Slot* slots, int count, std::optional<IncidentSample>* fields) const {
    for (int i = 0; i < count; ++i) fields[i] = slots[i].field;
  }
};

// Fills AZ, WRKY with the emergent spectrum on the mesh scaled by NVIRON/nemerg, then makes it
// the beam: AX, AY, both present, the mesh rescaled and NVIRON := nemerg.
//
// `pixel(u, v, w, sample)` gives the emergent field of the plane wave (u, v, w) of the emergent
// frame, in its X'' and Y'' components, as a std::optional<IncidentSample>, or nothing when no
// light reaches it; `sample` is the SpectrumSampler of the incident spectrum. It is called from
// several threads at once and must not write engine state.
template <class Pixel>
void MapEmergentSpectrum(EngineContext& context, float nemerg, const Pixel& pixel) {
  MapEmergentSpectrumInBatches(context, nemerg, PixelAtATime<Pixel>{pixel});
}

// With PROPZ, carries the emergent spectrum by the regime flags (far field, angular-spectrum
// step, and the chirp of the extended regime); otherwise transforms it back to space. False when
// a step refused the mesh.
bool LeaveSpectrum(EngineContext& context);

// LeaveSpectrum, ending the run when a step refuses the mesh.
void LeaveSpectrumOrAbort(EngineContext& context);

}  // namespace lumavert
