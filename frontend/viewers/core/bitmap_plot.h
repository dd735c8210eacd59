// Bitmap plots: one matrix of the bitmap view with its 8-bit false-colour image, its palette, the
// world coordinates of its edges and its display switches, and the list that owns the plots.
//
// The image has one pixel per cell, table row 0 at the top; its width and height are the table's
// column and row counts, at least 2 and raised to even counts (cells beyond the table read 0.0).
// World coordinates follow the engine's plot data files: both window edges are sampled, so
// column j sits at Xmin + j·(Xmax − Xmin)/(C − 1) and row i (from the top) at
// Ymax − i·(Ymax − Ymin)/(R − 1).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/base/core/rgb.h"
#include "frontend/scene/core/canvas.h"
#include "frontend/viewers/core/double_table.h"

namespace lumavert::fe {

using PlotPalette = std::array<Rgb, 256>;

// A rectangle in view coordinates: left and top inside, right and bottom outside.
struct PlotRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(ScreenPoint p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  bool operator==(const PlotRect&) const = default;
};

struct PlotCell {
  int column = 0;
  int row = 0;
  bool operator==(const PlotCell&) const = default;
};

// The pixels of a table scaled to 0..255 between its smallest and largest finite values.
struct ScaledPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // top row first, `width` bytes a row
  double minimum = 0.0;
  double maximum = 0.0;
};

// Scales `table` as the plot's image: the size raised as said above, a range of magnitude at most
// `flatRange` taken as 256 (screen: exactly 0; printing: 1e-100), pixel = (v − min)·255/range
// truncated, 255 − that when inverted. Non-finite cells stay out of min and max and give pixel 0.
ScaledPixels ScaleTablePixels(const CDoubleTable& table, bool invert, double flatRange);

// The grey ramp or the colour ramp blue, cyan, green, yellow, red.
PlotPalette MakePlotPalette(bool grey);

class CBitmapPlot {
 public:
  virtual ~CBitmapPlot() = default;

  // Reads the matrix at `path` (the file's last line becomes row 0). 0 on success, −1 when the
  // file cannot be opened ("Can't open file <path>" unless quiet), −2 when it has no line.
  int LoadAsciiMatrix(const std::string& path, bool quiet);
  // Recomputes minimum, maximum, pixels and palette from the table and the switches.
  void BuildBitmap();
  void FillPalette(PlotPalette& palette) const { palette = MakePlotPalette(grey); }
  bool HasBitmap() const { return hasBitmap_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  const PlotPalette& Palette() const { return palette_; }
  int ImageWidth() const { return imageWidth_; }
  int ImageHeight() const { return imageHeight_; }
  double Maximum() const { return maximum_; }
  double Minimum() const { return minimum_; }

  // The 256-step bar in the rectangle: a black outline on white, then one stripe per palette
  // entry, the largest value's colour at the top.
  void DrawColourBar(MeshCanvas& canvas, int left, int top, int right, int bottom) const;
  // The row and column profiles through (row, column), or through the stored profile point when
  // the cell is outside the table. False (nothing drawn) when profiles are off or no cell fits.
  bool DrawProfiles(MeshCanvas& canvas, int amplitude, int row, int column) const;
  // The profile file: "j value" lines along the row, then "i value" lines down the column, CR LF.
  // Nothing without a cell inside the table; false with "Can't create file <path>" on failure.
  bool WriteProfile(const std::string& path, int row, int column) const;

  bool HasWorldCoordinates() const { return xmin < xmax && ymax > ymin; }
  // The world coordinates of cell (row, column); false (outputs untouched) without them.
  bool PixelToWorld(int row, int column, double& x, double& y) const;
  void SetAxisRanges(double xMin, double xMax, double yMin, double yMax);
  // The image cell under a view point of the drawn rectangle; may lie outside the table.
  PlotCell PointToCell(ScreenPoint point) const;
  // The view point of the top-left corner of an image cell.
  ScreenPoint CellToPoint(int column, int row) const;
  bool CellInTable(PlotCell cell) const {
    return cell.row >= 0 && cell.row < table.GetRows() && cell.column >= 0 &&
           cell.column < table.GetCols();
  }

  bool grey = true;
  CDoubleTable table;
  std::string path;  // empty for a plot computed by formula
  std::string name;
  std::optional<PlotCell> profilePoint;  // unset until the first click on the plot
  double xmin = 0.0;
  double xmax = 0.0;
  double ymax = 0.0;
  double ymin = 0.0;
  PlotRect drawn;
  bool profiles = false;
  bool invert = false;

 private:
  // The cell to draw profiles through: (row, column) when inside, else the stored point.
  std::optional<PlotCell> ProfileCell(int row, int column) const;

  bool hasBitmap_ = false;
  std::vector<std::uint8_t> pixels_;
  PlotPalette palette_{};
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  double maximum_ = 0.0;
  double minimum_ = 0.0;
};

inline constexpr int kMaxFilePlots = 4;

// The plots of the bitmap view in display order; owns them.
class CBitmapPlotList {
 public:
  // Creates a plot, places it (head for an empty list or index 0, after the plot at `index` for
  // 0 < index < count, else the tail) and loads `path` quietly. None when the list already holds
  // four plots ("Maximum 4 plots supported !") or the file cannot be read.
  CBitmapPlot* AddPlot(const std::string& path, int index);
  // Appends a plot without the limit: the formula combination's destination.
  CBitmapPlot* AppendPlot();
  // The plot named `name`, letters compared without regard to case: the names are those of the
  // engine's files (IX01.DAT), which are found in the same way, and a formula may spell them
  // either way.
  CBitmapPlot* FindByName(const std::string& name) const;
  CBitmapPlot* FindPlotAt(ScreenPoint point) const;
  int IndexOf(const CBitmapPlot* plot) const;
  // None outside 0..count − 1.
  CBitmapPlot* GetAt(int index) const;
  int GetCount() const { return static_cast<int>(plots_.size()); }
  void Remove(const CBitmapPlot* plot);

 private:
  std::vector<std::unique_ptr<CBitmapPlot>> plots_;
};

}  // namespace lumavert::fe
