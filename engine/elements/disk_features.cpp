/*
 * Applies surface features of a disk to the beam: grooves and marks multiply the field in AZ,
 * while domains reverse the sign of WRKY. Each entry point asks for its answers, logs them and
 * then visits the mesh pixels, also drawing the feature into TEMP where the pixel falls in the
 * display window. Grooves overwrite TEMP and marks add to it, and marks also blend with the
 * reflectivity already in AZ, so grooves have to be applied first when both are used. The entry
 * points only ever lower DGUIDE, so it must hold a starting value before they run. The geometry is
 * kept in small functions that do not touch the engine state.
 */
#include "engine/elements/disk_features.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/disk_rules.h"
#include "common/numbers.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

bool InUnitRange(float r) { return r >= 0.0f && r <= 1.0f; }

// A feature count the two-digit key line can hold.
bool FitsCountField(const int& n) { return n >= -9 && n <= 99; }

void PauseInStepMode(EngineContext& context) {
  if (context.modes.STEP) ShowMessage(context, 100);
}

void ShowHeading(EngineContext& context, int heading, int guidance) {
  PauseInStepMode(context);
  ShowMessage(context, heading);
  if (context.modes.ATTENDED) ShowMessage(context, guidance);
}

void ToDialogue(EngineContext& context, std::string_view format,
                std::initializer_list<FortranValue> values) {
  for (const std::string& record : FormatRecords(format, values).records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
  }
}

// The heading of feature n in the dialogue window.
void ShowFeatureHeader(EngineContext& context, int n) {
  PauseInStepMode(context);
  ToDialogue(context, "/, 5X, \"Mark #\", I2, /, 5X, 8(\"*\")", {n});
}

// The name of feature n's centre line: "Mark # n:        MCX,MCY".
std::string CentreEchoName(int n) {
  return FormatRecord("\"Mark #\", I2, \":\", 8X, \"MCX,MCY\"", {n});
}

// The check lets -9 to 0 through as well as positive counts. Callers treat these as no marks,
// since their loops start at 1.
int AskFeatureCount(EngineContext& context, const std::string& prompt) {
  return ReadInteger(
      context,
      {.prompt = prompt, .echo = "Number of marks", .echoFormat = "I2", .check = FitsCountField});
}

std::string Shown(std::initializer_list<float> values) {
  std::string shown;
  for (const float v : values) shown += ShownValue(v);
  return shown;
}

}  // namespace

namespace {

// Presents a single value or an array as one span, so that CoefficientAboveOne serves every
// question type. The span only views the answer and must not outlive it.
std::span<const float> Leading(const float& value) { return {&value, 1}; }
template <std::size_t N>
std::span<const float> Leading(const std::array<float, N>& values) {
  return values;
}

// The first named value above 1 as a refusal text; empty when there is none.
std::string CoefficientAboveOne(const std::vector<std::string>& names,
                                std::span<const float> values) {
  // Names and values are paired by position and the shorter list ends the search. With names RL,
  // RG and values 0.5, 1.2 the text names RG.
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (!disk_rules::ReflectionCoefficientAccepted(values[i])) {
      return "Reflection coefficient " + NamedValue(names[i], values[i]) + " is above 1";
    }
  }
  return "";
}

}  // namespace

// Wraps a question so that coefficients read from a command file are checked and refused by name.
// The returned closures hold a reference to the context, which must outlive the question.
template <typename T>
Question<T> WithCoefficientsAtMostOne(const EngineContext& context, Question<T> question,
                                      std::vector<std::string> names) {
  // The check and the refusal text are separate closures that both outlive this call, so they
  // share the last answer through a shared pointer. The check stores the answer before testing it,
  // so the refusal always describes the value that failed.
  auto seen = std::make_shared<T>();
  question.check = [&context, seen, names, typed = std::move(question.check)](const T& v) {
    *seen = v;
    // At the keyboard the question's own check decides, and a question without one accepts
    // everything. In the other modes that check is not consulted; only the coefficient rule
    // applies.
    if (context.modes.INTERACTIVE) return !typed || typed(v);
    return CoefficientAboveOne(names, Leading(v)).empty();
  };
  question.checkFileValues = true;
  question.onFileRefusal =
      CommandValueRefusalAs([seen, names] { return CoefficientAboveOne(names, Leading(*seen)); });
  return question;
}

// The template's body lives in this source file, so each question type used from other sources
// needs its own instantiation here, or the link fails.
template RealQuestion WithCoefficientsAtMostOne(const EngineContext&, RealQuestion,
                                                std::vector<std::string>);
template RealPairQuestion WithCoefficientsAtMostOne(const EngineContext&, RealPairQuestion,
                                                    std::vector<std::string>);
template RealTripleQuestion WithCoefficientsAtMostOne(const EngineContext&, RealTripleQuestion,
                                                      std::vector<std::string>);

GrooveProfile AskGrooveShape(EngineContext& context, const std::string& kPrompt) {
  GrooveProfile g;
  if (context.modes.INTERACTIVE) {
    // A period that is not positive leaves the grooves without a position in their period.
    AskUntilAccepted(context, kPrompt, [&g](ListDirectedReader& reader) {
      return ReadEvery(reader, g.a, g.b, g.c, g.d, g.zeta) && g.d > 0.0f;
    });
  } else {
    // A command file supplies the five numbers in two reads, A, B, C and then D, ZETA. The order
    // of the reads must match the file.
    Console& console = *context.io.console;
    console.Write(Window::kDialogue, kPrompt);
    const std::array<float, 3> abc = ReadCommandValueTriple(context);
    const std::array<float, 2> dz = ReadCommandValuePair(context);
    g.a = abc[0];
    g.b = abc[1];
    g.c = abc[2];
    g.d = dz[0];
    g.zeta = dz[1];
    console.WriteRecord(Window::kDialogue, Shown({g.a, g.b, g.c, g.d, g.zeta}));
    // Written as a negated comparison so that a NaN period is refused along with zero and negative
    // ones. GroovePhase divides by this value.
    if (!(g.d > 0.0f)) {
      RefuseCommandValue(context, "Groove period " + NamedValue("D", g.d) + " is not positive");
    }
  }
  // The echo takes two lines because its format holds three numbers; the second line carries no
  // name.
  WriteEchoLine(context, "A,B,C,D,ZETA", "1P, 3G16.8", {g.a, g.b, g.c});
  WriteEchoLine(context, "", "1P, 2G16.8", {g.d, g.zeta});
  return g;
}

namespace {

// Reflection coefficient of a feature's answer check: both values within [0, 1].
bool BothInUnitRange(const std::array<float, 2>& v) {
  return InUnitRange(v[0]) && InUnitRange(v[1]);
}

}  // namespace

// Returns the message number of the first rule broken, or 0. Sizes come first, then length against
// width, then the height of a round mark. The height is compared by magnitude, so pits and bumps
// obey the same limit: W = 1 with H = 0.5 or -0.5 passes that last test, while 0.6 gives 1.2 > 1
// and returns 754.
int MarkSizeRefusal(const std::array<float, 3>& v, bool round) {
  const auto [l, w, h] = v;
  if (!(l > 0.0f) || !(w > 0.0f) || (round && !RoundMarkCarried(w, h))) return 750;
  if (l < w) return 752;
  if (round && std::fabs(2.0f * h) > w) return 754;
  return 0;
}

namespace {

std::array<float, 3> AskMarkSize(EngineContext& context, bool round) {
  auto seen = std::make_shared<std::array<float, 3>>();
  return ReadRealTriple(
      context, {.prompt = "     Mark length, width, and height: ",
                .echo = "Length, Width, Height",
                .check =
                    [&context, round, seen](const std::array<float, 3>& v) {
                      *seen = v;
                      // Command values are judged by the shared rule, and a failure is reported by
                      // the refusal text below. At the keyboard the message of the broken rule is
                      // shown here, before the answer is turned down.
                      if (!context.modes.INTERACTIVE) {
                        return disk_rules::MarkSizeAccepted(v[0], v[1], v[2], round);
                      }
                      const int refusal = MarkSizeRefusal(v, round);
                      if (refusal != 0) ShowMessage(context, refusal);
                      return refusal == 0;
                    },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusalAs([seen, round] {
                  const auto [l, w, h] = *seen;
                  // With positive length and width, a refused round mark can only be described by
                  // its height. A very small height flattens the arc and makes its radius huge: W
                  // = 1, H = 1e-21 gives about 1.25e20, whose square of about 1.6e40 is beyond the
                  // largest float, near 3.4e38.
                  if (round && l > 0.0f && w > 0.0f) {
                    if (h == 0.0f) {
                      return "A round mark of " + NamedValue("H", h) + " has no height";
                    }
                    return "A round mark of " + NamedValue("W", w) + ", " + NamedValue("H", h) +
                           " has a rim radius (W^2/(4H) + H)/2 whose square single "
                           "precision cannot hold";
                  }
                  return "Mark size " + NamedValue("L", l) + ", " + NamedValue("W", w) +
                         " is not positive";
                })});
}

void LogGrooves(EngineContext& context, const GrooveProfile& g, float theta, float gcx, float gcy,
                bool writable) {
  LogValues(context,
            "8X, \"A=\", F8.4, 8X, \"B=\", F8.4, 8X, \"C=\", F8.4, 8X, \"D=\", F8.4, /, 5X, "
            "\"ZETA=\", F8.4, 4X, \"THETA=\", F8.2, 6X, \"GCX=\", F8.3, 6X, \"GCY=\", F8.3, /",
            {g.a, g.b, g.c, g.d, g.zeta, theta, gcx, gcy});
  if (!writable) return;
  constexpr char kLine[] =
      "5X, \"Amplitude reflection coefficient on \", A, \" center (\", A, \"): \", F6.4";
  LogValues(context, kLine, {std::string("land"), std::string("RL"), g.rl});
  LogValues(context, kLine, {std::string("groove"), std::string("RG"), g.rg});
}

// The value a pure amplitude grating draws: 0.1 on its brighter part.
float AmplitudeGratingDisplay(const GrooveProfile& g, float r) {
  // At least one coefficient must be nonzero, which ApplyGrooves makes sure of before calling.
  // With RL = 1 and RG = 0.5 the land draws 0.1 and the groove 0.05.
  const float brightest = std::max(std::fabs(g.rl), std::fabs(g.rg));
  return 0.1f * r / brightest;
}

// Multiplies the field by the groove profile at each aperture pixel. The profile depends only on
// the distance across the grooves, so one phase per pixel is enough.
void ApplyGrooves(EngineContext& context, const DiskSurface& surface, const GrooveProfile& g,
                  float theta, float gcx, float gcy) {
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const int ndsp0 = context.sizes.NDSP0;
  const auto c = static_cast<float>(std::cos(WithinOneTurn(theta) * kRadiansPerDegreeFDecimal));
  const auto s = static_cast<float>(std::sin(WithinOneTurn(theta) * kRadiansPerDegreeFDecimal));
  // Grooves without depth would draw as a flat surface, so their reflectivity is drawn instead.
  // When both coefficients are zero nothing is drawn, which also avoids a division by zero in the
  // display value.
  const bool amplitudeOnly = g.zeta == 0.0f && (g.rl != 0.0f || g.rg != 0.0f);
  ForEachAperturePixel(context, surface, [&](int j, int k) {
    // Signed distance from the groove centre, measured across the grooves. At THETA = 0 it is Y -
    // GCY, so the grooves run along X.
    const float v = (mesh.Y(k) - gcy) * c - (mesh.X(j) - gcx) * s;
    const GrooveSample at = GrooveAt(g, GroovePhase(v, g.d));
    a.AZ(j, k) *= at.reflection * HeightFactor(surface.ninc, at.height);
    const auto pixel = WindowPixelOf(surface, ndsp0, j, k);
    // Pixels outside the display window have already had their field changed; only the drawing is
    // skipped.
    if (!pixel) return;
    if (g.zeta != 0.0f) {
      a.TEMP(pixel->c, pixel->r) = at.height;
    } else if (amplitudeOnly) {
      a.TEMP(pixel->c, pixel->r) = AmplitudeGratingDisplay(g, at.reflection);
    }
  });
}

// Answers for one mark. The centre reflectivity rm is asked, logged and applied only on a writable
// surface.
struct MarkAnswers {
  float mcx = 0, mcy = 0, theta = 0;
  MarkShape shape;
  float rm = 1;
};

MarkAnswers AskMark(EngineContext& context, const DiskSurface& surface, int n) {
  MarkAnswers m;
  ShowFeatureHeader(context, n);
  const auto [mcx, mcy] = ReadRealPair(
      context, {.prompt = "     Center coordinates (MCX,MCY): ", .echo = CentreEchoName(n)});
  m.mcx = mcx;
  m.mcy = mcy;
  m.theta = ReadReal(context, {.prompt = "     Orientation angle THETA of long axis (-90:+90): ",
                               .echo = "THETA",
                               .check = IsOrientationAngle});
  m.shape.round = ReadKeyword(context,
                              {.prompt = "     Mark's roof (or floor) Round or Flat (R/F)? ",
                               .echo = "Round or Flat",
                               .check = IsOneOf("RF")},
                              1)[0] == 'R';
  const auto [l, w, h] = AskMarkSize(context, m.shape.round);
  m.shape.length = l;
  m.shape.width = w;
  m.shape.height = h;
  PROPSTEP& step = context.propstep;
  // Limits DGUIDE to a tenth of the mark's width, so a width of 1 allows at most 0.1. The minimum
  // keeps the limit set by any narrower feature before it.
  step.DGUIDE = std::min(step.DGUIDE, w / 2 / 5);
  if (!m.shape.round) {
    // Zero height counts as a floor, and LogMark words its flat marks by the same test, so both
    // must change together.
    const std::string which = h <= 0.0f ? "Floor-to-Rim" : "Roof-to-Rim";
    m.shape.ratio = ReadReal(context, {.prompt = "     " + which + " diameter ratio (0-1): ",
                                       .echo = "Ratio",
                                       .check = InUnitRange});
  }
  if (surface.Writable()) {
    m.rm = ReadReal(
        context,
        WithCoefficientsAtMostOne(
            context,
            RealQuestion{.prompt = "     Amplitude reflection coefficient at mark center (0-1): ",
                         .echo = "Reflection coefficient",
                         .check = InUnitRange},
            {"RM"}));
  }
  return m;
}

void LogMark(EngineContext& context, const DiskSurface& surface, const MarkAnswers& m, int n) {
  const MarkShape& shape = m.shape;
  LogValues(context,
            "/, 5X, \"Mark #\", I2, \":\", 4X, \"MCX=\", F8.4, 5X, \"MCY=\", F8.4, 5X, "
            "\"Theta=\", F8.2, /, 15X, \"Length=\", F8.3, 3X, \"Width=\", F8.3, 4X, "
            "\"Height=\", F8.3",
            {n, m.mcx, m.mcy, m.theta, shape.length, shape.width, shape.height});
  if (surface.Writable()) {
    LogValues(context, "15X, \"Amplitude reflection coefficient at mark center=\", F6.4", {m.rm});
  }
  if (shape.round) {
    LogValues(context, "30X, \"(Mark \", A, \" is round)\"",
              {std::string(shape.height < 0.0f ? "floor" : "roof")});
  } else {
    LogValues(context, "18X, \"(Flat mark: \", A, \" diameter ratio=\", F6.4, \")\"",
              {std::string(shape.height <= 0.0f ? "floor-to-rim" : "roof-to-rim"), shape.ratio});
  }
}

void DrawMark(EngineContext& context, const DiskSurface& surface, const MarkAnswers& m) {
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const int ndsp0 = context.sizes.NDSP0;
  // A flat mark of zero height has no relief to show, so its weight is drawn instead, up to 0.1 at
  // full weight.
  const bool reflectivityOnly = surface.Writable() && !m.shape.round && m.shape.height == 0.0f;
  ForEachMarkPixel(mesh, m.mcx, m.mcy, m.theta, m.shape, [&](int j, int k, float p) {
    const float hs = p * m.shape.height;
    Complex& factor = a.AZ(j, k);
    if (surface.Writable()) {
      // The mark's own reflectivity at its top, blended into the surface's towards the rim.
      const float before = std::abs(factor);
      // Moves the magnitude from its present value towards rm in proportion to the weight p and
      // keeps the phase: from 0.5 towards rm = 1 at p = 0.5 the multiplier is 1.5, giving 0.75. A
      // nearly zero field has no usable phase and would make the division blow up, so it is
      // replaced by the real value p * rm.
      factor =
          before < 1e-6f ? Complex(p * m.rm, 0.0f) : ((m.rm / before - 1.0f) * p + 1.0f) * factor;
    }
    // Must follow the blend: the branch for a nearly zero field replaces the value and would
    // discard a height factor applied earlier.
    factor *= HeightFactor(surface.ninc, hs);
    const auto pixel = WindowPixelOf(surface, ndsp0, j, k);
    // Adds to the window instead of overwriting it, so overlapping marks and any grooves below
    // them remain visible.
    if (pixel) a.TEMP(pixel->c, pixel->r) += reflectivityOnly ? 0.1f * p : hs;
  });
}

struct DomainAnswers {
  float mcx = 0, mcy = 0, length = 0, width = 0, theta = 0;
};

// The first rule a typed domain breaks, as its message, or 0.
int DomainRefusal(const DomainAnswers& d, bool chevron) {
  if (std::fabs(d.theta) > 90.0f) return 764;
  // Only regular domains must be at least as long as they are wide; a chevron may be shorter.
  if (!chevron && d.length < d.width) return 752;
  if (d.length == 0.0f || d.width == 0.0f) return 750;
  return 0;
}

DomainAnswers AskDomain(EngineContext& context, bool chevron, int n) {
  // A refused domain starts over from its header, so the centre is asked again together with the
  // size.
  for (;;) {
    ShowFeatureHeader(context, n);
    DomainAnswers d;
    const auto [mcx, mcy] =
        ReadRealPair(context, {.prompt = "     Center coordinates (MCX,MCY): "});
    auto seen = std::make_shared<std::array<float, 3>>();
    const auto [l, w, theta] =
        ReadRealTriple(context, {.prompt = "     Length, width, orientation angle (L,W,THETA): ",
                                 .check =
                                     [&context, seen](const std::array<float, 3>& v) {
                                       *seen = v;
                                       // Typed values all pass here, because DomainRefusal judges
                                       // them below once the whole domain is known and can show
                                       // the matching message.
                                       return context.modes.INTERACTIVE ||
                                              disk_rules::DomainSizeAccepted(v[0], v[1]);
                                     },
                                 .checkFileValues = true,
                                 .onFileRefusal = CommandValueRefusalAs([seen] {
                                   return "Domain size " + NamedValue("L", (*seen)[0]) + ", " +
                                          NamedValue("W", (*seen)[1]) + " is not positive";
                                 })});
    d = {mcx, mcy, l, w, theta};
    if (context.modes.INTERACTIVE) {
      const int refusal = DomainRefusal(d, chevron);
      if (refusal != 0) {
        ShowMessage(context, refusal);
        continue;
      }
    }
    // Signs are dropped so that the half sizes used for drawing and for DGUIDE are not negative.
    d.length = std::fabs(d.length);
    d.width = std::fabs(d.width);
    return d;
  }
}

void DrawDomain(EngineContext& context, const DiskSurface& surface, const DomainAnswers& d,
                bool chevron) {
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const int ndsp0 = context.sizes.NDSP0;
  const auto c = static_cast<float>(std::cos(WithinOneTurn(d.theta) * kRadiansPerDegreeFDecimal));
  const auto s = static_cast<float>(std::sin(WithinOneTurn(d.theta) * kRadiansPerDegreeFDecimal));
  const float hl = d.length / 2;
  const float hw = d.width / 2;
  // A chevron's hollow trailing edge reaches back by half a width beyond its length.
  const PixelRange range =
      FeaturePixelRange(mesh, d.mcx, d.mcy, c, s, chevron ? -hl - hw : -hl, hl, hw);
  // The range is only a box around the turned domain, so each pixel in it is still tested against
  // the exact outline.
  for (int k = range.k1; k <= range.k2; ++k) {
    const float yr = mesh.Y(k) - d.mcy;
    for (int j = range.j1; j <= range.j2; ++j) {
      const float xr = mesh.X(j) - d.mcx;
      // Turns the pixel into the domain's own axes: distance along the long axis, then distance
      // from it. The second needs no sign because both outlines are symmetric about that axis.
      if (!DomainContains(d.length, d.width, chevron, c * xr + s * yr,
                          std::fabs(s * xr - c * yr))) {
        continue;
      }
      // The sign is flipped, not set, so a pixel covered by two domains returns to its earlier
      // sign, while the window adds 0.05 for each and shows 0.1.
      a.WRKY(j, k) = -a.WRKY(j, k);
      const auto pixel = WindowPixelOf(surface, ndsp0, j, k);
      if (pixel) a.TEMP(pixel->c, pixel->r) += 0.05f;
    }
  }
}

// A pixel index of the mesh from a position in pixels, held within the int range first.
int IndexOf(int half, double pixels, int extra) {
  // Converting a double beyond the int range is undefined in C++, so a feature placed far off the
  // mesh is held to 1e9 pixels first. Truncation goes towards zero: 3.7 becomes 3 and -3.7 becomes
  // -3.
  const double clamped = std::clamp(pixels, -1e9, 1e9);
  return half + static_cast<int>(std::trunc(clamped)) + extra;
}

}  // namespace

// Height and reflectivity at position w within one period: a ramp from land into the groove up to
// a, the groove floor up to b, a ramp back up to c, then land. Both quantities follow the same
// linear ramp.
GrooveSample GrooveAt(const GrooveProfile& g, float w) {
  // With a = 0 no w from GroovePhase enters this branch, so a vertical wall never divides by zero.
  if (w < g.a) return {w * g.zeta / g.a, g.rl + (g.rg - g.rl) * w / g.a};
  if (w <= g.b) return {g.zeta, g.rg};
  if (w < g.c) {
    // When b equals c this ramp is never reached, so the divisor is not zero. For b = 0.6, c = 0.8
    // and w = 0.7, t is 0.5: half the depth and the mean of the two coefficients.
    const float t = (g.c - w) / (g.c - g.b);
    return {t * g.zeta, g.rl + (g.rg - g.rl) * t};
  }
  return {0.0f, g.rl};
}

float GroovePhase(float v, float d) {
  // The remainder takes the sign of v, so negative positions are moved up by one period: v = -0.3
  // with d = 1 gives 0.7. The period must be positive, since a zero divisor yields NaN.
  float w = std::fmod(v, d);
  if (w < 0.0f) w += d;
  return w;
}

// Weight of a mark at a point given in its own axes: 1 at full height, falling towards 0 at the
// rim, and empty outside. The sign of u does not matter, but v must be passed as a magnitude
// because only its upper limit is tested.
std::optional<float> MarkWeight(const MarkShape& mark, float u, float v) {
  const float hl = mark.length / 2;
  const float hw = mark.width / 2;
  // The outline is a straight strip closed by two half circles. Length 3 and width 1 give a
  // straight part reaching 1 either side of the centre, with caps of radius 0.5.
  const float straight = hl - hw;
  const float au = std::fabs(u);
  if (!(v < hw)) return std::nullopt;
  if (mark.round) {
    // The cross-section is an arc of radius rc whose centre lies dc below the top. Its height is
    // divided by ah at the end, so a round mark must not have zero height.
    const float ah = std::fabs(mark.height);
    const float rc = RimRadius(hw, ah);
    const float dc = rc - ah;
    float h = 0;
    if (au <= straight) {
      h = std::sqrt(rc * rc - v * v) - dc;
    } else {
      if (au >= hl) return std::nullopt;
      const float q = rc * rc - (au - straight) * (au - straight);
      // Tests for a height of zero or less before taking the root, which also keeps the radicand
      // positive in the next line.
      if (q - dc * dc <= v * v) return std::nullopt;
      h = std::sqrt(q - v * v) - dc;
    }
    return h / ah;
  }
  float rho = v;
  if (au > straight) {
    if (au >= hl) return std::nullopt;
    rho = std::hypot(au - straight, v);
  }
  const float rn = rho / hw;
  // Testing the ratio first protects the division below: at a ratio of 1 every point gets either
  // full weight or none. At a ratio of 0.6, a point at 0.8 of the half width gets 0.2 / 0.4 = 0.5.
  if (rn <= mark.ratio) return 1.0f;
  if (rn >= 1.0f) return std::nullopt;
  return (1.0f - rn) / (1.0f - mark.ratio);
}

bool DomainContains(float length, float width, bool chevron, float u, float v) {
  const float hl = length / 2;
  const float hw = width / 2;
  // Also keeps the square root below from receiving a negative number.
  if (v > hw) return false;
  const float umax = hl - hw + std::sqrt(hw * hw - v * v);
  // A chevron's trailing edge is its leading edge moved back by the full length, while a regular
  // domain mirrors it. For length 4 and width 2, the chevron spans -2 to 2 on the axis and -3 to 1
  // at its side; the regular domain spans -1 to 1 there.
  const float umin = chevron ? umax - length : -umax;
  return umin <= u && u <= umax;
}

// Finds the mesh pixels around a turned rectangle that runs from ulow to uhigh along its axis.
// These limits need not be symmetric: a chevron with -3 and 2 has its middle at -0.5 and a half
// length of 2.5, and that middle is what gets turned and placed.
PixelRange FeaturePixelRange(const MESH& mesh, float mcx, float mcy, float c, float s, float ulow,
                             float uhigh, float halfWidth) {
  const double uc = (double{ulow} + uhigh) / 2;
  const double hu = (double{uhigh} - ulow) / 2;
  const double ex = std::fabs(c) * hu + std::fabs(s) * halfWidth;
  const double ey = std::fabs(s) * hu + std::fabs(c) * halfWidth;
  const double xc = mcx + c * uc;
  const double yc = mcy + s * uc;
  PixelRange r;
  // Clipping to the mesh leaves the first index above the last when the feature lies wholly
  // outside, so the caller's loops do not run. The upper end gets two extra pixels to make up for
  // truncation.
  r.j1 = std::max(1, IndexOf(mesh.NMAXH, (xc - ex) / mesh.DX, 0));
  r.j2 = std::min(mesh.NMAX, IndexOf(mesh.NMAXH, (xc + ex) / mesh.DX, 2));
  r.k1 = std::max(1, IndexOf(mesh.NMAYH, (yc - ey) / mesh.DY, 0));
  r.k2 = std::min(mesh.NMAY, IndexOf(mesh.NMAYH, (yc + ey) / mesh.DY, 2));
  return r;
}

void DefinePregrooves(EngineContext& context, const DiskSurface& surface) {
  ShowHeading(context, 730, 732);
  GrooveProfile g = AskGrooveShape(context, "     Enter groove parameters (A,B,C,D,ZETA): ");
  PROPSTEP& step = context.propstep;
  step.DGUIDE = std::min(step.DGUIDE, 0.1f * g.d);
  // On other surfaces the coefficients keep the defaults of GrooveProfile.
  if (surface.Writable()) {
    const auto [rl, rg] = ReadRealPair(
        context, WithCoefficientsAtMostOne(
                     context,
                     RealPairQuestion{.prompt = "\n     Amplitude reflection coefficients at "
                                                "centers of land & groove (RL,RG): ",
                                      .echo = "Reflection coeffs. RL,RG",
                                      .check = BothInUnitRange},
                     {"RL", "RG"}));
    g.rl = rl;
    g.rg = rg;
  }
  const auto [theta, gcx, gcy] = ReadRealTriple(
      context, {.prompt = "     Groove orientation & center coordinates (THETA,GCX,GCY): ",
                .echo = "THETA,GCX,GCY"});
  LogGrooves(context, g, theta, gcx, gcy, surface.Writable());
  ShowMessage(context, 40);
  ApplyGrooves(context, surface, g, theta, gcx, gcy);
}

void ApplyDiskMarks(EngineContext& context, const DiskSurface& surface) {
  ShowHeading(context, 740, 742);
  const int count = AskFeatureCount(context, "     Number of marks (NMARK): ");
  // Each mark is drawn before the next is asked, so where marks overlap the later one blends with
  // the reflectivity the earlier one left.
  for (int n = 1; n <= count; ++n) {
    const MarkAnswers mark = AskMark(context, surface, n);
    LogMark(context, surface, mark, n);
    DrawMark(context, surface, mark);
  }
}

void DefineDiskMarks(EngineContext& context, const DiskSurface& surface) {
  ShowHeading(context, 760, 762);
  const int count = AskFeatureCount(context, "\n     Number of marks (NMARK): ");
  if (count <= 0) return;
  // Shared by the check and the refusal text, so the message can quote the word that was rejected.
  auto word = std::make_shared<std::string>();
  const bool chevron =
      ReadKeyword(context,
                  {.prompt = "     Regular or Chevron marks (R/C): ",
                   .echo = "Type (Regular/Chevron)",
                   .check =
                       [word](const std::string& answer) {
                         *word = answer;
                         return IsOneOf("RC")(answer);
                       },
                   .checkFileValues = true,
                   .onFileRefusal = CommandValueRefusalAs([word] {
                     return "Unknown domain type \"" + *word + "\" (R or C expected)";
                   })},
                  1)[0] == 'C';
  const std::string type = chevron ? "CHEVRON" : "REGULAR";
  PROPSTEP& step = context.propstep;
  for (int n = 1; n <= count; ++n) {
    const DomainAnswers d = AskDomain(context, chevron, n);
    step.DGUIDE = std::min(step.DGUIDE, d.width / 2 / 5);
    // The echo is written here and not by the questions in AskDomain, so attempts refused at the
    // keyboard leave no trace in it and the sizes appear without their signs.
    WriteEchoLine(context, CentreEchoName(n), "1P, 2G16.8", {d.mcx, d.mcy});
    WriteEchoLine(context, "Length, Width, Angle", "1P, 3G16.8", {d.length, d.width, d.theta});
    LogValues(context,
              "5X, \"Mark #\", I2, \": Type=\", A7, 4X, \"MCX=\", F7.3, 4X, \"MCY=\", F7.3, /, "
              "13X, \"Length=\", F7.3, 2X, \"Width=\", F7.3, 2X, \"THETA=\", F6.2, /",
              {n, type, d.mcx, d.mcy, d.length, d.width, d.theta});
    DrawDomain(context, surface, d, chevron);
  }
}

}  // namespace lumavert
