/*
 * Turns model objects, chosen files and formulas into plots of a CBitmapPlotList, and plots back
 * into readouts, data files and pictures. An object's parameters give file names and a window,
 * which LoadObjectPlotFiles looks up on disk, loads through the list and completes with axis
 * ranges and an image. CombinePlots finds its sources in the same list, computes into a scratch
 * table and commits through BuildBitmap. Plots are found by name throughout, so the name decides
 * whether a file is skipped or a result replaces a plot. The layout functions keep no state and
 * work from their arguments alone.
 */
#include "frontend/viewers/core/bitmap_view_rules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_parameter.h"

namespace lumavert::fe {

namespace {

// The number a parameter's last check gave: the integer of an int, the double of a double or
// length; the leading number of the text for other kinds; 0 for an unknown name.
double CheckedNumber(const CModel3D& model, std::string_view name) {
  const CModelParameter* parameter = model.FindParameter(name);
  if (parameter == nullptr) return 0.0;
  if (parameter->kind == kIntParameter) return parameter->intValue;
  if (parameter->kind == kDoubleParameter) return parameter->doubleValue;
  return ParseLeadingDouble(parameter->valueText);
}

// The key decides a DISK object before "Plot" is read. Other objects are matched on the exact text
// of "Plot"; a value not listed gives no prefix and so no file name.
std::vector<std::string> PlotPrefixes(const CModel3D& model) {
  const std::string key = model.GetKey();
  if (key == "DISK") return {"SP"};
  const std::string plot = model.GetParameterString("Plot");
  if (plot == "Intensity" || plot == "Log(Intensity)") return {"IX", "IY", "IZ"};
  if (plot == "Phase") return {"PX", "PY", "PZ"};
  if (plot == "Polarization") return {"RT", "EL"};
  if (plot == "Rays") return {"RX", "RY", "RZ"};
  return {};
}

}  // namespace

// Five plots give 3 columns and 4 / 3 + 1 = 2 rows; ten give trunc(3.16 + 1) = 4 columns and 9 / 4
// + 1 = 3 rows. A count of 0 or less is laid out as one plot.
PlotGrid PlotGridShape(int plotCount) {
  PlotGrid grid;
  const int n = std::max(plotCount, 1);
  grid.columns = n > 9 ? static_cast<int>(std::sqrt(static_cast<double>(n)) + 1.0) : 3;
  // Rounds up without an empty last row: nine plots give 8 / 3 + 1 = 3 rows, where 9 / 3 + 1 would
  // give 4.
  grid.rows = (n - 1) / grid.columns + 1;
  if (n <= grid.columns) grid.columns = n;
  return grid;
}

// A 50 x 50 image in a box of 200 x 100 at the origin scales by min(4, 2) = 2 to 100 x 100 and
// lands at left 50, top 0, right 150, bottom 100. The halves are whole pixels, so an odd width or
// height comes out one pixel smaller.
PlotRect FitImage(const PlotRect& box, int imageWidth, int imageHeight) {
  if (imageWidth <= 0 || imageHeight <= 0) return {};
  const double scale = std::min(static_cast<double>(box.Width()) / imageWidth,
                                static_cast<double>(box.Height()) / imageHeight);
  // A box whose edges are reversed gives a negative scale; the size then stops at 0 and the result
  // is an empty rectangle at the centre.
  const int width = std::max(static_cast<int>(imageWidth * scale), 0);
  const int height = std::max(static_cast<int>(imageHeight * scale), 0);
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  return PlotRect{cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
}

// For a bar 100 high with lines of 18, 100 / 20 = 5 marks stand 25 pixels apart; values from 8
// down to 0 are then labelled 8, 6, 4, 2, 0.
std::vector<ColourBarMark> ColourBarMarks(int top, int bottom, int lineHeight, double maximum,
                                          double minimum) {
  const int height = bottom - top;
  // At least two marks keep count - 1 above 0 in the divisions below, and the inner maximum does
  // the same for a line height of -2 or less.
  const int count = std::clamp(height / std::max(lineHeight + 2, 1), 2, 10);
  const double valueStep = (maximum - minimum) / (count - 1);
  const double pixelStep = static_cast<double>(height) / (count - 1);
  std::vector<ColourBarMark> marks;
  for (int i = 0; i < count; ++i) {
    marks.push_back({static_cast<int>(top + i * pixelStep), maximum - i * valueStep});
  }
  return marks;
}

// The image can have more cells than the table, so the cell may lie past its edge; GetAt then
// gives 0.0 and the text shows the value 0.
std::string PlotStatusText(const CBitmapPlot& plot, PlotCell cell) {
  const double value = plot.table.GetAt(cell.row, cell.column);
  double x = 0.0;
  double y = 0.0;
  if (plot.PixelToWorld(cell.row, cell.column, x, y)) {
    return plot.name + FormatC(" %g at (x:%g,y:%g)", value, x, y);
  }
  return plot.name + FormatC(" %g at (#%d,#%d)", value, cell.row, cell.column);
}

std::string MeasureText(double distance) { return FormatC("%g [um]", distance * 1000.0); }

std::optional<ObjectPlotFiles> PlotFilesOfObject(const CMesh& object) {
  if (object.model == nullptr) return std::nullopt;
  const CModel3D& model = *object.model;
  const std::string key = model.GetKey();
  if (key != "PLOT" && key != "DISK") return std::nullopt;
  ObjectPlotFiles files;
  files.xmin = CheckedNumber(model, "Xmin");
  files.xmax = CheckedNumber(model, "Xmax");
  files.ymin = CheckedNumber(model, "Ymin");
  files.ymax = CheckedNumber(model, "Ymax");
  // Truncated before the range test, so 99.9 counts as 99 and -0.5 as 0.
  const double id = std::trunc(CheckedNumber(model, "FileID"));
  // Written as a negation so that NaN fails as well and never reaches the cast to int below.
  if (!(id >= 0.0 && id <= 99.0)) {
    LogMessage(kLogWarning, FormatC("No plot files for %s: its FileID %g is outside 0 to 99.",
                                    object.objectName.c_str(), id));
    return files;
  }
  // The precision pads with a zero: FileID 7 gives "07.dat", and an intensity plot then names
  // IX07.dat, IY07.dat and IZ07.dat.
  const std::string suffix = FormatC("%2.2d.dat", static_cast<int>(id));
  for (const std::string& prefix : PlotPrefixes(model)) files.names.push_back(prefix + suffix);
  return files;
}

int LoadObjectPlotFiles(CBitmapPlotList& plots, const CMesh& object, const std::string& folder) {
  if (folder.empty()) return 0;
  const std::optional<ObjectPlotFiles> files = PlotFilesOfObject(object);
  if (!files) return 0;
  int added = 0;
  for (const std::string& name : files->names) {
    // Makes a repeated load of the same object harmless: names already in the list are passed over
    // and not counted.
    if (plots.FindByName(name) != nullptr) continue;
    // Index -1 puts each plot at the tail, so the order of the names is kept. A file that cannot
    // be read gives null and the loop goes on to the next name.
    CBitmapPlot* plot = plots.AddPlot(FindFileIgnoringCase(folder, name), -1);
    if (plot == nullptr) continue;
    plot->SetAxisRanges(files->xmin, files->xmax, files->ymin, files->ymax);
    plot->BuildBitmap();
    plot->name = name;
    ++added;
  }
  return added;
}

// For F1, F2, F3 and no plots the calls are (F2, -1), (F3, 0), (F1, -1): F2 stands alone, F3 goes
// to the head, F1 to the tail. A single file skips the loop and is just appended.
std::vector<std::pair<std::string, int>> OpenedFileOrder(const std::vector<std::string>& files,
                                                         int plotCount) {
  std::vector<std::pair<std::string, int>> calls;
  if (files.empty()) return calls;
  const int last = std::max(plotCount - 1, 0);
  for (std::size_t i = 1; i < files.size(); ++i) {
    calls.emplace_back(files[i], i + 1 == files.size() ? last : -1);
  }
  calls.emplace_back(files.front(), -1);
  return calls;
}

CombineOutcome CombinePlots(CBitmapPlotList& plots, const std::string& formula,
                            const std::string& destination) {
  if (destination.empty() || formula.size() < 2) return {};
  std::vector<std::string> names;
  CollectExpressionVariables(formula, &names);
  if (names.empty()) return {};
  std::vector<const CBitmapPlot*> sources;
  CModelParameterMap parameters;
  std::vector<CModelParameter*> values;
  int rows = 0;
  int columns = 0;
  for (const std::string& name : names) {
    const CBitmapPlot* source = plots.FindByName(name);
    if (source == nullptr) return {false, "Unknown bitmap: " + name};
    // The first source sets the size; taking the minimum with the initial 0 would leave the result
    // empty.
    rows = sources.empty() ? source->table.GetRows() : std::min(rows, source->table.GetRows());
    columns =
        sources.empty() ? source->table.GetCols() : std::min(columns, source->table.GetCols());
    sources.push_back(source);
    CModelParameter* parameter =
        parameters.Add(std::make_unique<CModelParameter>(kDoubleParameter, name, ""));
    parameter->valueText = name;
    // Kept in step with `sources`, so values[k] is the variable that carries the cell of
    // sources[k]. The map owns the parameters, so these pointers hold until the function returns.
    values.push_back(parameter);
  }

  CDoubleTable result;
  result.SetSize(rows, columns);
  for (int column = 0; column < columns; ++column) {
    for (int row = 0; row < rows; ++row) {
      for (std::size_t k = 0; k < sources.size(); ++k) {
        values[k]->doubleValue = sources[k]->table.GetAt(row, column);
      }
      ExpressionValue value;
      if (EvaluateExpression(formula, value, &parameters) != 0) {
        // Leaves before a target is looked up or appended, so no half-computed plot can appear in
        // the list.
        return {false, GetLastExpressionError()};
      }
      result.SetAt(row, column, value.AsDouble());
    }
  }
  // Looked up after the last cell is computed, so the destination may be one of the sources: a
  // formula that doubles IX01 into IX01 reads the old values throughout. An existing target keeps
  // its axis ranges and switches.
  CBitmapPlot* target = plots.FindByName(destination);
  if (target == nullptr) target = plots.AppendPlot();
  target->name = destination;
  target->table = std::move(result);
  target->BuildBitmap();
  return {true, ""};
}

// Rows go out from the last to the first because loading makes the file's last line row 0, so a
// saved file loads the same way up. "%G" keeps six significant digits: 1234567 is written as
// 1.23457E+06.
bool WritePlotData(const CDoubleTable& table, const std::string& path) {
  std::string text;
  for (int row = table.GetRows() - 1; row >= 0; --row) {
    for (const double value : table.Row(row)) text += FormatC("%G ", value);
    text += "\r\n";
  }
  if (WriteFileAtomically(path, text) == FileWriteResult::kWritten) return true;
  ShowMessageBox("Can't open file " + path);
  return false;
}

// Copies the image as the last BuildBitmap left it; changes to the table or the switches since
// then do not show.
BitmapPicture PlotPicture(const CBitmapPlot& plot, int bitCount) {
  BitmapPicture picture;
  picture.width = plot.ImageWidth();
  picture.height = plot.ImageHeight();
  picture.bitCount = 8;
  picture.bits = plot.Pixels();
  picture.palette.assign(plot.Palette().begin(), plot.Palette().end());
  return ConvertPicture(picture, bitCount);
}

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
  const std::filesystem::path exact = std::filesystem::path(folder) / name;
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact.string();
  std::string found;
  // With the error code a folder that cannot be opened yields no entries, so the result is
  // folder/name and the failure shows when the file is opened. Directory order is unspecified, so
  // the smallest matching name is kept to make the choice repeatable.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string entryName = entry.path().filename().string();
    if (EqualIgnoringCase(entryName, name) && (found.empty() || entryName < found)) {
      found = entryName;
    }
  }
  return (std::filesystem::path(folder) / (found.empty() ? name : found)).string();
}

std::string SkippedPlotFilesMessage(const std::vector<SkippedPlotFile>& skipped) {
  if (skipped.empty()) return {};
  std::string text = skipped.size() == 1 ? "Not opened: a plot of its name is shown already."
                                         : "Not opened: plots of their names are shown already.";
  for (const SkippedPlotFile& file : skipped) {
    text += "\n" + file.path + " (shown: " +
            (file.shownPath.empty() ? std::string("a computed plot") : file.shownPath) + ")";
  }
  return text + "\nClose the shown plot to open the other file.";
}

}  // namespace lumavert::fe
