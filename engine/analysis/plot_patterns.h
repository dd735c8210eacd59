// The plotting routines of PLOT: each samples the beam on the plot grid into the display arrays
// (TEMP, TEMPY, TEMPZ, cleared by PLOT before the call), logs the extremes, draws one panel per
// array in Interactive and Step mode and ends with the save step.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Intensity (plotType 1) or log10 of the normalized intensity down to -SCALE (plotType 2) of
// each present component: panels 1, 2, 3 and files IX, IY, IZ; dump IS.
void PlotIntensityPattern(EngineContext& context, int plotType);

// Phase in degrees of each present component: files PX, PY, PZ; dump PS.
void PlotPhase(EngineContext& context);

// Rotation and ellipticity angles of the polarization ellipse from AX and AY: files RT and EL;
// dump QS.
void PlotPolarizationPattern(EngineContext& context);

// The ray components RX, RY (real and imaginary parts of BX) and RZ (real part of BY), whatever
// the field components present: files RX, RY, RZ; dump RS.
void PlotRayDistribution(EngineContext& context);

}  // namespace lumavert
