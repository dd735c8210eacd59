#include "engine/elements/perfect_focusing_lens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/lens_rules.h"
#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/elements/lens_mapping.h"
#include "engine/elements/lens_plane_check.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

constexpr int kMostHalvings = 200;
constexpr int kAbortMessage = 512;

// The stored curvature and the aberrations at the pupil point (xi, eta) from the lens centre,
// which stands at (xc, yc) of the mesh the stored curvature is measured on.
Complex PupilPhase(const EngineContext& context, const FocusingLens& lens, double cycles, double xi,
                   double eta, double xc = 0.0, double yc = 0.0) {
  const float rho = static_cast<float>(std::hypot(xi, eta) / (double{lens.fl} * lens.na));
  return LensPhaseFactor(context.aberr, cycles + CurvatureCycles(context.beamst, xi + xc, eta + yc),
                         rho, static_cast<float>(xi), static_cast<float>(eta));
}

// The pixel at x of the lens frame, the beam's periodic mesh moved onto the lens axis at `centre`,
// holds the light of one point of the beam's own mesh (which starts at `start` and is `length`
// long): that point, measured from the lens centre. A beam far off the lens lies partly beyond
// the lens frame's edge, and the pixels that hold that part must take the lens's factors of the
// point the light meets the lens at, not of the pixel it wrapped round to.
double PointOfLensFramePixel(double x, double centre, double start, double length) {
  return x - length * std::floor((x + centre - start) / length);
}

// The beam is moved onto the lens's axis, then each output pixel takes the incident field at the
// pupil point (xi, eta) from the lens centre; the stored curvature, folded in by the factors, is
// cleared.
template <typename Mapping>
void MapFromLensPupil(EngineContext& context, const FocusingLens& lens, PupilPoints points,
                      const Mapping& mapping) {
  MoveOntoLensAxis(context, lens.lcx, lens.lcy);
  MapFromPupil(context, points, mapping);
  ClearCurvature(context.beamst);
}

// The guide values of the method, then the note of the computation that follows.
void WriteGuideBlock(EngineContext& context, const std::string& method, float dguide, float lguide,
                     const GuideCause& cause) {
  ShowAndLogRecords(
      context,
      "13X, 50(\"_\"), /, 13X, A4, 1X, \"method: NGUIDE=\", I9, 2X, \"LGUIDE=\", F12.1, /, 13X, "
      "50(\"_\")",
      {method, GuideCount(context, double{lguide} / dguide, lguide, cause), lguide});
  ShowLensNote(context, 40);
}

// The lens hands the beam on over its directions, the mesh divided by `scale` (FL, or FL/P for
// the exact method), and from there to the focal plane, the reciprocal mesh: a focal length that
// leaves either one too fine or too coarse to sample ends the run at its line, before the
// mapping computes on it.
// The mesh of the directions and the focal mesh of `scale`.
std::array<MESH, 2> FocusMeshes(const MESH& mesh, double scale) {
  MESH directions;
  directions.Set(mesh.NMAX, mesh.NMAY, static_cast<float>(mesh.LMAX / scale),
                 static_cast<float>(mesh.LMAY / scale));
  MESH focal;
  focal.Set(mesh.NMAX, mesh.NMAY, static_cast<float>(mesh.NMAX / double{directions.LMAX}),
            static_cast<float>(mesh.NMAY / double{directions.LMAY}));
  return {directions, focal};
}

void RefuseUnsampledFocus(EngineContext& context, const FocusingLens& lens, double scale) {
  const MESH& mesh = context.mesh;
  const auto [directions, focal] = FocusMeshes(mesh, scale);
  // Of the focal length and the beam's mesh lengths, the one that strays farther from a
  // wavelength is named.
  const float side = StrayingSide(mesh.LMAX, mesh.LMAY);
  for (const MESH* reached : {&directions, &focal}) {
    if (!reached->Degenerate()) continue;
    TellDegenerateMesh(context, *reached);
    const std::string text = " leaves the focused beam a mesh too fine or too coarse to sample";
    if (StrayFromOne(lens.fl) >= StrayFromOne(side)) {
      RefuseUncarriedValue(context, "The focal length " + NamedValue("FL", lens.fl) + text,
                           lens.fl);
    }
    RefuseUncarriedValue(context,
                         "The beam's mesh " + NamedValue("LMAX", mesh.LMAX) + ", " +
                             NamedValue("LMAY", mesh.LMAY) + " with " + NamedValue("FL", lens.fl) +
                             text,
                         side);
  }
}

// Both methods return the factors their last transform left to the lens phase's pass.
PendingScale ApproximateFocus(EngineContext& context, const FocusingLens& lens) {
  PROPSTEP& step = context.propstep;
  const double tanTheta = std::tan(std::asin(double{lens.na}));
  const float widest = 0.1f * lens.fl * lens.na;
  step.DGUIDE = widest;
  const double g = tanTheta * std::fabs(double{step.ZPROP} - lens.fl);
  if (g != 0.0) step.DGUIDE = static_cast<float>(std::min(0.5 * lens.fl / g, double{widest}));
  WriteGuideBlock(context, "APRX", step.DGUIDE, 10.0f * lens.fl * lens.na,
                  LensGuideCause(context, lens.fl));
  RefuseUnsampledFocus(context, lens, lens.fl);
  FocusByStationaryPhase(context, lens);
  step.LENSON = step.LENSFL = true;
  step.QWX = step.QWY = 1.0f;
  DivideMesh(context.mesh, lens.fl, lens.fl);
  return {};
}

PendingScale ExactFocus(EngineContext& context, const FocusingLens& lens) {
  PROPSTEP& step = context.propstep;
  step.RA = static_cast<float>(lens.fl * std::tan(std::asin(double{lens.na})));
  const FocusingParameter pq = BisectFocusingParameter(lens.na);
  step.DGUIDE = std::min(0.5f / pq.q, 0.1f * step.RA);
  const float lguide = std::max((1.0f / step.RA + 2 * pq.q) * lens.fl / pq.p, 10.0f * step.RA);
  WriteGuideBlock(context, "EXCT", step.DGUIDE, lguide, FocalLengthCause(lens.fl));
  RefuseUnsampledFocus(context, lens, lens.fl / pq.p);
  FocusByMultipleFft(context, lens, pq.p);
  return CarryQuadraticSpectrum(context, lens.fl / pq.p);
}

bool DefinesFocusingLens(const std::array<float, 2>& values) {
  return lens_rules::FocusingLensDefined(values[0], values[1]);
}

FocusingMethod AskMethod(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 515);
  std::string word;
  const auto known = [&word](const std::string& answer) {
    word = answer;
    return answer == "EXCT" || answer == "APRX";
  };
  ReadKeyword(context,
              {.prompt = "\n     Calculation method (EXCT,APRX): ",
               .echo = "Calculation method",
               .echoFormat = "",
               .check = known,
               .checkFileValues = true,
               .onFileRefusal =
                   [&word](EngineContext& c) {
                     RefuseLensValues("Unknown calculation method \"" + word +
                                      "\" (EXCT or APRX expected)")(c);
                   }},
              4);
  return word == "EXCT" ? FocusingMethod::kExact : FocusingMethod::kApproximate;
}

}  // namespace

FocusingParameter BisectFocusingParameter(float na) {
  if (!(na > 0.0f && na < 1.0f)) return {};
  const double theta = std::asin(double{na});
  const double t = std::tan(theta);
  double lo = std::cos(theta), hi = 1.0;
  double x = lo, f = 0.0, g = 1.0;
  for (int step = 0; step < kMostHalvings; ++step) {
    x = lo + (hi - lo) / 2;
    f = t * x - na;
    g = std::pow(1.0 - std::pow(x, 2.0 / 3.0), 1.5);
    if (std::fabs(f - g) < 1e-6) break;
    (f > g ? hi : lo) = x;
  }
  return {static_cast<float>(x), static_cast<float>((f + g) / 2)};
}

void FocusByStationaryPhase(EngineContext& context, const FocusingLens& lens,
                            std::optional<double> cut) {
  const MESH& mesh = context.mesh;
  const double aperture = double{lens.fl} * lens.na;
  const double ca = cut ? std::cos(*cut) : 0.0;
  const double sa = cut ? std::sin(*cut) : 0.0;
  MapFromLensPupil(
      context, lens, PupilPoints::kOnSamples, [&](int j, int k) -> std::optional<PupilSample> {
        // The pixel of direction (u, v) takes the pupil point at -FL (u, v) from the
        // lens centre.
        const double xi = static_cast<double>(mesh.NMAXH + 1 - j) * mesh.DX;
        const double eta = static_cast<double>(mesh.NMAYH + 1 - k) * mesh.DY;
        // The side of the cut first: it leaves out half the pixels at the cost of two
        // products. A point on the line (up to the rounding of the angle, which
        // for the other half is a + pi) is half in each half, so that two halves
        // about one centre pass it whole.
        float share = 1.0f;
        if (cut) {
          const double side = eta * ca - xi * sa;
          const double onLine = 1e-9 * (std::fabs(xi) + std::fabs(eta) + mesh.DX);
          if (side < -onLine) return std::nullopt;
          if (!(side > onLine)) share = 0.5f;
        }
        if (std::hypot(xi, eta) > aperture) return std::nullopt;
        return PupilSample{xi, eta, share * lens.fl * PupilPhase(context, lens, 0.0, xi, eta)};
      });
}

void FocusByMultipleFft(EngineContext& context, const FocusingLens& lens, float p) {
  const MESH& mesh = context.mesh;
  const double fl = lens.fl;
  const double na = lens.na;
  const double tmax2 = na * na / (1.0 - na * na);
  const double focalCycles = ReduceToOneCycle(-fl);
  // The pupil is read about the lens centre on the beam's own mesh, which holds the whole beam,
  // instead of on the beam moved onto the lens axis, whose periodic mesh would take a beam far
  // off the lens round to its other side.
  const double lcx = lens.lcx, lcy = lens.lcy;
  const double startX = mesh.X(1) - 0.5 * double{mesh.DX};
  const double startY = mesh.Y(1) - 0.5 * double{mesh.DY};
  const double lengthX = mesh.NMAX * double{mesh.DX}, lengthY = mesh.NMAY * double{mesh.DY};
  std::vector<double> pointX(static_cast<std::size_t>(mesh.NMAX) + 1);
  std::vector<double> pointY(static_cast<std::size_t>(mesh.NMAY) + 1);
  for (int j = 1; j <= mesh.NMAX; ++j) {
    pointX[j] = PointOfLensFramePixel(mesh.X(j), lcx, startX, lengthX);
  }
  for (int k = 1; k <= mesh.NMAY; ++k) {
    pointY[k] = PointOfLensFramePixel(mesh.Y(k), lcy, startY, lengthY);
  }
  MapFromPupil(context, PupilPoints::kBetweenSamples,
               [&](int j, int k) -> std::optional<PupilSample> {
                 const double x = pointX[j];
                 const double y = pointY[k];
                 const double s2 = (x / fl) * (x / fl) + (y / fl) * (y / fl);
                 if (s2 > tmax2) return std::nullopt;
                 const double m = std::sqrt(1.0 + s2);
                 // -FL (m - P s2/2) with m - 1 = s2/(1 + m), so that FL's whole cycles drop out
                 // first.
                 const double cycles = focalCycles - fl * (s2 / (1.0 + m) - 0.5 * p * s2);
                 return PupilSample{x / m + lcx, y / m + lcy,
                                    PupilPhase(context, lens, cycles, x / m, y / m, lcx, lcy) /
                                        static_cast<float>(1.0 + s2)};
               });
  ClearCurvature(context.beamst);
}

void FocusBeam(EngineContext& context, const FocusingLens& lens, FocusingMethod method) {
  // The lens always carries the beam forwards, whatever an earlier step left.
  context.propstep.ZDIR = 1.0f;
  const IncidentWidths incident = MeasureIncidentWidths(context);
  // The exact method reads its pupil about the lens on the beam's own mesh; the approximate one
  // moves the beam onto the lens axis first.
  const MESH beamMesh = context.mesh;
  const double aperture = double{lens.fl} * lens.na;
  const MovedLight entry = method == FocusingMethod::kApproximate
                               ? LightIntoLensFrame(context, lens.lcx, lens.lcy, 0.0f,
                                                    [aperture](double x, double y) {
                                                      return x * x + y * y <= aperture * aperture;
                                                    })
                               : MovedLight{};
  const PendingScale pending = method == FocusingMethod::kExact ? ExactFocus(context, lens)
                                                                : ApproximateFocus(context, lens);
  const MovedLight light = PropagateAndReturnToLensAxis(context, pending, lens.lcx, lens.lcy);
  RefuseBeamBeyondLensFrame(context, LensCentreOf(lens), entry, beamMesh, 0.0f);
  const float z = context.propstep.ZPROP;
  RefuseUnheldPlane(context, incident,
                    {.fx = lens.fl,
                     .fy = lens.fl,
                     .z = z,
                     .mappingTolerance =
                         method == FocusingMethod::kApproximate ? kApproximateFocusTolerance : 0.0,
                     .remedy = method == FocusingMethod::kApproximate
                                   ? "; EXCT carries it"
                                   : "; a longer beam mesh (LMAX,LMAY) makes that pixel, "
                                     "FL/(P LMAX), finer",
                     .fl = lens.fl,
                     .zLine = z});
  RefuseFocusBeyondMesh(context, LensCentreOf(lens), light);
}

int ApplyFocusingLens(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 510);
  FocusingLens lens;
  const auto [lcx, lcy] = AskLensCentre(context, false);
  lens.lcx = lcx;
  lens.lcy = lcy;
  lens.centreLine = CommandLineJustRead(context);
  const auto [na, fl] = AskApertureAndFocalLength(
      context, DefinesFocusingLens, "do not define a focusing lens (0 < NA < 1 and FL > 0 needed)");
  lens.na = na;
  lens.fl = fl;
  const float radius = static_cast<float>(double{na} * fl);
  // A focal length no mesh samples is its own slip, named where the lens focuses.
  const auto [directions, focal] = FocusMeshes(context.mesh, fl);
  if (!directions.Degenerate() && !focal.Degenerate()) {
    RefuseApertureUnderPixels(
        context, "The aperture of radius NA*FL=" + std::string(TrimSpaces(ShownValue(radius))),
        lens.lcx, lens.lcy, [radius](float x, float y) { return std::hypot(x, y) <= radius; });
  }
  PROPSTEP& step = context.propstep;
  step.FL = fl;
  LogLensParameters(context, lens.lcx, lens.lcy, na, fl);
  const double reach =
      double{na} * fl + DistanceFromCurvatureCentre(context.beamst, lens.lcx, lens.lcy);
  if (CheckLensSampling(context, reach, kAbortMessage) == SamplingVerdict::kCancel) return 1;
  EchoLensCentre(context, lens.lcx, lens.lcy);
  EchoApertureAndFocalLength(context, na, fl);
  step.PROPZ = true;
  AskLensAberrations(context);
  AskScalarOrQuasiVector(context, step.QUASIV);
  const FocusingMethod method = AskMethod(context);
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  FocusBeam(context, lens, method);
  return 0;
}

}  // namespace lumavert
