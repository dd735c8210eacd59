/*
 * Turns a table of numbers into a 256-level image, draws its colour bar and profile curves, and
 * converts between screen points, cells and world coordinates. A plot is first loaded, then
 * BuildBitmap derives the pixels, the image size and the value range that the drawing and point
 * conversions rely on. Those conversions also need `drawn`, the plot's rectangle on the screen, to
 * be set beforehand. CBitmapPlotList owns the plots and hands out plain pointers, which hold until
 * the plot is removed or the list goes away.
 */
#include "frontend/viewers/core/bitmap_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/viewers/core/matrix_file.h"

namespace lumavert::fe {

namespace {

// At least 2, raised to an even count.
int ImageExtent(int count) {
  // 0 and 1 give 2, 5 gives 6, and 6 stays 6, so an image can be larger than its table.
  const int extent = std::max(count, 2);
  return extent % 2 == 0 ? extent : extent + 1;
}

// Truncates toward zero; a value beyond the int range (or NaN) gives 0 instead of undefined
// behaviour.
int TruncateToInt(double value) {
  // Written as a negated `<` because every comparison with NaN is false, which sends NaN into this
  // branch.
  if (!(std::abs(value) < 2147483647.0)) return 0;
  return static_cast<int>(value);
}

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};

CanvasPen SolidPen(Rgb colour) { return CanvasPen{true, colour, 1, PenStyle::kSolid}; }

std::vector<ScreenPoint> RectanglePoints(int left, int top, int right, int bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

}  // namespace

// Works in two passes: the first finds the smallest and largest finite cell, the second maps each
// cell to 0..255 between them. A spread of at most `flatRange` counts as flat, yet the reported
// minimum and maximum remain the real ones.
ScaledPixels ScaleTablePixels(const CDoubleTable& table, bool invert, double flatRange) {
  ScaledPixels scaled;
  scaled.width = ImageExtent(table.GetCols());
  scaled.height = ImageExtent(table.GetRows());
  // Starting from the opposite infinities lets the first finite cell set both limits; they remain
  // crossed only if there is none.
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = -minimum;
  for (int i = 0; i < scaled.height; ++i) {
    for (int j = 0; j < scaled.width; ++j) {
      const double v = table.GetAt(i, j);
      if (!std::isfinite(v)) continue;
      minimum = std::min(minimum, v);
      maximum = std::max(maximum, v);
    }
  }
  if (minimum > maximum) minimum = maximum = 0.0;  // no finite cell at all
  double range = maximum - minimum;
  const bool flat = std::abs(range) <= flatRange;
  // A nonzero replacement avoids dividing by zero; a constant table then maps to 0 throughout, or
  // 255 when inverted.
  if (flat) range = 256.0;
  scaled.minimum = minimum;
  scaled.maximum = maximum;
  scaled.pixels.resize(static_cast<std::size_t>(scaled.width) * scaled.height);
  std::size_t at = 0;
  for (int i = 0; i < scaled.height; ++i) {
    for (int j = 0; j < scaled.width; ++j, ++at) {
      const double v = table.GetAt(i, j);
      // The skipped pixel keeps the 0 from resize, even when inverted, and `at` still advances
      // because it is stepped in the loop header.
      if (!std::isfinite(v)) continue;  // stays 0
      // A range beyond the double range (from ±1e308 cells) still keeps the pixel in 0..255.
      // The largest value always takes the top entry: v·255/v may round to just below 255.
      const int p = !flat && v == maximum
                        ? 255
                        : std::clamp(TruncateToInt((v - minimum) * 255.0 / range), 0, 255);
      // With cells from 0 to 10, a 5 gives 127.5, cut to 127; inverted it becomes 128.
      scaled.pixels[at] = static_cast<std::uint8_t>(invert ? 255 - p : p);
    }
  }
  return scaled;
}

// The coloured palette joins four ramps of 64 entries, from blue through cyan, green and yellow to
// red. The offsets make them meet without a jump: the second component reaches 255 at k = 63, then
// the third falls from 252 at k = 64 to 0 at k = 127. The other two ramps do the same with the
// first component rising and the second falling.
PlotPalette MakePlotPalette(bool grey) {
  PlotPalette palette{};
  for (int k = 0; k < 256; ++k) {
    auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    Rgb& entry = palette[static_cast<std::size_t>(k)];
    if (grey) {
      entry = Rgb{byte(k), byte(k), byte(k)};
    } else if (k < 64) {
      entry = Rgb{0, byte(4 * k + 3), 255};
    } else if (k < 128) {
      entry = Rgb{0, 255, byte(508 - 4 * k)};
    } else if (k < 192) {
      entry = Rgb{byte(4 * k - 509), 255, 0};
    } else {
      entry = Rgb{255, byte(1020 - 4 * k), 0};
    }
  }
  return palette;
}

// Fills only the table; the image and value range stay those of the last BuildBitmap, which has to
// run again afterwards. `quiet` suppresses just the message, not the result code.
int CBitmapPlot::LoadAsciiMatrix(const std::string& filePath, bool quiet) {
  WaitCursor wait;
  const int result = ReadMatrixFile(filePath, table, RowPlacement::kFirstLineLast);
  if (result == kMatrixCannotOpen && !quiet) ShowMessageBox("Can't open file " + filePath);
  // The new path is kept even if the file opened but its contents could not be read.
  if (result != kMatrixCannotOpen) path = filePath;
  return result;
}

// Takes a snapshot: a later change to `table` or `invert` shows in the pixels only after another
// call. The limits stored here also scale the curves in DrawProfiles.
void CBitmapPlot::BuildBitmap() {
  ScaledPixels scaled = ScaleTablePixels(table, invert, 0.0);
  pixels_ = std::move(scaled.pixels);
  imageWidth_ = scaled.width;
  imageHeight_ = scaled.height;
  minimum_ = scaled.minimum;
  maximum_ = scaled.maximum;
  FillPalette(palette_);
  hasBitmap_ = true;
}

void CBitmapPlot::DrawColourBar(MeshCanvas& canvas, int left, int top, int right,
                                int bottom) const {
  const auto outline = RectanglePoints(left, top, right, bottom);
  canvas.Polygon(outline, SolidPen(kBlack), CanvasBrush{true, kWhite}, RasterOp::kCopy);
  const int width = right - left - 2;
  const double pitch = (bottom - top - 2) / 256.0;
  // Stripes are at least as high as the largest step between them, so no white shows through. A
  // pitch of 1.5 steps by 1 or 2 pixels and gives stripes of 2; later stripes cover the overlap.
  const int stripe = std::max(static_cast<int>(pitch + 1.0), 1);
  const PlotPalette palette = MakePlotPalette(grey);
  for (int i = 0; i < 256; ++i) {
    const int y = top + static_cast<int>(i * pitch);
    // The colour of the largest value is at the top either way, since ScaleTablePixels maps the
    // maximum to entry 0 when inverted.
    const int entry = invert ? i : 255 - i;
    const auto points = RectanglePoints(left + 1, y, left + 1 + width, y + stripe);
    canvas.Polygon(points, CanvasPen{}, CanvasBrush{true, palette[static_cast<std::size_t>(entry)]},
                   RasterOp::kCopy);
  }
}

// Picks the cell whose row and column are profiled. With a remembered `profilePoint`, each
// coordinate outside the table is replaced on its own: row -1, column 4 and a remembered row 7
// give row 7, column 4. Without one, both must lie inside.
std::optional<PlotCell> CBitmapPlot::ProfileCell(int row, int column) const {
  PlotCell cell{column, row};
  if (!profilePoint) {
    if (!CellInTable(cell)) return std::nullopt;
    return cell;
  }
  if (row < 0 || row >= table.GetRows()) cell.row = profilePoint->row;
  if (column < 0 || column >= table.GetCols()) cell.column = profilePoint->column;
  // Tested again because the remembered point may itself lie outside the table.
  if (!CellInTable(cell)) return std::nullopt;
  return cell;
}

// Draws a straight line through the cell along its row and its column, each with a curve of the
// values on it. Returns false with nothing drawn if profiles are off, no bitmap was built or no
// cell results.
bool CBitmapPlot::DrawProfiles(MeshCanvas& canvas, int amplitude, int row, int column) const {
  if (!profiles || !hasBitmap_) return false;
  amplitude = std::max(amplitude, 5);
  const std::optional<PlotCell> cell = ProfileCell(row, column);
  if (!cell) return false;
  const double range = maximum_ - minimum_;
  const ScreenPoint p = CellToPoint(cell->column, cell->row);
  // The maximum rises `amplitude` pixels from the line: with limits 0 and 10 and amplitude 50, a 4
  // rises 20. Non-finite cells lie on the line. It divides by `range`, so call it only where that
  // is nonzero.
  auto height = [&](double v) {
    return std::isfinite(v) ? TruncateToInt((v - minimum_) * amplitude / range) : 0;
  };

  const CanvasPen rowPen = SolidPen(grey ? Rgb{0, 0, 255} : kBlack);
  canvas.Line({drawn.left, p.y}, {drawn.right, p.y}, rowPen);
  if (range != 0.0) {
    // Screen y grows downwards, so -1 draws the curve upwards; with less than `amplitude` pixels
    // above the line it goes down instead.
    const int sign = p.y - drawn.top >= amplitude ? -1 : 1;
    std::vector<ScreenPoint> points;
    for (int j = 0; j < table.GetCols(); ++j) {
      const ScreenPoint at = CellToPoint(j, cell->row);
      points.push_back({at.x, at.y + sign * height(table.GetAt(cell->row, j))});
    }
    canvas.Polyline(points, rowPen);
  }

  const CanvasPen columnPen = SolidPen(grey ? Rgb{255, 0, 0} : kWhite);
  canvas.Line({p.x, drawn.top}, {p.x, drawn.bottom}, columnPen);
  if (range != 0.0) {
    // The column's curve extends to the left if there is room for it, otherwise to the right.
    const int sign = p.x - drawn.left >= amplitude ? -1 : 1;
    std::vector<ScreenPoint> points;
    for (int i = 0; i < table.GetRows(); ++i) {
      const ScreenPoint at = CellToPoint(cell->column, i);
      points.push_back({at.x + sign * height(table.GetAt(i, cell->column)), at.y});
    }
    canvas.Polyline(points, columnPen);
  }
  return true;
}

// Writes the row's values and then the column's as one list without a separator; the index
// restarts at 0. A table of 3 columns and 2 rows gives five lines, numbered 0, 1, 2, 0, 1. No
// bitmap is needed, unlike in DrawProfiles.
bool CBitmapPlot::WriteProfile(const std::string& filePath, int row, int column) const {
  const std::optional<PlotCell> cell = ProfileCell(row, column);
  if (!cell) return false;
  std::string text;
  for (int j = 0; j < table.GetCols(); ++j) {
    text += FormatC("%d %g \r\n", j, table.GetAt(cell->row, j));
  }
  for (int i = 0; i < table.GetRows(); ++i) {
    text += FormatC("%d %g \r\n", i, table.GetAt(i, cell->column));
  }
  if (WriteFileAtomically(filePath, text) == FileWriteResult::kWritten) return true;
  ShowMessageBox("Can't create file " + filePath);
  return false;
}

// Row 0 lies at ymax and the last row at ymin, so n samples span n - 1 steps: with 5 rows from 0
// to 8, row 1 is at 6. When it returns false, `x` and `y` are untouched.
bool CBitmapPlot::PixelToWorld(int row, int column, double& x, double& y) const {
  if (!HasWorldCoordinates()) return false;
  const int columns = table.GetCols();
  const int rows = table.GetRows();
  // A single sample along an axis sits at the window's first edge.
  x = columns > 1 ? xmin + column * (xmax - xmin) / (columns - 1) : xmin;
  y = rows > 1 ? ymax - row * (ymax - ymin) / (rows - 1) : ymax;
  return true;
}

void CBitmapPlot::SetAxisRanges(double xMin, double xMax, double yMin, double yMax) {
  xmin = xMin;
  xmax = xMax;
  ymin = yMin;
  ymax = yMax;
}

// Scales by the image size, not the table's, and does not clamp, so the cell may lie outside the
// table. With 50 image columns drawn 200 pixels wide, 30 pixels from the left gives 7.5, hence
// column 7.
PlotCell CBitmapPlot::PointToCell(ScreenPoint point) const {
  PlotCell cell;
  if (drawn.Width() != 0) {
    cell.column =
        TruncateToInt(static_cast<double>(point.x - drawn.left) * imageWidth_ / drawn.Width());
  }
  if (drawn.Height() != 0) {
    cell.row =
        TruncateToInt(static_cast<double>(point.y - drawn.top) * imageHeight_ / drawn.Height());
  }
  return cell;
}

// Gives the cell's top left corner, the reverse of PointToCell: column 7 of 50 across 200 pixels
// starts 28 pixels from the left.
ScreenPoint CBitmapPlot::CellToPoint(int column, int row) const {
  ScreenPoint point{drawn.left, drawn.top};
  if (imageWidth_ != 0) {
    point.x += TruncateToInt(static_cast<double>(drawn.Width()) * column / imageWidth_);
  }
  if (imageHeight_ != 0) {
    point.y += TruncateToInt(static_cast<double>(drawn.Height()) * row / imageHeight_);
  }
  return point;
}

CBitmapPlot* CBitmapPlotList::AddPlot(const std::string& filePath, int index) {
  // The limit is enforced here only; AppendPlot adds without checking it.
  if (GetCount() >= kMaxFilePlots) {
    ShowMessageBox(FormatC("Maximum %d plots supported !", kMaxFilePlots));
    return nullptr;
  }
  auto plot = std::make_unique<CBitmapPlot>();
  // Loads quietly, so a failed read shows up just as the null result and leaves the list
  // unchanged. The new plot has no bitmap until BuildBitmap is called.
  if (plot->LoadAsciiMatrix(filePath, true) != kMatrixRead) return nullptr;
  std::size_t at = plots_.size();
  // With three plots, index 0 inserts at the front, index 1 right after the second plot, and -1 or
  // 7 at the end.
  if (plots_.empty() || index == 0) {
    at = 0;
  } else if (index > 0 && index < GetCount()) {
    at = static_cast<std::size_t>(index) + 1;
  }
  // Inserting moves the owning pointers, not the plots, so pointers handed out earlier stay valid.
  return plots_.insert(plots_.begin() + static_cast<std::ptrdiff_t>(at), std::move(plot))->get();
}

CBitmapPlot* CBitmapPlotList::AppendPlot() {
  plots_.push_back(std::make_unique<CBitmapPlot>());
  return plots_.back().get();
}

CBitmapPlot* CBitmapPlotList::FindByName(const std::string& name) const {
  for (const auto& plot : plots_) {
    if (EqualIgnoringCase(plot->name, name)) return plot.get();
  }
  return nullptr;
}

// Where drawn rectangles overlap, the plot earlier in the list wins.
CBitmapPlot* CBitmapPlotList::FindPlotAt(ScreenPoint point) const {
  for (const auto& plot : plots_) {
    if (plot->drawn.Contains(point)) return plot.get();
  }
  return nullptr;
}

int CBitmapPlotList::IndexOf(const CBitmapPlot* plot) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (plots_[static_cast<std::size_t>(i)].get() == plot) return i;
  }
  return -1;
}

CBitmapPlot* CBitmapPlotList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return plots_[static_cast<std::size_t>(index)].get();
}

// Destroys the plot, so pointers to it must not be used afterwards. A null or unknown pointer
// removes nothing.
void CBitmapPlotList::Remove(const CBitmapPlot* plot) {
  std::erase_if(plots_, [plot](const auto& owned) { return owned.get() == plot; });
}

}  // namespace lumavert::fe
