// The PLOT option ("Plot distribution"): settles the plot type, the logarithmic SCALE, colour or
// gray scale, the Z-component wish and the plot window (from the "Plotting Routine" dialog in
// Interactive and Step mode, from COMMAND.DAT in Step and Zoom mode), records and logs them and
// hands over to the intensity, phase or polarization pattern. The settings live in
// context.plot and the window in context.graphic for the whole run.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/platform/dialog.h"

namespace lumavert {

inline constexpr int kPlotIntensity = 1;
inline constexpr int kPlotLogIntensity = 2;
inline constexpr int kPlotPhase = 3;
inline constexpr int kPlotPolarization = 4;
inline constexpr int kPlotRays = 5;

// The largest window: [-XL, XL] x [-YL, YL] with XL = (NMAXH - 1) DX, so that every sample has
// a right-hand and an upper neighbour on the mesh.
struct PlotWindowLimits {
  float XL = 0;
  float YL = 0;
};
PlotWindowLimits PlotLimitsOf(const MESH& mesh);

// The main-menu routine; always 1 (back to the menu without new beam statistics).
int PlotDistribution(EngineContext& context);

// Runs the dialog with the current settings; 0 after OK (settings and window hold the accepted
// values), 1 after Cancel (nothing changed; the lines PLOT recorded or would read are dealt
// with).
int ShowPlotSettingsDialog(EngineContext& context, const PlotWindowLimits& limits);

// The dialog's change callback: the Scale controls follow the type, the Z box follows the type
// and the beam, the SCALE edit and its spin follow each other, and XMIN fills the other window
// fields until one of them is typed into.
void OnPlotSettingsChange(EngineContext& context, Dialog& dialog, int control, ChangeReason reason);

// The text of a window edit that XMIN's text gives to XMAX and YMAX: its negation.
std::string NegatedFieldText(std::string text);

}  // namespace lumavert
