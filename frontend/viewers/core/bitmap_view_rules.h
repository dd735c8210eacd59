// The bitmap view's rules that need no window: the grid of plots, fitting an image into its box,
// the marks of the colour bar's scale, the status texts, the plot files of a PLOT or DISK object,
// the order in which chosen files are added, the formula combination and the data file.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/viewers/core/bitmap_file.h"
#include "frontend/viewers/core/bitmap_plot.h"

namespace lumavert::fe {

class CMesh;

struct PlotGrid {
  int columns = 1;
  int rows = 1;
  bool operator==(const PlotGrid&) const = default;
};

// Columns 3 (trunc(√n + 1) beyond 9 plots, n when n is smaller), rows as many as needed.
PlotGrid PlotGridShape(int plotCount);

// The largest rectangle of the image's aspect that fits the box, centred in it.
PlotRect FitImage(const PlotRect& box, int imageWidth, int imageHeight);

// One mark beside the colour bar: its height on the device and the value it labels.
struct ColourBarMark {
  int y = 0;
  double value = 0.0;
};

// The marks beside a colour bar from `top` to `bottom` for text lines `lineHeight` high: as many
// as fit (2 to 10), the maximum at the top and the minimum at the bottom.
std::vector<ColourBarMark> ColourBarMarks(int top, int bottom, int lineHeight, double maximum,
                                          double minimum);

// The status readout of `cell` of `plot`: " <value> at (x:<x>,y:<y>)" with world coordinates,
// else " <value> at (#<row>,#<column>)", both after the plot's name.
std::string PlotStatusText(const CBitmapPlot& plot, PlotCell cell);
// The measured distance (world units: mm) in micrometres, "<distance> [um]".
std::string MeasureText(double distance);

// The plot data files of a PLOT or DISK object: their names as the view shows them ("IX07.dat")
// and the object's window.
struct ObjectPlotFiles {
  std::vector<std::string> names;
  double xmin = 0.0;
  double xmax = 0.0;
  double ymin = 0.0;
  double ymax = 0.0;
};

// None for an object that is no PLOT or DISK object. A FileID outside 0 to 99 names no file:
// no names, and the reason is logged. The numbers are the parameters' checked values.
std::optional<ObjectPlotFiles> PlotFilesOfObject(const CMesh& object);

// Adds the plot files of a PLOT or DISK object from `folder` (names looked up ignoring case),
// skipping names already shown, each with the object's window and its image; returns how many
// were added. An empty folder (an untitled document) adds nothing.
int LoadObjectPlotFiles(CBitmapPlotList& plots, const CMesh& object, const std::string& folder);

// A file whose name a shown plot has already: plots are told apart by their names (formulas
// name them), so such a file is not opened.
struct SkippedPlotFile {
  std::string path;       // the file chosen
  std::string shownPath;  // the file of the plot that shows the name (empty: a computed plot)
};
// The box after an open that skipped such files: one line per file, naming the file that shows
// its name; empty when none was skipped.
std::string SkippedPlotFilesMessage(const std::vector<SkippedPlotFile>& skipped);

// The AddPlot calls (path, index) for the files an open dialog returned, in order: the first file
// is added last, the last one at the index of the last plot shown, so that a dialog returning
// F1, F2, F3 into an empty view shows F3, F2, F1.
std::vector<std::pair<std::string, int>> OpenedFileOrder(const std::vector<std::string>& files,
                                                         int plotCount);

// What a combination did: whether the destination was written, and the message to show (empty
// when none).
struct CombineOutcome {
  bool written = false;
  std::string message;
};

// Computes `formula` cell by cell over the plots it names into the plot `destination` (a new plot
// appended when none has that name), on the smallest rows and columns of the named plots. Nothing
// happens for an empty destination or a formula shorter than 2 characters or naming no plot; a
// name that is no plot's stops with "Unknown bitmap: <name>". The cells are computed into a
// scratch table and committed only when every cell evaluated, so an evaluation error leaves the
// plots as they were and gives the evaluator's message.
CombineOutcome CombinePlots(CBitmapPlotList& plots, const std::string& formula,
                            const std::string& destination);

// The table as text in the order of the file it came from (the last table row first), each value
// "%G " and each line ended by CR LF. False with "Can't open file <path>" when it cannot be
// written.
bool WritePlotData(const CDoubleTable& table, const std::string& path);

// The plot's image at its own size, as "Save picture" writes it: its palette's colours at
// `bitCount` bits a pixel (the screen's: 24 or 32), or the indices with the palette for 8.
BitmapPicture PlotPicture(const CBitmapPlot& plot, int bitCount);

// The path of `name` in `folder`: the entry of that exact name when there is one, else the first
// (in byte order) whose name differs only in ASCII case, else folder/name.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

}  // namespace lumavert::fe
