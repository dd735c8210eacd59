// The DTCT dialogue: the detector type, each detector's geometry and signal IDs, the log and
// result lines. The measurements themselves are in detectors.cpp.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/detector_rules.h"
#include "engine/analysis/detectors.h"
#include "engine/analysis/signal_ids.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/dialog_fields.h"

namespace lumavert {
namespace {

// Runs one detector measurement from question to result. A one-letter keyword picks the routine,
// which asks for the geometry and the signal IDs, logs that set-up, measures the current beam,
// stores the signals and reports them with their sum and differences. The signals outlive the call
// in the context's shared SIGNAL array, where the IDs are the indices. The IDs must therefore be
// read before anything can be stored, and the set-up is logged before the measurement starts.
constexpr const char* kIdsOfFour = "ID's in the range [0-99] (ID1,ID2,ID3,ID4): ";
constexpr const char* kIdsOfTwo = "ID's in the range [0-99] (ID1,ID2): ";

// TrimSpaces returns only a view into its argument, so the text is copied into a string within the
// same expression, while a temporary from ShownValue is still alive. Trimmed, the number stands
// directly after the "=" of a refusal message.
std::string Shown(float value) { return std::string(TrimSpaces(ShownValue(value))); }

// The (DCX,DCY,THETA) and (LX,LY,GW) questions of the quad and split detectors.
RectangleDetector AskRectangleDetector(EngineContext& context, const std::string& centrePrompt) {
  const auto centre =
      ReadRealTriple(context, {.prompt = centrePrompt,
                               .echo = "DCX,DCY,THETA",
                               .check = [&context](const std::array<float, 3>& v) {
                                 // Only THETA is tested, and by magnitude, so -90 and 90 both meet
                                 // the bound; DCX and DCY may be any numbers.
                                 return AcceptedIfTyped(context, std::fabs(v[2]) <= 90.0f);
                               }});
  // A command file's sizes are taken as they stand, down to 0; a negative one turns an element
  // inside out, and the run ends naming it.
  auto seen = std::make_shared<std::array<float, 3>>();
  // The refusal text is built by a callable that takes no values, so the check leaves what it last
  // saw in the shared array for it. Both lambdas hold the pointer by value, which keeps the array
  // alive as long as either exists.
  const auto size = ReadRealTriple(
      context, {.prompt = "     Dimensions of individual detectors & gap-width (LX,LY,GW): ",
                .echo = "LX,LY,GW",
                .check =
                    [&context, seen](const std::array<float, 3>& v) {
                      *seen = v;
                      // The values are stored before this branch, so a refusal quotes the values
                      // just tested. Outside interactive mode only LX and LY are judged; the gap
                      // is not looked at.
                      if (!context.modes.INTERACTIVE) {
                        return detector_rules::ElementSizeAccepted(v[0], v[1]);
                      }
                      // Interactive sizes must be strictly positive, while a gap of 0 (elements
                      // that touch) is allowed.
                      return v[0] > 0 && v[1] > 0 && v[2] >= 0;
                    },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusalAs([seen] {
                  return "Detector element size LX=" + Shown((*seen)[0]) +
                         ", LY=" + Shown((*seen)[1]) + " is negative";
                })});
  // The values are given by position: centre and angle first, then sizes and gap. A change in the
  // order of the fields must be matched here.
  return {centre[0], centre[1], centre[2], size[0], size[1], size[2]};
}

// The IDs of a detector's elements after the two-line prompt; from a command file two per line.
std::vector<int> AskElementIds(EngineContext& context, const std::string& kind, int count) {
  // A count of 4 selects the four-element wording and format, and any other count the two-element
  // ones. The echo below reads ids[0] and ids[1] whatever the count, so it must be at least 2.
  const std::vector<int> ids = ReadSignalIdsAfter(
      context,
      "     To save " + kind + " signals " + (count == 4 ? "S1,S2,S3,S4" : "S1,S2") +
          " in SIGNAL array enter their",
      std::string("     respective ") + (count == 4 ? kIdsOfFour : kIdsOfTwo), count, 2,
      count == 4 ? "4I3" : "2I3");
  // Echoed two to a line, the same grouping in which a command file gives them.
  WriteEchoLine(context, "ID numbers for S1,S2", "2I5", {ids[0], ids[1]});
  if (count == 4) WriteEchoLine(context, "ID numbers for S3,S4", "2I5", {ids[2], ids[3]});
  return ids;
}

// The title and guidance messages of a detector, for an attending user.
void ShowTitle(EngineContext& context, int title, int guidance) {
  if (!context.modes.ATTENDED) return;
  ShowMessage(context, title);
  ShowMessage(context, guidance);
}

// N comes from the signals, not from the IDs, so `ids` must hold at least N entries. Each ID is
// used directly as an index with no test here; its range has to be settled when it is read.
template <std::size_t N>
void Store(EngineContext& context, const std::vector<int>& ids, const std::array<float, N>& s) {
  // Elements are written in order, so with a repeated ID the later signal stays: IDs 5,5 would
  // leave S2 in SIGNAL[5].
  for (std::size_t e = 0; e < N; ++e)
    context.sigtab.SIGNAL[static_cast<std::size_t>(ids[e])] = s[e];
}

// Called between the set-up log and the measurement. Message 100 appears only if the caller asks
// for it and STEP is on; message 40 follows in either case.
void AfterLog(EngineContext& context, bool stepPause) {
  if (stepPause && context.modes.STEP) ShowMessage(context, 100);
  ShowMessage(context, 40);
}

void RunQuad(EngineContext& context) {
  ShowTitle(context, 290, 300);
  const RectangleDetector d = AskRectangleDetector(
      context, "     Center coordinates & orientation angle (DCX,DCY,THETA)? ");
  const std::vector<int> ids = AskElementIds(context, "quad-detector", 4);
  LogValues(context,
            "5X, \"Detector type: Quad\", /, /, 5X, \"DCX=\", F10.2, 3X, \"DCY=\", F10.2, 3X, "
            "\"THETA=\", F6.2, /, 6X, \"LX=\", F10.2, 4X, \"LY=\", F10.2, 6X, \"GW=\", F8.3, /, /, "
            "5X, \"Signals S1,S2,S3,S4 saved in SIGNAL array as S(\", I2, \"), S(\", I2, \"), "
            "S(\", I2, \"), S(\", I2, \")\"",
            {d.dcx, d.dcy, d.theta, d.lx, d.ly, d.gw, ids[0], ids[1], ids[2], ids[3]});
  AfterLog(context, true);
  const std::array<float, 4> s = MeasureQuadSignals(BeamOf(context), d);
  Store(context, ids, s);
  const float sum = s[0] + s[1] + s[2] + s[3];
  // With no light on the detector the sum is 0, and the ratios are reported as 0 instead of
  // dividing by it. For signals 4,2,1,1 the sum is 8, so P12M34 = (6-2)/8 = 0.5 and P13M24 =
  // (5-3)/8 = 0.25.
  const auto ratio = [sum](float a) { return sum > 0 ? a / sum : 0.0f; };
  ShowAndLogValues(context,
                   "/, 5X, \"S1=\", E9.3, 7X, \"S2=\", E9.3, 7X, \"S3=\", E9.3, 7X, \"S4=\", E9.3, "
                   "/, 4X, \"SUM=\", E9.3, 3X, \"P12M34=\", F9.5, 3X, \"P13M24=\", F9.5, 3X, "
                   "\"P14M23=\", F9.5",
                   {s[0], s[1], s[2], s[3], sum, ratio(s[0] + s[1] - s[2] - s[3]),
                    ratio(s[0] + s[2] - s[1] - s[3]), ratio(s[0] + s[3] - s[1] - s[2])});
}

void RunSplit(EngineContext& context) {
  ShowTitle(context, 630, 640);
  const RectangleDetector d = AskRectangleDetector(
      context, "     Center coordinates & orientation angle (DCX,DCY,THETA): ");
  const std::vector<int> ids = AskElementIds(context, "split-detector", 2);
  LogValues(
      context,
      "5X, \"Detector type: Split\", /, /, 5X, \"DCX=\", F10.3, 3X, \"DCY=\", F10.3, 3X, "
      "\"THETA=\", F6.2, /, 6X, \"LX=\", F10.3, 4X, \"LY=\", F10.3, 6X, \"GW=\", F10.3, /, /, "
      "5X, \"Signals S1,S2 saved in SIGNAL array as S(\", I2, \"), S(\", I2, \")\"",
      {d.dcx, d.dcy, d.theta, d.lx, d.ly, d.gw, ids[0], ids[1]});
  AfterLog(context, true);
  const std::array<float, 2> s = MeasureSplitSignals(BeamOf(context), d);
  Store(context, ids, s);
  const float sum = s[0] + s[1];
  // The difference is normalised by the sum: signals 3 and 1 give 2/4 = 0.5. A sum of 0 gives 0.
  const float diff = sum > 0 ? (s[0] - s[1]) / sum : 0.0f;
  // The dialogue window gets the results one below the other and the log gets them on one line, so
  // the two are formatted separately, unlike the other detectors' single shared layout.
  for (const std::string& record :
       FormatRecords("/, 33X, \"S1=\", E9.3, /, 33X, \"S2=\", E9.3, /, /, 32X, \"SUM=\", E9.3, /, "
                     "31X, \"DIFF=\", F9.5",
                     {s[0], s[1], sum, diff})
           .records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
  }
  LogValues(context,
            "/, 5X, \"S1=\", E9.3, 5X, \"S2=\", E9.3, 5X, \"SUM=\", E9.3, 5X, \"DIFF=\", F9.5, /",
            {s[0], s[1], sum, diff});
}

void RunPhi(EngineContext& context) {
  ShowTitle(context, 610, 620);
  const auto centre = ReadRealPair(
      context, {.prompt = "     Detector center coordinates (DCX,DCY): ", .echo = "DCX,DCY"});
  // Only the radius is kept, because it is the only value a command file's check can refuse.
  auto seen = std::make_shared<float>();
  const auto circle = ReadRealTriple(
      context, {.prompt = "     Circle radius, line angle, gap-width (R,THETA,GW): ",
                .echo = "R,THETA,GW",
                .check =
                    [&context, seen](const std::array<float, 3>& v) {
                      *seen = v[0];
                      if (!context.modes.INTERACTIVE) {
                        return detector_rules::CircleRadiusAccepted(v[0]);
                      }
                      // The radius must be at least half the gap-width, so that the gap is no
                      // wider than the circle: GW=4 needs R of 2 or more. THETA runs from 0 to
                      // 180, with no negative angles.
                      return v[1] >= 0 && v[1] <= 180 && v[2] >= 0 && v[0] >= v[2] / 2;
                    },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusalAs(
                    [seen] { return "Circle radius R=" + Shown(*seen) + " is negative"; })});
  const PhiDetector d{centre[0], centre[1], circle[0], circle[1], circle[2]};
  const std::vector<int> ids = AskElementIds(context, "phi-detector", 4);
  LogValues(context,
            "5X, \"Detector type: Phi\", /, /, 5X, \"DCX=\", F7.2, 2X, \"DCY=\", F7.2, 2X, "
            "\"R=\", F9.2, 2X, \"THETA=\", F6.2, 2X, \"GW=\", F7.2, /, /, "
            "5X, \"Signals S1,S2,S3,S4 saved in SIGNAL array as S(\", I2, \"), S(\", I2, \"), "
            "S(\", I2, \"), S(\", I2, \")\"",
            {d.dcx, d.dcy, d.r, d.theta, d.gw, ids[0], ids[1], ids[2], ids[3]});
  AfterLog(context, false);
  const std::array<float, 4> s = ComputePhiSignals(BeamOf(context), d);
  Store(context, ids, s);
  const float sum = s[0] + s[1] + s[2] + s[3];
  // Same guard as for the quad detector: a sum of 0 makes both ratios 0.
  const auto ratio = [sum](float a) { return sum > 0 ? a / sum : 0.0f; };
  ShowAndLogValues(context,
                   "/, 5X, \"S1=\", E9.3, 5X, \"S2=\", E9.3, 5X, \"S3=\", E9.3, 5X, \"S4=\", E9.3, "
                   "/, 15X, \"SUM=\", F7.5, 4X, \"P12M34=\", F6.3, 4X, \"P13M24=\", F6.3, /",
                   {s[0], s[1], s[2], s[3], sum, ratio(s[0] + s[1] - s[2] - s[3]),
                    ratio(s[0] - s[1] + s[2] - s[3])});
}

// This module has no centre or size to ask for; the orientation angle is its whole geometry.
void RunDifferential(EngineContext& context) {
  ShowTitle(context, 950, 960);
  const float theta = ReadReal(context, {.prompt = "     Module's orientation angle (THETA): ",
                                         .echo = "THETA",
                                         .check = [&context](const float& v) {
                                           return AcceptedIfTyped(context, std::fabs(v) <= 180);
                                         }});
  // Asked directly, not through AskElementIds, because the prompt is worded differently; the
  // count, grouping and format are those of a two-element detector.
  const std::vector<int> ids = ReadSignalIdsAfter(
      context, "     To save detector signals S1,S2 in the SIGNAL array enter their",
      std::string("     respective ") + kIdsOfTwo, 2, 2, "2I3");
  WriteEchoLine(context, "ID numbers for S1,S2", "2I5", {ids[0], ids[1]});
  LogValues(context,
            "5X, \"Detector type: Differential module\", /, /, "
            "5X, \"Module's orientation angle: THETA=\", F8.2, /, "
            "5X, \"Signals S1,S2 saved in SIGNAL array as S(\", I2, \"), S(\", I2, \")\"",
            {theta, ids[0], ids[1]});
  AfterLog(context, false);
  const std::array<float, 2> s = MeasureDifferentialSignals(BeamOf(context), theta);
  Store(context, ids, s);
  // DIFF is the plain difference here, not divided by the sum as for the split detector: signals 3
  // and 1 print 2, not 0.5. No guard against a zero sum is needed.
  ShowAndLogValues(context,
                   "/, 17X, \"S1=\", F10.5, 5X, \"S2=\", F10.5, /, 16X, \"SUM=\", F10.5, 3X, "
                   "\"DIFF=\", E12.5, /",
                   {s[0], s[1], s[0] + s[1], s[0] - s[1]});
}

}  // namespace

// Returns 1 whichever detector was run.
int SelectDetector(EngineContext& context) {
  ShowMessage(context, 120);
  if (context.modes.ATTENDED) ShowMessage(context, 122);
  const std::string type = ReadKeyword(
      context,
      {.prompt = "     Detector type: Quad,Split,Phi,Differential (Q/S/P/D)? ",
       .echo = "Quad/Split/Phi/Diff",
       .check = IsOneOf("QSPD"),
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusal("Unknown detector type (not Q, S, P or D)")},
      1);
  if (context.modes.ATTENDED) context.io.console->Clear(Window::kDialogue);
  // The keyword check admits only Q, S, P and D, for file values too, so the default branch stands
  // for D. A letter added to that check needs its own case, or it would run the differential
  // module.
  switch (type[0]) {
    case 'Q':
      RunQuad(context);
      break;
    case 'S':
      RunSplit(context);
      break;
    case 'P':
      RunPhi(context);
      break;
    default:
      RunDifferential(context);
      break;
  }
  if (context.modes.INTERACTIVE) {
    ShowMessage(context, 100);
    ShowMessage(context, 480);
  }
  return 1;
}

}  // namespace lumavert
