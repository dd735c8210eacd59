/*
 * Looks for a value in a model's block that the engine would refuse, without running the engine.
 * The model's active lines are formatted as command-file text and read back through
 * ReadEngineValues, so the rules judge the written text and not the stored numbers.
 * FindRefusedValue picks the check by key and sub-key: a table of one-line rules matched by
 * prompt, a function that combines several lines, or SystemWalk, which carries state from surface
 * to surface. The limits are tested by the common rule headers, while the messages are worded
 * here. Line indices in a result count the written lines from 0.
 */
#include "frontend/document/core/refused_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "common/beam_rules.h"
#include "common/detector_rules.h"
#include "common/disk_rules.h"
#include "common/filter_rules.h"
#include "common/grating_rules.h"
#include "common/lens_rules.h"
#include "common/mask_rules.h"
#include "common/media_rules.h"
#include "common/mesh_rules.h"
#include "common/multilayer_rules.h"
#include "common/plot_rules.h"
#include "common/system_rules.h"
#include "common/text.h"
#include "common/whole_numbers.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

namespace rules = system_rules;

// The value field of a line: columns 26 to 74.
constexpr std::size_t kValueIndex = 25;
// Index 25 plus 49 characters ends at index 73, which is column 74; text beyond it is not read as
// a value.
constexpr std::size_t kValueWidth = 49;

// A written parameter line: the key of the model's line and the values the engine reads.
struct WrittenLine {
  // `key` identifies the line within its model and drives SystemWalk; `prompt` is the model line's
  // comment, by which the other checks find their lines. Changing that comment in a model
  // therefore detaches the line from its rule here.
  std::string key;
  std::string prompt;
  EngineValues values;
  // A value missing from the line reads as 0, so a rule can ask for a fixed position without
  // checking how many numbers were typed.
  float At(std::size_t i) const { return i < values.numbers.size() ? values.numbers[i] : 0.0f; }
  // The blank stands for no answer and equals none of the letters the checks compare with. The
  // word is already in upper case, so a typed "n" arrives as 'N'.
  char Letter() const { return values.word.empty() ? ' ' : values.word[0]; }
};

// Formats the model's lines and reads them back. The position of a line in the result is the index
// that RefusedValue reports, so the order must stay that of the groups and their lines.
std::vector<WrittenLine> WrittenLines(const CModel3D& model) {
  CModel3D copy = model;  // writing a line may settle a value's text
  std::vector<WrittenLine> lines;
  for (int g = 0; g < model.Groups().GetSize(); ++g) {
    const LumaLineGroup& group = model.Groups().GetAt(g);
    // An inactive group gives no lines, so its values are not judged and it takes no index. `g`
    // still counts it, because the formatting call below addresses the group by its place among
    // all groups.
    if (!model.IsGroupActive(group)) continue;
    for (const LumaLine& line : group.Lines()) {
      const std::string text = copy.FormatParameterLineAt(g, line.key, "lambda", 0, "");
      lines.push_back({line.key, line.comment, ReadEngineValues(text)});
    }
  }
  return lines;
}

// Eight significant digits hide the noise of a float widened to double: 0.1f is 0.10000000149 and
// shows as 0.1.
std::string Shown(double value) { return FormatC("%.8g", value); }

// The index of the first line of `prompt` in `lines`, -1 when there is none.
int LineOfPrompt(const std::vector<WrittenLine>& lines, const char* prompt) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The comparison is exact, blanks and case included. With a repeated prompt the first line
    // wins, so lines that occur once per layer need a loop of their own instead.
    if (lines[i].prompt == prompt) return static_cast<int>(i);
  }
  return -1;
}

// Walks a system's lines in the order the engine asks for them, applying the engine's rules.
class SystemWalk {
 public:
  // Keeps a reference to the lines, not a copy: the vector must outlive the walk. FindRefusedValue
  // meets this by running the walk in the same expression that creates the lines.
  explicit SystemWalk(const std::vector<WrittenLine>& lines) : lines_(lines) {}

  // Feeds the lines to Check in file order, since the meaning of a line depends on those before
  // it. A refusal is tested ahead of `ended_`, so a refused normal of the destination plane is
  // still reported.
  std::optional<RefusedValue> Run() {
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
      const WrittenLine& line = lines_[static_cast<std::size_t>(i)];
      if (Check(i, line)) return refused_;
      if (ended_) break;
    }
    return std::nullopt;
  }

 private:
  // False when the line is taken; otherwise refused_ says why.
  bool Check(int i, const WrittenLine& line) {
    const std::string& key = line.key;
    if (key == "LAMBDA") {
      // The pattern used throughout Check: Refuse stores the reason and returns true, so the
      // expression is true exactly when the rule fails, and nothing is stored when it holds.
      return !rules::LambdaAccepted(line.At(0)) &&
             Refuse(i, {i}, "LAMBDA " + Shown(line.At(0)) + " not above 0");
    }
    if (key == "TYPE") return Type(i, line.Letter());
    if (key == "SHAPE") {
      // Relies on TYPE coming first, because Type sets the shape back to 'F'. A SHAPE line read
      // ahead of its TYPE would be lost.
      shape_ = line.Letter();
      return false;
    }
    if (key == "VERTEX") return Vertex(i, line);
    if (key == "NORMAL") return Normal(i, line);
    if (key == "RC" || key == "RCK" || key == "RCKA4") {
      // Remembered so that a later refusal of A6A8A10, AXIS or RA can name this line too, as the
      // radius and conic constant come from here.
      shapeLine_ = i;
      rc_ = line.At(0);
      // The sign of RC is dropped for the rim test, which needs a length; `rc_` keeps the written
      // value for the test against 0.
      radius_ = std::abs(rc_);
      // A plain RC line has no conic constant, so K is 0 there; RCK and RCKA4 carry it as their
      // second value.
      conic_ = key == "RC" ? 0.0f : line.At(1);
      // The engine asks an aspherical or cylindrical shape's values by one question over two
      // lines and checks them after the second.
      if (shape_ == 'A' || shape_ == 'L') return false;
      // The remaining shapes are judged at once. For shape 'A' the test waits for A6A8A10 and for
      // 'L' it waits for AXIS.
      return RadiusOfCurvature(i, {i});
    }
    if (key == "A6A8A10") return RadiusOfCurvature(i, {shapeLine_, i});
    // After a MEDIUM line whose word begins with GRIN, an AXIS line belongs to the gradient index
    // and not to a cylinder, so it falls through unchecked. The flag is cleared by the next TYPE.
    if (key == "AXIS" && !inGradient_) {
      // The radius from the earlier line is judged ahead of LA, so with RC 0 and LA 0 the message
      // is about RC.
      if (RadiusOfCurvature(i, {shapeLine_, i})) return true;
      return !rules::CylinderHalfLengthAccepted(line.At(1)) &&
             Refuse(i, {i}, "a cylinder half-length LA " + Shown(line.At(1)) + " not above 0");
    }
    if (key == "ANGLE") {
      return !rules::AxiconHalfAngleAccepted(line.At(0)) &&
             Refuse(i, {i}, "an axicon half-angle " + Shown(line.At(0)) + " outside -90..90 or 0");
    }
    if (key == "RA") return Aperture(i, line.At(0));
    if (key == "RADII") {
      return !rules::AnnulusAccepted(line.At(0), line.At(1)) &&
             Refuse(i, {i},
                    "Rmin,Rmax " + Shown(line.At(0)) + " " + Shown(line.At(1)) +
                        " not 0 <= Rmin < Rmax");
    }
    if (key == "MEDIUM") {
      // A test for a prefix: rfind with start 0 can match at the beginning alone, so any word
      // starting with GRIN counts as a gradient medium.
      gradient_ = line.values.word.rfind("GRIN", 0) == 0;
      inGradient_ = gradient_;
      return false;
    }
    // Must stand ahead of the general INDEX case: a mirror's index is judged as a complex pair
    // (n,k), while the case below refuses n below 1.
    if (key == "INDEX" && type_ == 'M') {
      return !rules::MirrorIndexAccepted(line.At(0), line.At(1)) &&
             Refuse(i, {i}, "a negative part of the complex index (n,k)");
    }
    if (key == "INDEX") {
      return !rules::RefractiveIndexAccepted(line.At(0)) &&
             Refuse(i, {i}, "a refractive index n " + Shown(line.At(0)) + " below 1");
    }
    if (key == "BASE") {
      // Z0 is kept for the W lines that follow, and `axial_` starts afresh so that coefficients of
      // an earlier medium do not count for this one.
      baseLine_ = i;
      z0_ = line.At(2);
      axial_ = false;
      return !rules::GradientBaseAccepted(line.At(0), line.At(1), line.At(2)) &&
             Refuse(i, {i}, "N0 below 1, R0 of 0 or less or Z0 below 0");
    }
    if (key == "W123" || key == "W456" || key == "W789" || key == "W101112") {
      // Collects over the four W lines whether some coefficient is not 0. With W123 written as
      // 0,0,0.2 the flag is set there and stays set through lines of zeros up to W101112.
      axial_ = axial_ || std::any_of(line.values.numbers.begin(), line.values.numbers.end(),
                                     [](float w) { return w != 0; });
      // Judged at the last W line, when its own coefficients are included. Z0 alone may be
      // acceptable and fail here together with the coefficients, hence the BASE line among the
      // lines read.
      if (key != "W101112" || rules::GradientAxialScaleAccepted(axial_, z0_)) return false;
      return Refuse(i, {baseLine_, i},
                    "axial coefficients W need an axial scale-factor Z0 above 0");
    }
    return false;
  }

  // Shared by the three places where RC can be judged. `i` is the line at which the refusal
  // appears, and `reads` holds the lines whose values led to it.
  bool RadiusOfCurvature(int i, std::vector<int> reads) {
    if (rules::RadiusOfCurvatureAccepted(rc_)) return false;
    return Refuse(i, Lines(std::move(reads)), "a radius of curvature RC of 0");
  }

  // Closes the surface before this one and opens a new one. The closing must come first, because
  // the members still describe the old surface: `type_` tells whether it was a mirror, and
  // `gradient_` what lies behind it.
  bool Type(int i, char letter) {
    // The surface before this one is complete: its frame is the next one's.
    if (type_ != ' ') {
      chain_.Pass(vertex_, rules::DirectionOf(theta_, phi_), type_ == 'M', gradient_);
      previousVertexLine_ = vertexLine_;
      previousNormalLine_ = normalLine_;
      previousTypeLine_ = typeLine_;
    }
    // From here on the members describe the new surface. Shape, radius and conic constant return
    // to those of a flat one, so nothing of a former curved surface reaches the next RA test.
    // `gradient_` is left alone: it changes at a MEDIUM line.
    type_ = letter;
    typeLine_ = i;
    shape_ = 'F';
    shapeLine_ = -1;
    rc_ = 0;
    radius_ = 0;
    conic_ = 0;
    inGradient_ = false;
    // A destination plane is judged as soon as its type is read, using the chain that was just
    // given the surface before it.
    if (letter != 'D' || chain_.DestinationAccepted()) return false;
    return Refuse(i, {i}, "a destination plane right after a gradient-index medium");
  }

  bool Vertex(int i, const WrittenLine& line) {
    vertexLine_ = i;
    vertex_ = {line.At(0), line.At(1), line.At(2)};
    // The destination plane may lie anywhere, so its vertex skips the test of the light's
    // direction.
    if (type_ == 'D' || chain_.VertexAccepted(line.At(0), line.At(1), line.At(2))) return false;
    // The verdict rests on where the previous surface stood, how it faced and whether it was a
    // mirror, so those lines are listed as read. For the first surface they are -1 and Lines drops
    // them.
    return Refuse(i, Lines({previousTypeLine_, previousVertexLine_, previousNormalLine_, i}),
                  "the vertex lies behind the previous one, at (" + Shown(chain_.vertex[0]) + "," +
                      Shown(chain_.vertex[1]) + "," + Shown(chain_.vertex[2]) +
                      "), along the light");
  }

  bool Normal(int i, const WrittenLine& line) {
    normalLine_ = i;
    theta_ = line.At(0);
    phi_ = line.At(1);
    // Set even if the normal is refused just below; Run looks at the refusal first. Lines written
    // after the destination's normal are not examined.
    if (type_ == 'D') ended_ = true;  // the destination plane ends the system
    if (chain_.NormalAccepted(theta_, phi_)) return false;
    return Refuse(i, Lines({previousTypeLine_, previousNormalLine_, i}),
                  "the normal faces against the light");
  }

  // Judges RA against the radius and conic constant held from the shape line; the rim radius is an
  // upper bound where the surface has a rim.
  bool Aperture(int i, float ra) {
    // Shapes 'F' and 'X' give RA no upper bound, which is passed on as a flag instead of a made-up
    // large radius.
    const bool anyRadius = shape_ == 'F' || shape_ == 'X';
    if (rules::ApertureRadiusAccepted(ra, radius_, conic_, anyRadius)) return false;
    // Without a rim there is no bound to quote, so the message and the list of lines concern RA
    // alone.
    if (!rules::ApertureHasRim(anyRadius, conic_)) {
      return Refuse(i, {i}, "RA " + Shown(ra) + " not above 0");
    }
    // The bound quoted is RC/sqrt(K+1): RC 100 with K 0 gives 100, and with K 3 it gives 100/2 =
    // 50. The shape line is listed since changing RC or K may cure the refusal as well.
    return Refuse(i, Lines({shapeLine_, i}),
                  "RA " + Shown(ra) + " not above 0 and at most RC/sqrt(K+1) = " +
                      Shown(static_cast<float>(rules::RimRadius(radius_, conic_))));
  }

  // Turns remembered line indices into the list a result carries: -1, meaning not read yet, is
  // removed and the rest put in file order. For example {-1,-1,-1,4} becomes {4}.
  static std::vector<int> Lines(std::vector<int> lines) {
    lines.erase(std::remove(lines.begin(), lines.end(), -1), lines.end());
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // Returning true lets callers write it as the right side of a condition or as their own result.
  bool Refuse(int line, std::vector<int> reads, std::string rule) {
    refused_ = {line, std::move(reads), std::move(rule)};
    return true;
  }

  const std::vector<WrittenLine>& lines_;
  // Meaningful once Check has returned true; until then it is an empty value that Run does not
  // hand out.
  RefusedValue refused_;
  rules::SurfaceChain chain_;
  bool ended_ = false;
  char type_ = ' ';
  char shape_ = 'F';
  // Vertex and angles of the surface being read. They reach `chain_` at the next TYPE, so until
  // then the chain still describes the surface before.
  Vec3d vertex_{0, 0, 0};
  float theta_ = 0;
  float phi_ = 0;
  float rc_ = 0;
  double radius_ = 0;
  double conic_ = 0;
  bool gradient_ = false;    // the medium behind the last glass surface
  bool inGradient_ = false;  // this surface's lines are a gradient index's
  float z0_ = 0;
  bool axial_ = false;
  int typeLine_ = -1;
  int vertexLine_ = -1;
  int normalLine_ = -1;
  int shapeLine_ = -1;
  int baseLine_ = -1;
  int previousTypeLine_ = -1;
  int previousVertexLine_ = -1;
  int previousNormalLine_ = -1;
};

// A rule of one line's values: the text of what is wrong, or none when the engine takes them.
using LineRule = std::optional<std::string> (*)(const WrittenLine&);

// Gives the message back when the test failed. The text is an ordinary argument, so it is built
// even for accepted values; `rule` must therefore be composable from whatever the line holds.
std::optional<std::string> Unless(bool accepted, std::string rule) {
  if (accepted) return std::nullopt;
  return rule;
}

// The rules of an incident beam's lines, by prompt, as the engine checks a BEAM block's values.
struct PromptRule {
  // Compared with WrittenLine::prompt character for character. A line without a matching entry
  // goes unchecked.
  const char* prompt;
  // A plain function pointer, so a rule sees its one line and nothing else. Conditions spanning
  // several lines need a function such as MaskRefusal.
  LineRule rule;
};
std::optional<std::string> ApertureRadiusRule(const WrittenLine& l) {
  return Unless(beam_rules::PositiveLength(l.At(0)),
                "an aperture radius RA " + Shown(l.At(0)) + " not above 0");
}

// Why a value read where a whole number is asked names none, or nothing when it does.
std::optional<std::string> NoWholeNumber(float value) {
  // Callers run this ahead of dereferencing WholeNumberOf, so that values without a whole number
  // end in a message here.
  switch (ReadAsWholeNumber(value)) {
    case WholeNumberRead::kNoWholePart:
      return "the value " + Shown(value) + " has no whole part, where a whole number is asked";
    case WholeNumberRead::kTooLarge:
      return "the value " + Shown(value) + " is too large for a whole number";
    case WholeNumberRead::kWhole:
      break;
  }
  return std::nullopt;
}

// A beam's order pair, each a whole number within its family's bounds.
std::optional<std::string> OrdersOf(const WrittenLine& l, const beam_rules::OrderBounds& bounds,
                                    const char* names) {
  // Both orders are screened before either is converted, because the bounds test below
  // dereferences the two whole numbers together.
  for (std::size_t k = 0; k < 2; ++k) {
    if (std::optional<std::string> why = NoWholeNumber(l.At(k))) return why;
  }
  if (beam_rules::OrdersWithin(bounds, *WholeNumberOf(l.At(0)), *WholeNumberOf(l.At(1)))) {
    return std::nullopt;
  }
  return std::string("an order ") + names + " outside " + std::to_string(bounds.low[0]) + " to " +
         std::to_string(bounds.high[0]);
}

// A Hermite-Gaussian's orders (a beam's or a guided mode's) and its base radii.
std::optional<std::string> HermiteOrdersRule(const WrittenLine& l) {
  return OrdersOf(l, beam_rules::kHermiteOrders, "Nx or Ny");
}
std::optional<std::string> BaseRadiiRule(const WrittenLine& l) {
  return Unless(beam_rules::RadiiAccepted(l.At(0), l.At(1)),
                "a base radius RX0 or RY0 not above 0");
}

// The same quantity occurs under different prompts, as with the aperture radius, and each wording
// needs its own entry. FirstRefusedLine goes by the order of the lines, so the order of these
// entries does not decide which line is reported.
constexpr PromptRule kBeamRules[] = {
    {"Order parameters (Nr,Na)",
     [](const WrittenLine& l) { return OrdersOf(l, beam_rules::kLaguerreOrders, "Nr or Na"); }},
    {"Order parameters (Nx,Ny)", HermiteOrdersRule},
    {"Index of environment",
     [](const WrittenLine& l) {
       // Other blocks cannot see this index: the grating and multilayer checks take the
       // environment as 1, the least value accepted here.
       return Unless(beam_rules::EnvironmentIndexAccepted(l.At(0)),
                     "an environment index " + Shown(l.At(0)) + " below 1");
     }},
    {"Radius of aperture", ApertureRadiusRule},
    {"Aperture radius RA", ApertureRadiusRule},
    {"RA,THETA", ApertureRadiusRule},
    {"R0,Theta",
     [](const WrittenLine& l) {
       return Unless(beam_rules::PositiveLength(l.At(0)),
                     "a base radius R0 " + Shown(l.At(0)) + " not above 0");
     }},
    {"1/e radii Rmin,Rmax",
     [](const WrittenLine& l) {
       return Unless(beam_rules::RadiiAccepted(l.At(0), l.At(1)),
                     "a 1/e radius Rmin or Rmax not above 0");
     }},
    {"Base 1/e radii RX0,RY0", BaseRadiiRule},
    {"PHI,PSI,DELTA",
     [](const WrittenLine& l) {
       // PHI and PSI are judged; the third value of the line, DELTA, is left unchecked.
       return Unless(beam_rules::DivergenceAccepted(l.At(0), l.At(1)),
                     "a divergence angle PHI or PSI outside (0,180) degrees");
     }},
};

// A guided mode's orders, radii and aperture (MODE).
constexpr PromptRule kModeRules[] = {
    {"Order parameters (Nr,Na)",
     [](const WrittenLine& l) { return OrdersOf(l, beam_rules::kModeLaguerreOrders, "Nr or Na"); }},
    {"Order parameters (Nx,Ny)", HermiteOrdersRule},
    {"1/e radius R0,Theta",
     [](const WrittenLine& l) {
       return Unless(beam_rules::PositiveLength(l.At(0)),
                     "a base radius R0 " + Shown(l.At(0)) + " not above 0");
     }},
    {"Radius of aperture", ApertureRadiusRule},
    {"Base 1/e radii RX0,RY0", BaseRadiiRule},
    {"RA,THETA", ApertureRadiusRule},
};

// The mesh lines of a BEAM or TRAY block. The counts' upper bound, the run's NDIM, is set only at
// Launch; a count is read as the engine truncates it.
constexpr PromptRule kMeshRules[] = {
    {"NMAX,NMAY",
     [](const WrittenLine& l) {
       // The cut toward zero matters below 1: a count written as 0.9 becomes 0 and is refused,
       // while 1.9 becomes 1.
       return Unless(
           mesh_rules::CountsAboveZero(static_cast<int>(l.At(0)), static_cast<int>(l.At(1))),
           "NMAX,NMAY " + Shown(l.At(0)) + " " + Shown(l.At(1)) + ", each at least 1");
     }},
    {"LMAX,LMAY",
     [](const WrittenLine& l) {
       return Unless(mesh_rules::LengthsAccepted(l.At(0), l.At(1)),
                     "LMAX,LMAY " + Shown(l.At(0)) + " " + Shown(l.At(1)) + ", each above 0");
     }},
};

// The defining line of each kind of lens (by sub-key), as the engine checks a LENS block.
std::optional<std::string> FocusingLensRule(const WrittenLine& l) {
  // The two values are judged as a pair, so the message shows both: NA 0.5 with FL 0 defines no
  // lens although NA alone is fine.
  return Unless(lens_rules::FocusingLensDefined(l.At(0), l.At(1)),
                "NA " + Shown(l.At(0)) + " and FL " + Shown(l.At(1)) +
                    " define no lens (0 < NA < 1 and FL > 0 needed)");
}
constexpr PromptRule kFocusingLensRules[] = {{"NA,FL", FocusingLensRule}};
constexpr PromptRule kCollimatorRules[] = {
    {"NA,FL", [](const WrittenLine& l) {
       // Differs from the focusing lens in taking signs: by the stated condition NA -0.5 with FL
       // -100 is a collimator.
       return Unless(lens_rules::CollimatorDefined(l.At(0), l.At(1)),
                     "NA " + Shown(l.At(0)) + " and FL " + Shown(l.At(1)) +
                         " define no collimator (0 < |NA| < 1 and FL not 0 needed)");
     }}};
constexpr PromptRule kCylindricalLensRules[] = {
    {"RA,FL", [](const WrittenLine& l) {
       return Unless(lens_rules::CylindricalLensDefined(l.At(0), l.At(1)),
                     "RA " + Shown(l.At(0)) + " and FL " + Shown(l.At(1)) +
                         " define no cylindrical lens (RA > 0 and FL > 0 needed)");
     }}};
constexpr PromptRule kAstigmaticLensRules[] = {
    {"NA,FL1,FL2", [](const WrittenLine& l) {
       return Unless(lens_rules::AstigmaticLensDefined(l.At(0), l.At(1), l.At(2)),
                     "NA, FL1 and FL2 define no astigmatic lens (0 < NA < 1, FL1 > 0 and FL2 > 0 "
                     "needed)");
     }}};
constexpr PromptRule kGeneralLensRules[] = {
    {"NA1,NA2,FL", [](const WrittenLine& l) {
       // The product ties the signs together. NA1 0.1, NA2 -0.3 and FL -100 give (-0.2)*(-100) =
       // 20, above 0, whereas the same apertures with FL 100 give -20 and are refused.
       return Unless(lens_rules::GeneralLensDefined(l.At(0), l.At(1), l.At(2)),
                     "NA1, NA2 and FL define no general lens (|NA1| < 1, |NA2| < 1 and "
                     "(NA1+NA2)*FL > 0 needed)");
     }}};

// The first `count` values of a line of signal IDs, each cut toward zero.
std::optional<std::string> SignalIdsOf(const WrittenLine& l, std::size_t count) {
  // Stops at the numbers actually present, so an ID left out is not judged, unlike At, which would
  // supply 0. `count` keeps later values of the line, such as a constant or a gain, from being
  // taken for IDs.
  for (std::size_t k = 0; k < l.values.numbers.size() && k < count; ++k) {
    const float value = l.values.numbers[k];
    if (std::optional<std::string> why = NoWholeNumber(value)) return why;
    if (!detector_rules::ValidSignalId(*WholeNumberOf(value))) {
      // Shows the ID after the cut, as that is the number judged: 100.7 is reported as 100.
      return "the signal ID " + Shown(std::trunc(value)) + " is outside 0 to 99";
    }
  }
  return std::nullopt;
}

// An optical disk's values in the order the engine reads them: the spot, the incidence index, the
// reflection coefficients, the marks' and domains' sizes, the modified layers and the inspection
// file's identifier.
std::optional<RefusedValue> DiskRefusal(const std::vector<WrittenLine>& lines) {
  namespace rules = disk_rules;
  // Answers from earlier lines that change how later ones are judged. The starting values hold
  // when the block has no such line: a flat mark, an inspected pattern and saved files.
  bool round = false;
  bool inspected = true;  // the surface pattern is inspected: its window and file are read
  bool saved = true;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const WrittenLine& line = lines[static_cast<std::size_t>(i)];
    const std::string& prompt = line.prompt;
    // Binds the current line index, so a refusal made anywhere in this pass names this line as the
    // one refused and the one read.
    const auto refuse = [i](std::string why) { return RefusedValue{i, {i}, std::move(why)}; };
    const auto coefficients =
        [&](std::initializer_list<const char*> names) -> std::optional<RefusedValue> {
      // The names stand for the line's leading values in order, and the first one above 1 is
      // reported. Values without a name, such as PHIsp, are not judged.
      std::size_t k = 0;
      for (const char* name : names) {
        const float r = line.At(k++);
        if (!rules::ReflectionCoefficientAccepted(r)) {
          return refuse("reflection coefficient " + std::string(name) + "=" + Shown(r) +
                        " is above 1");
        }
      }
      return std::nullopt;
    };
    std::optional<RefusedValue> refused;
    if (prompt == "SCX,SCY,RA" && !rules::SpotApertureAccepted(line.At(2))) {
      refused = refuse("aperture radius RA=" + Shown(line.At(2)) + " is not positive");
    } else if (prompt == "(Incidence medium) Ninc" && !rules::IncidenceIndexAccepted(line.At(0))) {
      refused = refuse("incidence medium index Ninc=" + Shown(line.At(0)) + " is not positive");
    } else if (prompt == "Reflection coefficient") {
      refused = coefficients({"R"});
    } else if (prompt == "|Rp|,|Rs|,PHIsp") {
      refused = coefficients({"|Rp|", "|Rs|"});
    } else if (prompt == "Reflection coeffs. RL,RG") {
      refused = coefficients({"RL", "RG"});
    } else if (prompt == "Round or Flat") {
      // Must precede the mark size in the block, since it decides whether the height is shown and
      // a round profile required there.
      round = line.Letter() == 'R';
    } else if (prompt == "Length, Width, Height" &&
               !rules::MarkSizeAccepted(line.At(0), line.At(1), line.At(2), round)) {
      // The height is mentioned for a round mark alone; for a flat one the message keeps to length
      // and width.
      refused = refuse("mark size L=" + Shown(line.At(0)) + ", W=" + Shown(line.At(1)) +
                       (round ? ", H=" + Shown(line.At(2)) : std::string()) +
                       " is not positive or has no round profile");
    } else if (prompt == "Length, Width, Angle" &&
               !rules::DomainSizeAccepted(line.At(0), line.At(1))) {
      refused = refuse("domain size L=" + Shown(line.At(0)) + ", W=" + Shown(line.At(1)) +
                       " is not positive");
    } else if (prompt == "Length,Width,Height" &&
               !rules::DyeMarkAccepted(line.At(0), line.At(1), line.At(2))) {
      // This prompt differs from the mark's by having no blanks after its commas, and that is what
      // separates the two rules. By the stated condition L 4, W 2, H 1 passes, while H 1.5 fails
      // because 2|H| = 3 exceeds W.
      refused = refuse("the dye-polymer mark has no round profile (L >= W >= 2|H| > 0 needed)");
    } else if (prompt == "Modified layers L1,L2") {
      // The loop ends at the first bad layer, so its message is not overwritten by one about the
      // second.
      for (std::size_t k = 0; k < 2 && !refused; ++k) {
        if (std::optional<std::string> why = NoWholeNumber(line.At(k))) {
          refused = refuse(*why);
        } else if (!rules::LayerNumberAccepted(*WholeNumberOf(line.At(k)))) {
          refused = refuse("layer number " + Shown(line.At(k)) + " names no layer");
        }
      }
    } else if (prompt == "Inspect surface pattern") {
      // Anything but N counts as yes, an empty answer included.
      inspected = line.Letter() != 'N';
    } else if (prompt == "Save data file (Y/N)") {
      saved = plot_rules::FilesSaved(line.Letter());
    } else if (prompt == "File identifier" && inspected && saved) {
      // The identifier matters if the pattern is inspected and its data saved; otherwise a useless
      // number here is passed over. Both answers must come earlier in the block.
      if (std::optional<std::string> why = NoWholeNumber(line.At(0))) {
        refused = refuse(*why);
      } else if (!plot_rules::FileIdentifierAccepted(*WholeNumberOf(line.At(0)))) {
        refused = refuse("file identifier " + Shown(line.At(0)) + " is outside 0 to 99");
      }
    }
    if (refused) return refused;
  }
  return std::nullopt;
}

// A detector's line of two signal IDs.
std::optional<std::string> SignalIdsRule(const WrittenLine& l) { return SignalIdsOf(l, 2); }

// A mask's sizes and transitions: an ellipse's or a rectangle's on one line, an annulus's over two,
// checked after the second.
std::optional<RefusedValue> MaskRefusal(const std::vector<WrittenLine>& lines) {
  namespace rules = mask_rules;
  // A block without one of these prompts yields -1 and moves on, so this loop serves the ellipse,
  // the rectangle and the annulus alike.
  for (const char* prompt : {"Rmax,Rmin,Alpha", "Length,Width,Alpha"}) {
    const int at = LineOfPrompt(lines, prompt);
    if (at < 0) continue;
    const WrittenLine& l = lines[static_cast<std::size_t>(at)];
    // The two prompts differ in their first letter, R for Rmax and L for Length, which is enough
    // to choose the rule.
    const bool ellipse = prompt[0] == 'R';
    if (ellipse ? rules::EllipseAccepted(l.At(0), l.At(1), l.At(2))
                : rules::RectangleAccepted(l.At(0), l.At(1), l.At(2))) {
      continue;
    }
    return RefusedValue{
        at, {at}, "unusable mask sizes or transition (sizes above 0, |Alpha| <= 1)"};
  }
  const int inner = LineOfPrompt(lines, "Inner circle R1,Alpha1");
  const int outer = LineOfPrompt(lines, "Outer circle R2,Alpha2");
  if (inner < 0 || outer < 0) return std::nullopt;
  const WrittenLine& a = lines[static_cast<std::size_t>(inner)];
  const WrittenLine& b = lines[static_cast<std::size_t>(outer)];
  // Transitions widen the edges: R1 10 with Alpha1 0.1 reaches 11, while R2 12 with Alpha2 0.1
  // begins at 10.8. That pair overlaps and is refused although R2 is larger than R1.
  if (rules::AnnulusAccepted(a.At(0), a.At(1), b.At(0), b.At(1))) return std::nullopt;
  return RefusedValue{outer,
                      {inner, outer},
                      "unusable or overlapping annulus radii and transitions ((1 - |Alpha2|) R2 "
                      ">= (1 + |Alpha1|) R1 needed)"};
}

// A spatial filter's radius and amplitudes, and the DFT's final mesh (read and passed over by the
// FFT), checked after its second line.
std::optional<RefusedValue> FilterRefusal(const std::vector<WrittenLine>& lines) {
  namespace rules = filter_rules;
  const int circle = LineOfPrompt(lines, "CSX,CSY,S0");
  // The radius is the third value, behind the two centre coordinates, which are not judged.
  if (circle >= 0 && !rules::RadiusAccepted(lines[static_cast<std::size_t>(circle)].At(2))) {
    return RefusedValue{circle, {circle}, "a negative filter radius S0"};
  }
  for (const char* prompt : {"Inside (A0,Phi0)", "Outside (A1,Phi1)"}) {
    const int at = LineOfPrompt(lines, prompt);
    if (at >= 0 && !rules::AmplitudeAccepted(lines[static_cast<std::size_t>(at)].At(0))) {
      return RefusedValue{at, {at}, "a negative filter amplitude"};
    }
  }
  const int method = LineOfPrompt(lines, "Computation Method");
  const int points = LineOfPrompt(lines, "New Mesh NMAX,NMAY");
  const int lengths = LineOfPrompt(lines, "New Mesh LMAX,LMAY");
  // The final mesh counts for the DFT alone. The word was put in upper case on reading, so "dft"
  // matches too.
  if (method < 0 || points < 0 || lengths < 0 ||
      lines[static_cast<std::size_t>(method)].values.word != "DFT") {
    return std::nullopt;
  }
  const WrittenLine& n = lines[static_cast<std::size_t>(points)];
  const WrittenLine& l = lines[static_cast<std::size_t>(lengths)];
  // Both counts must have whole numbers before FinalMeshAccepted dereferences them. Such a fault
  // lies in the counts' line by itself, while the joint test below is reported at the lengths.
  for (std::size_t k = 0; k < 2; ++k) {
    if (std::optional<std::string> why = NoWholeNumber(n.At(k))) {
      return RefusedValue{points, {points}, *why};
    }
  }
  if (!rules::FinalMeshAccepted(*WholeNumberOf(n.At(0)), *WholeNumberOf(n.At(1)), l.At(0),
                                l.At(1))) {
    return RefusedValue{lengths, {points, lengths}, "a final mesh without points or length"};
  }
  return std::nullopt;
}

// A plot's file identifier, read when the data files are saved.
std::optional<RefusedValue> PlotRefusal(const std::vector<WrittenLine>& lines) {
  const int save = LineOfPrompt(lines, "Save data files (Y/N)");
  const int identifier = LineOfPrompt(lines, "File identifier");
  if (save < 0 || identifier < 0) return std::nullopt;
  // With no files saved the identifier is not used, so an unusable one does not count as refused.
  if (!plot_rules::FilesSaved(lines[static_cast<std::size_t>(save)].Letter())) return std::nullopt;
  const float value = lines[static_cast<std::size_t>(identifier)].At(0);
  if (std::optional<std::string> why = NoWholeNumber(value)) {
    return RefusedValue{identifier, {identifier}, *why};
  }
  // The save answer is listed as read, because it is what makes the identifier matter.
  if (!plot_rules::FileIdentifierAccepted(*WholeNumberOf(value))) {
    return RefusedValue{identifier,
                        {save, identifier},
                        "the file identifier " + Shown(std::trunc(value)) + " is not from 0 to 99"};
  }
  return std::nullopt;
}

// A detector's element sizes or circle radius, and its signal IDs.
constexpr PromptRule kDetectorRules[] = {
    {"LX,LY,GW",
     [](const WrittenLine& l) {
       // The third value, GW, is not judged.
       return Unless(detector_rules::ElementSizeAccepted(l.At(0), l.At(1)),
                     "detector element size LX=" + Shown(l.At(0)) + ", LY=" + Shown(l.At(1)) +
                         " is negative");
     }},
    {"R,THETA,GW",
     [](const WrittenLine& l) {
       return Unless(detector_rules::CircleRadiusAccepted(l.At(0)),
                     "circle radius R=" + Shown(l.At(0)) + " is negative");
     }},
    {"ID numbers for S1,S2", SignalIdsRule},
    {"ID numbers for S3,S4", SignalIdsRule},
};

// Signal processing's addresses: i, j, k of the arithmetic, i of an assignment and a print, i and
// j of an amplification.
std::optional<std::string> ThreeSignalIds(const WrittenLine& l) { return SignalIdsOf(l, 3); }
std::optional<std::string> OneSignalId(const WrittenLine& l) { return SignalIdsOf(l, 1); }
// The number of IDs follows the formula: in S(i)=C the second value is a constant, and in
// S(i)=G*S(j) the third is a gain, so those positions are left out.
constexpr PromptRule kSignalProcessingRules[] = {
    {"S(i)=S(j)+S(k)    i,j,k", ThreeSignalIds}, {"S(i)=S(j)-S(k)    i,j,k", ThreeSignalIds},
    {"S(i)=S(j)*S(k)    i,j,k", ThreeSignalIds}, {"S(i)=S(j)/S(k)    i,j,k", ThreeSignalIds},
    {"S(i)=C              i,C", OneSignalId},    {"S(i)=G*S(j)       i,j,G", SignalIdsRule},
    {"Print S(i)            i", OneSignalId},
};

// The first line that a rule of `rules` refuses, each line checked on its own.
std::optional<RefusedValue> FirstRefusedLine(
    const std::vector<WrittenLine>& lines,
    std::initializer_list<std::span<const PromptRule>> sets) {
  // Lines form the outer loop, so the earliest offending line in the block is reported whichever
  // set its rule belongs to. Repeated prompts are judged at each occurrence.
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const WrittenLine& line = lines[static_cast<std::size_t>(i)];
    for (const std::span<const PromptRule> rules : sets) {
      for (const PromptRule& rule : rules) {
        if (line.prompt != rule.prompt) continue;
        // An accepted line stays in the loop, so further rules for the same prompt, in this set or
        // another, still apply.
        if (std::optional<std::string> why = rule.rule(line)) return RefusedValue{i, {i}, *why};
      }
    }
  }
  return std::nullopt;
}

// The answer the engine reads from a word line: its first four letters.
std::string Word4(const WrittenLine& line) { return line.values.word.substr(0, 4); }

// The media lines of a grating or a multilayer (compress, emergent index, decompress), which the
// engine asks by the indices read before them. `indexLine` is the line of the index that makes
// the compress question asked, `substrateLine` the one that makes the decompress question asked
// in transmission. The environment's index is BEAM's, another block's: it is taken as 1.
std::optional<RefusedValue> MediaRefusal(const std::vector<WrittenLine>& lines, bool reflection,
                                         float ninc, float nsub, int indexLine, int substrateLine) {
  namespace rules = media_rules;
  constexpr float nviron = 1.0f;
  // An index line that was not found is -1 and must not reach the result. Sorting covers blocks in
  // which the index stands after the question.
  const auto reads = [](int a, int b) {
    std::vector<int> both = {a, b};
    both.erase(std::remove(both.begin(), both.end(), -1), both.end());
    std::sort(both.begin(), both.end());
    return both;
  };
  const int compress = LineOfPrompt(lines, "Compress incident");
  // The answer counts when the question is asked at all; otherwise the word on the line is
  // irrelevant and may be anything.
  if (compress >= 0 && rules::CompressAsked(ninc, nviron)) {
    const WrittenLine& line = lines[static_cast<std::size_t>(compress)];
    if (!rules::SpreadWordAccepted(Word4(line))) {
      return RefusedValue{compress, reads(indexLine, compress),
                          "\"" + Word4(line) + "\" where Ninc=" + Shown(ninc) +
                              " above the environment's index asks BEAM or SPEC"};
    }
  }
  // Stays 1 when the block has no such line or the question is not asked, and the decompress test
  // below then works with that value.
  float nemerg = 1.0f;
  const int emergent = LineOfPrompt(lines, "Emergent environment's n");
  if (emergent >= 0 && rules::EmergentIndexAsked(reflection, ninc, nsub)) {
    nemerg = lines[static_cast<std::size_t>(emergent)].At(0);
    if (!rules::EmergentIndexAccepted(nemerg)) {
      return RefusedValue{emergent, {emergent}, "an emergent environment's index below 1"};
    }
    // Checked after the index has passed on its own: a value of at least 1 can still disagree with
    // the media around it.
    if (rules::EmergentIndexFits(nviron, ninc, nsub, nemerg, reflection) !=
        rules::EmergentFit::kFits) {
      return RefusedValue{
          emergent,
          {emergent},
          "an emergent environment's index n=" + Shown(nemerg) + " that does not fit the media"};
    }
  }
  const int decompress = LineOfPrompt(lines, "Decompress emergent");
  if (decompress >= 0 && rules::DecompressAsked(reflection, nviron, ninc, nsub, nemerg)) {
    const WrittenLine& line = lines[static_cast<std::size_t>(decompress)];
    if (!rules::SpreadWordAccepted(Word4(line))) {
      // In reflection the beam leaves through the incidence medium, so that index is named as the
      // cause; in transmission it is the substrate's.
      return RefusedValue{decompress, reads(reflection ? indexLine : substrateLine, decompress),
                          "\"" + Word4(line) +
                              "\" where the beam leaves a denser medium asks "
                              "BEAM or SPEC"};
    }
  }
  return std::nullopt;
}

// A grating's grooves, amplitudes and indices, in the order the engine reads them. The index of
// the environment (BEAM's) that Ninc must reach is another block's: Ninc is checked against 1,
// the least any environment has.
std::optional<RefusedValue> GratingRefusal(const std::vector<WrittenLine>& lines) {
  namespace rules = grating_rules;
  const int corners = LineOfPrompt(lines, "Parameters: A,B,C");
  const int shape = LineOfPrompt(lines, "D,Period,Zeta");
  if (corners < 0 || shape < 0) return std::nullopt;  // coefficients from a file
  const WrittenLine& abc = lines[static_cast<std::size_t>(corners)];
  const WrittenLine& dpz = lines[static_cast<std::size_t>(shape)];
  const float a = abc.At(0), b = abc.At(1), c = abc.At(2), d = dpz.At(0), period = dpz.At(1);
  // A 0, B 0.2, C 0.6, D 0.8 with Period 1 satisfies the stated order. With Period 0.5 it fails,
  // since D - A = 0.8 is wider than the period. The corners span two lines, so the refusal falls
  // on the second.
  if (!rules::GroovesHold(a, b, c, d, period)) {
    return RefusedValue{shape,
                        {corners, shape},
                        "the groove corners A=" + Shown(a) + ", B=" + Shown(b) + ", C=" + Shown(c) +
                            ", D=" + Shown(d) + " with Period=" + Shown(period) +
                            " break A <= B <= C <= D, A < D, D - A <= Period"};
  }
  if (!rules::DepthCarried(a, b, c, d, dpz.At(2))) {
    return RefusedValue{shape,
                        {corners, shape},
                        "the groove depth Zeta=" + Shown(dpz.At(2)) +
                            " climbs sloped sidewalls by more than " +
                            Shown(rules::kSlopedDepthLimit) + " waves"};
  }
  const int amplitudes = LineOfPrompt(lines, "AL,AG");
  // An absent line is skipped here and the checks go on, whereas a missing corner line ended them
  // above.
  if (amplitudes >= 0) {
    const WrittenLine& line = lines[static_cast<std::size_t>(amplitudes)];
    if (!rules::AmplitudesAccepted(line.At(0), line.At(1))) {
      return RefusedValue{amplitudes,
                          {amplitudes},
                          "the amplitude coefficients AL=" + Shown(line.At(0)) +
                              ", AG=" + Shown(line.At(1)) + " lie outside -1 to 1"};
    }
  }
  const int indices = LineOfPrompt(lines, "Nsub,Ninc");
  const int type = LineOfPrompt(lines, "Reflection/Transmission");
  if (indices < 0 || type < 0) return std::nullopt;
  const bool reflection = lines[static_cast<std::size_t>(type)].Letter() != 'T';
  const WrittenLine& n = lines[static_cast<std::size_t>(indices)];
  // Reflection replaces the written Nsub by 1, so a value that would fail in transmission does not
  // block a reflection grating.
  const float nsub = reflection ? 1.0f : n.At(0);
  const float ninc = n.At(1);
  if (!rules::SubstrateIndexAccepted(nsub) || !rules::IncidenceIndexAccepted(ninc, 1.0f)) {
    return RefusedValue{indices, {indices}, "Nsub below 1 or Ninc below the environment's index"};
  }
  // The period is measured in wavelengths within the medium that carries the orders: a period of
  // 10 with an index of 1.5 counts as 15.
  const float periodInMedium = period * (reflection ? ninc : nsub);
  if (!rules::PeriodResolvable(periodInMedium)) {
    // The period alone, or the index that multiplies it: the line of the one that reaches the
    // bound.
    return RefusedValue{rules::PeriodResolvable(period) ? indices : shape,
                        {shape, indices},
                        "the grating period " + Shown(period) + " is " + Shown(periodInMedium) +
                            " wavelengths in the medium, " + Shown(rules::kLongestPeriod) +
                            " or more: its orders cannot be resolved by any mesh"};
  }
  // Nsub and Ninc share one line, so the same index serves as both the incidence and the substrate
  // line.
  return MediaRefusal(lines, reflection, ninc, nsub, indices, indices);
}

// A multilayer stack's values in the order the engine reads them: LAMBDA, Nsub, the count, each
// layer's thickness and Euler angles, Ninc, then the media. As for a grating, the environment's
// index is taken as 1.
std::optional<RefusedValue> MultilayerRefusal(const std::vector<WrittenLine>& lines) {
  namespace rules = multilayer_rules;
  float nsub = 1.0f;
  float ninc = 1.0f;
  int substrateLine = -1;
  int incidenceLine = -1;
  bool reflection = true;
  // A loop over the lines is needed because thickness and Euler angles recur for each layer;
  // looking up a prompt would find the first layer alone.
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const WrittenLine& line = lines[static_cast<std::size_t>(i)];
    const std::string& prompt = line.prompt;
    if (prompt == "Normalize by LAMBDA" && !rules::LambdaAccepted(line.At(0))) {
      return RefusedValue{i, {i}, "the vacuum wavelength LAMBDA is not positive"};
    }
    if (prompt == "Nsub") {
      // Stored ahead of the test for MediaRefusal, which needs the indices after the loop.
      nsub = line.At(0);
      substrateLine = i;
      if (!rules::SubstrateIndexAccepted(nsub)) {
        return RefusedValue{i, {i}, "the substrate's index Nsub=" + Shown(nsub) + " below 1"};
      }
    }
    // The count is cut toward zero before the test, but the message shows it as written.
    if (prompt == "Number of layers" &&
        !rules::LayerCountAccepted(static_cast<int>(std::trunc(line.At(0))))) {
      return RefusedValue{i, {i}, "a stack of " + Shown(line.At(0)) + " layers"};
    }
    if (prompt == "Thickness" && !rules::ThicknessAccepted(line.At(0))) {
      return RefusedValue{i, {i}, "a negative layer thickness"};
    }
    // Theta is judged; Phi and Psi on the same line are not.
    if (prompt == "Euler Theta,Phi,Psi" && !rules::EulerThetaAccepted(line.At(0))) {
      return RefusedValue{i, {i}, "an Euler angle Theta outside 0 to 180"};
    }
    if (prompt == "Ninc") {
      ninc = line.At(0);
      incidenceLine = i;
      if (!rules::IncidenceIndexAccepted(ninc, 1.0f)) {
        return RefusedValue{
            i,
            {i},
            "the incidence medium's index Ninc=" + Shown(ninc) + " below the environment's index"};
      }
    }
    if (prompt == "Reflect or Transmit") reflection = line.Letter() != 'T';
  }
  // Comes after the loop because the media questions depend on both indices and on the choice of
  // reflection or transmission, wherever those lines stand.
  return MediaRefusal(lines, reflection, ninc, nsub, incidenceLine, substrateLine);
}

}  // namespace

// Reads one line both ways, as a word and as a list of numbers, since the caller knows which is
// meant. A line that ends before the value field gives an empty word and no numbers.
EngineValues ReadEngineValues(const std::string& line) {
  EngineValues values;
  if (line.size() <= kValueIndex) return values;
  std::string field = line.substr(kValueIndex, kValueWidth);
  // Commas and tabs become blanks because strtof skips leading blanks but would stop at a comma.
  // "0.5,100" thus yields 0.5 and 100.
  std::replace(field.begin(), field.end(), ',', ' ');
  std::replace(field.begin(), field.end(), '\t', ' ');
  const std::string_view trimmed = TrimSpaces(field);
  // The word ends at the first blank: "Grin axial" gives "GRIN". For a numeric line it is simply
  // the first number's text.
  values.word = UpperCase(trimmed.substr(0, trimmed.find(' ')));
  const char* at = field.c_str();
  for (;;) {
    char* end = nullptr;
    const float number = std::strtof(at, &end);
    // No progress means the end of the field or something that is no number, so "1.5 ABC 2" yields
    // 1.5 alone.
    if (end == at) break;
    values.numbers.push_back(number);
    at = end;
  }
  return values;
}

// Entry point of the checks. An empty result means that no rule here objects, which is also the
// answer for models without a check. The model is left unchanged, as the formatting works on a
// copy.
std::optional<RefusedValue> FindRefusedValue(const CModel3D& model) {
  if (model.GetKey() == "GEOP" && model.GetSubKey() == "NSYS") {
    return SystemWalk(WrittenLines(model)).Run();
  }
  if (model.GetKey() == "GEOP" && model.GetSubKey() == "TRAY") {
    // TRAY shares the mesh rules with BEAM; the other GEOP sub-key handled here, NSYS, needs the
    // walk over its surfaces.
    return FirstRefusedLine(WrittenLines(model), {kMeshRules});
  }
  if (model.GetKey() == "GRAT") return GratingRefusal(WrittenLines(model));
  if (model.GetKey() == "MLYR") return MultilayerRefusal(WrittenLines(model));
  if (model.GetKey() == "PLOT") return PlotRefusal(WrittenLines(model));
  if (model.GetKey() == "MASK") return MaskRefusal(WrittenLines(model));
  if (model.GetKey() == "MODE") return FirstRefusedLine(WrittenLines(model), {kModeRules});
  if (model.GetKey() == "FLTR") return FilterRefusal(WrittenLines(model));
  if (model.GetKey() == "DISK") return DiskRefusal(WrittenLines(model));
  if (model.GetKey() == "PSIG") {
    return FirstRefusedLine(WrittenLines(model), {kSignalProcessingRules});
  }
  if (model.GetKey() == "DTCT") return FirstRefusedLine(WrittenLines(model), {kDetectorRules});
  if (model.GetKey() == "BEAM")
    return FirstRefusedLine(WrittenLines(model), {kBeamRules, kMeshRules});
  if (model.GetKey() == "LENS") {
    const std::string kind = model.GetSubKey();
    // Stays empty for a sub-key not listed, in which case no line matches and the lens is not
    // judged.
    std::span<const PromptRule> rules;
    if (kind == "PFOC" || kind == "SPLN") rules = kFocusingLensRules;
    if (kind == "COLL") rules = kCollimatorRules;
    if (kind == "CYLN") rules = kCylindricalLensRules;
    if (kind == "ASTG") rules = kAstigmaticLensRules;
    if (kind == "GENL") rules = kGeneralLensRules;
    return FirstRefusedLine(WrittenLines(model), {rules});
  }
  return std::nullopt;
}

}  // namespace lumavert::fe
