/*
 * Fills the context's aberration record: first the kind, then its coefficients, from the command
 * file, a modal dialog or both. ReadAberrations clears the coefficients, settles ABTYPE and calls
 * the Seidel or the Zernike reader. Both readers go through the same stages: take the values, fall
 * back to "None" if the magnitudes are all zero, write the echo lines, write the log, convert the
 * angles. The dialogs edit the record in place through pointers in their DialogField entries. The
 * conversion to radians must come last, because the earlier stages work in degrees.
 */
#include "engine/waveoptics/aberration_input.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/platform/console.h"
#include "engine/resources/dialog_templates.h"
#include "engine/waveoptics/aberration_phase.h"
#include "engine/waveoptics/dialog_fields.h"

namespace lumavert {
namespace {

// Stands in Term::angle for a missing angle, so it must be tested before that member is used as an
// index.
constexpr int kNoAngle = -1;

// A term of the aberration record: its magnitude and, for m > 0, its angle.
struct Term {
  int magnitude;
  int angle;
};

// The five Seidel terms in the order in which they are read, recorded and logged, with the
// names of their key lines and log lines.
struct SeidelTerm {
  Term term;
  std::string_view echo;
  std::string_view log;
  std::string_view angleLog = {};
};

// The coefficient names here are positions in ABERR::coefficients. The dialog's control ids have
// the same names but live in the namespace seidel_coefficients.
constexpr SeidelTerm kSeidelTerms[] = {
    {{kC40, kNoAngle}, "Spherical C40", "Spherical: C40="},
    {{kC31, kPhi31}, "Coma C31,Phi31", "Coma: C31=", "Phi31="},
    {{kC22, kPhi22}, "Astigmatism C22,Phi22", "Astigmatism: C22=", "Phi22="},
    {{kC20, kNoAngle}, "Curvature C20", "Curvature: C20="},
    {{kC11, kPhi11}, "Distortion C11,Phi11", "Distortion: C11=", "Phi11="},
};

// The 24 Zernike terms in the order of the record: a magnitude followed by its angle, when it
// has one.
std::vector<Term> ZernikeTerms() {
  const auto& names = zernike_coefficients::kNames;
  std::vector<Term> terms;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    if (names[i].starts_with("Phi")) continue;
    const bool paired = i + 1 < static_cast<int>(names.size()) && names[i + 1].starts_with("Phi");
    terms.push_back({i, paired ? i + 1 : kNoAngle});
  }
  return terms;
}

// Reads one term's values from COMMAND.DAT: a pair for a term with an angle, else one value.
void ReadTermFromFile(EngineContext& context, const Term& term) {
  float* c = context.aberr.coefficients.data();
  if (term.angle == kNoAngle) {
    c[term.magnitude] = ReadCommandValue(context);
    return;
  }
  const std::array<float, 2> pair = ReadCommandValuePair(context);
  c[term.magnitude] = pair[0];
  c[term.angle] = pair[1];
}

// The same field list has to serve both calls, since it links each control to the coefficient it
// was preset from and is written back to. Focus moves to the guidance window for the dialog and to
// the dialogue window afterwards.
void RunCoefficientDialog(EngineContext& context, const DialogTemplate& dialogTemplate,
                          std::vector<DialogField> fields) {
  Console& console = *context.io.console;
  console.Focus(Window::kGuidance);
  Dialog dialog(dialogTemplate);
  PresetFields(dialog, fields);
  // A single OK button: whatever closes the dialog takes the fields.
  console.RunDialog(dialog);
  TakeBackFields(dialog, fields);
  console.Focus(Window::kDialogue);
}

// The field points straight into the context's record, so it must not outlive the context. Angles
// are shown with two decimals, magnitudes with six.
DialogField FieldOf(EngineContext& context, int control, int coefficient, bool angle) {
  return {control, &context.aberr.coefficients[coefficient], angle ? "F7.2" : "F10.6", {}};
}

// Angles are ignored: without a magnitude they have no effect on the wavefront.
bool AllMagnitudesZero(const ABERR& aberr, const std::vector<Term>& terms) {
  return std::all_of(terms.begin(), terms.end(),
                     [&](const Term& t) { return aberr.coefficients[t.magnitude] == 0.0f; });
}

// Changes the record in place, so it must run once per reading; a second run would scale the
// angles again.
void ConvertAnglesToRadians(ABERR& aberr, const std::vector<Term>& terms) {
  for (const Term& t : terms) {
    if (t.angle != kNoAngle)
      aberr.coefficients[t.angle] = AngleRadiansF(aberr.coefficients[t.angle]);
  }
}

std::vector<Term> SeidelTermList() {
  std::vector<Term> terms;
  for (const SeidelTerm& s : kSeidelTerms) terms.push_back(s.term);
  return terms;
}

// In interactive mode the dialog is the sole source of values. Otherwise they come from the file
// in table order, and in step mode the dialog then shows them for changing.
void ReadSeidelCoefficients(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 250);
  if (context.modes.INTERACTIVE) {
    ShowSeidelDialog(context);
  } else {
    for (const SeidelTerm& s : kSeidelTerms) ReadTermFromFile(context, s.term);
    if (context.modes.STEP) ShowSeidelDialog(context);
  }
  const std::vector<Term> terms = SeidelTermList();
  ABERR& aberr = context.aberr;
  // The kind was already echoed and logged by ReadAberrations, so the coefficient lines below are
  // still written, zeros included.
  if (AllMagnitudesZero(aberr, terms)) aberr.ABTYPE = "None   ";
  const auto& c = aberr.coefficients;
  for (const SeidelTerm& s : kSeidelTerms) {
    const Term& t = s.term;
    if (t.angle == kNoAngle) {
      WriteEchoLine(context, s.echo, "1P, G16.8", {c[t.magnitude]});
      continue;
    }
    WriteEchoLine(context, s.echo, "1P, 2G16.8", {c[t.magnitude], c[t.angle]});
  }
  for (const SeidelTerm& s : kSeidelTerms) {
    const Term& t = s.term;
    if (t.angle == kNoAngle) {
      LogValues(context, "7X, A, F10.6", {std::string(s.log), c[t.magnitude]});
      continue;
    }
    LogValues(context, "7X, A, F10.6, 3X, A, F7.2",
              {std::string(s.log), c[t.magnitude], std::string(s.angleLog), c[t.angle]});
  }
  // Comes after the echo and the log because c refers to the same array, and both write degrees.
  ConvertAnglesToRadians(aberr, terms);
}

// Runs the same stages as ReadSeidelCoefficients, but takes both its terms and their printed names
// from kNames.
void ReadZernikeCoefficients(EngineContext& context) {
  if (context.modes.ATTENDED) ShowMessage(context, 255);
  const std::vector<Term> terms = ZernikeTerms();
  if (context.modes.INTERACTIVE) {
    ShowZernikeDialog(context);
  } else {
    for (const Term& t : terms) ReadTermFromFile(context, t);
    if (context.modes.STEP) ShowZernikeDialog(context);
  }
  ABERR& aberr = context.aberr;
  if (AllMagnitudesZero(aberr, terms)) aberr.ABTYPE = "None   ";
  const auto& c = aberr.coefficients;
  const auto name = [](int index) { return std::string(zernike_coefficients::kNames[index]); };
  for (const Term& t : terms) {
    if (t.angle == kNoAngle) {
      WriteEchoLine(context, name(t.magnitude), "1P, G16.8", {c[t.magnitude]});
      continue;
    }
    WriteEchoLine(context, name(t.magnitude) + "," + name(t.angle), "1P, 2G16.8",
                  {c[t.magnitude], c[t.angle]});
  }
  for (const Term& t : terms) {
    if (t.angle == kNoAngle) {
      LogValues(context, "7X, A4, F10.6", {name(t.magnitude) + "=", c[t.magnitude]});
      continue;
    }
    // The widths fit the names with their equals sign: "C11=" fills A4 and "Phi11=" fills A6.
    LogValues(context, "7X, A4, F10.6, 3X, A6, F7.2",
              {name(t.magnitude) + "=", c[t.magnitude], name(t.angle) + "=", c[t.angle]});
  }
  ConvertAnglesToRadians(aberr, terms);
}

}  // namespace

void ShowSeidelDialog(EngineContext& context) {
  namespace s = seidel_coefficients;
  RunCoefficientDialog(
      context, SeidelCoefficientsTemplate(),
      {FieldOf(context, s::kC40, kC40, false), FieldOf(context, s::kC31, kC31, false),
       FieldOf(context, s::kPhi31, kPhi31, true), FieldOf(context, s::kC22, kC22, false),
       FieldOf(context, s::kPhi22, kPhi22, true), FieldOf(context, s::kC20, kC20, false),
       FieldOf(context, s::kC11, kC11, false), FieldOf(context, s::kPhi11, kPhi11, true)});
}

void ShowZernikeDialog(EngineContext& context) {
  namespace z = zernike_coefficients;
  std::vector<DialogField> fields;
  // One index i selects the control, the name and the coefficient, so the three tables must stay
  // parallel.
  for (int i = 0; i < static_cast<int>(z::kFields.size()); ++i) {
    fields.push_back(FieldOf(context, z::kFields[i], i, z::kNames[i].starts_with("Phi")));
  }
  RunCoefficientDialog(context, ZernikeCoefficientsTemplate(), std::move(fields));
}

void ReadAberrations(EngineContext& context) {
  const std::string letter =
      ReadKeyword(context,
                  {.prompt = "     Wavefront aberrations: None,Seidel,Zernike (N/S/Z)? ",
                   .check = IsOneOf("NSZ"),
                   // Any other letter would keep the kind of the last element read and take the
                   // following lines as its coefficients.
                   .checkFileValues = true,
                   .onFileRefusal = CommandValueRefusal("Unknown aberrations (not N, S or Z)")},
                  1);
  ABERR& aberr = context.aberr;
  // Clearing first makes an interactive dialog open on zeros and leaves nothing of an earlier
  // element behind in the terms that the chosen kind does not read.
  aberr.coefficients.fill(0.0f);
  if (letter == "N") aberr.ABTYPE = "None   ";
  if (letter == "S") aberr.ABTYPE = "Seidel ";
  if (letter == "Z") aberr.ABTYPE = "Zernike";
  // A record that never held a type reads as "None" in the line and the log.
  if (OnlySpaces(aberr.ABTYPE)) aberr.ABTYPE = "None";
  // The comparisons below need the full seven characters: "Seidel " matches only with its trailing
  // blank.
  aberr.ABTYPE.resize(7, ' ');
  WriteEchoLine(context, "Aberrations", "A", {aberr.ABTYPE});
  LogValues(context, "5X, \"Aberrations: \", A", {aberr.ABTYPE});
  // If the Seidel reader finds only zero magnitudes it sets "None   ", so the Zernike test that
  // follows still fails.
  if (aberr.ABTYPE == "Seidel ") ReadSeidelCoefficients(context);
  if (aberr.ABTYPE == "Zernike") ReadZernikeCoefficients(context);
}

}  // namespace lumavert
