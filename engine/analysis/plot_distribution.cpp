/*
 * Runs the plot option from settings to picture. PlotDistribution takes the settings from the
 * command file or from defaults, lets an attended user change them in a dialog, cuts the window to
 * the mesh, records and logs the result, and hands over to the plotting routine for the chosen
 * type. The settings travel in context.plot and context.graphic, which each of these steps reads
 * or changes in place. The window is cut before it is recorded, so the recorded lines hold the
 * window that was plotted. When no plot is made, the save lines meant for it must be dropped from
 * a command file, or the next reader would take them as its own.
 */
#include "engine/analysis/plot_distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "common/text.h"
#include "engine/analysis/plot_patterns.h"
#include "engine/analysis/plot_save_step.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/list_directed.h"
#include "engine/resources/dialog_templates.h"
#include "engine/waveoptics/longitudinal_component.h"

namespace lumavert {
namespace {

namespace c = plot_settings;

struct PlotTypeName {
  int type;
  const char* word;     // first two letters of the command-file word
  const char* entry;    // dialog entry and recorded type word
  const char* logLine;  // SESSION.DAT line (the logarithm has its own note)
};

// The dialog lists these rows in this order and exchanges the position in the list as the type
// code, so the order must match the codes. Rays must stay last, because PresetDialog leaves them
// out by listing only the first four rows.
constexpr std::array<PlotTypeName, 5> kPlotTypes{{
    {kPlotIntensity, "IN", "Intensity", "Intensity distribution"},
    {kPlotLogIntensity, "LO", "Log(intensity)", ""},
    {kPlotPhase, "PH", "Phase", "Phase distribution"},
    {kPlotPolarization, "PO", "Polarization",
     "Distributions of polarization rotation angle and ellipticity"},
    {kPlotRays, "RA", "Ray distribution", "Ray distribution"},
}};

// Returns null for a type that is not in the table, such as the 0 AcceptDialog stores when no type
// is selected.
const PlotTypeName* TypeNamed(int type) {
  for (const PlotTypeName& name : kPlotTypes)
    if (name.type == type) return &name;
  return nullptr;
}

// SCALE counts the decades shown below the peak in a logarithmic plot: 4 puts the cutoff at one
// ten-thousandth of the peak intensity.
constexpr float kDefaultScale = 4.0f;
// A window edge this share of a cell beyond an end node is that node, as typed.
constexpr float kNodeTolerance = 1e-3f;
constexpr float kLargestScale = 10.0f;

std::string FieldText(std::string_view format, float value) {
  return std::string(TrimSpaces(FormatRecord(format, {value})));
}

// Gives nothing for text that does not read as a number and for infinities or NaN, so callers need
// to handle only one kind of refusal.
std::optional<float> ReadNumber(const std::string& text) {
  float value = 0;
  if (!ReadListDirected(text, value).ok() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The save answer and identifier lines that a plotting routine would have read.
void DropSaveLines(EngineContext& context) {
  ReadCommandText(context, 1);
  ReadCommandValue(context);
}

// When NDIM and NDIMR differ, message 715 replaces the one the caller passes.
int RayRefusalMessage(const EngineContext& context, int withRayTracing) {
  return context.sizes.NDIM == context.sizes.NDIMR ? withRayTracing : 715;
}

// Reads the lines in the order in which RecordSettings writes them: type, scale, X pair, Y pair,
// colour, Z letter. A change to one needs the same change in the other. Only two letters of the
// type are compared, so the recorded word "Intensity" is found as IN.
void ReadPlotSettings(EngineContext& context) {
  PlotState& plot = context.plot;
  GRAPHIC& window = context.graphic;
  const std::string word = ReadCommandText(context, 2);
  const auto named = std::find_if(kPlotTypes.begin(), kPlotTypes.end(),
                                  [&](const PlotTypeName& name) { return word == name.word; });
  // A misspelt type would plot nothing, or the previous plot's type, under the file's identifier.
  if (named == kPlotTypes.end()) {
    RefuseCommandValue(context, "Unknown plot type \"" + std::string(TrimSpaces(word)) +
                                    "\" (not IN, LO, PH, PO or RA)");
  }
  plot.PLOTTYPE = named->type;
  // An unattended run ends here. An attended one goes on, since another type can still be chosen
  // in the dialog; PlotDistribution tests the final choice again.
  if (word == "RA" && !context.beamst.RAYSON) {
    ShowMessage(context, RayRefusalMessage(context, 88));
    if (!context.modes.ATTENDED) EndSession(context);
  }
  // The sign is ignored, zero means the default and large values are capped: -3 becomes 3, 0
  // becomes 4 and 25 becomes 10.
  float scale = std::fabs(ReadCommandValue(context));
  if (scale == 0.0f) scale = kDefaultScale;
  plot.SCALE = std::min(scale, kLargestScale);
  const std::array<float, 2> x = ReadCommandValuePair(context);
  const std::array<float, 2> y = ReadCommandValuePair(context);
  window.XMIN = x[0];
  window.XMAX = x[1];
  window.YMIN = y[0];
  window.YMAX = y[1];
  plot.PLOTCOLOR = ReadCommandText(context, 1)[0];
  plot.ZCOMP = ReadCommandText(context, 1)[0];
}

// The default window is symmetric about zero and lies 0.01 inside XL and YL. With NMAXH = 64 and
// DX = 0.5, XL is 31.5 and the window runs from -31.49 to 31.49 in X.
void SetInteractiveDefaults(EngineContext& context, const PlotWindowLimits& limits) {
  PlotState& plot = context.plot;
  plot.PLOTTYPE = kPlotIntensity;
  plot.PLOTCOLOR = 'C';
  plot.SCALE = kDefaultScale;
  plot.ZCOMP = 'N';
  context.graphic.XMIN = -limits.XL + 0.01f;
  context.graphic.XMAX = limits.XL - 0.01f;
  context.graphic.YMIN = -limits.YL + 0.01f;
  context.graphic.YMAX = limits.YL - 0.01f;
}

// One note for every cut of a command file's window, in SESSION.DAT and the dialogue window, so
// that a plot narrower than the file asked for says so.
void ReportWindowCuts(EngineContext& context, const std::vector<PlotWindowCut>& cuts) {
  if (cuts.empty()) return;
  ReportRecord(context,
               "     Note: the plot window reaches beyond the mesh and is cut to its nodes:");
  for (const PlotWindowCut& cut : cuts) {
    // A window edge far beyond the mesh (1E+30 for "all of it") takes its E form in the field.
    ReportRecord(context, FormatRecord("5X, A, \"=\", F14.2, \" cut to\", F14.2",
                                       {std::string(cut.field), cut.asked, cut.cut}));
  }
}

// Called after the window has been cut, so that a replay starts from the plotted window rather
// than the one asked for.
void RecordSettings(EngineContext& context) {
  const PlotState& plot = context.plot;
  const GRAPHIC& window = context.graphic;
  const PlotTypeName* name = TypeNamed(plot.PLOTTYPE);
  std::string word = name ? name->entry : "";
  word.resize(16, ' ');  // A16 would put a shorter word at the right of its field
  WriteEchoLine(context, "Type", "A16", {word});
  WriteEchoLine(context, "Logarithmic SCALE", "1P, G16.8", {plot.SCALE});
  WriteEchoLine(context, "Xmin,Xmax", "1P, 2G16.8", {window.XMIN, window.XMAX});
  WriteEchoLine(context, "Ymin,Ymax", "1P, 2G16.8", {window.YMIN, window.YMAX});
  WriteEchoLine(context, "Color or Gray-scale", "A1", {plot.PLOTCOLOR});
  WriteEchoLine(context, "Z-component (Y/N)", "A1", {plot.ZCOMP});
}

// The logarithm has its own branch because its note includes the range, from 0 down to -SCALE, and
// is also shown in the dialogue window. A type missing from the table logs the window limits
// alone.
void LogSettings(EngineContext& context) {
  const PlotState& plot = context.plot;
  const GRAPHIC& window = context.graphic;
  const std::string indent = "     ";
  if (plot.PLOTTYPE == kPlotLogIntensity) {
    const std::string stars = indent + std::string(71, '*');
    Console& console = *context.io.console;
    console.WriteRecord(Window::kDialogue, stars);
    console.WriteRecord(
        Window::kDialogue,
        FormatRecord(
            "5X, \"Displaying base 10 logarithm of normalized intensity from 0 to \", F8.4",
            {-plot.SCALE}));
    console.WriteRecord(Window::kDialogue, stars);
    console.WriteRecord(Window::kDialogue, "");
    LogRecord(context, "");
    LogRecord(context, indent + "Base 10 logarithm of normalized intensity distribution");
    LogRecord(context,
              FormatRecord("5X, \"(Range: from 0 at peak_intensity to \", F8.4, \" at cutoff)\"",
                           {-plot.SCALE}));
  } else if (plot.PLOTTYPE == kPlotPolarization) {
    LogRecord(context, "");
    LogRecord(context, indent + TypeNamed(kPlotPolarization)->logLine);
  } else if (const PlotTypeName* name = TypeNamed(plot.PLOTTYPE)) {
    LogRecord(context, indent + name->logLine);
    if (plot.PLOTTYPE == kPlotPhase && context.beamst.CR != 0.0) ShowMessage(context, 25);
  }
  const std::string rule = indent + std::string(43, '_');
  LogRecord(context, rule);
  LogValues(context, "5X, \"Xmin=\", F14.2, 5X, \"Xmax=\", F14.2", {window.XMIN, window.XMAX});
  LogValues(context, "5X, \"Ymin=\", F14.2, 5X, \"Ymax=\", F14.2", {window.YMIN, window.YMAX});
  LogRecord(context, rule);
  LogRecord(context, "");
}

// Clears the arrays to their full size, not just the part a plot fills, so that no values from
// earlier work remain around the new ones.
void ClearDisplayArrays(EngineArrays& arrays) {
  for (RealArray* array : {&arrays.TEMP, &arrays.TEMPY, &arrays.TEMPZ})
    std::fill(array->data(), array->data() + array->size(), 0.0f);
}

void ReportPeak(EngineContext& context) {
  const BSTATS& s = context.bstats;
  ReportRecord(context, "");
  ReportRecord(
      context,
      FormatRecord("5X, \"Peak intensity=\", E9.3, 2X, \"XPEAK=\", F14.2, 2X, \"YPEAK=\", F14.2",
                   {s.PEAK, s.XPEAK, s.YPEAK}));
  ReportRecord(context,
               FormatRecord("13X, \"(Total energy flux=\", E9.3, 3X, \"ZPOWER=\", E9.3, \")\"",
                            {s.FLUX, s.ZPOWER}));
  if (context.modes.INTERACTIVE) ShowMessage(context, 100);
}

// The plotting routines read the save answer and identifier themselves, so those lines are dropped
// only on the path that calls none of them.
void Dispatch(EngineContext& context) {
  switch (context.plot.PLOTTYPE) {
    case kPlotIntensity:
    case kPlotLogIntensity:
      PlotIntensityPattern(context, context.plot.PLOTTYPE);
      return;
    case kPlotPhase:
      PlotPhase(context);
      return;
    case kPlotPolarization:
      PlotPolarizationPattern(context);
      return;
    case kPlotRays:
      PlotRayDistribution(context);
      return;
    default:
      // No plot: a command file still holds the save lines of the plot it meant.
      if (!context.modes.INTERACTIVE) DropSaveLines(context);
      return;
  }
}

// ---- dialog ----

void EnableScale(Dialog& dialog, bool enabled) {
  for (int id : {c::kScaleField, c::kScaleSpin, c::kScaleLabel}) dialog.SetEnabled(id, enabled);
}

void SetZBox(Dialog& dialog, bool checked, bool enabled) {
  dialog.SetLogical(c::kPlotZ, checked);
  dialog.SetEnabled(c::kPlotZ, enabled);
}

void PresetDialog(EngineContext& context, Dialog& dialog) {
  const PlotState& plot = context.plot;
  const GRAPHIC& window = context.graphic;
  std::vector<std::string> entries;
  // Rays are offered only when they exist, or when the type is already rays, so that the selected
  // position has an entry in the list.
  const int listed = context.beamst.RAYSON || plot.PLOTTYPE == kPlotRays ? 5 : 4;
  for (int t = 0; t < listed; ++t) entries.push_back(kPlotTypes[t].entry);
  dialog.SetEntries(c::kTypeList, entries);
  dialog.SetInteger(c::kTypeList, plot.PLOTTYPE);
  dialog.SetText(c::kScaleField, FieldText("F10.4", plot.SCALE));
  // The spin control holds whole numbers, so it shows a rounded scale, 3 for 2.5, while the text
  // field keeps the exact one.
  dialog.SetInteger(c::kScaleSpin, static_cast<int>(std::lround(plot.SCALE)));
  EnableScale(dialog, plot.PLOTTYPE == kPlotLogIntensity);
  dialog.SetText(c::kXmin, FieldText("F15.2", window.XMIN));
  dialog.SetText(c::kXmax, FieldText("F15.2", window.XMAX));
  dialog.SetText(c::kYmin, FieldText("F15.2", window.YMIN));
  dialog.SetText(c::kYmax, FieldText("F15.2", window.YMAX));
  // Position 1 is colour and 2 is gray-scale; any other letter leaves the list without a
  // selection, and AcceptDialog then keeps the letter as it was.
  dialog.SetInteger(c::kColorList, plot.PLOTCOLOR == 'C' ? 1 : plot.PLOTCOLOR == 'G' ? 2 : 0);
  // A polarization plot does not use the Z component, so the box is empty and locked. If the
  // component has already been computed, the box is ticked and locked; otherwise the user may
  // choose.
  if (plot.PLOTTYPE == kPlotPolarization) {
    SetZBox(dialog, false, false);
  } else if (context.beamst.AZON) {
    SetZBox(dialog, true, false);
  } else {
    SetZBox(dialog, plot.ZCOMP == 'Y', true);
  }
}

void WarnOutOfBounds(EngineContext& context, const std::string& field) {
  ShowComposedBox(context, "WARNING", BoxKind::kOkWarning, field + " is out of bounds");
}

// Text that is no number, or zero, gives the default of 4, and anything above 10 gives 10, each
// after a warning. A minus sign is dropped without one.
float AcceptScale(EngineContext& context, const std::string& text) {
  const std::optional<float> read = ReadNumber(text);
  if (!read) {
    WarnOutOfBounds(context, "SCALE");
    return kDefaultScale;
  }
  const float scale = std::fabs(*read);
  if (scale == 0.0f) {
    WarnOutOfBounds(context, "SCALE");
    return kDefaultScale;
  }
  if (scale > kLargestScale) {
    WarnOutOfBounds(context, "SCALE");
    return kLargestScale;
  }
  return scale;
}

// A window edit's value, or the nearer end of the mesh's extent (its first node for XMIN and
// YMIN) after a warning; a number beyond the mesh that was cut so is added to `cuts` under the
// name `edge` ("Xmin"..), for the note a plot writes.
float AcceptWindowField(EngineContext& context, const std::string& text, const char* edge,
                        const AxisExtent& extent, bool low, std::vector<PlotWindowCut>& cuts) {
  const std::optional<float> read = ReadNumber(text);
  // With a last node at 31.5 and a cell of 0.5, a typed 31.5004 becomes 31.5 silently, because it
  // is within 0.0005 of the node. A typed 31.6 brings the warning and is noted as a cut.
  if (read && *read >= extent.low && *read <= extent.high) return *read;
  if (read && extent.RoundsTo(*read, extent.low)) return extent.low;
  if (read && extent.RoundsTo(*read, extent.high)) return extent.high;
  WarnOutOfBounds(context, UpperCase(edge));
  const float node = low ? extent.low : extent.high;
  // Unreadable text also ends at the node, but there is no number to report as the one asked for,
  // so no cut is noted.
  if (read) cuts.push_back({edge, *read, node});
  return node;
}

// Takes the fields over in one pass once the dialog is accepted; refused values are replaced, not
// asked for again. SCALE is read only for the logarithmic type, so for the others the earlier
// value stays and a bad entry in the disabled field raises no warning.
void AcceptDialog(EngineContext& context, const Dialog& dialog, const PlotWindowLimits& limits,
                  std::vector<PlotWindowCut>& cuts) {
  PlotState& plot = context.plot;
  GRAPHIC& window = context.graphic;
  // With nothing selected the type becomes 0, for which Dispatch draws nothing.
  plot.PLOTTYPE = dialog.GetInteger(c::kTypeList).value_or(0);
  if (plot.PLOTTYPE == kPlotLogIntensity)
    plot.SCALE = AcceptScale(context, dialog.GetText(c::kScaleField));
  window.XMIN = AcceptWindowField(context, dialog.GetText(c::kXmin), "Xmin", limits.x, true, cuts);
  window.XMAX = AcceptWindowField(context, dialog.GetText(c::kXmax), "Xmax", limits.x, false, cuts);
  window.YMIN = AcceptWindowField(context, dialog.GetText(c::kYmin), "Ymin", limits.y, true, cuts);
  window.YMAX = AcceptWindowField(context, dialog.GetText(c::kYmax), "Ymax", limits.y, false, cuts);
  const int color = dialog.GetInteger(c::kColorList).value_or(0);
  if (color == 1) plot.PLOTCOLOR = 'C';
  if (color == 2) plot.PLOTCOLOR = 'G';
  plot.ZCOMP = dialog.GetLogical(c::kPlotZ) ? 'Y' : 'N';
}

}  // namespace

// The tolerance scales with the cell: for a cell of 0.5 it is 0.0005 on either side of the node.
bool AxisExtent::RoundsTo(float value, float node) const {
  return std::fabs(value - node) <= kNodeTolerance * cell;
}

// Gives two kinds of limit: x and y hold the first and last node of each axis and serve for
// checking and cutting, while XL and YL are the symmetric half-widths behind the default window.
PlotWindowLimits PlotLimitsOf(const MESH& mesh) {
  PlotWindowLimits limits;
  limits.x = {mesh.X(1), mesh.X(mesh.NMAX), mesh.DX};
  limits.y = {mesh.Y(1), mesh.Y(mesh.NMAY), mesh.DY};
  limits.XL = static_cast<float>(mesh.NMAXH - 1) * mesh.DX;
  limits.YL = static_cast<float>(mesh.NMAYH - 1) * mesh.DY;
  return limits;
}

// Compares each edge with its own end of the mesh only: a low edge is raised to the first node and
// a high edge is lowered to the last. It does not test whether the low edge lies below the high
// one.
std::vector<PlotWindowCut> CutWindowToMesh(GRAPHIC& window, const PlotWindowLimits& limits) {
  std::vector<PlotWindowCut> cuts;
  const auto cut = [&cuts](const char* field, float& value, const AxisExtent& extent, bool low) {
    const float node = low ? extent.low : extent.high;
    // The test asks whether the edge is inside, so a NaN fails it and is replaced by the node like
    // a value beyond the mesh.
    if (low ? value >= node : value <= node) return;
    // An edge within the tolerance is still moved onto the node, but without a note, since it is
    // taken as the node itself.
    if (!extent.RoundsTo(value, node)) cuts.push_back({field, value, node});
    value = node;
  };
  cut("Xmin", window.XMIN, limits.x, true);
  cut("Xmax", window.XMAX, limits.x, false);
  cut("Ymin", window.YMIN, limits.y, true);
  cut("Ymax", window.YMAX, limits.y, false);
  return cuts;
}

// Works on the characters rather than the number, so it can follow text that is still being typed:
// "-31.49" gives "31.49", "+5" and "5" give "-5", and an empty field gives "-".
std::string NegatedFieldText(std::string text) {
  text = std::string(TrimSpaces(text));
  if (!text.empty() && text[0] == '-') return std::string(TrimSpaces(text.substr(1)));
  if (!text.empty() && text[0] == '+') return "-" + text.substr(1);
  return "-" + text;
}

// Keeps the dialog's controls consistent while the user edits. It changes nothing in the plot
// settings, which AcceptDialog fills in only after OK; the one piece of engine state it touches is
// DLGLINK.
void OnPlotSettingsChange(EngineContext& context, Dialog& dialog, int control, ChangeReason) {
  switch (control) {
    case c::kTypeList: {
      const int type = dialog.GetInteger(c::kTypeList).value_or(0);
      EnableScale(dialog, type == kPlotLogIntensity);
      // A new type also resets the Z box: empty and locked for polarization, empty and free while
      // no Z component has been computed, ticked and locked for rays or when the component is
      // there. A tick made earlier is lost when the type changes.
      if (type == kPlotPolarization) {
        SetZBox(dialog, false, false);
      } else if (!context.beamst.AZON && type != kPlotRays) {
        SetZBox(dialog, false, true);
      } else {
        SetZBox(dialog, true, false);
      }
      return;
    }
    case c::kScaleField: {
      // Only the spin control is adjusted here, using 4 for unreadable text and 1 for zero or
      // less. The text field stays as typed, and AcceptScale judges it after OK.
      float scale = ReadNumber(dialog.GetText(c::kScaleField)).value_or(kDefaultScale);
      if (scale <= 0.0f) scale = 1.0f;
      scale = std::min(scale, kLargestScale);
      dialog.SetInteger(c::kScaleSpin, static_cast<int>(std::lround(scale)));
      return;
    }
    case c::kScaleSpin:
      dialog.SetText(
          c::kScaleField,
          FieldText("F10.4", static_cast<float>(dialog.GetInteger(c::kScaleSpin).value_or(1))));
      return;
    case c::kXmin: {
      // While the link holds, Xmin sets the whole window to a square centred on zero: typing -10
      // puts -10 in Ymin and 10 in Xmax and Ymax. The first change to one of those three ends the
      // link, so that a window set by hand is not overwritten.
      if (!context.dialog.DLGLINK) return;
      const std::string text(TrimSpaces(dialog.GetText(c::kXmin)));
      dialog.SetText(c::kYmin, text);
      dialog.SetText(c::kXmax, NegatedFieldText(text));
      dialog.SetText(c::kYmax, NegatedFieldText(text));
      return;
    }
    case c::kXmax:
    case c::kYmin:
    case c::kYmax:
      context.dialog.DLGLINK = false;
      return;
    default:
      return;
  }
}

// Returns 0 when the settings were accepted and 1 when the dialog was left in another way; in that
// case context.plot and the window keep the values they had before.
int ShowPlotSettingsDialog(EngineContext& context, const PlotWindowLimits& limits,
                           std::vector<PlotWindowCut>* cuts) {
  // Each dialog starts linked again, whatever was edited in the one before.
  context.dialog.DLGLINK = true;
  Dialog dialog(PlotSettingsTemplate());
  // The presets go in before a callback is attached, so they cannot reach OnPlotSettingsChange and
  // end the link or reset the Z box.
  PresetDialog(context, dialog);
  for (int id : {c::kTypeList, c::kScaleField, c::kScaleSpin, c::kXmin, c::kXmax, c::kYmin,
                 c::kYmax, c::kPlotZ, c::kColorList}) {
    dialog.SetCallback(id, [&context](Dialog& d, int control, ChangeReason reason) {
      OnPlotSettingsChange(context, d, control, reason);
    });
  }
  if (context.io.console->RunDialog(dialog) != c::kOk) {
    // In Step mode the command file still holds the save lines of the abandoned plot, which must
    // be passed over before the next option is read.
    if (context.modes.STEP) {
      DropSaveLines(context);
    } else {
      StepBackRecording(context, 2);
    }
    return 1;
  }
  std::vector<PlotWindowCut> dialogCuts;
  AcceptDialog(context, dialog, limits, dialogCuts);
  // The caller may pass null if it has no use for the list of cuts.
  if (cuts != nullptr) *cuts = std::move(dialogCuts);
  return 0;
}

int PlotDistribution(EngineContext& context) {
  ShowMessage(context, 80);
  const PlotWindowLimits limits = PlotLimitsOf(context.mesh);
  if (context.modes.INTERACTIVE) {
    SetInteractiveDefaults(context, limits);
  } else {
    ReadPlotSettings(context);
  }
  // The dialog cuts a window beyond the mesh after its warning box; the note says so as well,
  // in the dialogue and SESSION.DAT, as for a window cut without the dialog.
  std::vector<PlotWindowCut> cuts;
  if (context.modes.ATTENDED && ShowPlotSettingsDialog(context, limits, &cuts) == 1) return 1;

  // Rays exist only after the ray conversion of this cross-section.
  if (context.plot.PLOTTYPE == kPlotRays && !context.beamst.RAYSON) {
    ShowMessage(context, RayRefusalMessage(context, 85));
    // This has to follow the dialog, where the type may have been changed to rays. The clean-up
    // differs by source: an interactive run takes back its recording, any other run skips the save
    // lines waiting in the command file.
    if (context.modes.INTERACTIVE) {
      StepBackRecording(context, 2);
    } else {
      DropSaveLines(context);
    }
    return 1;
  }

  // Edges accepted in the dialog already lie within the mesh, so this adds no second note for
  // them; it does its work on windows that came without the dialog.
  for (const PlotWindowCut& cut : CutWindowToMesh(context.graphic, limits)) cuts.push_back(cut);
  ReportWindowCuts(context, cuts);
  RecordSettings(context);
  LogSettings(context);
  // Any letter but N asks for the Z component. It is computed only if not yet there, and before
  // the display arrays are cleared, so the plot starts from zeros even if the computation uses
  // them.
  if (!context.beamst.AZON && context.plot.PLOTTYPE != kPlotPolarization &&
      context.plot.ZCOMP != 'N') {
    ComputeLongitudinalComponent(context);
  }
  ClearDisplayArrays(context.arrays);
  Dispatch(context);
  // Tested again after the plot because the computation above may have switched AZON on.
  if (context.beamst.AZON) ReportPeak(context);
  return 1;
}

}  // namespace lumavert
