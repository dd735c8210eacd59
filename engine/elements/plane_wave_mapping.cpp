#include "engine/elements/plane_wave_mapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

// The columns of `a` past the first `first`, shared among the threads as CopyBeamArray shares
// them.
void ClearColumnsFrom(ComplexArray& a, int first) {
  const std::size_t rows = static_cast<std::size_t>(a.rows());
  ParallelFor(a.cols() - first, KernelThreadCount(), [&](int begin, int end) {
    std::fill(a.column(first + begin + 1), a.column(first + begin + 1) + rows * (end - begin),
              Complex{});
  });
}

// The emergent spectrum becomes the beam. Arrays of one size trade their storage, which leaves
// the incident spectrum in the work arrays, where nothing reads it again.
void TakeWhole(ComplexArray& from, ComplexArray& to, const MESH& mesh) {
  if (from.rows() == to.rows() && from.cols() == to.cols()) {
    std::swap(from, to);
  } else {
    CopyBeamArray(from, to, mesh);
  }
}

// The records of the kernels, with their notes on the console when there is one.
PropagationRecords MappingRecords(EngineContext& context) {
  PropagationRecords records = PropagationRecordsOf(context);
  if (context.io.console == nullptr) records.notice = nullptr;
  return records;
}

// Ends the run where a transform refused a mesh of `points` along X, or a propagation the mesh.
void AbortUntransformable(EngineContext& context, int points) {
  AbortRun(context, "ABORT: The mesh cannot be transformed (NMAX=" + std::to_string(points) + ")");
}

void AbortUncarried(EngineContext& context) {
  AbortRun(context, "ABORT: The mesh cannot carry this propagation (LMAX=" +
                        std::to_string(context.mesh.LMAX) + ")");
}

// The power of x, y (on the real mesh `extended`) on the central `mesh` (as KeepCentre keeps
// it) and beside it, summed in one order whatever the threads.
std::array<double, 2> PowerOnAndOffCentre(const MESH& extended, const MESH& mesh,
                                          const ComplexArray& x, const ComplexArray& y) {
  const int offX = extended.NMAXH - mesh.NMAXH, offY = extended.NMAYH - mesh.NMAYH;
  std::array<double, 2> power = {0, 0};
  for (int k = 1; k <= extended.NMAY; ++k) {
    const bool across = k > offY && k <= offY + mesh.NMAY;
    const Complex* cx = x.column(k);
    const Complex* cy = y.column(k);
    for (int j = 1; j <= extended.NMAX; ++j) {
      const bool on = across && j > offX && j <= offX + mesh.NMAX;
      power[on ? 0 : 1] += std::norm(cx[j - 1]) + std::norm(cy[j - 1]);
    }
  }
  return power;
}

// The share of the power that the extended Fresnel regime's step on the landing mesh may move
// off the emergent mesh, where its chirp would never see it.
constexpr double kMovedOffShare = 1e-5;

// The curvature the emergent beam carries into the step after the element: the incident beam's,
// which EnterSpectrum folded into the field, along the distance's direction (a diverging beam
// still diverges from the element, a converging one still closes onto its focus).
double FoldedCurvatureCarried(const EngineContext& context) {
  return context.propstep.ZDIR * context.arrays.spectrumWork.foldedCurvature;
}

}  // namespace

bool EnterSpectrum(EngineContext& context) {
  EngineArrays& a = context.arrays;
  const PropagationRecords records = MappingRecords(context);
  a.spectrumWork.foldedCurvature = context.beamst.CR;
  if (context.beamst.CR != 0.0) {
    RefuseUnsampledFoldedCurvature(context, context.propstep.RA,
                                   "the element's transform into its spectrum would fold it",
                                   "carry the beam nearer its curvature centre first (PROP, the "
                                   "curvature kept beside the mesh)",
                                   context.propstep.ZPROP);
    ApplyApertureAndCurvature(records, a.AX, a.AY, context.bstats.CENX, context.bstats.CENY,
                              context.propstep.RA, true);
  }
  a.spectrumWork.edgeLit = FieldCutByMeshEdge(context.mesh, context.beamst.AXON ? &a.AX : nullptr,
                                              context.beamst.AYON ? &a.AY : nullptr);
  a.spectrumWork.edgeCutAlong = FieldCutAlongAxes(
      context.mesh, context.beamst.AXON ? &a.AX : nullptr, context.beamst.AYON ? &a.AY : nullptr);
  a.spectrumWork.edgeNear = a.spectrumWork.edgeLit ||
                            FieldNearMeshEdge(context.mesh, context.beamst.AXON ? &a.AX : nullptr,
                                              context.beamst.AYON ? &a.AY : nullptr);
  if (!FourierTransformBeam(context.mesh, context.beamst, a.AX, a.AY, 1,
                            TransformNoticeOf(records))) {
    return false;
  }
  // A sharp field lands on a longer mesh wherever it lies (SpectrumNearBandEdge).
  if (!a.spectrumWork.edgeNear) {
    a.spectrumWork.edgeNear = SpectrumNearBandEdge(
        context.mesh, context.beamst.AXON ? &a.AX : nullptr, context.beamst.AYON ? &a.AY : nullptr);
  }
  return true;
}

void EnterSpectrumOrAbort(EngineContext& context) {
  if (!EnterSpectrum(context)) AbortUntransformable(context, context.mesh.NMAX);
}

void MakeIncidentBandLimitedSpectrum(EngineContext& context, BandLimitedSpectrum& fine) {
  EngineArrays& a = context.arrays;
  if (!fine.FromSpectrum(context.mesh, context.beamst.AXON ? &a.AX : nullptr,
                         context.beamst.AYON ? &a.AY : nullptr)) {
    AbortRun(context, "ABORT: No memory for the finer spectrum (NMAX=" +
                          std::to_string(context.mesh.NMAX) + ")");
  }
}

MESH BeginEmergentSpectrum(EngineContext& context, float nemerg) {
  EngineArrays& a = context.arrays;
  const MESH& incident = context.mesh;
  const float scale = context.beamst.NVIRON / nemerg;
  MESH emergent = incident;
  emergent.LMAX = incident.LMAX * scale;
  emergent.LMAY = incident.LMAY * scale;
  emergent.DX = emergent.LMAX / static_cast<float>(incident.NMAX);
  emergent.DY = emergent.LMAY / static_cast<float>(incident.NMAY);
  ClearColumnsFrom(a.AZ, std::min(incident.NMAY, a.AZ.cols()));
  ClearColumnsFrom(a.WRKY, std::min(incident.NMAY, a.WRKY.cols()));
  return emergent;
}

void EndEmergentSpectrum(EngineContext& context, const MESH& emergent, float nemerg) {
  EngineArrays& a = context.arrays;
  TakeWhole(a.AZ, a.AX, emergent);
  TakeWhole(a.WRKY, a.AY, emergent);
  context.beamst.AXON = context.beamst.AYON = true;
  context.mesh = emergent;
  context.beamst.NVIRON = nemerg;
}

EmergentLanding EmergentLandingOf(const EngineContext& context, float nemerg, bool reflection,
                                  const std::array<float, 3>& normal,
                                  const std::array<std::array<float, 3>, 3>& emergentAxes) {
  EmergentLanding landing;
  landing.inSpace = true;
  // The light stops at the cone of directions both media carry: refracted, the smaller index's;
  // reflected, the incident one's, past which a mirror turned off normal incidence fetches no
  // light. Within the band, that cone is a sharp edge of the emergent spectrum (a TM wave at
  // grazing incidence passes a finite share of its transverse field, and nothing past it).
  const double cone =
      reflection ? 1.0 : std::min(1.0, static_cast<double>(nemerg) / context.beamst.NVIRON);
  landing.coneInBand = std::max(context.mesh.LMAX, context.mesh.LMAY) / 2 > 0.98 * cone;
  const std::array<bool, 2> inside =
      BandEdgeInsideAlong(context, nemerg, reflection, normal, emergentAxes);
  landing.bandEdgeInside = inside[0] || inside[1];
  if (!reflection) landing.refractedBandBreaks = inside;
  const MESH real = ReciprocalMesh(context.mesh);
  Axis3 n = {normal[0], normal[1], normal[2]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0)) return landing;
  // The normal towards the side the incident axis (0, 0, 1) goes.
  const double sign = n[2] < 0 ? -1.0 : 1.0;
  for (double& c : n) c *= sign / length;
  const double along = n[2];
  Axis3 direction;
  if (reflection) {
    direction = {-2 * along * n[0], -2 * along * n[1], 1 - 2 * along * n[2]};
  } else {
    // The tangential part of the axis scaled by NVIRON/nemerg, the rest along the normal.
    const double ratio = static_cast<double>(context.beamst.NVIRON) / nemerg;
    const Axis3 t = {-along * n[0], -along * n[1], 1 - along * n[2]};
    const double tangent2 = ratio * ratio * (t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (!(tangent2 < 1)) return landing;
    const double normalPart = std::sqrt(1 - tangent2);
    for (int i = 0; i < 3; ++i) direction[i] = ratio * t[i] + normalPart * n[i];
  }
  std::array<Axis3, 3> axes;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) axes[i][j] = emergentAxes[i][j];
  }
  landing.reach = {LandingReach(real.LMAX, real.LMAY, n, direction, axes, 0),
                   LandingReach(real.LMAX, real.LMAY, n, direction, axes, 1)};
  if (const std::optional<LandingMatrix> map = LandingMap(n, direction, axes)) landing.map = *map;
  landing.corners = CornersOnSurface(real.LMAX, real.LMAY, n, axes);
  const auto dot = [&direction](const Axis3& axis) {
    return direction[0] * axis[0] + direction[1] * axis[1] + direction[2] * axis[2];
  };
  const double alongZ = dot(axes[2]);
  if (alongZ > 1e-6)
    landing.walk = {std::fabs(dot(axes[0])) / alongZ, std::fabs(dot(axes[1])) / alongZ};
  return landing;
}

namespace {

// The range [lo, hi] of the incident spectrum (along `axis`, in direction sines of the incident
// medium) that the emergent mesh's outermost samples along that axis fetch, carried back through
// the surface of normal `normal` that refracts from NVIRON into nemerg or reflects; nothing where
// either fetches no propagating wave.
std::optional<std::array<double, 2>> FetchedRange(
    const EngineContext& context, float nemerg, bool reflection, const std::array<float, 3>& normal,
    const std::array<std::array<float, 3>, 3>& emergentAxes, int axis) {
  const MESH& incident = context.mesh;
  const double ratio = static_cast<double>(context.beamst.NVIRON) / nemerg;
  Axis3 n = {normal[0], normal[1], normal[2]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0) || !(ratio > 0)) return std::nullopt;
  for (double& c : n) c /= length;
  // The incident direction that feeds the emergent one (u, v): its part along the surface kept
  // (scaled by nemerg/NVIRON), or mirrored.
  const auto fed = [&](double u, double v) -> std::optional<Axis3> {
    const double w2 = 1 - u * u - v * v;
    if (!(w2 > 0)) return std::nullopt;
    const double w = std::sqrt(w2);
    Axis3 d;
    for (int i = 0; i < 3; ++i) {
      d[i] = u * emergentAxes[0][i] + v * emergentAxes[1][i] + w * emergentAxes[2][i];
    }
    const double along = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    if (reflection) {
      for (int i = 0; i < 3; ++i) d[i] -= 2 * along * n[i];
      return d;
    }
    Axis3 t;
    double t2 = 0;
    for (int i = 0; i < 3; ++i) {
      t[i] = (d[i] - along * n[i]) / ratio;
      t2 += t[i] * t[i];
    }
    if (!(t2 < 1)) return std::nullopt;
    const double normalPart = std::copysign(std::sqrt(1 - t2), along);
    for (int i = 0; i < 3; ++i) d[i] = t[i] + normalPart * n[i];
    return d;
  };
  const int count = axis == 0 ? incident.NMAX : incident.NMAY;
  const int half = axis == 0 ? incident.NMAXH : incident.NMAYH;
  const double spacing = axis == 0 ? incident.DX : incident.DY;
  const double emergentSpacing = spacing * ratio;
  const double first = -half * emergentSpacing, last = (count - half - 1) * emergentSpacing;
  const std::optional<Axis3> a = axis == 0 ? fed(first, 0) : fed(0, first);
  const std::optional<Axis3> b = axis == 0 ? fed(last, 0) : fed(0, last);
  if (!a || !b) return std::nullopt;
  const auto i = static_cast<std::size_t>(axis);
  return std::array<double, 2>{std::min((*a)[i], (*b)[i]), std::max((*a)[i], (*b)[i])};
}

}  // namespace

std::array<bool, 2> FoldsPastTheBand(const EngineContext& context, float nemerg, bool reflection,
                                     const std::array<float, 3>& normal,
                                     const std::array<std::array<float, 3>, 3>& emergentAxes) {
  const MESH& incident = context.mesh;
  std::array<bool, 2> folds = {false, false};
  for (int axis = 0; axis < 2; ++axis) {
    const std::optional<std::array<double, 2>> range =
        FetchedRange(context, nemerg, reflection, normal, emergentAxes, axis);
    if (!range) continue;
    const int count = axis == 0 ? incident.NMAX : incident.NMAY;
    const double spacing = axis == 0 ? incident.DX : incident.DY;
    // Shorter than a period by half a sample, and past the band's edges by less than a sample:
    // a shift by more would fold one sample alone across the dark part beyond the band, a bright
    // line that lays a fringe over the whole mesh.
    const auto [lo, hi] = *range;
    const double edge = 0.5 * count * spacing;
    folds[static_cast<std::size_t>(axis)] =
        hi - lo < (count - 1 + 0.5) * spacing && lo > -edge - spacing && hi < edge + spacing;
  }
  return folds;
}

std::array<bool, 2> BandEdgeInsideAlong(const EngineContext& context, float nemerg, bool reflection,
                                        const std::array<float, 3>& normal,
                                        const std::array<std::array<float, 3>, 3>& emergentAxes) {
  const MESH& incident = context.mesh;
  std::array<bool, 2> inside = {false, false};
  for (int axis = 0; axis < 2; ++axis) {
    const std::optional<std::array<double, 2>> range =
        FetchedRange(context, nemerg, reflection, normal, emergentAxes, axis);
    if (!range) {
      inside[static_cast<std::size_t>(axis)] = true;
      continue;
    }
    const int count = axis == 0 ? incident.NMAX : incident.NMAY;
    const int half = axis == 0 ? incident.NMAXH : incident.NMAYH;
    const double spacing = axis == 0 ? incident.DX : incident.DY;
    // The incident band's outermost samples, which a field of the emergent mesh's own band
    // fetches at normal incidence.
    const double first = -half * spacing, last = (count - half - 1) * spacing;
    const bool meets = std::fabs((*range)[0] - first) < 0.25 * spacing &&
                       std::fabs((*range)[1] - last) < 0.25 * spacing;
    // A mirrored axis fetches the band the other way round, from -last to -first.
    const bool mirrored = std::fabs((*range)[0] + last) < 0.25 * spacing &&
                          std::fabs((*range)[1] + first) < 0.25 * spacing;
    inside[static_cast<std::size_t>(axis)] = !meets && !mirrored;
  }
  return inside;
}

namespace {

bool Carried(const PROPSTEP& step) { return step.PROPZ && step.FRESNEL && !step.FRAUNHOFER; }

// The part of a paraxial step of ZPROP that the extended Fresnel regime's chirp takes, QWX/ZPROP:
// the step on the landing mesh moves a plane wave of sine s by ZPROP s (1/w - q) only; 0 in the
// direct regime, whose step moves it by ZPROP s/w.
double ChirpShare(const PROPSTEP& step) {
  return step.XFRESNEL && step.ZPROP > 0 ? static_cast<double>(step.QWX) / step.ZPROP : 0.0;
}

// The landing mesh holds at most kLandingBudget NDIM^2 points (two complex arrays of them, with
// the transforms' own work, about 256 NDIM^2 bytes: 16 MB at NDIM 256, 256 MB at 1024). The light a
// long distance spreads lands on a mesh that grows as the distance squared: past this budget the
// run ends rather than let the light come round the mesh.
constexpr double kLandingBudget = 16;

// ", from the beam's mesh of LMAX=... (in line N)" when a line of the command file gave that
// mesh's LMAX or LMAY; nothing otherwise.
std::string BeamMeshLine(const EngineContext& context, const MESH& real) {
  std::string line = InLineOfFileNumber(context, real.LMAX);
  if (line.empty()) line = InLineOfFileNumber(context, real.LMAY);
  if (line.empty()) return "";
  return ", from the beam's mesh of " + NamedValue("LMAX", real.LMAX) + ", " +
         NamedValue("LMAY", real.LMAY) + line;
}

// Ends the run where the light the element lands and the distance carries on would need a
// landing mesh of at least wantedX x wantedY points (`beyond`: more than that, where the light
// lands farther than SpectrumReach tells), beyond the budget.
// The beam's mesh `real` is named with the line that gave it, when a line did: a vanishing pixel
// there, not the distance, may be what spreads the light so far.
[[noreturn]] void RefuseLandingMesh(EngineContext& context, double wantedX, double wantedY,
                                    bool beyond, double budget, const MESH& real) {
  const auto count = [](double n) {
    return n < 1e9 ? std::to_string(static_cast<long long>(n))
                   : std::string(TrimSpaces(FormatRecord("1P, E10.3", {n})));
  };
  RefuseUncarriedValue(context,
                       "Propagation distance " + NamedValue("Z", context.propstep.ZPROP) +
                           " spreads the light beyond what a landing mesh may hold: it asks for " +
                           (beyond ? "more than " : "at least ") + count(wantedX) + " x " +
                           count(wantedY) + " points, where at most " + count(budget) + " (" +
                           std::to_string(static_cast<int>(kLandingBudget)) +
                           " NDIM^2) are kept to hold it without its coming round the mesh" +
                           BeamMeshLine(context, real),
                       context.propstep.ZPROP);
}

// The points LandingMeshPoints would take for `reach`, as a real number however large.
double WantedLandingPoints(int n, double reach) {
  if (!(reach > 1 + 1e-6)) return n;
  return std::max<double>(n, std::ceil(0.5 * (reach + 2.5) * n));
}

double LandingBudget(const EngineContext& context, const MESH& real) {
  const double ndim = std::max({context.sizes.NDIM, real.NMAX, real.NMAY});
  return kLandingBudget * ndim * ndim;
}

}  // namespace

std::array<double, 2> LandingExtent(const EngineContext& context, const MESH& emergent,
                                    const EmergentLanding& landing) {
  const MESH incident = ReciprocalMesh(context.mesh), real = ReciprocalMesh(emergent);
  const PROPSTEP& step = context.propstep;
  const double smax = std::clamp(static_cast<double>(step.SMAX), 0.0, 0.99);
  // How far the step moves the plane wave of the largest sine SMAX, per unit of distance.
  const double spread = smax * std::fabs(1 / std::sqrt(1 - smax * smax) - ChirpShare(step));
  std::array<double, 2> extent;
  for (int axis = 0; axis < 2; ++axis) {
    const int points = axis == 0 ? real.NMAX : real.NMAY;
    double reach = landing.reach[axis];
    // Past the last pixel the light needs a mesh longer by a pixel at least.
    if (LandsBeyondThePixels(incident, landing.map, axis)) {
      reach = std::max(reach, 1 + 2.0 / std::max(points, 1));
    }
    extent[axis] = reach;
  }
  // A field the mesh's edge cuts, or that holds light near it, is landed on a longer mesh along
  // both axes, with or without a distance (FieldCutByMeshEdge, FieldNearMeshEdge): the element
  // spreads the light of the cut (or of a sharp field's tail past the edge) on either side of
  // it, and a mesh of the incident length would bring the part beyond the edge round to the
  // opposite one.
  if (context.arrays.spectrumWork.edgeNear) {
    for (int axis = 0; axis < 2; ++axis) {
      const int points = axis == 0 ? real.NMAX : real.NMAY;
      extent[axis] = std::max(extent[axis], 1 + 2.0 / std::max(points, 1));
    }
  }
  // Once the light is landed on a longer mesh, the distance spreads it along both axes: a mesh
  // short along either would bring it round there. SMAX is a guess at the light's directions
  // (the extended regime's, at the directions its step is to take): past the budget, the
  // footprint's mesh first, and the emergent spectrum's own landing (FarLandingReach) says how
  // long a mesh the distance needs, or ends the run.
  const auto carry = [&](const std::array<double, 2>& at) -> std::optional<std::array<double, 2>> {
    if (!Carried(step) || !(at[0] > 1 + 1e-6 || at[1] > 1 + 1e-6)) return at;
    std::array<double, 2> carried;
    for (int axis = 0; axis < 2; ++axis) {
      const double half = 0.5 * (axis == 0 ? real.LMAX : real.LMAY);
      carried[axis] = std::max(at[axis], 1.0) + step.ZPROP * (landing.walk[axis] + spread) / half;
    }
    if (landing.corners &&
        !(WantedLandingPoints(real.NMAX, carried[0]) * WantedLandingPoints(real.NMAY, carried[1]) <=
          LandingBudget(context, real))) {
      return std::nullopt;
    }
    return carried;
  };
  // Where the band reaches the cone of directions the element refracts into, or the incident
  // band's edge lands inside the emergent one (BandEdgeInsideAlong), that sharp edge lays the
  // cut's light over the mesh as a floor, which a mesh kConeEdgeMargin half lengths longer keeps
  // down, or as much longer as the budget allows. So does a distance: the cut sends light in
  // every direction of the band, and the light of the band's edge spreads past where its
  // direction takes it (as a straight edge's past its shadow), falling off only as the distance
  // from there; a mesh that holds no more than where the directions land brings that tail round
  // onto the far side (GRAT T at 1 degree of a beam w 10 the upper edge cuts on 96 x 96 points of
  // a wavelength, carried 188.5 wavelengths: 1.23e-5 of its power on a landing mesh of 180
  // points, 7.0e-6 on 224, 4.8e-6 on 320, 4.0e-6 on 480; the exact band-limited sum 3.7e-6).
  // A sharp field whose emergent spectrum the element's response breaks at the band's edge
  // (ReflectedOffTheNormalAlong) sends a tail from that break over the whole plane in the same way,
  // wherever it lies and cut or not: a periodic mesh sums the tails of the field's images, and
  // how much of that comes onto the mesh depends on where the field lies. It lands on a mesh as
  // long as a cut's along that axis, as far as the landing budget allows, with or without a
  // distance; where the light a distance spreads (FarLandingReach) then asks for more than the
  // budget beside that margin, the margin gives way (FarLandingExtent), for the light must land
  // first (the margin beside it asked for more than the budget at distances of a tenth of a
  // wavelength that ran before, and ended those runs). A uniform disc of radius 13.184 on 103 x 96
  // points of 0.8 wavelength reflected by glass at 31 degrees, moved by 27 pixels to 6 pixels from
  // the mesh's edge, moved its centroid by 21.58835 on a landing mesh 1.8 times as long as the
  // mesh, 21.58674 on 2.25, 21.58477 on 3.75 and 21.58429 on 4.75 times, where the exact
  // band-limited reflection gives 21.58342 (the mesh's far columns held 15 % of the exact light
  // there, then 84 %); carried 0.3 wavelength, 21.58827 on the mesh where the light lands and
  // 21.58421 with the margin, where the exact reflection gives 21.58271.
  // A refraction off the normal breaks a sharp field's emergent spectrum as well, where its
  // emergent band fetches from other than the incident band's two ends (refractedBandBreaks): the
  // incident band's edge lies inside the emergent band, and the tail of that edge runs along the
  // axis, and it lands on the margin's mesh along that axis as well: a uniform disc of radius 9.6
  // on 107 x 96 points of 0.6 wavelength through GRAT T at 28 degrees, carried 0.3 wavelength and
  // moved by (-12.6, -21) to 4 pixels from the lower edge, moved its centroid along X by -20.2766
  // on a landing mesh 1.83 times as long as the mesh, -20.2817 on 2.3, -20.2826 on 2.8, -20.2833
  // on 3.9 and -20.2835 on 4.75 times along X, where the exact band-limited refraction gives
  // -20.2844. The cut's light spreads across the edge that cuts it, so the margin goes along the
  // axes the mesh's edge cuts the field along (FieldCutAlongAxes); a field cut along one axis only
  // takes a longer one there (kOneAxisConeEdgeMargin) in about the points of the margin along both.
  const SpectrumWork& work = context.arrays.spectrumWork;
  const bool cutEdgeOut =
      work.edgeLit && (landing.coneInBand || landing.bandEdgeInside || Carried(step));
  const std::array<bool, 2> cutAlong = {
      cutEdgeOut && (work.edgeCutAlong[0] || !work.edgeCutAlong[1]),
      cutEdgeOut && (work.edgeCutAlong[1] || !work.edgeCutAlong[0])};
  const double cutMargin = cutAlong[0] && cutAlong[1] ? kConeEdgeMargin : kOneAxisConeEdgeMargin;
  std::array<double, 2> margins{};
  for (std::size_t axis = 0; axis < 2; ++axis) {
    if (cutAlong[axis]) {
      margins[axis] = cutMargin;
    } else if (work.edgeNear &&
               (landing.responseBreaksAtBandEdge[axis] || landing.refractedBandBreaks[axis])) {
      margins[axis] = kConeEdgeMargin;
    }
  }
  if (margins[0] > 0 || margins[1] > 0) {
    // The mesh widened by `share` of each axis's margin, or nothing where a sharp field's wider
    // mesh would pass the landing budget.
    const auto widened = [&](double share) -> std::optional<std::array<double, 2>> {
      std::array<double, 2> wider = extent;
      for (std::size_t axis = 0; axis < 2; ++axis) wider[axis] += share * margins[axis];
      const std::optional<std::array<double, 2>> carried = carry(wider);
      if (!cutEdgeOut && carried &&
          !(WantedLandingPoints(real.NMAX, (*carried)[0]) *
                WantedLandingPoints(real.NMAY, (*carried)[1]) <=
            LandingBudget(context, real))) {
        return std::nullopt;
      }
      return carried;
    };
    if (const std::optional<std::array<double, 2>> carried = widened(1)) return *carried;
    // Past the budget (small arrays, a long distance), as much of the margin as it holds: each
    // half length kept back lets more of the floor come round, and dropping the margin whole
    // let it all (a beam cut on a mesh of half a wavelength, carried half a wavelength off a
    // mirror, on arrays of 117 points: 1.4e-5 of its power on the far side, where the exact
    // band-limited sum leaves under 1e-6).
    double held = 0, refused = 1;
    std::optional<std::array<double, 2>> longest;
    for (int step = 0; step < 20; ++step) {
      const double share = 0.5 * (held + refused);
      if (const std::optional<std::array<double, 2>> carried = widened(share)) {
        longest = carried;
        held = share;
      } else {
        refused = share;
      }
    }
    if (longest) return *longest;
  }
  return carry(extent).value_or(extent);
}

std::array<double, 2> FarLandingExtent(const EngineContext& context, const MESH& emergent,
                                       const EmergentLanding& landing,
                                       const std::array<double, 2>& reach,
                                       const std::array<double, 2>& far) {
  const MESH real = ReciprocalMesh(emergent);
  const auto beside = [&far](const std::array<double, 2>& at) {
    return std::array<double, 2>{std::max(at[0], far[0] - 1.5), std::max(at[1], far[1] - 1.5)};
  };
  const std::array<double, 2> wanted = beside(reach);
  if (!Carried(context.propstep) ||
      WantedLandingPoints(real.NMAX, wanted[0]) * WantedLandingPoints(real.NMAY, wanted[1]) <=
          LandingBudget(context, real)) {
    return wanted;
  }
  EmergentLanding plain = landing;
  plain.responseBreaksAtBandEdge = {false, false};
  plain.refractedBandBreaks = {false, false};
  return beside(LandingExtent(context, emergent, plain));
}

std::array<double, 2> FarLandingReach(EngineContext& context, const MESH& grid,
                                      const ComplexArray& sx, const ComplexArray& sy,
                                      const EmergentLanding& landing, float nemerg) {
  const MESH real = ReciprocalMesh(context.mesh);
  CarriedStep carried;
  const PROPSTEP& step = context.propstep;
  if (Carried(step)) {
    // The distance is in the emergent medium's wavelengths, the corners in the incident one's.
    const double scale = static_cast<double>(context.beamst.NVIRON) / nemerg;
    carried.distance = step.ZPROP * scale;
    carried.quadratic = ChirpShare(step) * carried.distance;
  }
  const std::array<double, 2> far = SpectrumReach(grid, sx, sy, *landing.corners, real.LMAX,
                                                  real.LMAY, kFarLandingShare, carried);
  if (carried.distance > 0 && (far[0] > kSpectrumReachLimit || far[1] > kSpectrumReachLimit)) {
    RefuseLandingMesh(context, WantedLandingPoints(real.NMAX, far[0] - 1.5),
                      WantedLandingPoints(real.NMAY, far[1] - 1.5), true,
                      LandingBudget(context, real), real);
  }
  return far;
}

MESH BeginLanding(EngineContext& context, const MESH& emergent, const std::array<double, 2>& reach,
                  ComplexArray& ex, ComplexArray& ey) {
  const MESH real = ReciprocalMesh(emergent);
  const double wantedX = WantedLandingPoints(real.NMAX, reach[0]);
  const double wantedY = WantedLandingPoints(real.NMAY, reach[1]);
  const double budget = LandingBudget(context, real);
  // (Without a distance the footprint alone sets the mesh, as LandingMeshPoints bounds it.)
  if (Carried(context.propstep) && !(wantedX * wantedY <= budget)) {
    RefuseLandingMesh(context, wantedX, wantedY, false, budget, real);
  }
  const int pointsX = LandingMeshPoints(real.NMAX, reach[0]);
  const int pointsY = LandingMeshPoints(real.NMAY, reach[1]);
  MESH extended;
  extended.Set(pointsX, pointsY, static_cast<float>(pointsX * static_cast<double>(real.DX)),
               static_cast<float>(pointsY * static_cast<double>(real.DY)));
  if (!ex.Allocate(pointsX, pointsY) || !ey.Allocate(pointsX, pointsY)) {
    AbortRun(context,
             "ABORT: No memory for the emergent mesh (NMAX=" + std::to_string(pointsX) + ")");
  }
  return extended;
}

void LandEmergentSpectrum(EngineContext& context, const MESH& extended, ComplexArray& ex,
                          ComplexArray& ey, const MESH& emergent, float nemerg) {
  const MESH real = ReciprocalMesh(emergent);
  EngineArrays& a = context.arrays;
  const PROPSTEP& step = context.propstep;
  if (Carried(step)) {
    const BSTATS& stats = context.bstats;
    RefuseLandingMeshUnderTheBeam(
        context, real, stats.DIAM / 2 + std::max(std::fabs(stats.CENX), std::fabs(stats.CENY)),
        FoldedCurvatureCarried(context));
    // Carried on the longer mesh, where the light that the distance takes across the emergent
    // mesh's edge, or brings back onto it, travels as on a mesh that long; then the part on the
    // emergent mesh is kept.
    MESH grid = ReciprocalMesh(extended);
    BEAMST beam = context.beamst;
    beam.AXON = beam.AYON = true;
    beam.NVIRON = nemerg;
    PropagationRecords records = MappingRecords(context);
    PropagationRecords onGrid{grid, beam, step, records.notice, nullptr, nullptr};
    // The extended regime's chirp then takes the emergent mesh alone: its step here must not move
    // light off that mesh beyond what the element lays beyond it.
    std::array<double, 2> atPlane = {0, 0};
    if (step.XFRESNEL) {
      ComplexArray px = ex, py = ey;
      MESH spectral = grid;
      if (!FourierTransformBeam(spectral, beam, px, py, -1, TransformNoticeOf(records))) {
        AbortUntransformable(context, extended.NMAX);
      }
      atPlane = PowerOnAndOffCentre(extended, real, px, py);
    }
    if (!ApplyLensPhase(onGrid, ex, ey)) AbortUntransformable(context, extended.NMAX);
    if (step.XFRESNEL) {
      const std::array<double, 2> after = PowerOnAndOffCentre(extended, real, ex, ey);
      const double total = atPlane[0] + atPlane[1];
      const double moved = (after[1] - atPlane[1]) / total;
      if (total > 0 && moved > kMovedOffShare) {
        RefuseUncarriedValue(context,
                             "Propagation distance " + NamedValue("Z", step.ZPROP) + " with " +
                                 NamedValue("Smax", step.SMAX) + " moves " +
                                 std::string(TrimSpaces(FormatRecord("1P, E9.2", {moved}))) +
                                 " of the power off the emergent mesh before the extended "
                                 "Fresnel regime's chirp, which takes that mesh alone: an Smax "
                                 "nearer the beam's own directions, or DFRNL, carries it",
                             step.ZPROP);
      }
    }
    KeepCentre(extended, real, ex, ey, a.AX, a.AY);
    context.beamst = beam;
    context.mesh = real;
    if (step.XFRESNEL && !ApplyQuadraticPhase(MappingRecords(context), a.AX, a.AY)) {
      AbortUncarried(context);
    }
    return;
  }
  if (!LandOnMesh(extended, real, ex, ey, a.AX, a.AY)) AbortUntransformable(context, extended.NMAX);
  context.beamst.AXON = context.beamst.AYON = true;
  context.mesh = real;
  context.beamst.NVIRON = nemerg;
  // The far field of the light on the emergent mesh.
  if (!step.PROPZ) return;
  EnterSpectrumOrAbort(context);
  LeaveSpectrumOrAbort(context);
}

bool LeaveSpectrum(EngineContext& context) {
  EngineArrays& a = context.arrays;
  const PropagationRecords records = MappingRecords(context);
  const PROPSTEP& step = context.propstep;
  // On the periodic emergent mesh (the reciprocal of the spectrum's) the extended regime's
  // residual step must keep the light of the incident beam's footprint on it.
  const BSTATS& stats = context.bstats;
  RefuseExtendedStepBeyondMesh(
      context, ReciprocalMesh(context.mesh),
      stats.DIAM / 2 + std::max(std::fabs(stats.CENX), std::fabs(stats.CENY)),
      FoldedCurvatureCarried(context));
  if (!step.PROPZ) {
    return FourierTransformBeam(context.mesh, context.beamst, a.AX, a.AY, -1,
                                TransformNoticeOf(records));
  }
  if (step.FRAUNHOFER) return ConvertToFarField(records, a.AX, a.AY, a.AZ, a.WRKY);
  if (step.FRESNEL && !ApplyLensPhase(records, a.AX, a.AY)) return false;
  return !step.XFRESNEL || ApplyQuadraticPhase(records, a.AX, a.AY);
}

void LeaveSpectrumOrAbort(EngineContext& context) {
  if (!LeaveSpectrum(context)) AbortUncarried(context);
}

}  // namespace lumavert
