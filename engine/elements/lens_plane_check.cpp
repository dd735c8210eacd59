#include "engine/elements/lens_plane_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include "common/numbers.h"
#include "engine/core/command_readers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/propagation_regime.h"

namespace lumavert {
namespace {

using Cplx = std::complex<double>;

// The plane's 1/e radius must span a pixel at least (a Gaussian sampled so keeps its second
// moment within 7 %), and the mesh 3.3 radii (the light beyond 1.65 radii, 1e-3 of it along an
// axis, is what comes round the mesh's edge).
constexpr double kLeastSamplesPerRadius = 1.0;
constexpr double kMostRadiiAcross = 3.3;
// The share of the plane's second moment along an axis that light beyond the mesh's band may add.
constexpr double kMostMomentFromBeyondBand = 0.02;

// A Gaussian exp(-x²/w² + i pi c x²) behind a thin lens of focal length f, along one axis, at Z:
// the exact radius (GaussianRadiusAt) and the stationary-phase one (the pupil point -f u read at
// each direction u, the lens's own sphere carried as (Z - f) in the spectral phase), from the
// spectrum exp(-beta u^2) at Z, whose 1/e radius is 1/(pi sqrt(Re(1/beta))).
double RadiusOf(Cplx beta) {
  const double re = (1.0 / beta).real();
  return re > 0.0 ? 1.0 / (kPi * std::sqrt(re)) : std::numeric_limits<double>::infinity();
}

double ExactRadius(double w, double cr, double f, double z) {
  return GaussianRadiusAt(w, cr, std::isinf(f) ? 0.0 : 1.0 / f, z);
}

double StationaryPhaseRadius(double w, double cr, double f, double z) {
  return RadiusOf(Cplx(f * f / (w * w), kPi * (z - f - cr * f * f)));
}

// The share of a Gaussian's light, exp(-x^2/w^2 + i pi c x^2) behind a lens of f along one axis,
// whose directions lie beyond +-band: its intensity spectrum is exp(-2 pi^2 Re(1/a) u^2), a the
// field's exp(-a x^2). Of the light behind the lens (its phase in a) and of the focal plane's
// spread without the lens's phase, the larger.
double GaussianShareBeyondBand(double w, double cr, double f, double band) {
  const double power = std::isinf(f) ? 0.0 : 1.0 / f;
  double share = 0.0;
  for (const double phase : {power - cr, -cr}) {
    const double re = (1.0 / Cplx(1.0 / (w * w), kPi * phase)).real();
    share = std::max(share, std::erfc(kPi * band * std::sqrt(2.0 * re)));
  }
  return share;
}

std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4G", value);
  return text;
}

struct AxisVerdict {
  std::string reason;  // empty when the axis is carried
  double f = 0.0;      // the axis's focal length
};

AxisVerdict CheckAxis(const char* axis, double w, double cr, double f, double z, float spacing,
                      float length, double beyondBand, double roundLensBeyondBand,
                      const LensPlane& plane) {
  if (!(w > 0.0) || !std::isfinite(w)) return {};
  AxisVerdict verdict{"", f};
  const double exact = ExactRadius(w, cr, f, z);
  if (plane.mappingTolerance > 0.0 && !std::isinf(f)) {
    const double mapped = StationaryPhaseRadius(w, cr, f, z);
    const double error = std::fabs(mapped / exact - 1.0);
    if (!(error <= plane.mappingTolerance)) {
      verdict.reason =
          std::string("the lens's stationary-phase mapping would give the plane a 1/e radius ") +
          Shown(mapped) + " along " + axis + " where diffraction gives " + Shown(exact) +
          " (the beam's 1/e radius " + Shown(w) +
          " on the lens, Fresnel number pi w^2/FL=" + Shown(kPi * w * w / f) + ")" + plane.remedy;
      return verdict;
    }
  }
  const double detail =
      plane.zoneWidth > 0.0
          ? std::max(exact, ExactRadius(std::min(w, plane.zoneWidth / 2), cr, f, z))
          : exact;
  if (!(detail >= kLeastSamplesPerRadius * spacing)) {
    verdict.reason = std::string("the plane's 1/e radius, about ") + Shown(detail) + " along " +
                     axis + (plane.zoneWidth > 0.0 && plane.ring > 0.0 ? " across the ring" : "") +
                     ", falls below the pixel " + Shown(spacing) +
                     " of the mesh the lens leaves there";
    return verdict;
  }
  // The plane's second moment along the axis, <x^2> = r^2/4 for the Gaussian of 1/e radius r,
  // r^2/2 for a thin ring of radius r; the light beyond the band may stand half the mesh out.
  const double moment = exact * exact / 4 + plane.ring * plane.ring / 2;
  const double halfLength = 0.5 * length;
  const double mostBeyondBand = kMostMomentFromBeyondBand * moment / (halfLength * halfLength);
  const bool roundLensHeld = roundLensBeyondBand <= mostBeyondBand;
  if (!(beyondBand <= mostBeyondBand) &&
      (roundLensHeld || !(beyondBand - roundLensBeyondBand <= mostBeyondBand))) {
    verdict.reason = std::string("a share ") + Shown(beyondBand) +
                     " of the light goes beyond the directions +-" + Shown(0.5 / spacing) +
                     " along " + axis + " the mesh left there (pixel " + Shown(spacing) +
                     ") carries and may come round " + Shown(halfLength) + " out, where at most " +
                     Shown(mostBeyondBand) + " may" + plane.remedy;
    return verdict;
  }
  if (plane.mappingTolerance == 0.0 && std::isfinite(f)) {
    // A method that keeps diffraction computes the focal plane (Z = f) as the transform of the
    // lens plane and carries the plane at Z from there on the band of its mesh, +-1/(2 pixel).
    // The light whose directions lie beyond the band (those of the focal plane's own sphere
    // beyond the radius f/(2 pixel), for a lens far weaker than the beam's spread) comes round it
    // a whole band, 1/pixel, off: carried |Z - f| it lands D = |Z - f|/pixel from where it
    // belongs (half the mesh at most), which moves the plane's second moment by up to
    // share (D^2 + 2 D Xb), Xb the mean distance of that light from the axis in the focal plane.
    const double band = 0.5 / spacing;
    const double share = GaussianShareBeyondBand(w, cr, f, band);
    const double off = std::min(std::fabs(z - f) / spacing, 0.5 * double{length});
    const double focal = ExactRadius(w, cr, f, f);
    // A ring's light stands on its radius RING = ring f/Z in the focal plane.
    const double ring = z != 0.0 ? plane.ring * std::fabs(f / z) : 0.0;
    const double mean = std::fabs(f) * band + focal / 2 + ring;
    const double moved = share * (off * off + 2.0 * off * mean);
    if (!(moved <= kMostMomentFromBeyondBand * moment)) {
      verdict.reason = std::string("it lies ") + Shown(std::fabs(z - f)) +
                       " from the focal plane, and a share " + Shown(share) +
                       " of the light goes beyond the directions +-" + Shown(band) + " along " +
                       axis + " the mesh carries there (pixel " + Shown(spacing) +
                       "), lands out of place and may move DIAM by " +
                       Shown(100.0 * (std::sqrt(1.0 + moved / moment) - 1.0)) + " %" + plane.remedy;
      return verdict;
    }
  }
  if (!(kMostRadiiAcross * exact + 2.0 * plane.ring <= length)) {
    verdict.reason = std::string("the plane's 1/e radius, about ") + Shown(exact) + " along " +
                     axis + ", needs more than the mesh the lens leaves there (" + Shown(length) +
                     " across, 3.3 radii needed" +
                     (plane.ring > 0.0 ? " about a ring of radius " + Shown(plane.ring) : "") + ")";
    return verdict;
  }
  return {};
}

}  // namespace

IncidentWidths MeasureIncidentWidths(const EngineContext& context) {
  const OneOverERadii radii =
      MeasureOneOverERadii(context.mesh, context.beamst, context.arrays.AX, context.arrays.AY);
  IncidentWidths widths;
  widths.cr = context.beamst.CR;
  widths.lmax = context.mesh.LMAX;
  widths.lmay = context.mesh.LMAY;
  widths.wx = radii.wx;
  widths.wy = radii.wy;
  return widths;
}

void RefuseUnheldPlane(EngineContext& context, const IncidentWidths& in, const LensPlane& plane) {
  const MESH& mesh = context.mesh;
  AxisVerdict verdict = CheckAxis("X", in.wx, in.cr, plane.fx, plane.z, mesh.DX, mesh.LMAX,
                                  plane.beyondBandX, plane.roundLensBeyondBandX, plane);
  if (verdict.reason.empty()) {
    verdict = CheckAxis("Y", in.wy, in.cr, plane.fy, plane.z, mesh.DY, mesh.LMAY, plane.beyondBandY,
                        plane.roundLensBeyondBandY, plane);
  }
  if (verdict.reason.empty()) return;
  // Before the focus of the axis that fails, its focal length is what the mesh cannot follow;
  // past it, or along an axis the lens leaves alone, the distance.
  const bool beforeFocus = std::isfinite(verdict.f) && plane.z < verdict.f;
  const float named = beforeFocus ? plane.fl : plane.zLine;
  const std::string values = NamedValue("Z", static_cast<float>(plane.z)) + " behind the lens of " +
                             NamedValue("FL", plane.fl);
  // A beam's mesh of LMAY 1e-30 gives the lens a focal pixel of FL/LMAY: its line is named.
  const float side = StrayingSide(in.lmax, in.lmay);
  if (StrayFromOne(side) > StrayFromOne(named)) {
    RefuseUncarriedValue(context,
                         "The plane at " + values + " cannot be computed from the beam's mesh " +
                             NamedValue("LMAX", in.lmax) + ", " + NamedValue("LMAY", in.lmay) +
                             ": " + verdict.reason,
                         side);
  }
  RefuseUncarriedValue(context, "The plane at " + values + " cannot be computed: " + verdict.reason,
                       named);
}

void RefuseBeamBeyondLensFrame(EngineContext& context, const LensCentre& centre,
                               const MovedLight& light, const MESH& beamMesh, float degrees) {
  if (!(light.DroppedShare() > kMostLightBeyondMesh)) return;
  const MESH& mesh = beamMesh;
  const auto pair = [](double x, double y) { return Shown(x) + " " + Shown(y); };
  const double held = std::round(1e4 * (1.0 - light.DroppedShare())) / 1e4;
  const std::string reason =
      std::string("The lens at ") + centre.name + " = " + pair(centre.lcx, centre.lcy) +
      " stands so far off the beam that its frame, a mesh of the beam's about the lens centre (X " +
      Shown(mesh.X(1)) + " to " + Shown(mesh.X(mesh.NMAX)) + ", Y " + Shown(mesh.Y(1)) + " to " +
      Shown(mesh.Y(mesh.NMAY)) + " from it" +
      (degrees != 0.0f ? ", turned by " + Shown(degrees) + " degrees" : "") + "), holds only " +
      Shown(held) +
      " of the beam: a longer beam mesh (LMAX,LMAY) or a lens nearer the beam holds it";
  AbortRun(context, "ABORT: " + reason + (centre.line ? ", in " + *centre.line : std::string()));
}

TurnedFrameLoss TurnedFrameLossOf(const TurnedLight& in, const TurnedLight& out,
                                  double placeDropped) {
  const auto share = [](double part, double whole) { return whole > 0 ? part / whole : 0.0; };
  const double inSpectrum = share(in.SpectrumLost(), in.before);
  const double outSpectrum = share(out.SpectrumLost(), out.before);
  const double outCorners = share(std::max(0.0, out.CornersLost() - placeDropped), out.before);
  TurnedFrameLoss loss;
  loss.kept = (1 - inSpectrum) * (1 - outSpectrum - outCorners);
  loss.spectrumIn = inSpectrum;
  loss.spectrumOut = (1 - inSpectrum) * outSpectrum;
  loss.corners = (1 - inSpectrum) * outCorners;
  return loss;
}

void RefuseLightTheTurnDrops(EngineContext& context, const LensCentre& centre, float theta,
                             const TurnedFrameLoss& loss) {
  const double lost = 1 - loss.kept;
  if (!(lost > kMostLightTheTurnDrops)) return;
  const MESH& mesh = context.mesh;
  const auto pair = [](double x, double y) { return Shown(x) + " " + Shown(y); };
  const auto share = [](double s) { return Shown(std::round(1e4 * s) / 1e4); };
  // The largest part, why and what holds it.
  struct Part {
    double share;
    std::string why, remedy;
  };
  const std::array<Part, 3> parts = {
      Part{loss.spectrumIn, "a sharp edge's spectrum reaches beyond what the turned mesh holds",
           "a finer mesh (more points NMAX,NMAY over the same LMAX,LMAY)"},
      Part{loss.spectrumOut,
           "a sharp edge's spectrum reaches beyond what the mesh after the lens (pixel " +
               pair(mesh.DX, mesh.DY) + ") holds turned back",
           "pixels alike after the lens (across a cylinder's axis FL over the length, along it the "
           "beam's)"},
      Part{loss.corners, "the turned frame's corners drop light beyond the mesh",
           "a mesh spanning more after the lens (finer across a focus, longer along a cylinder's "
           "axis)"}};
  const Part& most = *std::max_element(
      parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.share < b.share; });
  const std::string reason = std::string("The lens at ") + centre.name + " = " +
                             pair(centre.lcx, centre.lcy) + ", turned by THETA = " + Shown(theta) +
                             ", holds only " + Shown(std::round(1e4 * loss.kept) / 1e4) +
                             " of the beam: " + most.why + " (" + share(most.share) + " of " +
                             share(lost) + " lost): " + most.remedy +
                             " or the lens's axes on the mesh's axes (THETA 0 or 90) holds it";
  AbortRun(context, "ABORT: " + reason + (centre.line ? ", in " + *centre.line : std::string()));
}

void RefuseLightLeavingTheFrame(EngineContext& context, const LensCentre& centre, float theta,
                                const TurnedLight& in, const TurnedLight& out,
                                const MovedLight& light) {
  RefuseFocusBeyondMesh(context, centre, light);
  RefuseLightTheTurnDrops(context, centre, theta,
                          TurnedFrameLossOf(in, out, light.DroppedShare() * out.before));
  RefuseFocusBeyondMesh(context, centre, light, out.widthChange);
}

void RefuseFocusBeyondMesh(EngineContext& context, const LensCentre& centre,
                           const MovedLight& light, double widthChange) {
  const bool widened = widthChange > kMostWidthChangeBeyondMesh;
  if (!(light.DroppedShare() > kMostLightBeyondMesh) && !widened) return;
  const MESH& mesh = context.mesh;
  const auto pair = [](double x, double y) { return Shown(x) + " " + Shown(y); };
  // A centroid within a thousandth of a pixel of the axis, and a share below 1e-4, show as 0.
  const auto near = [](double value, double unit) {
    return std::fabs(value) < 1e-3 * unit ? 0.0 : value;
  };
  const double held = std::round(1e4 * (1.0 - light.DroppedShare())) / 1e4;
  // Where the origin already stands where it would best, only a finer beam mesh helps.
  const bool moveOrigin = centre.originX != 0.0f || centre.originY != 0.0f;
  const std::string reason =
      std::string("The lens at ") + centre.name + " = " + pair(centre.lcx, centre.lcy) +
      " leaves its light about X=" + Shown(near(light.CentroidX(), mesh.DX)) +
      ", Y=" + Shown(near(light.CentroidY(), mesh.DY)) + ", where the mesh it leaves (X " +
      Shown(mesh.X(1)) + " to " + Shown(mesh.X(mesh.NMAX)) + ", Y " + Shown(mesh.Y(1)) + " to " +
      Shown(mesh.Y(mesh.NMAY)) + ") holds only " + Shown(held) + " of it" +
      (widened ? ", which changes its second moment by " +
                     Shown(std::round(1e3 * widthChange) / 10) + " %"
               : std::string()) +
      ": " +
      (moveOrigin
           ? "move the origin onto the lens first (CSYS S to " +
                 pair(centre.originX, centre.originY) + ", centres then measured from there) or "
           : std::string()) +
      "sample the beam more finely (a focal mesh spans FL/DX)";
  AbortRun(context, "ABORT: " + reason + (centre.line ? ", in " + *centre.line : std::string()));
}

float StrayingSide(float lmax, float lmay) {
  return StrayFromOne(lmax) >= StrayFromOne(lmay) ? lmax : lmay;
}

}  // namespace lumavert
