#include "engine/waveoptics/propagate_in_environment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/environment_propagation.h"
#include "engine/waveoptics/propagation_questions.h"
#include "engine/waveoptics/propagation_regime.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

constexpr char kCurvatureEcho[] = "Multiply curvature (Y/N)";
constexpr char kRepositionEcho[] = "Reposition beam (Y/N)";

bool CommandFileMode(const EngineContext& context) { return !context.modes.INTERACTIVE; }

// A Y/N question whose answer is recorded under `echo`; from COMMAND.DAT anything but Y is No.
bool AskYesNo(EngineContext& context, const std::string& prompt, const char* echo) {
  return ReadKeyword(context, {.prompt = prompt, .echo = echo, .check = IsOneOf("YN")}, 1) == "Y";
}

// A line of the block that this path does not use: read past it from COMMAND.DAT.
void SkipTextLine(EngineContext& context, int width) {
  if (CommandFileMode(context)) ReadCommandText(context, width);
}

// How far from the curvature centre the beam reaches: the radius the mesh must sample the
// curvature phase-factor out to.
float CurvatureReach(const EngineContext& context) {
  const BEAMST& beamst = context.beamst;
  return context.bstats.DIAM / 2 + std::sqrt(beamst.XC * beamst.XC + beamst.YC * beamst.YC);
}

// Whether to multiply the curvature kept beside the mesh into the arrays.
bool AskMultiplyCurvature(EngineContext& context) {
  const BEAMST& beamst = context.beamst;
  if (beamst.CR == 0.0) {
    SkipTextLine(context, 1);
    WriteEchoLine(context, kCurvatureEcho, "A1", {std::string("N")});
    return false;
  }
  const float radius = CurvatureReach(context);
  if (MeshTooCoarse(context.mesh, beamst.CR, radius)) ShowMessage(context, 942);
  const bool multiply =
      AskYesNo(context, "     Multiply curvature phase-factor in AX,AY (Y/N)? ", kCurvatureEcho);
  LogValues(context, "5X, \"Curvature phase-factor is\", A, \"multiplied in AX,AY\"",
            {std::string(multiply ? " " : " NOT ")});
  return multiply;
}

// Whether to move the centroid to the mesh centre first; not asked when it is within a pixel.
bool AskReposition(EngineContext& context) {
  const BSTATS& stats = context.bstats;
  bool reposition = false;
  if (std::fabs(stats.CENX) < context.mesh.DX && std::fabs(stats.CENY) < context.mesh.DY) {
    SkipTextLine(context, 1);
    WriteEchoLine(context, kRepositionEcho, "A1", {std::string("N")});
  } else {
    if (context.modes.ATTENDED) ShowMessage(context, 137);
    reposition = AskYesNo(
        context, "     Reposition the beam to bring its centroid to the mesh center (Y/N)? ",
        kRepositionEcho);
  }
  LogValues(context, reposition
                         ? "5X, \"Beam is repositioned to bring its centroid to the mesh center\""
                         : "5X, \"Beam is NOT repositioned\"");
  return reposition;
}

std::string ShortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// Ends the run at the distance's line when the carried field's move to its place about the
// curvature centre (XC, YC) took more than kCurvatureMoveDropLimit of its power beyond the edge
// of the mesh it landed on (`light`, as the move summed it): the message says how much and what
// carries the beam (`remedy`), then where the light centres and what the mesh spans (SESSION.DAT
// holds these where the one line on stderr is too long); `landing` says what that mesh is and why
// the field moved.
void RefuseCurvatureMoveBeyondTheMesh(EngineContext& context, float distance, float xc, float yc,
                                      const MovedLight& light, const std::string& landing,
                                      const std::string& remedy) {
  const double dropped = light.DroppedShare();
  if (!(dropped > kCurvatureMoveDropLimit)) return;
  const MESH& mesh = context.mesh;
  char share[32];
  std::snprintf(share, sizeof share, "%.3g", 100.0 * dropped);
  RefuseUncarriedValue(
      context,
      "Propagation distance " + NamedValue("Z", distance) + " carries " + landing +
          " onto a mesh of " + NamedValue("LMAX", mesh.LMAX) + ", " +
          NamedValue("LMAY", mesh.LMAY) + ", whose move about the curvature centre " +
          NamedValue("XC", xc) + ", " + NamedValue("YC", yc) + " takes " + share +
          " % of the power beyond its edge; " + remedy + " (the light centres about X=" +
          ShortNumber(light.CentroidX()) + ", Y=" + ShortNumber(light.CentroidY()) +
          ", the mesh spans X " + ShortNumber(mesh.X(1)) + " to " + ShortNumber(mesh.X(mesh.NMAX)) +
          ", Y " + ShortNumber(mesh.Y(1)) + " to " + ShortNumber(mesh.Y(mesh.NMAY)) + ")",
      distance);
}

// A beam that keeps its curvature beside the mesh: its block still carries the reposition,
// regime, Smax and field-model lines, as placeholders.
int CarrySphericalBeam(EngineContext& context, float distance) {
  const double s = context.propstep.ZDIR * context.beamst.CR;
  if (CommandFileMode(context)) {
    ReadCommandText(context, 1);
    ReadCommandText(context, 5);
    ReadCommandValue(context);
    ReadCommandText(context, 2);
  } else {
    WriteEchoLine(context, kRepositionEcho, "A1", {std::string("N")});
    WriteEchoLine(context, "Propagation regime", "A5",
                  {std::string(RegimeWord(s > 0 ? PropagationRegime::kDirectFresnel
                                                : PropagationRegime::kFraunhofer))});
    WriteEchoLine(context, "Smax", "1P, G16.8", {0.0f});
    WriteEchoLine(context, "Scalar/Quasi-vector", "A2", {std::string("SC")});
  }
  const PropagationRecords records = PropagationRecordsOf(context);
  const float xc = context.beamst.XC, yc = context.beamst.YC;
  MovedLight light;
  if (s > 0) {
    if (!MagnifyDivergingBeam(records, EnvironmentArraysOf(context), &light)) {
      AbortRun(context,
               "ABORT: The magnified beam cannot be moved about its curvature centre "
               "on a mesh (LMAX=" +
                   std::to_string(context.mesh.LMAX) + ")");
    }
    // The mesh grew about the origin, the beam about the curvature centre.
    RefuseCurvatureMoveBeyondTheMesh(
        context, distance, xc, yc, light, "a diverging curvature kept beside the mesh",
        "CSYS S onto the curvature centre, on a mesh holding the beam about it, keeps it");
    return 1;
  }
  ShowMessage(context, 26);
  if (context.modes.INTERACTIVE || context.modes.STEP) ShowMessage(context, 100);
  const OneOverERadii radii =
      MeasureOneOverERadii(context.mesh, context.beamst, context.arrays.AX, context.arrays.AY);
  if (!FocusConvergingBeam(records, EnvironmentArraysOf(context), context.bstats.DIAM, &light)) {
    AbortRun(context, "ABORT: The focused beam does not fit a mesh (LMAX=" +
                          std::to_string(context.mesh.LMAX) + ")");
  }
  // The focal mesh spans NMAX/(LMAX |CR|) about the axis, and the focus, formed about the
  // curvature centre (moved by the beam's tilt, about the distance times its sine), lands at the
  // centre's place on it: a focus near its edge loses light there, and so does a sharp-edged beam
  // far from the centre, which spreads its edge's light over the whole of it. CSYS S onto the
  // centre puts the focal mesh about the focus.
  RefuseCurvatureMoveBeyondTheMesh(context, distance, xc, yc, light,
                                   "a converging curvature kept beside the mesh",
                                   "Multiply curvature Y carries it on the beam's own mesh; CSYS "
                                   "S onto the curvature centre first puts the focal mesh about "
                                   "it");
  RefuseConvergingPlaneOffFocalMesh(context, radii.wx, radii.wy, s, distance);
  return 1;
}

// A distance whose result can no longer be sampled (a Fraunhofer mesh of a vanishing or
// overflowing size) is refused as such a mesh is, before a plot or a later option meets it, at
// the distance's own line: the block's later lines only chose how to carry it.
// The mesh the beam had is named with the line that gave it: a vanishing or overflowing mesh
// there, not the distance, may be the slip.
void RefuseDegenerateMesh(EngineContext& context, float distance, const MESH& from) {
  if (!context.mesh.Degenerate()) return;
  TellDegenerateMesh(context, context.mesh);
  const std::optional<std::string> line = LineOfFileNumber(context, distance);
  std::string mesh = InLineOfFileNumber(context, from.LMAX);
  if (mesh.empty()) mesh = InLineOfFileNumber(context, from.LMAY);
  AbortRun(context, "ABORT: Propagation distance " + NamedValue("Z", distance) +
                        " cannot be sampled from the mesh of " + NamedValue("LMAX", from.LMAX) +
                        ", " + NamedValue("LMAY", from.LMAY) + mesh +
                        (line ? ", in " + *line : std::string()));
}

// A curvature multiplied in enters the transform of DFRNL and FRNHF as the samples hold it. XFRNL
// multiplies its own chirp in before its transform, and the curvature of a beam carried back onto
// its centre cancels against it; so does a curvature kept beside the mesh. XFRNL's residual step
// runs on the spectrum first, though: there the directions the mesh folds stand a whole 1/DX off,
// and the step, which moves light of sine s by about Z s (q - 1), lands them Z (q - 1)/DX out of
// place. That may be a twentieth of the beam's reach at Z at most (the far field of a waist of 8
// carried back to it with Smax 0.2 showed DIAM 20.5 for 16, with 0.5 97.4; the engine's estimate
// gives 16.0).
void RefuseUnsampledCurvatureInTransform(EngineContext& context, float distance) {
  const PROPSTEP& step = context.propstep;
  if (step.XFRESNEL) {
    const double q = BisectRegimeParameter(step.SMAX).q;
    const MESH& mesh = context.mesh;
    const double off = step.ZPROP * (q - 1.0) / std::min(mesh.DX, mesh.DY);
    const double reach = BeamReach(step.RA, step.ZPROP, step.ZDIR * context.beamst.CR);
    if (!(off > 0.05 * reach)) return;
    RefuseUnsampledFoldedCurvature(
        context, std::numeric_limits<double>::infinity(),
        "XFRNL's step on its spectrum (" + NamedValue("Smax", step.SMAX) +
            ") would move the directions it folds by about " + ShortNumber(off) +
            ", where the beam reaches " + ShortNumber(reach),
        "a smaller Smax (0 takes the engine's estimate), or the curvature kept beside the mesh "
        "(Multiply curvature N)",
        distance);
    return;
  }
  RefuseUnsampledFoldedCurvature(
      context, std::numeric_limits<double>::infinity(),
      std::string("the transform of ") + (step.FRAUNHOFER ? "FRNHF" : "DFRNL") + " would fold it",
      "XFRNL, whose chirp takes it out, may carry it, or the curvature kept beside the mesh "
      "(Multiply curvature N)",
      distance);
}

// Defaults of the guide spacing and Smax that no earlier step has left.
void SetGuideDefaults(PROPSTEP& step, double cr) {
  const float s0 =
      static_cast<float>(std::fabs(cr) * step.RA / std::sqrt(1 + cr * cr * step.RA * step.RA));
  if (step.DGUIDE == 0.0f) step.DGUIDE = 0.5f / (5.0f / step.RA + s0);
  if (step.SMAX == 0.0f) step.SMAX = 0.5f / step.RA + s0;
  step.SMAX = std::min(step.SMAX, 0.99f);
}

// The beam radius the regime's guide is drawn from. An empty mesh (XPOWER and YPOWER 0: after a
// TRAY whose rays all missed, say) has no width, and a guide drawn from none would ask for
// infinitely many points: its guide is that of a beam filling the mesh, so that it is carried,
// every result zero, wherever such a beam would be.
float GuideRadius(const EngineContext& context) {
  const BSTATS& stats = context.bstats;
  if (stats.XPOWER > 0 || stats.YPOWER > 0) return stats.DIAM / 2;
  return std::min(context.mesh.LMAX, context.mesh.LMAY) / 2;
}

// Ends the run at the distance's line unless the extended regime's landing mesh holds the beam of
// radius `radius`, carried from the mesh centre, moved back to its centroid: its half must reach
// beyond the centroid's offset by what a centred beam needs (RefuseLandingMeshUnderTheBeam).
// Light the move back takes beyond the edge would be lost.
void RefuseLandingOffTheCentre(EngineContext& context, float radius, double curvature) {
  const PROPSTEP& step = context.propstep;
  const MESH& mesh = context.mesh;
  const BSTATS& stats = context.bstats;
  const double reach = kLandingReach * BeamReach(radius, step.ZPROP, curvature);
  const double halfX = step.QWX / (2.0 * mesh.DX), halfY = step.QWY / (2.0 * mesh.DY);
  if (std::fabs(stats.CENX) + reach <= halfX && std::fabs(stats.CENY) + reach <= halfY) return;
  RefuseUncarriedValue(
      context,
      "Propagation distance " + NamedValue("Z", step.ZPROP) +
          " cannot be carried by XFRNL on this mesh: its chirp lands the beam on a mesh of " +
          NamedValue("LMAX", static_cast<float>(2.0 * halfX)) + ", " +
          NamedValue("LMAY", static_cast<float>(2.0 * halfY)) + ", which holds a beam reaching " +
          NamedValue("R", static_cast<float>(reach)) + " only within " +
          NamedValue("X", static_cast<float>(std::max(0.0, halfX - reach))) + ", " +
          NamedValue("Y", static_cast<float>(std::max(0.0, halfY - reach))) +
          " of the centre, and its centroid lies at " + NamedValue("X", stats.CENX) + ", " +
          NamedValue("Y", stats.CENY) + "; DFRNL carries it",
      step.ZPROP);
}

// The far field holds the directions up to those of its outermost pixels, tan(theta) = u_N (the
// spectrum's band edge): the light of directions past u_N/sqrt(1 + u_N^2), the Nyquist line's
// among them, lands on the plane beyond them. A sharp edge sends a thousandth of its power there
// (a uniform disc of radius 40 on 100 points over 500). The run says how much, naming the
// distance's line (NoteLightBeyondMesh): the far field keeps what lands on its mesh.
void NoteLightBeyondFarField(EngineContext& context, double share, float distance) {
  NoteLightBeyondMesh(context, share,
                      "lands beyond the far field's mesh, in directions past those of its "
                      "outermost pixels (the spectrum's band edge)",
                      "more points NMAX,NMAY over the same LMAX,LMAY widen the directions it holds",
                      LineOfFileNumber(context, distance), "the far field of");
}

}  // namespace

int PropagateInEnvironment(EngineContext& context) {
  PROPSTEP& step = context.propstep;
  ShowMessage(context, 130);
  if (context.modes.ATTENDED) ShowMessage(context, 135);
  step.ZPROP = ReadReal(
      context, {.prompt = "     Propagation distance Z: ", .echo = "Propagation distance"});
  if (step.ZPROP == 0.0f) {
    LogValues(context, "/, 5X, \"Propagation distance=\", G16.8", {step.ZPROP});
    WriteEchoLine(context, kCurvatureEcho, "A1", {std::string("N")});
    SkipTextLine(context, 1);
    return 2;
  }
  step.PROPZ = true;
  step.ZDIR = step.ZPROP > 0 ? 1.0f : -1.0f;
  LogValues(context, "/, 5X, \"Propagation distance=\", G16.8, 5X, A",
            {step.ZPROP, std::string(step.ZDIR > 0 ? "(Forward)" : "(Backward)")});

  const float distance = step.ZPROP;
  const MESH from = context.mesh;
  const bool multiply = AskMultiplyCurvature(context);
  if (!multiply && context.beamst.CR != 0.0) {
    const int result = CarrySphericalBeam(context, distance);
    RefuseDegenerateMesh(context, distance, from);
    return result;
  }
  const bool reposition = AskReposition(context);

  step.ZPROP = std::fabs(step.ZPROP);
  step.RA = GuideRadius(context);
  SetGuideDefaults(step, context.beamst.CR);
  ChoosePropagationRegime(context, step.FRAUNHOFER, step.FRESNEL, step.XFRESNEL);
  const BSTATS& now = context.bstats;
  // The extended regime's chirp is centred on the mesh, and its residual step takes light round
  // the mesh's edge: a beam off the centre is carried from the centre, moved there and back, as a
  // repositioned one is, so that its own width alone counts. One whose curvature is multiplied in
  // closes onto or grows about the curvature centre instead, and is carried where it lies.
  const bool offCentre = now.CENX != 0.0f || now.CENY != 0.0f;
  const bool centred = reposition || (step.XFRESNEL && !step.FRAUNHOFER && !multiply && offCentre);
  // A beam not moved to the centre first reaches out from it by its centroid's offset too.
  const float offset = centred ? 0.0f : std::max(std::fabs(now.CENX), std::fabs(now.CENY));
  // A curvature multiplied in goes into the step with the beam: a converging beam closes onto its
  // focus there, a diverging one grows. An empty mesh has no light for the step to take round
  // the edge.
  const double curvature = multiply ? step.ZDIR * context.beamst.CR : 0.0;
  CheckChosenRegime(context, step.RA, offset, curvature);
  if (centred && !reposition && (now.XPOWER > 0 || now.YPOWER > 0)) {
    RefuseLandingOffTheCentre(context, step.RA, curvature);
  }
  if (multiply) RefuseUnsampledCurvatureInTransform(context, distance);
  AskScalarOrQuasiVector(context, step.QUASIV);
  ShowMessage(context, 40);
  const BSTATS& stats = context.bstats;
  const StandardPathChoice choice{centred, multiply, stats.CENX, stats.CENY, stats.DIAM};
  PropagationRecords records = PropagationRecordsOf(context);
  records.sums = &context.arrays.columnSums;
  double beyond = 0;
  records.beyondFarField = &beyond;
  if (!CarryStandardPath(records, EnvironmentArraysOf(context), choice)) {
    AbortRun(context, "ABORT: The mesh cannot carry this propagation (LMAX=" +
                          std::to_string(context.mesh.LMAX) +
                          ", LMAY=" + std::to_string(context.mesh.LMAY) + ")");
  }
  RefuseDegenerateMesh(context, distance, from);
  if (step.FRAUNHOFER) NoteLightBeyondFarField(context, beyond, distance);
  return 1;
}

}  // namespace lumavert
