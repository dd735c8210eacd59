/*
 * Fits a sphere to the paths of the emergent rays, then turns each ray's field by its path phase,
 * optionally with the sphere's share removed. AnalyzeEmergentWavefront drives the sequence: a
 * typed start is scaled to wavelengths, Simplex moves four trial centres downhill on the rms from
 * EvaluateSphereFit, and the result is reported before the strip question is asked. SpherePath
 * serves both the fit and the phase step, so what is stripped is exactly what was fitted. The
 * fields are changed in place and the curvature left in BEAMST must describe the same choice, so
 * both are set from one answer.
 */
#include "engine/rayoptics/wavefront_analysis.h"

#include <cmath>
#include <complex>
#include <string>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

// The single-precision value widened to double, which differs slightly from the double literal
// 1e-5; the same holds for the two 1e-6f constants below.
constexpr double kSmallestRadius = static_cast<double>(1e-5f);
constexpr double kRelativeTolerance = static_cast<double>(1e-6f);
// A perfect fit has an rms of 0 at several vertices, which no relative tolerance can meet.
constexpr double kAbsoluteTolerance = 1e-12;
// Tested only at the top of a search step, and a step costs at most five evaluations, so the count
// can end as high as 1005.
constexpr int kEvaluationLimit = 1000;
constexpr double kStartStep = 10;
constexpr double kOnAxis = static_cast<double>(1e-6f);

// Keeps zc usable as a divisor. Small negative values also become +1e-5, so the sign changes
// there: -3e-6 gives +1e-5.
double FittedRadius(double zc) { return std::abs(zc) < kSmallestRadius ? kSmallestRadius : zc; }

// The simplex of four vertices in (Xc, Yc, Zc) with their values and the vertex sums.
class Simplex {
 public:
  // Vertex 0 is the start itself and vertices 1 to 3 are each displaced along one axis, so the
  // simplex has volume in all three directions. These four evaluations are not included in the
  // count that Search returns.
  Simplex(const SphereCentre& start, std::span<const EmergentRay> rays, float nviron)
      : rays_(rays), nviron_(nviron) {
    for (int i = 0; i < 4; ++i) {
      p_[i] = start;
      if (i > 0) p_[i][static_cast<std::size_t>(i - 1)] += kStartStep;
      y_[i] = Evaluate(p_[i]);
    }
    Sum();
  }

  // Each pass replaces the worst vertex or shrinks the simplex. With no rays every value is 0, so
  // the first test already ends the search.
  SphereFit Search() {
    int counter = 0;
    for (;;) {
      Rank();
      const double spread = std::abs(y_[worst_] - y_[best_]);
      if (spread < kRelativeTolerance * (std::abs(y_[best_]) + std::abs(y_[worst_])) ||
          spread < kAbsoluteTolerance || counter > kEvaluationLimit) {
        return {p_[best_], y_[best_], counter};
      }
      // Charged in advance for two trials; the last branch gives one back when the reflection
      // alone was enough.
      counter += 2;
      double trial = Try(-1.0);
      if (trial <= y_[best_]) {
        // The reflected point is now the worst-indexed vertex, so factor 2 pushes it further out
        // in the same direction. The expanded point is kept only if it beats the reflected one.
        Try(2.0);
      } else if (trial >= y_[second_]) {
        // Read after the reflection, which may already have improved this vertex. A contraction
        // that does not get below this value has failed, and only then is the simplex shrunk.
        const double saved = y_[worst_];
        trial = Try(0.5);
        if (trial >= saved) {
          ShrinkTowardsBest();
          counter += 3;
        }
      } else {
        --counter;
      }
    }
  }

 private:
  double Evaluate(const SphereCentre& c) { return EvaluateSphereFit(c, rays_, nviron_, scratch_); }

  // Full recomputation, needed whenever several vertices change at once; Try keeps the sum current
  // for a single replacement.
  void Sum() {
    sum_ = {};
    for (const SphereCentre& p : p_) {
      for (std::size_t d = 0; d < 3; ++d) sum_[d] += p[d];
    }
  }

  // Finds the best, worst and second-worst vertices in one pass. The first two vertices seed worst
  // and second so that these are always different indices.
  void Rank() {
    best_ = 0;
    if (y_[0] > y_[1]) {
      second_ = 1;
      worst_ = 0;
    } else {
      second_ = 0;
      worst_ = 1;
    }
    for (int i = 0; i < 4; ++i) {
      if (y_[i] <= y_[best_]) best_ = i;
      if (y_[i] > y_[worst_]) {
        second_ = worst_;
        worst_ = i;
      } else if (y_[i] > y_[second_] && i != worst_) {
        second_ = i;
      }
    }
  }

  // The worst vertex moved through the face of the others by `factor` (-1 reflects, 2 expands,
  // 0.5 contracts); kept when better than the worst.
  double Try(double factor) {
    // With m the mean of the other three vertices, the trial is m + factor * (worst - m), written
    // in terms of the full sum. For factor -1, f1 = 2/3 and f2 = 5/3, which gives 2m - worst.
    const double f1 = (1 - factor) / 3, f2 = f1 - factor;
    SphereCentre trial;
    for (std::size_t d = 0; d < 3; ++d) trial[d] = sum_[d] * f1 - p_[worst_][d] * f2;
    const double value = Evaluate(trial);
    if (value < y_[worst_]) {
      y_[worst_] = value;
      // Must come before p_[worst_] is overwritten, since the old vertex is subtracted from the
      // sum.
      for (std::size_t d = 0; d < 3; ++d) sum_[d] += trial[d] - p_[worst_][d];
      p_[worst_] = trial;
    }
    return value;
  }

  void ShrinkTowardsBest() {
    for (int i = 0; i < 4; ++i) {
      if (i == best_) continue;
      for (std::size_t d = 0; d < 3; ++d) p_[i][d] = 0.5 * (p_[i][d] + p_[best_][d]);
      y_[i] = Evaluate(p_[i]);
    }
    Sum();
  }

  // A view, not a copy: the caller's rays must outlive the simplex.
  std::span<const EmergentRay> rays_;
  float nviron_;
  std::array<SphereCentre, 4> p_{};
  std::array<double, 4> y_{};
  SphereCentre sum_{};
  int best_ = 0, worst_ = 0, second_ = 0;
  std::vector<double> scratch_;
};

}  // namespace

// The distance from the centre to the ray's point less |Zc|, signed like Zc and scaled by the
// index. With index 1, Zc = 100 and an offset of 75, e = 0.5625 and the result is 100 * 0.5625 /
// 2.25 = 25, which is 125 - 100.
double SpherePath(const SphereCentre& centre, float x, float y, float nviron) {
  const double zc = FittedRadius(centre[2]);
  const double a = (x - centre[0]) / zc, b = (y - centre[1]) / zc;
  const double e = a * a + b * b;
  // sqrt(1 + e) - 1 without the loss of digits of a nearly flat sphere.
  return nviron * zc * (e / (std::sqrt(1 + e) + 1));
}

double EvaluateSphereFit(const SphereCentre& centre, std::span<const EmergentRay> rays,
                         float nviron, std::vector<double>& deviations) {
  deviations.resize(rays.size());
  if (rays.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < rays.size(); ++i) {
    deviations[i] = rays[i].path + SpherePath(centre, rays[i].x, rays[i].y, nviron);
    sum += deviations[i];
  }
  // Removing the mean makes a path offset common to all rays irrelevant, so only the shape of the
  // wavefront counts.
  const double mean = sum / static_cast<double>(rays.size());
  double squares = 0;
  for (const double d : deviations) squares += (d - mean) * (d - mean);
  return std::sqrt(squares / static_cast<double>(rays.size()));
}

SphereFit SearchSphereCentre(const SphereCentre& start, std::span<const EmergentRay> rays,
                             float nviron) {
  return Simplex(start, rays, nviron).Search();
}

namespace {

const std::string kIndent = "     ";

std::string Wording(double zc) {
  return zc >= 0 ? " converging towards  " : " diverging away from ";
}

// The start stays in the user's unit for the echo line, while the fit is in wavelengths.
struct TypedStart {
  std::array<float, 3> typed{};
  SphereFit fit;
};

TypedStart SearchFromTypedStart(EngineContext& context, std::span<const EmergentRay> rays) {
  Console& console = *context.io.console;
  const float lambda = context.geosys.LAMBDA;
  TypedStart result;
  console.WriteRecord(Window::kDialogue, "");
  console.WriteRecord(Window::kDialogue,
                      kIndent + "Enter a starting point to begin searching for the center");
  result.typed = ReadRealTriple(
      context, {.prompt = kIndent + "of curvature of the emergent beam (Xc,Yc,Zc): "});
  const SphereCentre start = {result.typed[0] / lambda, result.typed[1] / lambda,
                              result.typed[2] / lambda};
  ShowMessage(context, 40);
  result.fit = SearchSphereCentre(start, rays, context.beamst.NVIRON);
  return result;
}

// Lengths are converted back to the user's unit, but the rms stays in wavelengths.
bool AcceptedAtKeyboard(EngineContext& context, const SphereFit& fit) {
  Console& console = *context.io.console;
  const float lambda = context.geosys.LAMBDA;
  const auto user = [lambda](double v) { return static_cast<float>(v * lambda); };
  const SphereCentre& c = fit.centre;
  console.WriteRecord(Window::kDialogue, "");
  for (const std::string& line :
       FormatRecords(
           R"f(5X, "Emergent beam appears to be", A, "the point", /,)f"
           R"f(5X, "(Xc,Yc,Zc)=(", G11.4, ",", G11.4, ",", G11.4, "), with an", /,)f"
           R"f(5X, "r.m.s. wave-front error of ", G10.4, ". Accept this result")f",
           {Wording(c[2]), user(c[0]), user(c[1]), user(c[2]), static_cast<float>(fit.rms)})
           .records) {
    console.WriteRecord(Window::kDialogue, line);
  }
  const std::string answer = ReadKeyword(
      context, {.prompt = kIndent + "or Continue to search (A/C)? ", .check = IsOneOf("AC")}, 1);
  return answer[0] == 'A';
}

struct BeamDirection {
  float theta = 0, phi = 0;
};

// Treats the beam as a plane wave heading for the centre when Zc > 0, or away from it when Zc < 0.
// The half turn handles the second case: (1, 1, -100) has azimuth 45, but the beam travels towards
// (-1, -1, 100), so phi is 225. A centre on the axis or in the plane gives zero for both angles.
BeamDirection DirectionOf(const SphereCentre& c) {
  const double r = std::hypot(c[0], c[1]);
  if (r < kOnAxis || std::abs(c[2]) < kOnAxis) return {};
  double phi = std::atan2(c[1], c[0]) * double{kDegreesPerRadianOfPiF};
  if (c[2] < 0) phi += 180;
  if (phi < 0) phi += 360;
  return {static_cast<float>(std::atan(r / std::abs(c[2])) * double{kDegreesPerRadianOfPiF}),
          static_cast<float>(phi)};
}

void ReportSphere(EngineContext& context, const SphereFit& fit) {
  Console& console = *context.io.console;
  const float n = context.beamst.NVIRON;
  // Multiplying a length in vacuum wavelengths by the index gives it in wavelengths of the medium:
  // 2 becomes 3 for an index of 1.5. The rms is an optical path and is not scaled.
  const auto env = [n](double v) { return static_cast<float>(v * n); };
  const SphereCentre& c = fit.centre;
  const BeamDirection direction = DirectionOf(c);
  ShowMessage(context, 1195);
  console.Clear(Window::kDialogue);
  console.WriteRecord(Window::kDialogue, "");
  ShowAndLogValues(
      context,
      R"f(5X, "The emergent beam is", A, "the point (Xc,Yc,Zc)=", /,)f"
      R"f(5X, "(", G13.6, ",", G13.6, ",", G13.6, "), with an rms wave-", /,)f"
      R"f(5X, "front error of ", G11.5, ". If the beam's cross-sectional area", /,)f"
      R"f(5X, "is sufficiently small, it may be considered to be a collimated", /,)f"
      R"f(5X, "beam, traveling along the direction (Theta=", F5.2, ", Phi=", F6.2, ").")f",
      {Wording(c[2]), env(c[0]), env(c[1]), env(c[2]), static_cast<float>(fit.rms), direction.theta,
       direction.phi});
  ShowAndLog(context, kIndent + std::string(62, '_'));
  ShowAndLog(context, "");
}

// Each ray's field turned by the phase of its path, with the sphere's own path added when the
// curvature is stripped.
void PhaseRays(std::vector<EmergentRay>& rays, const SphereCentre& centre, bool strip,
               float nviron) {
  for (EmergentRay& ray : rays) {
    double p = ray.path;
    if (strip) p += SpherePath(centre, ray.x, ray.y, nviron);
    // One wavelength of path is one full turn, so only the fraction matters: 2.25 gives a quarter
    // turn. The factor has modulus 1 and leaves the field's amplitude unchanged. ray.path is not
    // reset, so a second call would turn the fields again.
    const double phase = 2 * kPiFAsDouble * std::fmod(p, 1.0);
    const std::complex<double> turn = std::polar(1.0, phase);
    ray.ex = Complex(std::complex<double>(ray.ex) * turn);
    ray.ey = Complex(std::complex<double>(ray.ey) * turn);
    ray.ez = Complex(std::complex<double>(ray.ez) * turn);
  }
}

}  // namespace

void AnalyzeEmergentWavefront(EngineContext& context, std::vector<EmergentRay>& rays) {
  if (context.modes.ATTENDED) ShowMessage(context, 1192);
  TypedStart search = SearchFromTypedStart(context, rays);
  // Without INTERACTIVE the first fit is taken as it is. The echo line follows the loop, so only
  // the accepted start is written there.
  while (context.modes.INTERACTIVE && !AcceptedAtKeyboard(context, search.fit)) {
    search = SearchFromTypedStart(context, rays);
  }
  WriteEchoLine(context, "Initial guess (Xc,Yc,Zc)", "1P, 3G16.8",
                {search.typed[0], search.typed[1], search.typed[2]});
  const SphereFit& fit = search.fit;
  ReportSphere(context, fit);

  if (context.modes.ATTENDED) ShowMessage(context, 1194);
  const std::string answer = ReadKeyword(
      context,
      {.prompt = kIndent + "Strip the wave-front from its curvature/tilt phase-factor (Y/N)? ",
       .echo = "Strip phase-factor (Y/N)",
       .check = IsOneOf("YN")},
      1);
  const bool strip = answer[0] == 'Y';
  ShowMessage(context, 45);
  BEAMST& beamst = context.beamst;
  PhaseRays(rays, fit.centre, strip, beamst.NVIRON);
  if (!strip) {
    // Zero curvature and centre record that the fields still carry their whole phase.
    beamst.CR = 0;
    beamst.XC = beamst.YC = 0;
    LogRecord(context, kIndent + "Emergent wavefront is not stripped");
    return;
  }
  // The same lower bound as in SpherePath, so the stored curvature matches the phase just stripped
  // and the division is defined. With index 1.5 and Zc = 200, CR is -1/300; a converging beam has
  // a negative CR.
  const double zc = FittedRadius(fit.centre[2]);
  beamst.CR = -1 / (beamst.NVIRON * zc);
  beamst.XC = static_cast<float>(beamst.NVIRON * fit.centre[0]);
  beamst.YC = static_cast<float>(beamst.NVIRON * fit.centre[1]);
  LogRecord(context, kIndent + "Emergent wavefront stripped from curvature/tilt phase-factor");
}

}  // namespace lumavert
