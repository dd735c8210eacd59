#include "engine/waveoptics/propagation_questions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/list_directed.h"
#include "engine/waveoptics/propagation_regime.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

constexpr char kGuideRow[] = "10X, A, 2X, A9, 4X, F12.2";
// 2^31: the first count no int holds.
constexpr double kBeyondCounts = 2147483648.0;

// A guide count of the guidance table, where a regime not chosen may ask for more points than
// any mesh holds: shown as a number in E form then.
std::string GuideCountText(double count) {
  if (count < kBeyondCounts) return FormatRecord("I9", {static_cast<int>(count)});
  return FormatRecord("1P, E9.2", {count});
}

void WriteGuidance(EngineContext& context, std::string_view format,
                   std::initializer_list<FortranValue> values = {}) {
  for (const std::string& record : FormatRecords(format, values).records) {
    context.io.console->WriteRecord(Window::kGuidance, record);
  }
}

void ShowGuideRows(EngineContext& context, const RegimeGuides& guides) {
  const std::pair<const char*, RegimeGuide> rows[] = {{"Fraunhofer:  ", guides.fraunhofer},
                                                      {"DRCT Fresnel:", guides.direct},
                                                      {"XTND Fresnel:", guides.extended}};
  for (const auto& [label, row] : rows) {
    WriteGuidance(context, kGuideRow, {std::string(label), GuideCountText(row.n), row.l});
  }
}

void ShowSuggestion(EngineContext& context, PropagationRegime suggested) {
  WriteGuidance(
      context,
      "/, 5X, \"Based on the beam size and propagation distance alone, the appropriate\", /, "
      "5X, \"regime of propagation appears to be \", A5, \". However, you should also\", /, "
      "5X, \"consider factors such as the structure of the beam, the size of the\", /, "
      "5X, \"mesh, and the desired accuracy of the final results, in selecting the\", /, "
      "5X, \"most appropriate regime for propagating the beam to its destination.\", /, "
      "5X, 68(\"_\"), /",
      {std::string(RegimeWord(suggested))});
}

// The regime word: typed (blank keeps the suggestion, anything but the three words is asked
// again) or read from COMMAND.DAT as it stands.
std::string AskRegimeWord(EngineContext& context, PropagationRegime suggested) {
  const std::string word =
      ReadKeyword(context,
                  {.prompt = "     Specify propagation regime (FRNHF,DFRNL,XFRNL): ",
                   .check =
                       [](const std::string& answer) {
                         return answer == "     " || RegimeOfWord(answer).has_value();
                       }},
                  5);
  if (context.modes.INTERACTIVE && word == "     ") return std::string(RegimeWord(suggested));
  return word;
}

// Smax for the extended Fresnel regime: 0 for a blank line typed at the keyboard.
float AskSmax(EngineContext& context) {
  const std::string prompt =
      FormatRecord("5X, \"Enter Smax or press RETURN to accept the default (Smax=\", F9.6, \"): \"",
                   {context.propstep.SMAX});
  if (!context.modes.INTERACTIVE) return ReadReal(context, {.prompt = prompt});
  Console& console = *context.io.console;
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    const std::string line = console.ReadKeyboard().substr(0, 20);
    if (OnlySpaces(line)) return 0.0f;
    float value = 0.0f;
    ListDirectedReader reader(line);
    reader.Read(value);
    if (reader.Result().ok() && reader.Result().filled == 1) return value;
  }
}

void LogRegime(EngineContext& context, PropagationRegime regime, const RegimeGuide& row) {
  const int count = GuideCount(context, row.n, row.l, DistanceCause(context));
  LogValues(context,
            "5X, \"Propagation regime: \", A, /, 12X, 53(\"_\"), /, 12X, \"NGUIDE=\", I9, 2X, "
            "\"LGUIDE=\", F12.2, 2X, \"SMAX=\", F9.6, /, 12X, 53(\"_\"), /",
            {std::string(RegimeName(regime)), count, row.l, context.propstep.SMAX});
}

}  // namespace

GuideCause DistanceCause(const EngineContext& context) {
  return {"Propagation distance", "Z", context.propstep.ZPROP};
}

GuideCause FocalLengthCause(float fl) { return {"Focal length", "FL", fl}; }

GuideCause LensGuideCause(const EngineContext& context, float fl) {
  // A focal length of 1e19 or of 1e-30 (which makes the aperture's angle or the defocus huge)
  // against a distance of 1e11.
  return StrayFromOne(fl) > StrayFromOne(context.propstep.ZPROP) ? FocalLengthCause(fl)
                                                                 : DistanceCause(context);
}

int GuideCount(EngineContext& context, double quotient, float lguide, const GuideCause& cause) {
  if (std::isnan(quotient) || quotient <= 0.0) return 0;
  const double count = std::trunc(quotient);
  if (count < kBeyondCounts) return static_cast<int>(count);
  const std::string shown = std::isfinite(count)
                                ? std::string(TrimSpaces(FormatRecord("1P, E10.3", {count})))
                                : std::string("Infinity");
  RefuseUncarriedValue(context,
                       std::string(cause.line) + " " + NamedValue(cause.name, cause.value) +
                           " asks for a mesh of NGUIDE=" + shown + " points over " +
                           NamedValue("LGUIDE", lguide) +
                           ", more than a count of points can hold (2147483647)",
                       cause.value);
}

namespace {

std::string Compact(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// A value shown cut to three figures, so that the value shown lies on the side of the cut.
double CutToThreeFigures(double value, bool up) {
  if (!(value > 0)) return value;
  const double unit = std::pow(10.0, std::floor(std::log10(value)) - 2);
  return (up ? std::ceil(value / unit) : std::floor(value / unit)) * unit;
}

}  // namespace

void RefuseLandingMeshUnderTheBeam(EngineContext& context, const MESH& mesh, float radius,
                                   double curvature) {
  const PROPSTEP& step = context.propstep;
  if (!step.XFRESNEL || !step.PROPZ) return;
  const double reach = BeamReach(radius, step.ZPROP, curvature);
  if (LandingMeshHolds(step.QWX, mesh.DX, reach) && LandingMeshHolds(step.QWY, mesh.DY, reach)) {
    return;
  }
  const std::string landing = " on a mesh of LMAX " + Compact(step.QWX / mesh.DX) + ", LMAY " +
                              Compact(step.QWY / mesh.DY) + ", narrower than the " +
                              Compact(2 * kLandingReach * reach) + " the beam needs there";
  std::string reason;
  if (curvature != 0) {
    // Where the beam reaches depends on the curvature multiplied in, not on the distance alone.
    reason = "Propagation distance " + NamedValue("Z", step.ZPROP) +
             " cannot be carried by XFRNL on this mesh: its chirp lands the beam (radius " +
             Compact(radius) + ", reaching " + Compact(reach) +
             " there with the curvature multiplied in)" + landing;
  } else {
    const float q = BisectRegimeParameter(step.SMAX).q;
    const double shortest = ShortestLandingDistance(q, std::max(mesh.DX, mesh.DY), radius);
    const std::string smax =
        NamedValue("Smax", step.SMAX) + (step.SMAXGIVEN ? "" : " (the engine's estimate)");
    const bool someDistance = std::isfinite(shortest);
    reason = "Propagation distance " + NamedValue("Z", step.ZPROP) +
             (someDistance ? " is too short for XFRNL" : " cannot be carried by XFRNL") +
             " on this mesh: its chirp lands the beam (radius " + Compact(radius) + ")" + landing +
             (someDistance ? "; DFRNL carries it, and XFRNL with " + smax +
                                 " from Z=" + Compact(CutToThreeFigures(shortest, true)) + " on"
                           : ", which grows slower than the beam spreads: XFRNL with " + smax +
                                 " carries this beam at no distance");
  }
  RefuseUncarriedValue(context, reason, step.ZPROP);
}

void RefuseConvergingPlaneOffFocalMesh(EngineContext& context, double wx, double wy, double s,
                                       float distance) {
  const MESH& mesh = context.mesh;
  const double z = std::fabs(double{distance});
  // The plane's 1/e radius must span a pixel, and the mesh 3.3 radii, as a lens's plane must.
  constexpr double kMostRadiiAcross = 3.3;
  const struct {
    const char* axis;
    double w;
    float spacing, length;
  } axes[] = {{"X", wx, mesh.DX, mesh.LMAX}, {"Y", wy, mesh.DY, mesh.LMAY}};
  for (const auto& a : axes) {
    if (!(a.w > 0.0) || !std::isfinite(a.w)) continue;
    const double r = GaussianRadiusAt(a.w, s, 0.0, z);
    const bool sampled = r >= a.spacing;
    if (sampled && kMostRadiiAcross * r <= a.length) continue;
    const std::string plane =
        std::string("a 1/e radius along ") + a.axis + " of about " + Compact(r) +
        (sampled ? ", which needs more than the " + Compact(a.length) + " (3.3 radii)"
                 : ", which falls below the pixel " + Compact(a.spacing)) +
        " of the mesh of its focus";
    const double centre = -1.0 / s;
    RefuseUncarriedValue(
        context,
        "Propagation distance " + NamedValue("Z", distance) +
            " takes the converging beam (1/e radius " + Compact(a.w) + ", its curvature centre " +
            Compact(centre) + " away) to " + plane + ": carry it to its curvature centre first (" +
            NamedValue("Z", static_cast<float>(std::copysign(centre, double{distance}))) +
            ") and the rest from there",
        distance);
  }
}

void RefuseExtendedStepBeyondMesh(EngineContext& context, const MESH& mesh, float radius,
                                  double curvature) {
  const PROPSTEP& step = context.propstep;
  if (!step.XFRESNEL || !step.PROPZ) return;
  const float half = 0.5f * std::min(mesh.LMAX, mesh.LMAY);
  if (SmaxCarried(step.SMAX, step.ZPROP, radius, half)) {
    RefuseLandingMeshUnderTheBeam(context, mesh, radius, curvature);
    return;
  }
  const RegimeParameter parameter = BisectRegimeParameter(step.SMAX);
  const double shown = CutToThreeFigures(LargestCarriedSmax(step.ZPROP, radius, half), false);
  const auto compact = Compact;
  const std::string reason =
      NamedValue("Smax", step.SMAX) + (step.SMAXGIVEN ? "" : " (the engine's estimate)") +
      " cannot be carried by XFRNL at " + NamedValue("Z", step.ZPROP) + " on this mesh (LMAX " +
      compact(mesh.LMAX) + ", LMAY " + compact(mesh.LMAY) + ", beam radius " + compact(radius) +
      "): its step on the mesh takes light up to " +
      compact(static_cast<double>(step.ZPROP) * parameter.p) +
      " round the mesh's edge, widening the beam by up to " +
      std::string(TrimSpaces(FormatRecord("F8.1", {100.0f * (parameter.q - 1.0f)}))) +
      " %; the mesh carries Smax up to " + compact(shown) +
      " there (0 takes the engine's estimate)";
  RefuseUncarriedValue(context, reason, step.SMAX);
}

void RefuseUnsampledFoldedCurvature(EngineContext& context, double cut,
                                    const std::string& consequence, const std::string& remedy,
                                    float value) {
  const BEAMST& beamst = context.beamst;
  const MESH& mesh = context.mesh;
  // The curvature's phase is steepest at the beam's edge farthest from the curvature centre; the
  // light out to DIAM (two 1/e radii) from the centroid is all but e^-8 of a Gaussian's.
  const BSTATS& stats = context.bstats;
  const auto radius =
      static_cast<float>(std::min(cut, stats.DIAM + std::hypot(double{stats.CENX} - beamst.XC,
                                                               double{stats.CENY} - beamst.YC)));
  const std::string curvature =
      "The beam's curvature " + NamedValue("CR", static_cast<float>(beamst.CR));
  const double pixel = std::max(mesh.DX, mesh.DY);
  std::string reason;
  if (MeshTooCoarse(mesh, beamst.CR, radius)) {
    reason = curvature + " cannot be sampled on this mesh (pixel " + Compact(pixel) +
             ") out to its radius " + Compact(radius) + " from its centre, and " + consequence +
             ": " + remedy;
  } else {
    // Sampled out to DIAM, the Gaussian still holds light beyond the radius where the curvature's
    // phase turns by half a cycle a pixel. DFRNL carries the folded directions on over Z and lands
    // that light Z/pixel out of place (FRNHF's far-field mesh is Z/pixel long: the fold lands a
    // whole period off, where it belongs): its share times that squared may move
    // the plane's second moment by at most 2 % (a beam made converging by GENL, FL 4000 on a pixel
    // of 10, reflected by MIRR and carried to its focus by DFRNL showed DIAM 28.7 for 25.5).
    const PROPSTEP& step = context.propstep;
    const double cr = std::fabs(beamst.CR);
    if (!step.PROPZ || !step.FRESNEL || step.XFRESNEL || cr == 0.0 || !(stats.DIAM > 0.0f)) {
      return;
    }
    const double w = stats.DIAM / 2.0;
    const double offset =
        std::hypot(double{stats.CENX} - beamst.XC, double{stats.CENY} - beamst.YC);
    const double sampled = 0.5 / (pixel * cr);
    const double edge = std::max(0.0, std::min(cut, sampled) - offset);
    const double share = std::exp(-2.0 * edge * edge / (w * w));
    const double z = step.ZPROP;
    const double off = std::min(z / pixel, 0.5 * std::min(mesh.LMAX, mesh.LMAY));
    const double reach = BeamReach(static_cast<float>(w), z, step.ZDIR * beamst.CR);
    const double moment = reach * reach / 4.0;
    const double moved = share * off * off;
    if (!(moved > 0.02 * moment)) return;
    reason = curvature + " is sampled on this mesh (pixel " + Compact(pixel) + ") only out to " +
             Compact(sampled) + " from its centre, and " + consequence + ": the share " +
             Compact(share) + " of its light beyond lands up to " + Compact(off) +
             " out of place at Z, which may move DIAM by " +
             Compact(100.0 * (std::sqrt(1.0 + moved / moment) - 1.0)) + " %; " + remedy;
  }
  if (value == 0.0f) AbortRun(context, "ABORT: " + reason);
  RefuseUncarriedValue(context, reason, value);
}

// DFRNL carries the beam on its own periodic mesh: a beam that grows there beyond 3 of its radii
// across (the light beyond 1.5 radii, 3e-3 of it along an axis, comes round the edge) wraps, and
// its width comes out anything (the reference's PROP beam carried 1e5 showed DIAM 1189 where it
// is 1277, a read-only disk's spot carried 1000 57.3 for 159.4; at 3 radii across that beam's
// DIAM is within 0.4 %). A beam that fills the mesh already may be carried where it does not grow.
void RefuseDirectStepBeyondMesh(EngineContext& context, float radius, float offset,
                                double curvature) {
  const PROPSTEP& step = context.propstep;
  if (!step.FRESNEL || step.XFRESNEL || !step.PROPZ || !(radius > 0.0f)) return;
  constexpr double kLeastRadiiAcross = 3.0;
  const MESH& mesh = context.mesh;
  const double reach = BeamReach(radius, step.ZPROP, curvature);
  const double across = std::min(mesh.LMAX, mesh.LMAY) - 2.0 * offset;
  if (!(kLeastRadiiAcross * reach > across) || !(reach > 1.01 * radius)) return;
  RefuseUncarriedValue(
      context,
      "Propagation distance " + NamedValue("Z", step.ZPROP) +
          " cannot be carried by DFRNL on this mesh: the beam (radius " + Compact(radius) +
          (offset >= 0.01f * std::min(mesh.DX, mesh.DY) ? ", " + Compact(offset) + " off the centre"
                                                        : std::string()) +
          ") grows to about " + Compact(reach) + " there, and its periodic mesh (LMAX " +
          Compact(mesh.LMAX) + ", LMAY " + Compact(mesh.LMAY) + ") holds 3 radii only up to " +
          Compact(std::max(0.0, across / kLeastRadiiAcross)) +
          "; XFRNL or FRNHF, whose mesh grows with Z, carries it",
      step.ZPROP);
}

void ChooseCheckedRegime(EngineContext& context, float radius, float offset, double curvature) {
  PROPSTEP& step = context.propstep;
  ChoosePropagationRegime(context, step.FRAUNHOFER, step.FRESNEL, step.XFRESNEL);
  CheckChosenRegime(context, radius, offset, curvature);
}

void CheckChosenRegime(EngineContext& context, float radius, float offset, double curvature) {
  // An empty mesh has no light for the step to take round the edge.
  const BSTATS& stats = context.bstats;
  if (stats.XPOWER > 0 || stats.YPOWER > 0) {
    RefuseExtendedStepBeyondMesh(context, context.mesh, radius + offset, curvature);
    RefuseDirectStepBeyondMesh(context, radius, offset, curvature);
  }
}

void AskPropagationDistance(EngineContext& context, float& z, bool& required) {
  const bool refuseZero = required;
  z = ReadReal(context, {.prompt = "\n     Propagation distance Z: ",
                         .echo = "Propagation distance",
                         .check = [refuseZero](float value) { return !refuseZero || value != 0; }});
  if (refuseZero && z == 0.0f) AbortRun(context, "ABORT: The propagation distance must not be 0");
  required = z != 0.0f;
  z = std::fabs(z);
  LogValues(context, "/, 5X, \"Propagation distance=\", F12.2", {z});
}

void AskScalarOrQuasiVector(EngineContext& context, bool& quasiVector) {
  if (context.modes.ATTENDED) ShowMessage(context, 200);
  const std::string answer =
      ReadKeyword(context,
                  {.prompt = "     Scalar or Quasi-vector treatment (SC/QV)? ",
                   .echo = "Scalar/Quasi-vector",
                   .check = [](const std::string& a) { return a == "SC" || a == "QV"; }},
                  2);
  if (answer == "SC") {
    quasiVector = false;
    LogValues(context, "5X, \"Scalar treatment\"");
  } else if (answer == "QV") {
    quasiVector = true;
    LogValues(context, "5X, \"Quasi-vector treatment\"");
  } else {
    // Only a command file gets here; going on with the last treatment would run a model the
    // file did not ask for, with no trace in the log.
    AbortRun(context, "ABORT: Unknown Scalar/Quasi-vector treatment \"" + answer + "\" in " +
                          DescribeLine(*context.io.files->commands));
  }
}

void ChoosePropagationRegime(EngineContext& context, bool& far, bool& fresnel, bool& xfresnel) {
  PROPSTEP& step = context.propstep;
  const bool attended = context.modes.ATTENDED;
  if (attended) {
    ShowMessage(context, 540);
    ShowMessage(context, 550);
  }
  RegimeGuides guides = ComputeRegimeGuides(step);
  if (attended) ShowGuideRows(context, guides);
  const PropagationRegime suggested = SuggestRegime(step.ZPROP, step.RA);
  if (attended) ShowSuggestion(context, suggested);

  const std::string word = AskRegimeWord(context, suggested);
  const auto regime = RegimeOfWord(word);
  if (!regime) {
    // A distance written where the file gave 0 asks for regime lines the block does not have:
    // the word read is the next block's, so the distance's line is named too.
    const std::optional<std::string> distanceLine = LineOfFileNumber(context, step.ZPROP);
    const std::string asked = distanceLine
                                  ? ", which the propagation distance " +
                                        std::string(TrimSpaces(ShownValue(step.ZPROP))) + " of " +
                                        distanceLine->substr(0, distanceLine->find(':')) +
                                        " asks for (FRNHF, DFRNL or XFRNL)"
                                  : " (not FRNHF, DFRNL or XFRNL)";
    AbortRun(context, "ABORT: Unknown propagation regime \"" +
                          std::string(TrimTrailingSpaces(word)) + "\"" + asked + ", in " +
                          DescribeLine(*context.io.files->commands));
  }
  PROPSTEP flags;
  SetRegimeFlags(flags, *regime);
  far = flags.FRAUNHOFER;
  fresnel = flags.FRESNEL;
  xfresnel = flags.XFRESNEL;
  const RegimeGuide* logged = &guides.fraunhofer;
  step.SMAXGIVEN = false;
  if (*regime != PropagationRegime::kExtendedFresnel) {
    // Every block carries a Smax line; only the extended Fresnel regime uses it.
    if (!context.modes.INTERACTIVE) ReadCommandValue(context);
    if (*regime == PropagationRegime::kDirectFresnel) logged = &guides.direct;
  } else {
    if (attended) ShowMessage(context, 560);
    const float smax = AskSmax(context);
    if (smax > 0.0f && smax <= 0.99f) {
      step.SMAX = smax;
      step.SMAXGIVEN = true;
      guides.parameter = BisectRegimeParameter(smax);
      guides.extended = ExtendedFresnelGuide(step, guides.parameter);
      if (attended) {
        WriteGuidance(context,
                      "/, 28X, \"NGUIDE\", 10X, \"LGUIDE\", /, 28X, \"______\", 10X, \"______\", "
                      "/, 10X, \"XTND Fresnel:\", 2X, A9, 4X, F12.2",
                      {GuideCountText(guides.extended.n), guides.extended.l});
      }
    }
    step.QWX = step.QWY = step.ZPROP * guides.parameter.q;
    logged = &guides.extended;
  }
  LogRegime(context, *regime, *logged);
  if (!std::isfinite(logged->l)) {
    // The distance is too long for any mesh to carry the regime's guide length.
    AbortRun(context, "ABORT: Propagation distance " + NamedValue("Z", step.ZPROP) +
                          " cannot be sampled: LGUIDE is not a finite number");
  }
  WriteEchoLine(context, "Propagation regime", "A5", {word});
  WriteEchoLine(context, "Smax", "1P, G16.8", {step.SMAX});
  context.io.console->WriteRecord(Window::kDialogue, "     ");
}

}  // namespace lumavert
