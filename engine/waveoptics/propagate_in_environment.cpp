#include "engine/waveoptics/propagate_in_environment.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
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

// Whether to multiply the curvature kept beside the mesh into the arrays.
bool AskMultiplyCurvature(EngineContext& context) {
  const BEAMST& beamst = context.beamst;
  if (beamst.CR == 0.0) {
    SkipTextLine(context, 1);
    WriteEchoLine(context, kCurvatureEcho, "A1", {std::string("N")});
    return false;
  }
  const float radius =
      context.bstats.DIAM / 2 + std::sqrt(beamst.XC * beamst.XC + beamst.YC * beamst.YC);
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

// A beam that keeps its curvature beside the mesh: its block still carries the reposition,
// regime, Smax and field-model lines, as placeholders.
int CarrySphericalBeam(EngineContext& context) {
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
  if (s > 0) {
    if (!MagnifyDivergingBeam(records, EnvironmentArraysOf(context))) {
      AbortRun(context,
               "ABORT: The magnified beam cannot be moved about its curvature centre "
               "on a mesh (LMAX=" +
                   std::to_string(context.mesh.LMAX) + ")");
    }
    return 1;
  }
  ShowMessage(context, 26);
  if (context.modes.INTERACTIVE || context.modes.STEP) ShowMessage(context, 100);
  if (!FocusConvergingBeam(records, EnvironmentArraysOf(context), context.bstats.DIAM)) {
    AbortRun(context, "ABORT: The focused beam does not fit a mesh (LMAX=" +
                          std::to_string(context.mesh.LMAX) + ")");
  }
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
    const int result = CarrySphericalBeam(context);
    RefuseDegenerateMesh(context, distance, from);
    return result;
  }
  const bool reposition = AskReposition(context);

  step.ZPROP = std::fabs(step.ZPROP);
  step.RA = GuideRadius(context);
  SetGuideDefaults(step, context.beamst.CR);
  ChoosePropagationRegime(context, step.FRAUNHOFER, step.FRESNEL, step.XFRESNEL);
  // A beam not moved to the centre first reaches out from it by its centroid's offset too.
  const BSTATS& now = context.bstats;
  const float offset = reposition ? 0.0f : std::max(std::fabs(now.CENX), std::fabs(now.CENY));
  // A curvature multiplied in goes into the step with the beam: a converging beam closes onto its
  // focus there, a diverging one grows. An empty mesh has no light for the step to take round
  // the edge.
  if (now.XPOWER > 0 || now.YPOWER > 0) {
    RefuseExtendedStepBeyondMesh(context, context.mesh, step.RA + offset,
                                 multiply ? step.ZDIR * context.beamst.CR : 0.0);
  }
  AskScalarOrQuasiVector(context, step.QUASIV);
  ShowMessage(context, 40);
  const BSTATS& stats = context.bstats;
  const StandardPathChoice choice{reposition, multiply, stats.CENX, stats.CENY, stats.DIAM};
  PropagationRecords records = PropagationRecordsOf(context);
  records.sums = &context.arrays.columnSums;
  if (!CarryStandardPath(records, EnvironmentArraysOf(context), choice)) {
    AbortRun(context, "ABORT: The mesh cannot carry this propagation (LMAX=" +
                          std::to_string(context.mesh.LMAX) +
                          ", LMAY=" + std::to_string(context.mesh.LMAY) + ")");
  }
  RefuseDegenerateMesh(context, distance, from);
  return 1;
}

}  // namespace lumavert
