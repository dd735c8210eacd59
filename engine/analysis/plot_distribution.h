// The PLOT option ("Plot distribution"): settles the plot type, the logarithmic SCALE, colour or
// gray scale, the Z-component wish and the plot window (from the "Plotting Routine" dialog in
// Interactive and Step mode, from COMMAND.DAT in Step and Zoom mode), records and logs them and
// hands over to the intensity, phase or polarization pattern. The settings live in
// context.plot and the window in context.graphic for the whole run.
#pragma once

#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/dialog.h"

namespace lumavert {

inline constexpr int kPlotIntensity = 1;
inline constexpr int kPlotLogIntensity = 2;
inline constexpr int kPlotPhase = 3;
inline constexpr int kPlotPolarization = 4;
inline constexpr int kPlotRays = 5;

// The first and last node of the mesh along one axis, and the spacing of its nodes. A window
// edge beyond an end node by no more than a thousandth of a cell is that node, typed to a few
// digits (-6321.11 for -LMAX/2 = -6321.1).
struct AxisExtent {
  float low = 0;
  float high = 0;
  float cell = 0;
  bool RoundsTo(float value, float node) const;
};

// The window a plot may cover: the mesh's own extent, from its first node to its last, -NMAXH DX
// to (NMAX - NMAXH - 1) DX along X (on an even mesh -LMAX/2 is a node and +LMAX/2 is not, being
// the first node again). A keyboard PLOT opens with the symmetric window within +-XL, +-YL, with
// XL = (NMAXH - 1) DX and YL = (NMAYH - 1) DY.
struct PlotWindowLimits {
  AxisExtent x;
  AxisExtent y;
  float XL = 0;
  float YL = 0;
};
PlotWindowLimits PlotLimitsOf(const MESH& mesh);

// One edge of a window read from a command file that lay beyond the mesh: its name ("Xmin"..),
// the value read and the node it was cut to.
struct PlotWindowCut {
  const char* field = "";
  float asked = 0;
  float cut = 0;
};

// Cuts the window to the mesh's extent (Xmin and Ymin below the first node, Xmax and Ymax above
// the last) and says which edges were cut; an edge that only rounds to its node becomes the node
// without a word.
std::vector<PlotWindowCut> CutWindowToMesh(GRAPHIC& window, const PlotWindowLimits& limits);

// The main-menu routine; always 1 (back to the menu without new beam statistics).
int PlotDistribution(EngineContext& context);

// Runs the dialog with the current settings; 0 after OK (settings and window hold the accepted
// values), 1 after Cancel (nothing changed; the lines PLOT recorded or would read are dealt
// with). A window edge given beyond the mesh is cut to its outermost node after a warning box
// and, with `cuts`, listed there.
int ShowPlotSettingsDialog(EngineContext& context, const PlotWindowLimits& limits,
                           std::vector<PlotWindowCut>* cuts = nullptr);

// The dialog's change callback: the Scale controls follow the type, the Z box follows the type
// and the beam, the SCALE edit and its spin follow each other, and XMIN fills the other window
// fields until one of them is typed into.
void OnPlotSettingsChange(EngineContext& context, Dialog& dialog, int control, ChangeReason reason);

// The text of a window edit that XMIN's text gives to XMAX and YMAX: its negation.
std::string NegatedFieldText(std::string text);

}  // namespace lumavert
