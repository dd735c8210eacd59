/*
 * Runs the general lens dialogue and turns its answers into a pixel mapping that ApplyInPlaceLens
 * carries out on the field held in the context. The answers collect in a GeneralLens; GeometryOf
 * derives ratios and radii from it, which both the mesh warning and the mapping use. The emergent
 * curvature goes either into the mapping's phase or into CR, XC and YC of BEAMST, so those are
 * rewritten only after the mapping has used the incident values.
 */
#include "engine/elements/general_lens.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/lens_rules.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/elements/curvature_sampling.h"
#include "engine/elements/in_place_lens.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
namespace {

bool DefinesGeneralLens(const std::array<float, 3>& values) {
  return lens_rules::GeneralLensDefined(values[0], values[1], values[2]);
}

std::array<float, 3> AskAperturesAndFocalLength(EngineContext& context) {
  return ReadRealTriple(
      context,
      {.prompt = "     Numerical apertures and focal length (NA1,NA2,FL): ",
       .echo = "NA1,NA2,FL",
       .check = DefinesGeneralLens,
       .checkFileValues = true,
       .onFileRefusal = RefuseLensValues("NA1, NA2 and FL do not define a general lens "
                                         "(|NA1| < 1, |NA2| < 1 and (NA1+NA2)*FL > 0 needed)")});
}

// Message 942 when the mesh is too coarse for the curvature the lens would fold in.
void NoteCoarseMesh(EngineContext& context, const GeneralLens& lens, double t2) {
  const BEAMST& beamst = context.beamst;
  // The first term is the remaining curvature, CR - 1/FL, times the exit radius T2 |FL|; the
  // second allows for a centre of curvature away from the lens centre. With CR = 0 and T2 = 0.4, g
  // is 0.4.
  const double g = std::fabs(double{lens.fl} * beamst.CR - 1.0) * t2 +
                   std::fabs(beamst.CR) * DistanceFromCurvatureCentre(beamst, lens.lcx, lens.lcy);
  if (std::max(context.mesh.DX, context.mesh.DY) > AllowedSpacing(g)) ShowMessage(context, 942);
}

bool AskMultiply(EngineContext& context) {
  const std::string answer =
      ReadKeyword(context,
                  {.prompt = "     Multiply curvature phase-factor in AX,AY (Y/N)? ",
                   .echo = "Multiply curvature (Y/N)",
                   .check = IsOneOf("YN")},
                  1);
  return answer == "Y";
}

}  // namespace

GeneralLensGeometry GeometryOf(const GeneralLens& lens) {
  const double na1 = lens.na1, na2 = lens.na2;
  GeneralLensGeometry g;
  // The dialogue's check (NA1+NA2)*FL > 0 keeps this sum from being zero. NA1 = 0.3 and NA2 = 0.1
  // give a1 = 0.75, a2 = 0.25, T1 = 0.419, T2 = 0.402 and K = -0.5.
  const double sum = na1 + na2;
  g.a1 = na1 / sum;
  g.a2 = na2 / sum;
  g.t1 = na1 != 0.0 ? std::fabs(std::tan(std::asin(na1)) / g.a1)
                    : std::numeric_limits<double>::infinity();
  // For NA2 = 0 the quotient would be 0/0; its limit is the sum of the apertures, which is then
  // NA1.
  g.t2 = na2 != 0.0 ? std::fabs(std::tan(std::asin(na2)) / g.a2) : std::fabs(na1);
  g.k = g.a2 - g.a1;
  return g;
}

bool EmergesCollimated(const BEAMST& beamst, float fl) {
  // A short focal length with a large curvature can miss the tolerance while FL CR still rounds
  // to 1, where the emergent centre of curvature would be divided by 1 - FL CR = 0.
  return std::fabs(beamst.CR - 1.0 / fl) < 1e-10 || double{fl} * beamst.CR == 1.0;
}

void ApplyGeneralLensMapping(EngineContext& context, const GeneralLens& lens) {
  const BEAMST before = context.beamst;
  const GeneralLensGeometry g = GeometryOf(lens);
  const double fl = lens.fl;
  const double afl = std::fabs(fl);
  const bool fold = lens.multiply || EmergesCollimated(before, lens.fl);
  InPlaceLens mapping;
  mapping.lcx = lens.lcx;
  mapping.lcy = lens.lcy;
  mapping.fl = fl;
  mapping.entranceRadius = g.t1 * afl;
  mapping.exitRadius = g.t2 * afl;
  mapping.quasiVector = lens.quasiVector;
  const bool aberrated = LensAberrated(context.aberr);
  mapping.map = [&](double ex, double ey) -> std::optional<PixelMapping> {
    const double r = std::hypot(ex, ey) / afl;
    const double s2 = r * r;
    // An emergent radius r belongs to the entrance radius r/m. With the numbers of GeometryOf, r =
    // 0.402 gives q = 0.919, m = 0.959 and r/m = 0.419, which is T1.
    const double q = 1.0 + g.k * s2;
    if (s2 > g.t2 * g.t2 || !(q > 0.0)) return std::nullopt;
    const double m = std::sqrt(q);
    double cycles = 0.0;
    if (fold) {
      // Because a1 + a2 = 1, h/m equals sqrt(1 + (a1 r/m)^2), so the two terms below are axial
      // minus slant distance on the object and image sides.
      const double h = std::sqrt(1.0 + g.a2 * r * g.a2 * r);
      double wl = 0.0;
      // A zero aperture makes its ratio zero and its term 0/0, so that side is left out.
      if (lens.na1 != 0.0f) wl += fl * (1.0 - h / m) / g.a1;
      if (lens.na2 != 0.0f) wl += fl * (1.0 - h) / g.a2;
      wl += CurvatureSag(before, lens.lcx + ex / m, lens.lcy + ey / m);
      cycles = ReduceToOneCycle(wl);
    }
    const float rho = static_cast<float>(r / g.t2);
    const Complex phase = LensPhaseFactor(context.aberr, aberrated, cycles, rho,
                                          static_cast<float>(ex), static_cast<float>(ey));
    return PixelMapping{m, phase / static_cast<float>(q)};
  };
  ApplyInPlaceLens(context, mapping);
  BEAMST& beamst = context.beamst;
  if (fold) {
    beamst.CR = 0.0;
    beamst.XC = beamst.YC = 0.0f;
  } else {
    const double power = fl * before.CR;
    // Completing the square of incident plus lens curvature: CR = 0.002, XC = 10, FL = 100 and LCX
    // = 0 give power = 0.2, XC = -2.5 and CR = -0.008. The collimated case, where power is 1, has
    // been folded above.
    beamst.XC = static_cast<float>((lens.lcx - before.XC * power) / (1.0 - power));
    beamst.YC = static_cast<float>((lens.lcy - before.YC * power) / (1.0 - power));
    beamst.CR = before.CR - 1.0 / fl;
  }
  SetInPlaceLensGuides(context.propstep, before.CR, fl, static_cast<float>(std::fabs(g.t2 * fl)));
}

int ApplyGeneralLens(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 525);
  GeneralLens lens;
  const auto [lcx, lcy] = AskLensCentre(context, true);
  const auto [na1, na2, fl] = AskAperturesAndFocalLength(context);
  lens.lcx = lcx;
  lens.lcy = lcy;
  lens.na1 = na1;
  lens.na2 = na2;
  lens.fl = fl;
  LogValues(context,
            "5X, \"LCX=\", F8.3, 3X, \"LCY=\", F8.3, /, 5X, \"NA1=\", F8.6, 3X, \"NA2=\", F8.6, "
            "3X, \"FL=\", F14.2",
            {lcx, lcy, na1, na2, fl});
  AskLensAberrations(context);
  AskScalarOrQuasiVector(context, lens.quasiVector);
  NoteCoarseMesh(context, lens, GeometryOf(lens).t2);
  // The question stands first in the || so that its answer is read even for a collimated beam;
  // swapped, the answer would stay in the input for the next prompt.
  lens.multiply = AskMultiply(context) || EmergesCollimated(context.beamst, fl);
  LogValues(context, "5X, \"Curvature phase-factor is\", A, \"multiplied in AX,AY\"",
            {std::string(lens.multiply ? " " : " NOT ")});
  ShowMessage(context, 40);
  ApplyGeneralLensMapping(context, lens);
  return 0;
}

}  // namespace lumavert
