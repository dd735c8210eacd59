// The inspection of a disk surface: the relief that the DISK option drew into its display window
// TEMP, resampled over a chosen rectangle onto an NDSP x NDSP grid (TEMPY), shown in colour or
// gray, and on request saved as the plot data file SPnn.DAT with a dump of the screen, DSnn.BMP.
//
// Interactive mode inspects and saves as often as wanted and ends with N; a recorded session
// keeps only the last inspection, as six key lines that Step and Zoom mode replay once. Graphics
// appear in Interactive and Step mode only.
//
// Coordinates are mesh coordinates in wavelengths. Grid point (i, j) of TEMPY lies at
// X_i = XMIN + (i-1)(XMAX-XMIN)/(NDSP-1), Y_j likewise (GRAPHIC's plot window).
#pragma once

#include "engine/core/engine_state.h"
#include "engine/elements/disk_surface.h"

namespace lumavert {

// The relief at the grid of the plot window: bilinear in TEMP between the window pixels around
// each point. Points whose lower window pixel is not in 1..NDSP0-1 along both axes hold 0 and do
// not count; the count of the points that do is returned with the extremes.
struct ReliefExtremes {
  float minimum = 0, maximum = 0;
  int counted = 0;
};
ReliefExtremes ResampleRelief(EngineContext& context, const DiskSurface& surface);

void InspectDiskSurface(EngineContext& context, const DiskSurface& surface);

}  // namespace lumavert
