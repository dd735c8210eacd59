/*
 * Asks for, checks, echoes and logs the values that define a lens, then turns them into a pixel's
 * phase factor and the guide values for a later propagation. A question with a check hands the
 * reader two callbacks: the check stores the values it saw in an array both share, and the refusal
 * reads them back to word the message that ends the run. The refusals all end in RefuseLensValues,
 * which adds the place in the command file. The echo and log functions write just what the caller
 * passes, so they can follow at any point after the answer.
 */
#include "engine/elements/lens_dialogue.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/waveoptics/aberration_input.h"
#include "engine/waveoptics/aberration_phase.h"
#include "engine/waveoptics/incident_beam.h"
#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {
namespace {

constexpr char kPairFormat[] = "1P, 2G16.8";

}  // namespace

std::array<float, 2> AskLensCentre(EngineContext& context, bool echo) {
  return ReadRealPair(context, {.prompt = "\n     Lens center coordinates (LCX,LCY): ",
                                .echo = echo ? "LCX,LCY" : ""});
}

void EchoLensCentre(EngineContext& context, float lcx, float lcy) {
  WriteEchoLine(context, "LCX,LCY", kPairFormat, {lcx, lcy});
}

std::function<void(EngineContext&)> RefuseLensValues(const std::string& needed) {
  return [needed](EngineContext& context) {
    // Looked up when the callback runs, not when it is built, so the message names the command
    // line current at the refusal; with no command file open, the bare name stands in.
    const std::string where = context.io.files != nullptr && context.io.files->commands
                                  ? DescribeLine(*context.io.files->commands)
                                  : std::string("COMMAND.DAT");
    AbortRun(context, "ABORT: " + needed + "; " + where);
  };
}

void RefuseApertureUnderPixels(EngineContext& context, const std::string& aperture, float lcx,
                               float lcy, const std::function<bool(float x, float y)>& within) {
  // A centre off the mesh is the centre line's slip, which the lens's own checks name.
  const MESH& mesh = context.mesh;
  // Written as a negated "within" test so that a NaN centre returns here too. With LMAX=64, LCX=32
  // goes on to the aperture test and LCX=40 returns.
  if (!(std::fabs(lcx) <= mesh.LMAX / 2 && std::fabs(lcy) <= mesh.LMAY / 2)) return;
  const std::optional<std::string> why = ApertureHoldsTooFew(mesh, lcx, lcy, within);
  if (!why) return;
  RefuseLensValues(aperture + " about (LCX,LCY)=(" + std::string(TrimSpaces(ShownValue(lcx))) +
                   "," + std::string(TrimSpaces(ShownValue(lcy))) + ")" + *why)(context);
}

// Both limits are accepted; NaN fails both comparisons and so is refused.
bool IsOrientationAngle(float theta) { return theta >= -90.0f && theta <= 90.0f; }

std::function<void(EngineContext&)> RefuseLensValuesAs(std::function<std::string()> describe) {
  return [describe = std::move(describe)](EngineContext& context) {
    RefuseLensValues(describe())(context);
  };
}

std::array<float, 3> AskCentreAndOrientation(EngineContext& context, const std::string& prompt,
                                             const std::string& angleName) {
  // Shared ownership, because the check and the refusal are separate closures that outlive this
  // function's locals: what the one writes the other must read.
  auto seen = std::make_shared<std::array<float, 3>>();
  return ReadRealTriple(context, {.prompt = prompt,
                                  .check =
                                      [seen](const std::array<float, 3>& values) {
                                        *seen = values;
                                        // Only THETA is judged; LCX and LCY pass whatever they
                                        // are.
                                        return IsOrientationAngle(values[2]);
                                      },
                                  .checkFileValues = true,
                                  .onFileRefusal = RefuseLensValuesAs([seen, angleName] {
                                    return angleName + " " + NamedValue("THETA", (*seen)[2]) + " " +
                                           kOrientationNeeded;
                                  })});
}

void EchoCentreAndOrientation(EngineContext& context, float lcx, float lcy, float theta) {
  WriteEchoLine(context, "LCX,LCY,THETA", "1P, 3G16.8", {lcx, lcy, theta});
}

std::array<float, 2> AskApertureAndFocalLength(
    EngineContext& context, std::function<bool(const std::array<float, 2>&)> defines,
    const std::string& needed) {
  auto seen = std::make_shared<std::array<float, 2>>();
  return ReadRealPair(
      context, {.prompt = "     Numerical aperture and focal length (NA,FL): ",
                .check =
                    [seen, defines = std::move(defines)](const std::array<float, 2>& values) {
                      *seen = values;
                      // Runs after the pair is stored, so a refused pair is the one the message
                      // shows.
                      return defines(values);
                    },
                .checkFileValues = true,
                .onFileRefusal = RefuseLensValuesAs([seen, needed] {
                  return NamedValue("NA", (*seen)[0]) + " and " + NamedValue("FL", (*seen)[1]) +
                         " " + needed;
                })});
}

void EchoApertureAndFocalLength(EngineContext& context, float na, float fl) {
  WriteEchoLine(context, "NA,FL", kPairFormat, {na, fl});
}

void LogLensParameters(EngineContext& context, float lcx, float lcy, float na, float fl) {
  LogValues(context,
            "5X, \"LCX=\", F8.3, 3X, \"LCY=\", F8.3, 3X, \"NA=\", F8.6, 3X, \"FL=\", F14.2",
            {lcx, lcy, na, fl});
}

void AskLensAberrations(EngineContext& context) { ReadAberrations(context); }

Complex LensPhaseFactor(const ABERR& aberr, double cycles, float rho, float px, float py) {
  return LensPhaseFactor(aberr, LensAberrated(aberr), cycles, rho, px, py);
}

Complex LensPhaseFactor(const ABERR& aberr, bool aberrated, double cycles, float rho, float px,
                        float py) {
  // The aberration is in cycles like the term it joins, and whole cycles drop out: 2.25 + 0.5
  // gives the factor of 0.75 cycles, -i.
  const float aberration = aberrated ? AberrationPhase(aberr, rho, PhaseAngle(px, py)) : 0.0f;
  return CyclePhaseFactor(cycles + aberration);
}

bool LensAberrated(const ABERR& aberr) { return KindOfAberrations(aberr) != AberrationKind::kNone; }

// Neither `fl` nor `ra` may be zero, since both are divisors. Example: crBefore=0, fl=1000, ra=100
// give cr=0.1, sr=0.0995, DGUIDE=min(5.02, 10)=5.02 and SMAX=0.005+0.0995=0.1045.
void SetInPlaceLensGuides(PROPSTEP& step, double crBefore, double fl, float ra) {
  step.RA = ra;
  const double c1 = crBefore - 1.0 / fl;
  const double cr = std::fabs(c1) * ra;
  // Turns the slope cr, a tangent, into the sine of the same angle, which keeps it from exceeding
  // 1 however strong the curvature.
  const double sr = cr / std::sqrt(1.0 + cr * cr);
  step.DGUIDE = 0.1f * ra;
  // sr is zero when the lens exactly cancels the incoming curvature (crBefore=1/fl); the test
  // avoids that division and leaves 0.1 RA standing.
  if (sr != 0.0) step.DGUIDE = static_cast<float>(std::min(0.5 / sr, 0.1 * ra));
  // The cap also takes hold for a small radius: ra=0.5 makes 0.5/ra already 1, so SMAX is 0.99.
  step.SMAX = static_cast<float>(std::min(0.5 / ra + sr, 0.99));
}

}  // namespace lumavert
