/*
 * Builds the reflection of a layered disk from answers about the layers, optional pregrooves and
 * optional marks, then writes one complex value per aperture pixel into AZ and the relief into the
 * display window TEMP. The layers must be read first, since the number of the bottom layer is
 * needed to normalize the layer numbers that grooves and marks name. Grooves and marks act only
 * through thickness: each moves material between two layers by equal and opposite amounts. The
 * pixel loop starts from the factors of the entered stack and recomputes just those of the changed
 * layers.
 */
#include "engine/elements/disk_multilayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/disk_rules.h"
#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/disk_features.h"
#include "engine/elements/disk_stack.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

void PauseInStepMode(EngineContext& context) {
  if (context.modes.STEP) ShowMessage(context, 100);
}

float AskDepthOfFocus(EngineContext& context) {
  const float dof = ReadReal(
      context,
      {.prompt = "\n     Depth of focus (in units of the wavelength): ", .echo = "Depth of focus"});
  LogValues(context, "5X, \"Depth of focus=\", F6.2, /", {dof});
  if (context.modes.INTERACTIVE) context.io.console->WriteRecord(Window::kDialogue, "");
  PauseInStepMode(context);
  return dof;
}

// Layers 1, 2, ... until their total thickness passes the depth of focus or the tenth is
// reached; the last one entered is the bottom layer.
DiskStack AskLayers(EngineContext& context, float ninc, float dof) {
  DiskStack stack;
  // Index 0 holds the incidence medium, without absorption, so layer l of the dialogue sits at
  // index l.
  stack.n[0] = {ninc, 0.0};
  float total = 0;
  for (int l = 1; l <= DiskStack::kMaxLayers; ++l) {
    const auto [n, k, t] = ReadRealTriple(
        context, {.prompt = FormatRecord("5X, \"LAYER #\", I2.2, \": Enter n,k,thickness: \"", {l}),
                  .echo = FormatRecord("\"Layer #\", I2.2, \": n,k,Thickness\"", {l})});
    stack.n[l] = {n, k};
    total += t;
    // The comparison is strict: with a depth of focus of 1 and thicknesses 0.5, 0.5, 0.3 the
    // totals are 0.5, 1.0 and 1.3, so the third layer becomes the bottom one. Its thickness counts
    // toward the total but is not stored, because the bottom layer is treated as infinitely thick.
    if (l == DiskStack::kMaxLayers || total > dof) {
      stack.nl = l;
      LogValues(context,
                "5X, \"LAYER #\", I2.2, \". n=\", F9.4, 2X, \"k=\", E9.3, 2X, \"t= infinity\", /",
                {l, n, k});
      break;
    }
    stack.t[l] = t;
    LogValues(context, "5X, \"LAYER #\", I2.2, \". n=\", F9.4, 2X, \"k=\", E9.3, 2X, \"t=\", F9.5",
              {l, n, k, t});
  }
  PauseInStepMode(context);
  return stack;
}

// Two layer numbers, normalized against the bottom layer. A negative number names no layer: it
// is asked again at the keyboard and ends a command-file run.
std::array<int, 2> AskModifiedLayers(EngineContext& context, const std::string& prompt,
                                     const char* echoFormat, int nl) {
  // Shared by the two lambdas below: the check records the pair it was given and the refusal
  // message reads it back. Shared ownership keeps both on the same array even when the question
  // and its callbacks are copied.
  auto seen = std::make_shared<std::array<int, 2>>();
  const std::array<int, 2> read =
      ReadIntegerPair(context, {.prompt = prompt,
                                .echo = "Modified layers L1,L2",
                                .echoFormat = echoFormat,
                                .check =
                                    [seen](const std::array<int, 2>& v) {
                                      *seen = v;
                                      return disk_rules::LayerNumberAccepted(v[0]) &&
                                             disk_rules::LayerNumberAccepted(v[1]);
                                    },
                                .checkFileValues = true,
                                .onFileRefusal = CommandValueRefusalAs([seen] {
                                  // L1 is blamed if it is negative, otherwise L2: the pair 3,-2
                                  // gives "Layer number L2=-2 names no layer".
                                  const bool first = (*seen)[0] < 0;
                                  return std::string("Layer number ") + (first ? "L1=" : "L2=") +
                                         std::to_string((*seen)[first ? 0 : 1]) + " names no layer";
                                })});
  return NormalizedLayers(read[0], read[1], nl);
}

// The other members mean something only when present is true; the pixel loop tests it before using
// them.
struct Grooves {
  bool present = false;
  int l1 = 0, l2 = 0;
  GrooveProfile shape;
  float theta = 0, gcx = 0, gcy = 0;
};

Grooves AskGrooves(EngineContext& context, int nl) {
  Grooves g;
  // From a command file every answer but N means a pregrooved disk.
  g.present = ReadKeyword(context,
                          {.prompt = "\n     Is the media pregrooved (Y/N)? ",
                           .echo = "Pregrooved media (Y/N)",
                           .check = IsOneOf("YN")},
                          1)[0] != 'N';
  if (!g.present) return g;
  const auto [l1, l2] = AskModifiedLayers(
      context, "\n     Identify the two layers whose thicknesses are modified by grooves (L1,L2): ",
      "I2, 5X, I2", nl);
  g.l1 = l1;
  g.l2 = l2;
  if (context.modes.ATTENDED) ShowMessage(context, 732);
  g.shape = AskGrooveShape(context, "     Groove parameters (A,B,C,D,ZETA): ");
  const auto [theta, gcx, gcy] = ReadRealTriple(
      context, {.prompt = "     Orientation angle and center coordinates (THETA,GCX,GCY): ",
                .echo = "THETA,GCX,GCY"});
  g.theta = theta;
  g.gcx = gcx;
  g.gcy = gcy;
  PROPSTEP& step = context.propstep;
  // Lowers the step guide to a tenth of the groove period, so D = 1.6 allows at most 0.16. Taking
  // the minimum keeps a smaller value set earlier.
  step.DGUIDE = std::min(step.DGUIDE, 0.1f * g.shape.d);
  const GrooveProfile& s = g.shape;
  LogValues(context,
            "/, 5X, \"Groove characteristics\", /, 5X, 22(\"*\"), //, 5X, \"Layers \", I2, "
            "\" and \", I2, \" are affected by the grooves.\", /, 5X, \"A=\", F8.3, 7X, \"B=\", "
            "F8.3, 7X, \"C=\", F8.3, 7X, \"D=\", F8.3, /, 5X, \"ZETA=\", F8.3, 4X, \"THETA=\", "
            "F8.3, 3X, \"GCX=\", F8.3, 5X, \"GCY=\", F8.3, /",
            {g.l1, g.l2, s.a, s.b, s.c, s.d, s.zeta, g.theta, g.gcx, g.gcy});
  PauseInStepMode(context);
  return g;
}

// The height map stays empty when there are no marks, so it may be indexed only when present is
// true.
struct Marks {
  bool present = false;
  int l1 = 0, l2 = 0;
  std::vector<float> height;  // per mesh pixel, NMAX x NMAY, first index fastest
};

struct DyeMark {
  float mcx = 0, mcy = 0, theta = 0;
  MarkShape shape;
};

// Reads one mark and returns it with a round profile. The number n only labels prompts, log lines
// and the heading.
DyeMark AskDyeMark(EngineContext& context, int n) {
  PauseInStepMode(context);
  for (const std::string& record :
       FormatRecords("/, 5X, \"MARK #\", I2.2, /, 5X, 8(\"*\"), /", {n}).records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
  }
  DyeMark m;
  const auto [mcx, mcy] = ReadRealPair(
      context, {.prompt = "     Center coordinates (MCX,MCY): ",
                .echo = FormatRecord("\"Mark #\", I2.2, \":\", 8X, \"MCX,MCY\"", {n})});
  m.mcx = mcx;
  m.mcy = mcy;
  m.theta = ReadReal(context, {.prompt = "     Orientation angle of long axis (THETA): ",
                               .echo = "Orientation angle THETA",
                               .check = [](const float& t) { return std::fabs(t) <= 180.0f; }});
  const auto [l, w, h] =
      ReadRealTriple(context, {.prompt = "     Mark length, width, and height: ",
                               .echo = "Length,Width,Height",
                               .check = [&context](const std::array<float, 3>& v) {
                                 // Only the first broken rule is reported here, and a nonzero
                                 // message number makes the answer count as refused.
                                 const int refusal = MarkSizeRefusal(v, true);
                                 if (refusal != 0) ShowMessage(context, refusal);
                                 return refusal == 0;
                               }});
  m.shape = {.length = l, .width = w, .height = h, .round = true};
  // A command file's mark that has no round profile ends the run after its messages.
  const float hl = l / 2, hw = w / 2, ah = std::fabs(h);
  // Written as negated comparisons so that a NaN length or width is refused too. The three tests
  // are independent and can each give a message: L = 1, W = 2, H = 1.5 fails both the second (0.5
  // < 1) and the third (1 < 1.5).
  const bool unacceptable = !(hl > 0.0f) || !(hw > 0.0f) || ah == 0.0f;
  if (unacceptable) ShowMessage(context, 750);
  if (hl < hw) ShowMessage(context, 752);
  if (hw < ah) ShowMessage(context, 754);
  // The messages say why; the run ends naming the line.
  if (!disk_rules::DyeMarkAccepted(l, w, h)) {
    RefuseCommandValue(context, "The dye-polymer mark " + NamedValue("L", l) + ", " +
                                    NamedValue("W", w) + ", " + NamedValue("H", h) +
                                    " has no round profile (L >= W >= 2|H| > 0 needed)");
  }
  PROPSTEP& step = context.propstep;
  // A fifth of the half width is a tenth of the width. Over several marks the guide ends up no
  // larger than the narrowest one requires.
  step.DGUIDE = std::min(step.DGUIDE, hw / 5);
  LogValues(context,
            "5X, \"MARK #\", I2.2, \":\", 3X, \"MCX=\", F8.4, 4X, \"MCY=\", F8.4, 3X, "
            "\"THETA=\", F7.2, /, 14X, \"LENGTH=\", F8.4, 2X, \"WIDTH=\", F8.4, 2X, "
            "\"HEIGHT=\", F9.4, /",
            {n, m.mcx, m.mcy, m.theta, l, w, h});
  return m;
}

// The mark's signed height at every pixel it covers; a later mark replaces an earlier one.
void DrawDyeMark(const MESH& mesh, const DyeMark& m, std::vector<float>& height) {
  ForEachMarkPixel(mesh, m.mcx, m.mcy, m.theta, m.shape, [&](int j, int k, float p) {
    // Mesh indices start at 1 and the vector at 0: with NMAX = 512, pixel j = 3, k = 2 is element
    // 514. The weight p has no sign, so the sign of the height carries through to the map.
    height[(k - 1) * mesh.NMAX + (j - 1)] = p * m.shape.height;
  });
}

Marks AskMarks(EngineContext& context, int nl) {
  Marks marks;
  const int count = ReadInteger(context, {.prompt = "\n     Number of marks (NMARK): ",
                                          .echo = "Number of marks",
                                          .echoFormat = "I2",
                                          .check = [](const int& n) { return n >= 0; }});
  if (count <= 0) return marks;
  marks.present = true;
  const auto [l1, l2] = AskModifiedLayers(
      context, "\n     Identify the two layers whose thicknesses are modified by marks (L1,L2): ",
      "I2, 2X, I2", nl);
  marks.l1 = l1;
  marks.l2 = l2;
  LogValues(context,
            "/, 5X, \"Mark characteristics\", /, 5X, 20(\"*\"), //, 5X, \"Layers \", I2, "
            "\" and \", I2, \" are affected by the mark(s).\", /",
            {l1, l2});
  const MESH& mesh = context.mesh;
  // Zero means no change of thickness, which is what pixels outside the marks keep. The cast
  // widens the product before it is formed.
  marks.height.assign(static_cast<std::size_t>(mesh.NMAX) * mesh.NMAY, 0.0f);
  if (context.modes.ATTENDED) ShowMessage(context, 744);
  // Each mark is drawn as soon as it is read and no list is kept, so the order of entry decides
  // which one shows where marks overlap.
  for (int n = 1; n <= count; ++n) DrawDyeMark(mesh, AskDyeMark(context, n), marks.height);
  return marks;
}

// The layers whose thickness changes at a pixel, each with its change; a layer named twice
// collects both.
struct LayerChanges {
  // Four slots suffice because a pixel adds at most two changes for the grooves and two for the
  // marks.
  std::array<int, 4> layer{};
  std::array<double, 4> change{};
  int count = 0;
  void Add(int l, double dz) {
    // Merging is required, since the pixel loop assigns a layer's factor from a single change and
    // a second entry would overwrite the first. With grooves on layers 1,2 and marks on 2,3 there
    // are three entries, the one for layer 2 holding both changes. If a feature names one layer
    // twice, its changes cancel.
    for (int i = 0; i < count; ++i) {
      if (layer[i] == l) {
        change[i] += dz;
        return;
      }
    }
    layer[count] = l;
    change[count++] = dz;
  }
};

}  // namespace

void DefineDiskMultilayer(EngineContext& context, const DiskSurface& surface) {
  const float nviron = context.beamst.NVIRON;
  const double tfac = FrontFacetFactor(nviron, surface.ninc);
  if (context.modes.ATTENDED) ShowMessage(context, nviron == surface.ninc ? 770 : 780);
  const float dof = AskDepthOfFocus(context);
  const DiskStack stack = AskLayers(context, surface.ninc, dof);
  const int nl = stack.nl;
  // Factors for the thicknesses as entered, computed once; the loop copies them for each pixel so
  // that changes do not carry over to the next.
  const StackFactors entered = InterfaceFactors(stack);
  const Grooves grooves = AskGrooves(context, nl);
  const Marks marks = AskMarks(context, nl);

  ShowMessage(context, 40);
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const int ndsp0 = context.sizes.NDSP0;
  const GrooveProfile& g = grooves.shape;
  const auto c =
      static_cast<float>(std::cos(WithinOneTurn(grooves.theta) * kRadiansPerDegreeFDecimal));
  const auto s =
      static_cast<float>(std::sin(WithinOneTurn(grooves.theta) * kRadiansPerDegreeFDecimal));
  ForEachAperturePixel(context, surface, [&](int j, int k) {
    float zg = 0, zm = 0;
    LayerChanges changes;
    if (grooves.present) {
      // Signed distance across the grooves from their centre. At THETA = 0 it is Y - GCY, so the
      // grooves run along X.
      const float v = (mesh.Y(k) - grooves.gcy) * c - (mesh.X(j) - grooves.gcx) * s;
      // The entered thicknesses hold at the groove floor; the land is ZETA above it.
      zg = g.zeta - GrooveAt(g, GroovePhase(v, g.d)).height;
      // With ZETA = 0.1, zg is 0 on the groove floor and 0.1 on the land.
      changes.Add(grooves.l1, zg);
      changes.Add(grooves.l2, -zg);
    }
    if (marks.present) {
      zm = marks.height[(k - 1) * mesh.NMAX + (j - 1)];
      changes.Add(marks.l1, -zm);
      changes.Add(marks.l2, zm);
    }
    // A pixel outside the display window yields no value here but still gets its reflection below.
    if (const auto pixel = WindowPixelOf(surface, ndsp0, j, k)) {
      a.TEMP(pixel->c, pixel->r) = zg + zm;
    }
    StackFactors f = entered;
    for (int i = 0; i < changes.count; ++i) {
      const int l = changes.layer[i];
      if (l >= nl) continue;  // the bottom layer has no phase factor
      // The round trip through layer l is stored at index l + 1. It is recomputed from the full
      // changed thickness; the interface factors depend on the indices alone and stay as entered.
      f.fe[l + 1] = LayerRoundTrip(stack.n[l], stack.t[l] + changes.change[i]);
    }
    // This assignment replaces the previous value of AZ rather than multiplying into it.
    a.AZ(j, k) = Complex(tfac * StackReflection(f, nl));
  });
}

}  // namespace lumavert
