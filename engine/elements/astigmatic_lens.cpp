/*
 * Brings a beam to two separate focal planes by mapping an elliptic pupil onto direction cosines
 * and propagating the result. ApplyAstigmaticLens asks for the values, turns away what cannot be
 * computed and hands a filled lens to FocusAstigmaticLens, which does the work. Both take their
 * derived lengths from GeometryOf, so the pupil that is checked is the pupil that is computed. The
 * steps share the context and change its mesh, stored curvature and PROPSTEP as they run, so their
 * order matters.
 */
#include "engine/elements/astigmatic_lens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "common/lens_rules.h"
#include "common/numbers.h"
#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/elements/lens_mapping.h"
#include "engine/elements/lens_plane_check.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 432;

bool DefinesAstigmaticLens(const std::array<float, 3>& values) {
  return lens_rules::AstigmaticLensDefined(values[0], values[1], values[2]);
}

// The guide pair of one axis, of focal length f and weight q.
struct GuidePair {
  float dguide = 0, lguide = 0;
};

// The first term of g is the semi-axis of the ellipse, the second the sideways shift over z of a
// ray at direction cosine na/sqrt(q). The phase runs g cycles per unit of direction cosine at that
// edge, which needs steps of at most 0.5/g, or 0.5 f/g on the pupil. With f = 100, q = 1, na =
// 0.6: z = 0 gives g = 75 and a spacing of 0.67; z = 100 gives g = 0 and the cap of 6.
GuidePair GuidesAlong(double f, double q, double na, double z) {
  double dguide = 0.1 * f * na / std::sqrt(q);
  const double g = na * std::fabs(f / std::sqrt(q * (1.0 - na * na)) - z / std::sqrt(q - na * na));
  // The shorter axis has q between 0.5 and 1, so at a large NA the root above can be of a negative
  // number: 0.52 - 0.64 for NA = 0.8. The cap then stands, as it does for g = 0.
  if (g != 0.0 && std::isfinite(g)) dguide = std::min(0.5 * f / g, dguide);
  return {static_cast<float>(dguide), static_cast<float>(10.0 * f * na / std::sqrt(q))};
}

void ShowGuides(EngineContext& context, const AstigmaticGeometry& g, double na, double z) {
  const GuidePair x = GuidesAlong(g.f1, g.q1, na, z);
  const GuidePair y = GuidesAlong(g.f2, g.q2, na, z);
  ShowAndLogRecords(context,
                    "17X, 42(\"_\"), /, 17X, \"NGUIDX=\", I9, 5X, \"LGUIDX=\", F14.4, /, 17X, "
                    "\"NGUIDY=\", I9, 5X, \"LGUIDY=\", F14.4, /, 17X, 42(\"_\")",
                    {GuideCount(context, double{x.lguide} / x.dguide, x.lguide,
                                LensGuideCause(context, static_cast<float>(g.f1))),
                     x.lguide,
                     GuideCount(context, double{y.lguide} / y.dguide, y.lguide,
                                LensGuideCause(context, static_cast<float>(g.f2))),
                     y.lguide});
  if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, "");
}

std::array<float, 3> AskApertureAndFocalLengths(EngineContext& context) {
  // The check stores the values before it judges them, so that the refusal can name the ones that
  // failed. Both closures share ownership of the store.
  auto seen = std::make_shared<std::array<float, 3>>();
  return ReadRealTriple(
      context,
      {.prompt = "     Numerical aperture and focal lengths (NA,FL1,FL2)? ",
       .check =
           [seen](const std::array<float, 3>& values) {
             *seen = values;
             return DefinesAstigmaticLens(values);
           },
       .checkFileValues = true,
       .onFileRefusal = RefuseLensValuesAs([seen] {
         return NamedValue("NA", (*seen)[0]) + ", " + NamedValue("FL1", (*seen)[1]) + " and " +
                NamedValue("FL2", (*seen)[2]) +
                " do not define an astigmatic lens (0 < NA < 1, FL1 > 0 and FL2 > 0 needed)";
       })});
}

}  // namespace

AstigmaticGeometry GeometryOf(const AstigmaticLens& lens) {
  AstigmaticGeometry g;
  // The longer focal length becomes f1 whichever was typed first. Lengths 100 and 300 give f1 =
  // 300, f2 = 100, fl0 = 150, q1 = 2 and q2 = 2/3; with NA = 0.6 the tangent is 0.75 and the
  // semi-axes are about 159.1 and 91.9.
  g.f1 = std::max(lens.fl1, lens.fl2);
  g.f2 = std::min(lens.fl1, lens.fl2);
  g.fl0 = 2.0 * g.f1 * g.f2 / (g.f1 + g.f2);
  g.q1 = g.f1 / g.fl0;
  g.q2 = g.f2 / g.fl0;
  const double t = std::tan(std::asin(double{lens.na}));
  g.ra1 = std::sqrt(g.f1 * g.fl0) * t;
  g.ra2 = std::sqrt(g.f2 * g.fl0) * t;
  return g;
}

void AstigmaticLensKernel(EngineContext& context, const AstigmaticGeometry& g) {
  ShowLensNote(context, 40);
  const MESH& mesh = context.mesh;
  const BEAMST& beamst = context.beamst;
  const auto amplitude = static_cast<float>(std::sqrt(g.f1 * g.f2));
  MapFromPupil(context, PupilPoints::kOnSamples, [&](int j, int k) -> std::optional<PupilSample> {
    // The minus signs make the pixel at X read the pupil at -X. The ellipse and the curvature
    // phase are both evaluated at that pupil point, not at the output pixel.
    const double x = -double{mesh.X(j)};
    const double y = -double{mesh.Y(k)};
    const double ex = x / g.ra1;
    const double ey = y / g.ra2;
    if (ex * ex + ey * ey > 1.0) return std::nullopt;
    return PupilSample{x, y, amplitude * CyclePhaseFactor(CurvatureCycles(beamst, x, y))};
  });
  // Only now: the mapping above reads the curvature through a reference, and clearing it earlier
  // would lose its phase.
  ClearCurvature(context.beamst);
}

void FocusAstigmaticLens(EngineContext& context, const AstigmaticLens& lens) {
  const AstigmaticGeometry g = GeometryOf(lens);
  PROPSTEP& step = context.propstep;
  step.FL = static_cast<float>(g.fl0);
  // The lens always carries the beam forwards, whatever an earlier step left.
  step.ZDIR = 1.0f;
  ShowGuides(context, g, lens.na, step.ZPROP);
  // A copy, since the mesh is rescaled further down while the power sum and the frame refusal
  // still need the beam's own spacing.
  const MESH beamMesh = context.mesh;
  const MovedLight entry =
      LightIntoLensFrame(context, lens.lcx, lens.lcy, lens.theta, [&g](double x, double y) {
        return (x / g.ra1) * (x / g.ra1) + (y / g.ra2) * (y / g.ra2) <= 1.0;
      });
  // The way in: its spectrum's loss (the frame's edge is the entry's to judge), from the power
  // the entry summed.
  TurnedLight turnIn, turnOut;
  if (lens.theta != 0.0f) turnIn.before = entry.Total() * double{beamMesh.DX} * beamMesh.DY;
  turnIn.keptWanted = false;
  EnterLensFrame(context, lens.lcx, lens.lcy, lens.theta, &turnIn);
  // Has to come before the kernel, which replaces the incident field.
  const IncidentWidths incident = MeasureIncidentWidths(context);
  AstigmaticLensKernel(context, g);
  step.LENSON = step.LENSFL = true;
  // Pixel coordinates become direction cosines: X = 30 with f1 = 300 becomes u = 0.1. The kernel
  // leaves the mesh alone, so this must happen between it and the propagation.
  DivideMesh(context.mesh, static_cast<float>(g.f1), static_cast<float>(g.f2));
  step.QWX = static_cast<float>(g.q1);
  step.QWY = static_cast<float>(g.q2);
  const MovedLight light =
      PropagateAndLeaveLensFrame(context, lens.lcx, lens.lcy, lens.theta, &turnOut);
  RefuseBeamBeyondLensFrame(context, LensCentreOf(lens), entry, beamMesh, lens.theta);
  // FL1 and FL2 share a line, which the longer names.
  RefuseUnheldPlane(context, incident,
                    {.fx = g.f1,
                     .fy = g.f2,
                     .z = step.ZPROP,
                     .mappingTolerance = kDebyeModelTolerance,
                     .fl = std::max(lens.fl1, lens.fl2),
                     .zLine = step.ZPROP});
  RefuseLightLeavingTheFrame(context, LensCentreOf(lens), lens.theta, turnIn, turnOut, light);
}

int ApplyAstigmaticLens(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 430);
  AstigmaticLens lens;
  const auto [lcx, lcy, theta] = AskCentreAndOrientation(
      context, "     Center coordinates and orientation angle (LCX,LCY,THETA)? ", "Major axis");
  lens.lcx = lcx;
  lens.lcy = lcy;
  lens.theta = theta;
  // Taken before the next question reads on, while the centre is still the latest input.
  lens.centreLine = CommandLineJustRead(context);
  const auto [na, fl1, fl2] = AskApertureAndFocalLengths(context);
  lens.na = na;
  lens.fl1 = fl1;
  lens.fl2 = fl2;
  LogValues(context,
            "5X, \"LCX=\", F8.3, 5X, \"LCY=\", F8.3, 7X, \"THETA=\", F8.2, /, 6X, \"NA=\", F8.6, "
            "5X, \"FL1=\", F12.2, 5X, \"FL2=\", F12.2",
            {lcx, lcy, theta, na, fl1, fl2});
  const AstigmaticGeometry g = GeometryOf(lens);
  // The elliptic pupil, its semi-axes RA1 along the major axis (at THETA from X) and RA2 across.
  const double turn = double{theta} * kPi / 180.0;
  // Offsets from the centre are turned into the axes of the ellipse. At THETA = 90, c = 0 and s =
  // 1, so ex = y/RA1 and the long semi-axis lies along Y.
  const double c = std::cos(turn), s = std::sin(turn);
  RefuseApertureUnderPixels(
      context,
      "The elliptic aperture of semi-axes RA1=" +
          std::string(TrimSpaces(ShownValue(static_cast<float>(g.ra1)))) +
          ", RA2=" + std::string(TrimSpaces(ShownValue(static_cast<float>(g.ra2)))),
      lcx, lcy, [&g, c, s](float x, float y) {
        const double ex = (x * c + y * s) / g.ra1, ey = (y * c - x * s) / g.ra2;
        return ex * ex + ey * ey <= 1.0;
      });
  PROPSTEP& step = context.propstep;
  step.FL = static_cast<float>(g.fl0);
  // An upper bound on the distance from the curvature centre to any point of the ellipse: the
  // longer semi-axis plus the offset of the lens centre.
  const double reach =
      std::max(g.ra1, g.ra2) + DistanceFromCurvatureCentre(context.beamst, lcx, lcy);
  // The echo lines follow this check, so a cancelled lens leaves none behind.
  if (CheckLensSampling(context, reach, kAbortMessage) == SamplingVerdict::kCancel) return 1;
  EchoCentreAndOrientation(context, lcx, lcy, theta);
  WriteEchoLine(context, "NA,FL1,FL2", "1P, 3G16.8", {na, fl1, fl2});
  step.PROPZ = true;
  AskPropagationDistance(context, step.ZPROP, step.PROPZ);
  AskScalarOrQuasiVector(context, step.QUASIV);
  FocusAstigmaticLens(context, lens);
  return 0;
}

}  // namespace lumavert
