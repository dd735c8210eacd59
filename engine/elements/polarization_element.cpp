/*
 * Turns the beam's two field components into each other by one 2 x 2 complex matrix inside a
 * circular aperture and clears them outside it. The eight parameters come from command lines, from
 * a dialog or from the first and then the second; two constant tables tie each value to its dialog
 * field and to its command line, so reading, checking and recording walk the same order. A
 * cancelled dialog returns before the beam, its presence flags or the sampling values are touched.
 * Otherwise the values are recorded and logged first, then the field is rewritten, and last the
 * flags and sampling values are brought into line with it.
 */
#include "engine/elements/polarization_element.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/parallel_for.h"
#include "engine/resources/dialog_templates.h"
#include "engine/waveoptics/dialog_fields.h"

namespace lumavert {
namespace {

namespace c = polarization_element;

// The eight number layouts take their values by position, so ElementLogRecords must list them in
// this same order. F8.6 just holds an amplitude of 1, as 1.000000.
constexpr char kElementLog[] =
    "/, 5X, \"ACX=\", F10.2, 3X, \"ACY=\", F10.2, 3X, \"RA=\", F10.2, 3X, \"THETA=\", F8.3, /, "
    "5X, \"(ALPHA,PHIA)=(\", F8.6, \",\", F8.3, \")\", 5X, \"(BETA,PHIB)=(\", F8.6, \",\", F8.3, "
    "\")\", /";

// The eight fields in the order the dialog reads them, each with its label and preset layout.
struct ElementField {
  int control;
  const char* label;
  float PolarizationElement::*value;
  const char* layout;
};

// ShowPolarizationElementDialog pairs this table with its preset texts by index, and the first
// unreadable field in this order is the one its warning names.
constexpr ElementField kFields[] = {
    {c::kAcx, "ACX", &PolarizationElement::ACX, "F10.2"},
    {c::kAcy, "ACY", &PolarizationElement::ACY, "F10.2"},
    {c::kRa, "RA", &PolarizationElement::RA, "F10.2"},
    {c::kTheta, "Theta", &PolarizationElement::THETA, "F8.3"},
    {c::kAlpha, "Alpha", &PolarizationElement::ALPHA, "F9.6"},
    {c::kPhiA, "PhiA", &PolarizationElement::PHIA, "F8.3"},
    {c::kBeta, "Beta", &PolarizationElement::BETA, "F9.6"},
    {c::kPhiB, "PhiB", &PolarizationElement::PHIB, "F8.3"},
};

// The four key lines of the block, each a pair of values.
struct ElementLine {
  const char* name;
  float PolarizationElement::*first;
  float PolarizationElement::*second;
};

// This order is both the one the lines are read in and the one they are recorded in.
// RefuseUnusableLine recognises a line by its first member, so RA, ALPHA and BETA must stay first
// in their pairs.
constexpr ElementLine kLines[] = {
    {"ACX,ACY", &PolarizationElement::ACX, &PolarizationElement::ACY},
    {"RA,THETA", &PolarizationElement::RA, &PolarizationElement::THETA},
    {"ALPHA,PHIA", &PolarizationElement::ALPHA, &PolarizationElement::PHIA},
    {"BETA,PHIB", &PolarizationElement::BETA, &PolarizationElement::PHIB},
};

// Zoom mode's refusal of the value line just read, which the dialog of Step mode would send back:
// an aperture without area would leave the sampling values of a later propagation divided by
// zero, and an amplitude outside 0 to 1 would pass more power than arrives (or a negative one).
void RefuseUnusableLine(EngineContext& context, const ElementLine& line,
                        const PolarizationElement& e) {
  const auto shown = [](float value) { return std::string(TrimSpaces(ShownValue(value))); };
  // Written as a negated comparison so that a NaN is refused along with zero and negative radii.
  if (line.first == &PolarizationElement::RA && !(e.RA > 0)) {
    RefuseCommandValue(context,
                       "The radius of aperture RA=" + shown(e.RA) + " is not greater than zero");
  }
  // THETA and the two phases, the second values of their lines, are not checked here: they enter
  // the matrix only through sines and cosines.
  const bool amplitude =
      line.first == &PolarizationElement::ALPHA || line.first == &PolarizationElement::BETA;
  const float value = e.*line.first;
  if (amplitude && !(value >= 0 && value <= 1)) {
    RefuseCommandValue(context,
                       std::string("The amplitude ") +
                           (line.first == &PolarizationElement::ALPHA ? "ALPHA=" : "BETA=") +
                           shown(value) + " lies outside 0 to 1");
  }
}

// Step and Zoom: the four value lines of the block; Step mode's dialog checks them afterwards.
PolarizationElement ReadElementFromFile(EngineContext& context) {
  PolarizationElement e;
  for (const ElementLine& line : kLines) {
    const auto values = ReadCommandValuePair(context);
    e.*line.first = values[0];
    e.*line.second = values[1];
    if (!context.modes.STEP) RefuseUnusableLine(context, line, e);
  }
  return e;
}

// Interactive and Step: the dialog until its values pass every check. False when cancelled.
bool ConfirmInDialog(EngineContext& context, PolarizationElement& e) {
  Console& console = *context.io.console;
  // Each round presets the dialog from `e`, which holds the values just entered, so refused values
  // come back for correction. Only cancelling or a full set of accepted values ends the loop.
  for (DialogShowing showing = DialogShowing::kFirst;; showing = DialogShowing::kAgain) {
    if (context.modes.ATTENDED) console.Focus(Window::kGuidance);
    if (ShowPolarizationElementDialog(context, e, showing) == 1) {
      console.Focus(Window::kDialogue);
      ShowMessage(context, 1072);
      return false;
    }
    if (context.modes.ATTENDED) console.Focus(Window::kDialogue);
    const std::vector<int> refused = RefusedElementValues(e);
    for (const int message : refused) ShowMessage(context, message);
    if (refused.empty()) return true;
  }
}

void RecordElement(EngineContext& context, const PolarizationElement& e) {
  for (const ElementLine& line : kLines) {
    WriteEchoLine(context, line.name, "1P, 2G16.8", {e.*line.first, e.*line.second});
  }
}

// The element as SESSION.DAT logs it (LoggedRecords: a value no element takes ends the run).
std::vector<std::string> ElementLogRecords(EngineContext& context, const PolarizationElement& e) {
  const std::vector<FortranValue> values = {e.ACX,   e.ACY,  e.RA,   e.THETA,
                                            e.ALPHA, e.PHIA, e.BETA, e.PHIB};
  return LoggedRecords(context, kElementLog, values);
}

// The aperture radius and the sampling values a later propagation starts from.
void SetSamplingValues(PROPSTEP& step, float ra, double cr) {
  step.RA = ra;
  // This is the sine of the angle whose tangent is |cr| ra, so it does not exceed 1. With cr =
  // 0.01 and ra = 100 the tangent is 1 and u = 0.7071, giving DGUIDE = 0.5 / (0.05 + 0.7071) =
  // 0.660 and SMAX = 0.712. The cap of 0.99 takes effect for small apertures: with cr = 0 and ra =
  // 0.5, 0.5 / ra is already 1.
  const float u = static_cast<float>(std::fabs(cr) * ra / std::sqrt(1.0 + cr * cr * ra * ra));
  step.DGUIDE = 0.5f / (5.0f / ra + u);
  step.SMAX = std::min(0.5f / ra + u, 0.99f);
}

}  // namespace

JonesMatrix PolarizationJonesMatrix(const PolarizationElement& e) {
  // The amplitudes must not be negative here, as std::polar is undefined for a negative modulus.
  const Complex a = std::polar(e.ALPHA, AngleRadiansF(e.PHIA));
  const Complex b = std::polar(e.BETA, AngleRadiansF(e.PHIB));
  const float twoTheta = WithinOneTurn(e.THETA) * kTwoPiF / 180.0f;
  const float c2 = std::cos(twoTheta), s2 = std::sin(twoTheta);
  // Turning diag(a, b) by THETA gives the mean of a and b on the diagonal plus half their
  // difference times the cosine and sine of 2 THETA. For ALPHA = 1, BETA = 0 and THETA = 45, mean
  // and half are 0.5, c2 is 0 and s2 is 1, so all four entries are 0.5.
  const Complex mean = (a + b) / 2.0f, half = (a - b) / 2.0f;
  return {{{mean + c2 * half, s2 * half}, {s2 * half, mean - c2 * half}}};
}

std::vector<int> RefusedElementValues(const PolarizationElement& e) {
  std::vector<int> refused;
  // The limits themselves are accepted: THETA of 90 or -90, phases of 180 or -180, amplitudes of 0
  // and 1. Two bad amplitudes, or two bad phases, give one message.
  if (!(e.RA > 0)) refused.push_back(1074);
  if (std::fabs(e.THETA) > 90) refused.push_back(1076);
  if (e.BETA > 1 || e.BETA < 0 || e.ALPHA < 0 || e.ALPHA > 1) refused.push_back(1078);
  if (std::fabs(e.PHIA) > 180 || std::fabs(e.PHIB) > 180) refused.push_back(1080);
  return refused;
}

void ApplyJonesMatrixInAperture(const PolarizationElement& e, const MESH& mesh,
                                const BEAMST& beamst, ComplexArray& ax, ComplexArray& ay) {
  const JonesMatrix m = PolarizationJonesMatrix(e);
  const bool onX = beamst.AXON, onY = beamst.AYON;
  const float r2 = e.RA * e.RA;
  ParallelFor(mesh.NMAY, KernelThreadCount(), [&](int begin, int end) {
    // The ranges count from 0 and exclude their end, while mesh columns count from 1. Each column
    // belongs to one range, so threads do not write to the same elements.
    for (int k = begin + 1; k <= end; ++k) {
      const float y = mesh.Y(k) - e.ACY;
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const float x = mesh.X(j) - e.ACX;
        // A point exactly on the rim counts as inside.
        if (x * x + y * y > r2) {
          ax(j, k) = ay(j, k) = Complex{};
          continue;
        }
        // An absent component counts as zero whatever its array holds. Both values are copied
        // before either array is written, because the second product still needs the incoming ex.
        const Complex ex = onX ? ax(j, k) : Complex{};
        const Complex ey = onY ? ay(j, k) : Complex{};
        ax(j, k) = m[0][0] * ex + m[0][1] * ey;
        ay(j, k) = m[1][0] * ex + m[1][1] * ey;
      }
    }
  });
}

void OnPolarizationElementChange(Dialog&, int, ChangeReason) {}

int ShowPolarizationElementDialog(EngineContext& context, PolarizationElement& element,
                                  DialogShowing showing) {
  Dialog dialog(PolarizationElementTemplate());
  std::vector<std::string> shown;
  for (const ElementField& f : kFields) {
    // The preset text is kept to tell an untouched field from an edited one: a radius of 12.3456
    // shows as 12.35 and stays 12.3456 unless its text changes.
    shown.push_back(FieldText(f.layout, element.*f.value));
    dialog.SetText(f.control, shown.back());
    dialog.SetCallback(f.control, OnPolarizationElementChange);
  }
  for (;; showing = DialogShowing::kAgain) {
    if (context.io.console->RunDialog(dialog, showing) == c::kCancel) return 1;
    // Values are gathered in a copy, so one unreadable field leaves `element` wholly unchanged;
    // the next round reads all fields again.
    PolarizationElement entered = element;
    std::string unreadable;
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      const ElementField& f = kFields[i];
      const std::string text = dialog.GetText(f.control);
      // A field left as shown keeps its exact value, so that a command-file value is not
      // rounded to the decimals of its field.
      if (text == shown[i] || ReadFieldNumber(text, entered.*f.value)) continue;
      if (unreadable.empty())
        unreadable = std::string(f.label) + ": \"" + std::string(TrimSpaces(text)) + "\"";
    }
    if (unreadable.empty()) {
      element = entered;
      return 0;
    }
    ShowComposedBox(context, "Unacceptable Parameter", BoxKind::kOkWarning,
                    "Not a number in the field " + unreadable);
  }
}

int ApplyPolarizationElement(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 1060);
  if (context.modes.ATTENDED) ShowMessage(context, 1070);
  PolarizationElement element;
  if (context.modes.INTERACTIVE) {
    // The other values keep their defaults, which pass the field unchanged inside the aperture.
    element.RA = context.propstep.RA;
  } else {
    element = ReadElementFromFile(context);
  }
  if ((context.modes.INTERACTIVE || context.modes.STEP) && !ConfirmInDialog(context, element)) {
    block.Cancel();
    return 2;
  }
  RecordElement(context, element);
  // Built before the beam is touched, since a value that cannot be logged ends the run here. The
  // same records are shown on the console below.
  const std::vector<std::string> log = ElementLogRecords(context, element);
  for (const std::string& record : log) LogRecord(context, record);
  ShowMessage(context, 45);
  EngineArrays& a = context.arrays;
  ApplyJonesMatrixInAperture(element, context.mesh, context.beamst, a.AX, a.AY);
  // Set only after the matrix is applied, which needs the old flags to know which arrays hold
  // light. Both become true because the matrix can fill an absent component: light along X alone
  // leaves a polarizer at 45 degrees with equal parts in AX and AY.
  context.beamst.AXON = context.beamst.AYON = true;
  SetSamplingValues(context.propstep, element.RA, context.beamst.CR);
  if (context.modes.INTERACTIVE) {
    for (const std::string& record : log) {
      context.io.console->WriteRecord(Window::kDialogue, record);
    }
    ShowMessage(context, 100);
  }
  return 1;
}

}  // namespace lumavert
