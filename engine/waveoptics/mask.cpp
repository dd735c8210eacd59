// The mask is evaluated pixel by pixel in single precision, as its factors are formed; a
// pixel's factor depends only on where it lies relative to the mask centre.
#include "engine/waveoptics/mask.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "common/mask_rules.h"
#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {
namespace {

using Pair = std::array<float, 2>;
using Triple = std::array<float, 3>;

// Inherits the call operator of each lambda handed to it, so std::visit picks the branch by the
// type the variant holds. A new MaskShape alternative without its own lambda in a visit stops the
// build instead of falling through at run time.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Spelt out for compilers without aggregate deduction (clang before 17).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// --- Shapes ---------------------------------------------------------------------------------

template <typename Shape>
bool ValidAfterNormalizing(Shape shape) {
  // The check works on a copy: values typed as 2, 5, -0.1 are tested as 5, 2, 0.1, while the
  // caller's own values stay as typed and must be normalized again before use.
  MaskShape normalized = shape;
  NormalizeMaskShape(normalized);
  return MaskShapeIsValid(normalized);
}

// --- Dialogue -------------------------------------------------------------------------------

const char kShapeLetters[] = "EAR";

// Names are padded to nine characters, the width of the A9 field in the echo line. Whatever is
// neither E nor A is named a rectangle, so the letter must have been checked before.
std::string ShapeName(char letter) {
  if (letter == 'E') return "Ellipse  ";
  if (letter == 'A') return "Annulus  ";
  return "Rectangle";
}

// The letter returned decides in ReadMaskPattern which questions follow. The last branch there
// takes whatever is left as a rectangle, which is why the accepted letters are restricted here,
// for command file values as well.
char ReadShapeLetter(EngineContext& context) {
  const std::string letter =
      ReadKeyword(context,
                  {.prompt = "     Elliptical, Annular, or Rectangular mask (E/A/R)? ",
                   .check = IsOneOf(kShapeLetters),
                   .checkFileValues = true,
                   .onFileRefusal = CommandValueRefusal("Unknown mask shape (not E, A or R)")},
                  1);
  WriteEchoLine(context, "Shape", "A9", {ShapeName(letter[0])});
  return letter[0];
}

// Sizes and a transition parameter, refused from a command file when they cannot be built.
template <typename Shape>
Triple ReadSizeTriple(EngineContext& context, const std::string& prompt) {
  // The three values come back as entered, neither ordered nor made positive, because only the
  // copy inside the check is normalized. The orientation is not known yet and stays at its default
  // of 0, which the validity rules do not look at.
  return ReadRealTriple(
      context, {.prompt = prompt,
                .check =
                    [](const Triple& v) {
                      return ValidAfterNormalizing(Shape{v[0], v[1], v[2]});
                    },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal("Unusable mask sizes or transition")});
}

// A half turn maps an ellipse or a rectangle onto itself, so -90 to 90 degrees covers every
// orientation. Written as an upper bound on the absolute value, the test also refuses a NaN.
float ReadOrientation(EngineContext& context, const std::string& prompt, const std::string& echo) {
  return ReadReal(context, {.prompt = prompt, .echo = echo, .check = [](float theta) {
                              return std::fabs(theta) <= 90.0f;
                            }});
}

// The questions of a shape given by two sizes, a transition and an orientation.
struct SizedShapeQuestions {
  const char* sizesPrompt;
  const char* sizesEcho;
  const char* anglePrompt;
  const char* angleEcho;
};

constexpr SizedShapeQuestions kEllipseQuestions{
    "     Major and minor semi-axes and transition parameter (Rmax,Rmin,Alpha): ",
    "Rmax,Rmin,Alpha", "\n     Major axis orientation angle (Theta): ", "Theta"};
constexpr SizedShapeQuestions kRectangleQuestions{
    "     Rectangle dimensions and transition parameter (Length,Width,Alpha): ",
    "Length,Width,Alpha", "     Long side's orientation angle relative to the X-axis (Theta): ",
    "Orientation angle Theta"};

// The sizes are recorded as normalized, the larger first and the transition positive.
template <typename Shape>
Shape ReadSizedShape(EngineContext& context, const SizedShapeQuestions& q) {
  // Sizes come before the angle, and normalizing happens between the two, so the angle refers to
  // the larger size however the sizes were typed: 2, 5 followed by 30 puts the semi-axis or side
  // of 5 at 30 degrees.
  const Triple v = ReadSizeTriple<Shape>(context, q.sizesPrompt);
  MaskShape normalized = Shape{v[0], v[1], v[2]};
  NormalizeMaskShape(normalized);
  // Normalizing changes the values but never the alternative held, so this get cannot throw.
  Shape shape = std::get<Shape>(normalized);
  // These names refer to the members of shape itself, so the assignment to theta below fills the
  // value returned. The binding goes by position: both sized shapes must keep their members in the
  // order larger, smaller, alpha, theta.
  auto& [larger, smaller, alpha, theta] = shape;
  WriteEchoLine(context, q.sizesEcho, "1P, 3G16.8", {larger, smaller, alpha});
  theta = ReadOrientation(context, q.anglePrompt, q.angleEcho);
  return shape;
}

// Four values typed on one line; from COMMAND.DAT two value lines, (R1,Alpha1) and (R2,Alpha2).
AnnularMask ReadAnnulus(EngineContext& context) {
  const std::string prompt = "     Circle radii and transition parameters (R1,Alpha1,R2,Alpha2): ";
  AnnularMask a;
  if (context.modes.INTERACTIVE) {
    // The values are read straight into a, and validity is tested only once all four have been
    // read. A refused attempt may leave some values behind, which the next complete one
    // overwrites.
    AskUntilAccepted(context, prompt, [&a](ListDirectedReader& reader) {
      return ReadEvery(reader, a.r1, a.alpha1, a.r2, a.alpha2) && ValidAfterNormalizing(a);
    });
  } else {
    const Pair inner = ReadRealPair(context, {.prompt = prompt});
    const Pair outer = ReadRealPair(context, {});
    a = {inner[0], inner[1], outer[0], outer[1]};
    // Whether the two bands overlap depends on both circles, so neither pair can be judged until
    // both value lines are in.
    if (!ValidAfterNormalizing(a)) {
      RefuseCommandValue(context, "Unusable or overlapping annulus radii and transitions");
    }
  }
  // Normalizing may exchange the circles together with their transitions: 10, 0.1, 4, 0.2 is
  // echoed and stored as R1=4 with 0.2 and R2=10 with 0.1.
  MaskShape shape = a;
  NormalizeMaskShape(shape);
  a = std::get<AnnularMask>(shape);
  WriteEchoLine(context, "Inner circle R1,Alpha1", "1P, 2G16.8", {a.r1, a.alpha1});
  WriteEchoLine(context, "Outer circle R2,Alpha2", "1P, 2G16.8", {a.r2, a.alpha2});
  return a;
}

MaskRegion ReadRegion(EngineContext& context, const std::string& prompt, const std::string& echo) {
  // An amplitude may be zero, for an opaque region, but not negative; a change of sign is entered
  // as a phase of 180 degrees. A NaN fails these comparisons too.
  const Pair v = ReadRealPair(context, {.prompt = prompt, .echo = echo, .check = [](const Pair& p) {
                                          return p[0] >= 0 && p[1] >= -180 && p[1] <= 180;
                                        }});
  return {v[0], v[1]};
}

struct RegionQuestion {
  const char* prompt;
  const char* echo;
};

// The position of a question in its table is the index of the region it fills, and MaskFunction
// relies on that order: inside first, then outwards.
constexpr RegionQuestion kEllipseRegions[] = {
    {"             (a) Inside the ellipse  (A1,P1): ", "Inside amplitude,phase"},
    {"             (b) Outside the ellipse (A2,P2): ", "Outside amplitude,phase"}};
constexpr RegionQuestion kAnnulusRegions[] = {
    {"       (a) Inside the small circle  (A1,P1): ", "Inside amplitude,phase"},
    {"       (b) Within the annular ring  (A2,P2): ", "Annulus amplitude,phase"},
    {"       (c) Outside the large circle (A3,P3): ", "Outside amplitude,phase"}};
constexpr RegionQuestion kRectangleRegions[] = {
    {"          (a) Inside the rectangle  (A1,P1): ", "Inside amplitude,phase"},
    {"          (b) Outside the rectangle (A2,P2): ", "Outside amplitude,phase"}};

// N is deduced from the table and must not exceed the three regions of a pattern. With two
// questions the third region keeps amplitude 1 and phase 0, which the ellipse and the rectangle
// never use.
template <std::size_t N>
void ReadRegions(EngineContext& context, const RegionQuestion (&questions)[N],
                 MaskPattern& pattern) {
  context.io.console->Write(Window::kDialogue, "\n     Transmission Factor Amplitude and Phase\n");
  for (std::size_t i = 0; i < N; ++i) {
    pattern.regions[i] = ReadRegion(context, questions[i].prompt, questions[i].echo);
  }
}

// The order of the questions is also the order in which a command file must supply its values:
// shape, centre, sizes, orientation where there is one, then the regions from the inside out.
MaskPattern ReadMaskPattern(EngineContext& context) {
  MaskPattern pattern;
  const char letter = ReadShapeLetter(context);
  const Pair centre = ReadRealPair(
      context, {.prompt = "     Mask center coordinates (MCX,MCY): ", .echo = "MCX,MCY"});
  pattern.mcx = centre[0];
  pattern.mcy = centre[1];
  if (letter == 'E') {
    pattern.shape = ReadSizedShape<EllipticalMask>(context, kEllipseQuestions);
    ReadRegions(context, kEllipseRegions, pattern);
  } else if (letter == 'A') {
    pattern.shape = ReadAnnulus(context);
    ReadRegions(context, kAnnulusRegions, pattern);
  } else {
    pattern.shape = ReadSizedShape<RectangularMask>(context, kRectangleQuestions);
    ReadRegions(context, kRectangleRegions, pattern);
  }
  return pattern;
}

void LogMask(EngineContext& context, const MaskPattern& p) {
  const MaskRegion& in = p.regions[0];
  // For the ellipse and the rectangle this second region is the outside one; only the annulus has
  // a ring between and uses the third.
  const MaskRegion& mid = p.regions[1];
  const MaskRegion& out = p.regions[2];
  std::visit(
      Overloaded{[&](const EllipticalMask& e) {
                   // The values are matched to the format by position, so a change to one list
                   // needs the same change in the other. THETA is printed before the sizes here,
                   // but after ALPHA for the rectangle.
                   LogValues(
                       context,
                       "5X, \"Elliptical: MCX=\", F9.2, 5X, \"MCY=\", F9.2, 5X, \"THETA=\", F6.2, "
                       "/, 17X, \"RMAX=\", F10.2, 3X, \"RMIN=\", F10.2, 3X, \"ALPHA=\", F6.4, "
                       "/, 17X, \"Inside Amplitude =\", F10.6, 5X, \"Phase=\", F8.2, "
                       "/, 17X, \"Outside Amplitude=\", F10.6, 5X, \"Phase=\", F8.2",
                       {p.mcx, p.mcy, e.theta, e.rmax, e.rmin, e.alpha, in.amplitude, in.phase,
                        mid.amplitude, mid.phase});
                 },
                 [&](const AnnularMask& a) {
                   LogValues(context,
                             "5X, \"Annular: MCX=\", F9.2, 8X, \"MCY=\", F9.2, "
                             "/, 14X, \"R1=\", F10.2, 8X, \"ALPHA1=\", F6.4, "
                             "/, 14X, \"R2=\", F10.2, 8X, \"ALPHA2=\", F6.4, "
                             "/, 14X, \"Inside Amplitude =\", F10.6, 5X, \"Phase=\", F8.2, "
                             "/, 14X, \"Annulus Amplitude=\", F10.6, 5X, \"Phase=\", F8.2, "
                             "/, 14X, \"Outside Amplitude=\", F10.6, 5X, \"Phase=\", F8.2",
                             {p.mcx, p.mcy, a.r1, a.alpha1, a.r2, a.alpha2, in.amplitude, in.phase,
                              mid.amplitude, mid.phase, out.amplitude, out.phase});
                 },
                 [&](const RectangularMask& r) {
                   LogValues(context,
                             "5X, \"Rectangular: MCX=\", F9.2, 10X, \"MCY=\", F9.2, "
                             "/, 18X, \"LENGTH=\", F10.2, 6X, \"WIDTH=\", F10.2, "
                             "/, 18X, \"ALPHA=\", F6.4, 11X, \"THETA=\", F6.2, "
                             "/, 18X, \"Inside Amplitude =\", F10.6, 5X, \"Phase=\", F8.2, "
                             "/, 18X, \"Outside Amplitude=\", F10.6, 5X, \"Phase=\", F8.2",
                             {p.mcx, p.mcy, r.length, r.width, r.alpha, r.theta, in.amplitude,
                              in.phase, mid.amplitude, mid.phase});
                 }},
      p.shape);
}

// The aperture radius and sampling values a later propagation starts from.
void SetSamplingValues(PROPSTEP& step, const BSTATS& stats, double cr) {
  step.RA = stats.DIAM / 2;
  // Written as a negation so that a NaN diameter also takes this branch and never reaches the
  // divisions below.
  if (!(step.RA > 0.0f)) {
    // No beam to size the guide on: no guide spacing, the widest spectrum.
    step.DGUIDE = 0;
    step.SMAX = 0.99f;
    return;
  }
  const double ra = step.RA;
  // u is the sine of the angle whose tangent is |cr| times ra, so it stays below 1 however strong
  // the curvature. With ra = 100 and cr = 0.01 the tangent is 1 and u is 0.707.
  const double u = std::fabs(cr) * ra / std::sqrt(1.0 + cr * cr * ra * ra);
  // Without curvature u is 0: ra = 50 gives a spacing of 0.5 / 0.1 = 5 and an SMAX of 0.01.
  // Curvature narrows the spacing and widens the spectrum; for ra = 100 and cr = 0.01 they become
  // about 0.66 and 0.71.
  step.DGUIDE = static_cast<float>(0.5 / (5.0 / ra + u));
  // The cap matters for small apertures as well as for strong curvature: ra = 0.5 alone would
  // already give 1.
  step.SMAX = static_cast<float>(std::min(0.5 / ra + u, 0.99));
}

}  // namespace

void NormalizeMaskShape(MaskShape& shape) {
  std::visit(Overloaded{[](EllipticalMask& e) {
                          if (e.rmax < e.rmin) std::swap(e.rmax, e.rmin);
                          e.alpha = std::fabs(e.alpha);
                        },
                        [](AnnularMask& a) {
                          if (a.r1 > a.r2) {
                            // Each transition is a fraction of its own radius, so it has to move
                            // along with it.
                            std::swap(a.r1, a.r2);
                            std::swap(a.alpha1, a.alpha2);
                          }
                          a.alpha1 = std::fabs(a.alpha1);
                          a.alpha2 = std::fabs(a.alpha2);
                        },
                        [](RectangularMask& r) {
                          if (r.length < r.width) std::swap(r.length, r.width);
                          r.alpha = std::fabs(r.alpha);
                        }},
             shape);
}

// Nothing is reordered here, so a shape must go through NormalizeMaskShape first, as
// ValidAfterNormalizing does.
bool MaskShapeIsValid(const MaskShape& shape) {
  return std::visit(Overloaded{[](const EllipticalMask& e) {
                                 return mask_rules::EllipseAccepted(e.rmax, e.rmin, e.alpha);
                               },
                               [](const AnnularMask& a) {
                                 return mask_rules::AnnulusAccepted(a.r1, a.alpha1, a.r2, a.alpha2);
                               },
                               [](const RectangularMask& r) {
                                 return mask_rules::RectangleAccepted(r.length, r.width, r.alpha);
                               }},
                    shape);
}

Complex RegionFactor(const MaskRegion& region) {
  // std::polar needs an amplitude that is not negative, which ReadRegion ensures for entered
  // values.
  return std::polar(region.amplitude, AngleRadiansF(region.phase));
}

Complex BlendRegions(const MaskRegion& inner, const MaskRegion& outer, float t) {
  // s is 2 at t = -1, 0 at t = 0 and -2 at t = 1, which gives the inner value, the mean and the
  // outer value. Its slope 3t^2 - 3 vanishes at both ends, so the band joins its regions without a
  // kink. From amplitude 1 to 0, t = -0.5 gives s = 1.375 and an amplitude of about 0.844.
  const float s = t * (t * t - 3);
  const float amplitude =
      (inner.amplitude + outer.amplitude) / 2 + (inner.amplitude - outer.amplitude) * s / 4;
  // The phase is blended as a plain number of degrees, apart from the amplitude. Between phases 0
  // and 180 at amplitude 1 the middle of the band has amplitude 1 and phase 90, where averaging
  // the complex factors would give zero. Between 170 and -170 the phase runs through 0.
  const float phase = (inner.phase + outer.phase) / 2 + (inner.phase - outer.phase) * s / 4;
  return RegionFactor({amplitude, phase});
}

MaskFunction::MaskFunction(const MaskPattern& pattern) : pattern_(pattern) {
  // The constant factors are computed once, so that only pixels inside a band pay for the
  // trigonometry of BlendRegions.
  for (std::size_t i = 0; i < factors_.size(); ++i) factors_[i] = RegionFactor(pattern.regions[i]);
  float theta = 0;
  // get_if yields null for the other alternatives, so an annulus keeps theta at 0.
  if (const auto* e = std::get_if<EllipticalMask>(&pattern.shape)) theta = e->theta;
  if (const auto* r = std::get_if<RectangularMask>(&pattern.shape)) theta = r->theta;
  cosTheta_ = std::cos(AngleRadiansF(theta));
  sinTheta_ = std::sin(AngleRadiansF(theta));
}

Complex MaskFunction::operator()(float x, float y) const {
  return std::visit(Overloaded{[&](const EllipticalMask& e) { return Ellipse(e, x, y); },
                               [&](const AnnularMask& a) { return Annulus(a, x, y); },
                               [&](const RectangularMask& r) { return Rectangle(r, x, y); }},
                    pattern_.shape);
}

Complex MaskFunction::Ellipse(const EllipticalMask& e, float x, float y) const {
  // Turns the point by -theta so that the major axis lies along u: with theta = 90 the point (0,
  // 5) becomes u = 5, v = 0.
  const float u = x * cosTheta_ + y * sinTheta_;
  const float v = y * cosTheta_ - x * sinTheta_;
  // rho is 1 on the ellipse itself. The divisions rely on the positive semi-axes that validation
  // demands.
  const float rho = std::sqrt((u / e.rmax) * (u / e.rmax) + (v / e.rmin) * (v / e.rmin));
  if (rho <= 1 - e.alpha) return factors_[0];
  // The test for a zero alpha has to come before the blend, which divides by it; the border is
  // then sharp, with rho = 1 counted as inside. For alpha = 0.2, rho = 1.1 lies in the band at t =
  // 0.5.
  if (e.alpha == 0 || rho > 1 + e.alpha) return factors_[1];
  return BlendRegions(pattern_.regions[0], pattern_.regions[1], (rho - 1) / e.alpha);
}

// Tests go from the centre outwards, each relying on the earlier ones having failed, which is
// right only while r1 does not exceed r2 and the bands do not overlap.
Complex MaskFunction::Annulus(const AnnularMask& a, float x, float y) const {
  const float r = std::sqrt(x * x + y * y);
  const auto& regions = pattern_.regions;
  if (r < (1 - a.alpha1) * a.r1) return factors_[0];
  // Besides a sharp border, this keeps a zero radius from the division: with r1 = 0 no r is below
  // the limit, so the inner region and its band are both empty. For r1 = 10 and alpha1 = 0.1, r =
  // 10.5 gives t = 0.5.
  if (a.alpha1 > 0 && r < (1 + a.alpha1) * a.r1) {
    return BlendRegions(regions[0], regions[1], (r / a.r1 - 1) / a.alpha1);
  }
  if (r < (1 - a.alpha2) * a.r2) return factors_[1];
  if (a.alpha2 > 0 && r < (1 + a.alpha2) * a.r2) {
    return BlendRegions(regions[1], regions[2], (r / a.r2 - 1) / a.alpha2);
  }
  return factors_[2];
}

Complex MaskFunction::Rectangle(const RectangularMask& r, float x, float y) const {
  // The absolute values fold the rotated point into one quadrant, so a single corner stands for
  // all four.
  const float a = std::fabs(x * cosTheta_ + y * sinTheta_);
  const float b = std::fabs(y * cosTheta_ - x * sinTheta_);
  const float lh = r.length / 2;
  const float wh = r.width / 2;
  const float innerA = (1 - r.alpha) * lh;
  const float innerB = (1 - r.alpha) * wh;
  if (a <= innerA && b <= innerB) return factors_[0];
  // With alpha = 0 the inner and outer limits coincide, so a point that failed the test above
  // exceeds one of them and returns here, before the divisions by alpha.
  if (a >= (1 + r.alpha) * lh || b >= (1 + r.alpha) * wh) return factors_[1];
  // Only a band of positive width is reached here.
  const float da = (a - innerA) / (r.alpha * lh);
  // da and db run from 0 at the inner edge to 2 at the outer one, hence the 1 subtracted to get t.
  // With a half side of 50 and alpha = 0.1, a distance of 52 gives (52 - 45) / 5 = 1.4, so t =
  // 0.4.
  const float db = (b - innerB) / (r.alpha * wh);
  float t = 0;
  if (b <= innerB) {
    t = da - 1;
  } else if (a <= innerA) {
    t = db - 1;
  } else {
    // Beyond both inner edges the two depths combine as a radius. At the limit of either inner
    // edge one depth is 0, so the value agrees with the straight bands next to it.
    t = std::sqrt(da * da + db * db) - 1;
  }
  // Only a corner gets here with t above 1: da = db = 1.8 passes both outer limits but gives t of
  // about 1.55. Blending there would overshoot the outer region's values.
  if (t > 1) return factors_[1];
  return BlendRegions(pattern_.regions[0], pattern_.regions[1], t);
}

void MultiplyByMask(const MaskPattern& pattern, const MESH& mesh, const BEAMST& beamst,
                    ComplexArray& ax, ComplexArray& ay) {
  // A component that is absent, or whose array does not fit the mesh, is left untouched without a
  // message, and the other one is still masked.
  const bool onX = beamst.AXON && CornerFits(ax, mesh);
  const bool onY = beamst.AYON && CornerFits(ay, mesh);
  if (!onX && !onY) return;
  const MaskFunction mask(pattern);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    // MaskFunction expects coordinates relative to the mask centre, so the centre is subtracted
    // here and in the inner loop.
    const float y = mesh.Y(k) - pattern.mcy;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const Complex factor = mask(mesh.X(j) - pattern.mcx, y);
      if (onX) ax(j, k) *= factor;
      if (onY) ay(j, k) *= factor;
    }
  }
}

int ApplyMask(EngineContext& context) {
  ShowMessage(context, 810);
  if (context.modes.ATTENDED) ShowMessage(context, 820);
  // All answers are collected and logged before the beam arrays change.
  const MaskPattern pattern = ReadMaskPattern(context);
  LogMask(context, pattern);
  ShowMessage(context, 40);
  MultiplyByMask(pattern, context.mesh, context.beamst, context.arrays.AX, context.arrays.AY);
  SetSamplingValues(context.propstep, context.bstats, context.beamst.CR);
  return 1;
}

}  // namespace lumavert
