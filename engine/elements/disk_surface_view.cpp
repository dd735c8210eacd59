/*
 * Runs the question loop that shows a disk's relief and saves it on request. A pass sets the plot
 * rectangle in GRAPHIC, resamples TEMP over it into TEMPY, draws TEMPY where graphics are shown
 * and, if asked, writes it to a data file. GRAPHIC's limits and TEMPY are shared state, so
 * AskRange must run before ResampleRelief, and that before drawing or saving. The questions must
 * keep the order in which RecordLastInspection writes its lines, because a command-file run
 * answers them from those lines.
 */
#include "engine/elements/disk_surface_view.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/analysis/plot_data_file.h"
#include "engine/analysis/plot_sampling.h"
#include "engine/analysis/plot_screen.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/lens_dialogue.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"

namespace lumavert {
namespace {

constexpr char kIdentifierPrompt[] = "     Enter 1-2 digit file-identifier (0-99): ";

// What one inspection chose; the last one is what a recording keeps.
struct InspectionAnswers {
  char color = 'C';
  char save = 'N';
  int identifier = 0;
};

// The rectangle the display window covers, in mesh coordinates.
struct SurfaceWindow {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// The rectangle is centred on the spot: NDSP0 = 256 and DX = 0.5 give hx = 64, so x runs from SCX
// - 64 to SCX + 64.
SurfaceWindow WindowOf(const EngineContext& context, const DiskSurface& surface) {
  const float ndsp0 = static_cast<float>(context.sizes.NDSP0);
  const float hx = ndsp0 * context.mesh.DX / 2;
  const float hy = ndsp0 * context.mesh.DY / 2;
  return {surface.scx - hx, surface.scx + hx, surface.scy - hy, surface.scy + hy};
}

// A slash in the format starts a new record, so one call can yield several lines; each goes to the
// dialogue window and to the log.
void ReportRecords(EngineContext& context, std::string_view format,
                   std::initializer_list<FortranValue> values) {
  for (const std::string& record : FormatRecords(format, values).records) {
    context.io.console->WriteRecord(Window::kDialogue, record);
    LogRecord(context, record);
  }
}

// A letter answer: one of `letters` at the keyboard; from COMMAND.DAT whatever the line holds.
char AskLetter(EngineContext& context, const std::string& prompt, const std::string& letters) {
  const std::string answer = ReadKeyword(context, {.prompt = prompt, .check = IsOneOf(letters)}, 1);
  // An empty answer becomes a blank, so callers can compare one character without testing for an
  // empty string.
  return answer.empty() ? ' ' : answer[0];
}

// Y or N; from COMMAND.DAT every answer but N counts as Y.
bool AskYes(EngineContext& context, const std::string& prompt) {
  return AskLetter(context, prompt, "YN") != 'N';
}

// Writes Y although the user has just answered N or a save has failed, since the recording stands
// for one inspection. If none was made, the lines hold the full window and the defaults C, N and
// 0.
void RecordLastInspection(EngineContext& context, const InspectionAnswers& last) {
  const GRAPHIC& g = context.graphic;
  WriteEchoLine(context, "Inspect surface pattern", "A1", {std::string("Y")});
  WriteEchoLine(context, "Xmin,Xmax", "1P, 2G16.8", {g.XMIN, g.XMAX});
  WriteEchoLine(context, "Ymin,Ymax", "1P, 2G16.8", {g.YMIN, g.YMAX});
  WriteEchoLine(context, "Color or Gray-scale", "A1", {std::string(1, last.color)});
  WriteEchoLine(context, "Save data file (Y/N)", "A1", {std::string(1, last.save)});
  WriteEchoLine(context, "File identifier", "I2", {last.identifier});
}

// The replay of an inspection that was not asked for: the rest of its six lines.
void SkipRecordedInspection(EngineContext& context) {
  GRAPHIC& g = context.graphic;
  const auto [xmin, xmax] = ReadCommandValuePair(context);
  const auto [ymin, ymax] = ReadCommandValuePair(context);
  g.XMIN = xmin;
  g.XMAX = xmax;
  g.YMIN = ymin;
  g.YMAX = ymax;
  // These three reads drop the colour, save and identifier lines. Without them the next question
  // would be answered from a leftover line.
  ReadCommandText(context, 1);
  ReadCommandText(context, 1);
  ReadCommandValue(context);
}

void RefuseEmptyRange(EngineContext& context, const char* axis, float low, float high) {
  // Equal limits are refused as well, and so is a NaN, because every comparison with it is false.
  if (low < high) return;
  const std::string name(axis);
  RefuseCommandValue(context, "Empty inspection range " + NamedValue(name + "min", low) + ", " +
                                  NamedValue(name + "max", high));
}

void AskRange(EngineContext& context, const SurfaceWindow& w) {
  constexpr char kPrompt[] = "     Inspection range (Xmin,Xmax,Ymin,Ymax): ";
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  // Interactive mode takes four numbers in one answer and repeats the question until both ranges
  // increase. A command file gives X and Y as separate pairs, matching the two recorded lines.
  if (context.modes.INTERACTIVE) {
    AskUntilAccepted(context, kPrompt, [&](ListDirectedReader& reader) {
      return ReadEvery(reader, xmin, xmax, ymin, ymax) && xmin < xmax && ymin < ymax;
    });
  } else {
    Console& console = *context.io.console;
    console.Write(Window::kDialogue, kPrompt);
    const auto xs = ReadCommandValuePair(context);
    RefuseEmptyRange(context, "X", xs[0], xs[1]);
    const auto ys = ReadCommandValuePair(context);
    RefuseEmptyRange(context, "Y", ys[0], ys[1]);
    xmin = xs[0];
    xmax = xs[1];
    ymin = ys[0];
    ymax = ys[1];
    console.WriteRecord(Window::kDialogue,
                        ShownValue(xmin) + ShownValue(xmax) + ShownValue(ymin) + ShownValue(ymax));
  }
  GRAPHIC& g = context.graphic;
  // Clips the request to the area that TEMP covers: 0 to 200 in a window from -64 to 64 becomes 0
  // to 64.
  g.XMIN = std::fmax(xmin, w.x1);
  g.XMAX = std::fmin(xmax, w.x2);
  g.YMIN = std::fmax(ymin, w.y1);
  g.YMAX = std::fmin(ymax, w.y2);
}

// The lower window pixel of grid coordinate `position` along one axis and the fraction of the
// way to the next: p = position/spacing, K = trunc(p), one less for negative p.
struct AxisCell {
  int index = 0;
  float fraction = 0;
  // False in a default cell, so a position that cannot be indexed is treated as lying outside the
  // window.
  bool usable = false;
};

AxisCell CellAlong(float position, float spacing, int half, int offset, int ndsp0) {
  const float p = position / spacing;
  // Written as a negated test so that a NaN is turned away together with values too large for the
  // conversion to int.
  if (!(std::fabs(p) < 1e9f)) return {};
  int k = static_cast<int>(std::trunc(p));
  // Truncation moves negative values toward zero, so one is taken off to get the pixel below: p =
  // -2.5 gives k = -3 and fraction 0.5. An exact p = -2 also gives k = -3, but with fraction 1,
  // which puts the whole weight on the upper pixel and leaves the result unchanged.
  if (p < 0.0f) k -= 1;
  // With p = 2.5, half = 256 and offset = 128, the index is 2 + 256 - 128 + 1 = 131.
  const int index = k + half - offset + 1;
  // The upper bound is strict because the interpolation also reads pixel index + 1.
  return {index, p - static_cast<float>(k), index > 0 && index < ndsp0};
}

void ShowRelief(EngineContext& context, const InspectionAnswers& a, const ReliefExtremes& e) {
  if (context.modes.STEP) ShowMessage(context, 100);
  if (!context.modes.ATTENDED) return;
  // The labels are exactly seven characters long, as the A7 field expects. When no point counted,
  // both extremes are 0.
  const std::string mintext = FormatRecord("A7, E11.4", {std::string("DSPmin="), e.minimum});
  const std::string maxtext = FormatRecord("A7, E11.4", {std::string("DSPmax="), e.maximum});
  PrepareGraphicsWindow(context, a.color);
  DrawColorLegend(context, 1, context.arrays.TEMPY, context.sizes.NDSP, a.color, mintext, maxtext,
                  e.minimum, e.maximum);
  if (context.modes.STEP) context.io.console->Focus(Window::kDialogue);
}

// The match ignores case, so an existing sp07.dat makes SP07.DAT count as taken.
bool Exists(EngineContext& context, const std::string& name) {
  return ExistsIgnoringCase(SessionPath(context, name));
}

int AskAnotherIdentifier(EngineContext& context, const std::string& taken) {
  return ReadInteger(context, {.prompt = "\n     " + taken +
                                         " already exists. Enter another file-identifier (0-99): ",
                               .check = [](const int& id) { return id >= 0 && id <= 99; }});
}

int AskIdentifier(EngineContext& context) {
  // The refusal callback receives no value, so the check leaves the number here for its message.
  // Shared ownership keeps the number alive for as long as either lambda exists.
  auto seen = std::make_shared<int>();
  int id = ReadInteger(context, {.prompt = kIdentifierPrompt,
                                 .check =
                                     [seen](const int& id) {
                                       *seen = id;
                                       return id >= 0 && id <= 99;
                                     },
                                 .checkFileValues = true,
                                 .onFileRefusal = CommandValueRefusalAs([seen] {
                                   return "File identifier " + std::to_string(*seen) +
                                          " is outside 0 to 99";
                                 })});
  // A command-file run takes the recorded identifier without looking for existing files.
  if (!context.modes.INTERACTIVE) return id;
  // Interactive mode never replaces a file: both names are free once this loop ends.
  for (;;) {
    // A clash on the dump name restarts the outer loop, so the new identifier is tested against
    // both names. If SP05.DAT exists and 6 is typed but DS06.BMP exists, the 7 typed next is
    // checked for SP07.DAT before DS07.BMP.
    while (Exists(context, PlotFileName("SP", id, ".DAT"))) {
      id = AskAnotherIdentifier(context, PlotFileName("SP", id, ".DAT"));
    }
    const std::string dump = PlotFileName("DS", id, ".BMP");
    if (!Exists(context, dump)) return id;
    id = AskAnotherIdentifier(context, dump);
  }
}

std::filesystem::path WritablePath(EngineContext& context, const std::string& name) {
  return ResolvePathForWriting(SessionPath(context, name));
}

// A file that cannot be written: the inspection ends with a box in Interactive mode (DISK goes
// on), a command-file run ends.
void FileFailure(EngineContext& context, const std::string& name, const std::string& reason = "") {
  ReportFailure(context, "Error opening " + name + (reason.empty() ? "" : " (" + reason + ")"));
  if (context.modes.INTERACTIVE) context.io.console->Tone();
  // The 22 asterisks match the 14 characters of text plus the eight-character file name.
  LogValues(context, "/, 10X, \"Error opening \", A8, /, 10X, 22(\"*\"), /", {name});
  if (!context.modes.INTERACTIVE) EndSession(context);
  ShowComposedBox(context, "Error", BoxKind::kOkWarning, "Cannot open " + name);
}

// The dump and the data file of identifier `id`; false when one could not be written.
bool SaveSurfacePattern(EngineContext& context, int id) {
  const std::string dump = PlotFileName("DS", id, ".BMP");
  const std::string data = PlotFileName("SP", id, ".DAT");
  if (context.modes.ATTENDED) {
    const std::filesystem::path dumpPath = WritablePath(context, dump);
    if (context.modes.STEP && Exists(context, dump)) {
      // The error-code overload keeps a failed removal from throwing; the result of SaveScreenDump
      // decides whether the save goes on.
      std::error_code ignored;
      std::filesystem::remove(dumpPath, ignored);
    }
    if (!SaveScreenDump(context, dumpPath.string())) {
      FileFailure(context, dump);
      return false;
    }
    ReportRecords(context, "/, 5X, \"Latest screen (disk_surface_pattern) dumped in \", A8",
                  {dump});
  }
  try {
    WritePlotDataFile(WritablePath(context, data), context.arrays.TEMPY, context.sizes.NDSP);
  } catch (const FileError& error) {
    FileFailure(context, data, error.what());
    return false;
  }
  const GRAPHIC& g = context.graphic;
  ReportRecords(context,
                "/, 5X, 33(\"_\"), /, 5X, \"Surface pattern saved in \", A8, /, 5X, \"Xmin=\", "
                "F10.2, 3X, \"Xmax=\", F10.2, /, 5X, \"Ymin=\", F10.2, 3X, \"Ymax=\", F10.2, /, "
                "5X, 33(\"_\")",
                {data, g.XMIN, g.XMAX, g.YMIN, g.YMAX});
  return true;
}

}  // namespace

ReliefExtremes ResampleRelief(EngineContext& context, const DiskSurface& surface) {
  const MESH& mesh = context.mesh;
  const GRAPHIC& g = context.graphic;
  const RealArray& temp = context.arrays.TEMP;
  RealArray& tempy = context.arrays.TEMPY;
  const int ndsp = context.sizes.NDSP;
  const int ndsp0 = context.sizes.NDSP0;
  // Starting from the opposite limits lets the first counted value set both extremes. The fmin and
  // fmax calls pass over a NaN, so a single one does not spoil them.
  float low = kLargestFloat, high = -kLargestFloat;
  int counted = 0;
  for (int j = 1; j <= ndsp; ++j) {
    const AxisCell y =
        CellAlong(GridPosition(g.YMIN, g.YMAX, j, ndsp), mesh.DY, mesh.NMAYH, surface.iy0, ndsp0);
    for (int i = 1; i <= ndsp; ++i) {
      const AxisCell x =
          CellAlong(GridPosition(g.XMIN, g.XMAX, i, ndsp), mesh.DX, mesh.NMAXH, surface.ix0, ndsp0);
      if (!x.usable || !y.usable) {
        // TEMPY is reused by every inspection, so a skipped point must be cleared or it would keep
        // an earlier value.
        tempy(i, j) = 0.0f;
        continue;
      }
      const int c = x.index, r = y.index;
      const float fx = x.fraction, fy = y.fraction;
      // The four weights add up to 1: fx = 0.25 and fy = 0.5 give 0.375 and 0.125 on the lower row
      // and the same on the upper.
      const float value = (1 - fy) * ((1 - fx) * temp(c, r) + fx * temp(c + 1, r)) +
                          fy * ((1 - fx) * temp(c, r + 1) + fx * temp(c + 1, r + 1));
      tempy(i, j) = value;
      low = std::fmin(low, value);
      high = std::fmax(high, value);
      ++counted;
    }
  }
  // Without this return an empty grid would report the starting limits as its extremes.
  if (counted == 0) return {};
  return {low, high, counted};
}

void InspectDiskSurface(EngineContext& context, const DiskSurface& surface) {
  const SurfaceWindow w = WindowOf(context, surface);
  GRAPHIC& g = context.graphic;
  g.XMIN = w.x1;
  g.XMAX = w.x2;
  g.YMIN = w.y1;
  g.YMAX = w.y2;
  // Kept outside the loop so that the final N can record the previous pass. The identifier
  // survives an unsaved pass: saving as 12 and then inspecting without saving records N with 12.
  InspectionAnswers last;
  context.io.console->Clear(Window::kDialogue);
  for (;;) {
    if (!AskYes(context, "\n     Inspect pattern on disk surface (Y/N)? ")) {
      if (context.modes.INTERACTIVE) {
        RecordLastInspection(context, last);
      } else {
        SkipRecordedInspection(context);
      }
      return;
    }
    AskRange(context, w);
    last.color = AskLetter(context, "     Display in Color or in Gray-scale (C/G)? ", "CG");
    ShowMessage(context, 40);
    const ReliefExtremes extremes = ResampleRelief(context, surface);
    if (extremes.counted == 0) {
      ReportRecords(context,
                    "5X, \"Note: the inspection range holds no point of the surface window\"", {});
    }
    ShowRelief(context, last, extremes);
    const bool save = AskYes(context, "\n     Save surface pattern for later plotting (Y/N)? ");
    last.save = save ? 'Y' : 'N';
    if (!save) {
      if (context.modes.INTERACTIVE) continue;
      // The identifier line is in the recording even when nothing was saved, and reading it leaves
      // the command file at the line after the block.
      ReadCommandValue(context);
      if (context.modes.STEP) ShowMessage(context, 100);
      return;
    }
    last.identifier = AskIdentifier(context);
    if (!SaveSurfacePattern(context, last.identifier)) {
      // The inspection ends here, but a recording must still hold its six lines; the save
      // that failed is not replayed.
      last.save = 'N';
      RecordLastInspection(context, last);
      return;
    }
    // Only Interactive mode offers another round; a command file holds a single inspection.
    if (context.modes.INTERACTIVE) continue;
    if (context.modes.STEP) ShowMessage(context, 100);
    return;
  }
}

}  // namespace lumavert
