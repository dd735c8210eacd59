/*
 * Replaces a converging or diverging beam by its collimated field on the same mesh.
 * ApplyCollimator gathers and checks the values, and CollimateBeam describes the lens to
 * ApplyInPlaceLens as a function from an exit pixel to its entrance point and complex factor. The
 * stored curvature enters through that factor, so it is cleared only after the mapping has run.
 */
#include "engine/elements/collimator.h"

#include <cmath>
#include <string>

#include "common/lens_rules.h"
#include "common/text.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/in_place_lens.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

constexpr int kAbortMessage = 522;

bool DefinesCollimator(const std::array<float, 2>& values) {
  return lens_rules::CollimatorDefined(values[0], values[1]);
}

}  // namespace

void CollimateBeam(EngineContext& context, const Collimator& lens) {
  // A copy, because the mapping and the guide values at the end need the curvature that is cleared
  // in between.
  const BEAMST before = context.beamst;
  const double fl = lens.fl;
  const double na = lens.na;
  const double focalCycles = ReduceToOneCycle(-fl);
  InPlaceLens mapping;
  mapping.lcx = lens.lcx;
  mapping.lcy = lens.lcy;
  mapping.fl = fl;
  // A ray at the edge angle enters at |FL| tan and leaves at |FL| sin: FL = -100 with NA = 0.6
  // gives radii 75 and 60.
  mapping.entranceRadius = std::fabs(fl) * std::tan(std::asin(na));
  mapping.exitRadius = std::fabs(fl) * na;
  mapping.quasiVector = lens.quasiVector;
  const bool aberrated = LensAberrated(context.aberr);
  mapping.map = [&](double ex, double ey) -> std::optional<PixelMapping> {
    // With FL = 100 an exit height of 60 gives s2 = 0.36 and m = 0.8, so the light comes from
    // height 75. NA < 1 keeps m above zero.
    const double s2 = (ex * ex + ey * ey) / (fl * fl);
    if (s2 > na * na) return std::nullopt;
    const double m = std::sqrt(1.0 - s2);
    const double px = lens.lcx + ex / m;
    const double py = lens.lcy + ey / m;
    // -FL/m = -FL - FL s2/(m (1 + m)): FL's whole cycles drop out before the small part is added.
    const double cycles = focalCycles - fl * s2 / (m * (1.0 + m)) + CurvatureCycles(before, px, py);
    const float rho = static_cast<float>(std::sqrt(s2) / na);
    const Complex phase = LensPhaseFactor(context.aberr, aberrated, cycles, rho,
                                          static_cast<float>(ex), static_cast<float>(ey));
    // The entrance area belonging to an exit pixel is larger by 1/m^4, so the amplitude grows by
    // 1/m^2 = 1/(1 - s2) to keep the power; at m = 0.8 that is 1.5625.
    return PixelMapping{m, phase / static_cast<float>(1.0 - s2)};
  };
  context.propstep.RA = static_cast<float>(mapping.entranceRadius);
  ApplyInPlaceLens(context, mapping);
  context.beamst.CR = 0.0;
  context.beamst.XC = context.beamst.YC = 0.0f;
  SetInPlaceLensGuides(context.propstep, before.CR, fl, static_cast<float>(std::fabs(fl) * na));
}

int ApplyCollimator(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 520);
  Collimator lens;
  const auto [lcx, lcy] = AskLensCentre(context, false);
  const auto [na, fl] = AskApertureAndFocalLength(
      context, DefinesCollimator, "do not define a collimator (0 < |NA| < 1 and FL not 0 needed)");
  lens.lcx = lcx;
  lens.lcy = lcy;
  // The sign of a typed NA is dropped here; the formulas from here on use its magnitude.
  lens.na = std::fabs(na);
  lens.fl = fl;
  const float radius = static_cast<float>(std::fabs(double{fl}) * lens.na);
  RefuseApertureUnderPixels(
      context, "The aperture of radius |FL|*NA=" + std::string(TrimSpaces(ShownValue(radius))), lcx,
      lcy, [radius](float x, float y) { return std::hypot(x, y) <= radius; });
  LogLensParameters(context, lcx, lcy, lens.na, fl);
  const BEAMST& beamst = context.beamst;
  // The steepest slope is bounded by what the lens leaves uncorrected at the edge plus the part
  // due to decentring. For FL = 100 and CR = 0.01 the first part vanishes, and a centre 20 away
  // leaves g = 0.2. With CR = 0, g is NA itself, so the check is made for a flat beam too.
  const double g = std::fabs(1.0 - fl * beamst.CR) * lens.na +
                   std::fabs(beamst.CR) * DistanceFromCurvatureCentre(beamst, lcx, lcy);
  if (CheckCurvatureSampling(context, g, kAbortMessage) == SamplingVerdict::kCancel) return 1;
  EchoLensCentre(context, lcx, lcy);
  EchoApertureAndFocalLength(context, lens.na, fl);
  AskLensAberrations(context);
  AskScalarOrQuasiVector(context, lens.quasiVector);
  if (context.io.console != nullptr) ShowMessage(context, 40);
  CollimateBeam(context, lens);
  return 0;
}

}  // namespace lumavert
