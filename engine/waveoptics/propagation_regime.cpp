/*
 * Turns beam and step numbers into regime choices, guide-table rows and checks on whether a mesh
 * can hold the light. Most of it rests on one bisection, which turns a direction sine into the
 * pair (q, p). That pair sizes the extended row and decides whether a sine is carried, and the
 * search for the largest carried sine bisects over that decision in turn. The functions share no
 * mutable state, and only the flag setter writes to its argument.
 */
#include "engine/waveoptics/propagation_regime.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace lumavert {
namespace {

// Single-precision halving of an interval of length below 4 reaches its resolution well within
// this many steps; the bound only stops a run on values that never agree.
constexpr int kMaxHalvings = 200;
constexpr float kAgreement = 1e-6f;

// trunc(length/spacing), the quotient of single precision as the guide table shows it; 0 for NaN.
double TruncatedCount(float length, float spacing) {
  // Dividing in float keeps the table's own rounding. A positive length over zero spacing gives
  // infinity, which passes through trunc unchanged.
  const float quotient = length / spacing;
  if (std::isnan(quotient)) return 0;
  return std::trunc(static_cast<double>(quotient));
}

struct RegimeTexts {
  PropagationRegime regime;
  std::string_view word, name;
};
// In the order of the enumeration.
constexpr RegimeTexts kRegimeTexts[] = {
    {PropagationRegime::kFraunhofer, "FRNHF", "Fraunhofer"},
    {PropagationRegime::kDirectFresnel, "DFRNL", "Direct Fresnel"},
    {PropagationRegime::kExtendedFresnel, "XFRNL", "Extended Fresnel"},
};

}  // namespace

std::string_view RegimeWord(PropagationRegime regime) {
  // The enum value is the index, so reordering either the enumeration or the table alone would
  // return the wrong text.
  return kRegimeTexts[static_cast<int>(regime)].word;
}

std::string_view RegimeName(PropagationRegime regime) {
  return kRegimeTexts[static_cast<int>(regime)].name;
}

std::optional<PropagationRegime> RegimeOfWord(std::string_view word) {
  for (const RegimeTexts& texts : kRegimeTexts) {
    if (word == texts.word) return texts.regime;
  }
  return std::nullopt;
}

void SetRegimeFlags(PROPSTEP& step, PropagationRegime regime) {
  step.FRAUNHOFER = regime == PropagationRegime::kFraunhofer;
  step.FRESNEL = regime != PropagationRegime::kFraunhofer;
  step.XFRESNEL = regime == PropagationRegime::kExtendedFresnel;
}

PropagationRegime SuggestRegime(float zprop, float ra) {
  const float z = std::fabs(zprop);
  const float ra2 = ra * ra;
  // With ra = 2 the limits are 12 and 20, both inclusive. The sign of the distance plays no part.
  if (z <= 3.0f * ra2) return PropagationRegime::kDirectFresnel;
  if (z <= 5.0f * ra2) return PropagationRegime::kExtendedFresnel;
  return PropagationRegime::kFraunhofer;
}

RegimeParameter BisectRegimeParameter(float s) {
  // Written as a negated range so that NaN is turned away too.
  if (!(s >= 0.0f && s < 1.0f)) return {};
  const float theta = std::asin(s);
  const float t = std::tan(theta);
  float lo = 1.0f;
  // At q = 1 the line t - s q is at or above the curve, and at 1/cos(theta) it has fallen to 0, so
  // the crossing lies between. For s = 0.6, t = 0.75 and hi = 1.25; the first q = 1.125 gives f =
  // 0.075 and g = 0.023, so lo moves up.
  float hi = 1.0f / std::cos(theta);
  float q = 1.0f, f = 0.0f, g = 0.0f;
  for (int step = 0; step < kMaxHalvings; ++step) {
    q = lo + (hi - lo) / 2.0f;
    f = t - s * q;
    // Rounding can put q^(2/3) a hair below 1 next to q = 1; the curve is 0 there.
    g = std::pow(std::max(std::cbrt(q * q) - 1.0f, 0.0f), 1.5f);
    if (std::fabs(f - g) < kAgreement) break;
    if (f > g) lo = q;
    if (f < g) hi = q;
  }
  return {q, (f + g) / 2.0f};
}

bool SmaxCarried(float smax, float zprop, float radius, float half) {
  const RegimeParameter parameter = BisectRegimeParameter(smax);
  if (parameter.q - 1.0f <= kCarriedStretch) return true;
  return static_cast<double>(radius) + static_cast<double>(zprop) * parameter.p <= half;
}

float LargestCarriedSmax(float zprop, float radius, float half) {
  // q and p grow with Smax, so the Smax carried are an interval from 0 on.
  constexpr float kHighest = 0.99f;
  // The bisection below returns only its lower end, so the top value has to be tried first.
  if (SmaxCarried(kHighest, zprop, radius, half)) return kHighest;
  float lo = 0.0f, hi = kHighest;
  for (int step = 0; step < 40; ++step) {
    const float mid = lo + (hi - lo) / 2.0f;
    if (SmaxCarried(mid, zprop, radius, half)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

bool LandingMeshHolds(double qw, float spacing, double reach) {
  return qw / (2.0 * spacing) >= kLandingReach * reach;
}

double BeamReach(float radius, double z, double curvature) {
  const double r = radius;
  return std::hypot(r * (1.0 + z * curvature), z / (std::numbers::pi * r));
}

double GaussianRadiusAt(double w, double c, double power, double z) {
  using Cplx = std::complex<double>;
  constexpr double kPi = std::numbers::pi;
  // With c, power and z all 0 this reduces to 1/w^2, and the function returns w itself.
  const Cplx a(1.0 / (w * w), kPi * (power - c));
  const double re = (1.0 / (kPi * kPi / a + Cplx(0.0, kPi * z))).real();
  return re > 0.0 ? 1.0 / (kPi * std::sqrt(re)) : std::numeric_limits<double>::infinity();
}

double ShortestLandingDistance(float q, float spacing, float radius) {
  // (Z q/(2 spacing))^2 = k^2 (r^2 + (Z/(pi r))^2), solved for Z.
  const double r = radius;
  const double grows = q / (2.0 * spacing), spreads = kLandingReach / (std::numbers::pi * r);
  if (!(grows > spreads)) return std::numeric_limits<double>::infinity();
  // The difference of squares is factored to keep precision when the two rates nearly agree. For q
  // = 1, spacing 0.5 and radius 10, grows is 1, spreads is 0.064 and the distance is 20.04.
  return kLandingReach * r / std::sqrt((grows - spreads) * (grows + spreads));
}

RegimeGuide ExtendedFresnelGuide(const PROPSTEP& step, RegimeParameter parameter) {
  const float length = std::max(10.0f * step.RA, 2.0f * step.ZPROP * parameter.p);
  // With RA 10, ZPROP 400, q 1.1, p 0.05 and DGUIDE 10, the length is 100, the spacing 440/60 =
  // 7.33 and the count 13.
  const float spacing = std::min(
      step.DGUIDE, parameter.q * step.ZPROP / (2.0f * (parameter.p * step.ZPROP + step.RA)));
  return {TruncatedCount(length, spacing), length};
}

RegimeGuides ComputeRegimeGuides(const PROPSTEP& step) {
  RegimeGuides guides;
  const float fraunhofer = 10.0f * step.RA;
  guides.fraunhofer = {TruncatedCount(fraunhofer, step.DGUIDE), fraunhofer};
  const float direct = std::max(
      10.0f * step.RA, 2.0f * step.ZPROP * step.SMAX / std::sqrt(1.0f - step.SMAX * step.SMAX));
  guides.direct = {TruncatedCount(direct, step.DGUIDE), direct};
  guides.parameter = BisectRegimeParameter(step.SMAX);
  guides.extended = ExtendedFresnelGuide(step, guides.parameter);
  return guides;
}

}  // namespace lumavert
