// The display arrays TEMP, TEMPY, TEMPZ (real) and IMGBUF, ROWBUF (bytes): what a plot samples and
// what FMAN works on. They are made NDSP points a side once NDSP is settled, so that a run's
// memory follows the plots it draws, not the bound NDSP0 of SETTINGS.LOG (9999 would take over
// a gigabyte for plots of 101 points). The few users whose window is NDSP0 points a side by
// definition (the disk surface's view, a data file FMAN loads, which may be as large as NDSP0)
// widen them to NDSP0 first.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Makes the display arrays `extent` points a side (14·extent bytes for ROWBUF), zero. False when
// the memory cannot be had.
bool AllocateDisplayArrays(EngineArrays& arrays, int extent);

// Widens the display arrays to `extent` points a side when they are smaller, keeping every value
// they hold at its (column, row); the new part is zero. A failed allocation shows message 15 and
// ends the run, as at start-up.
void WidenDisplayArrays(EngineContext& context, int extent);

}  // namespace lumavert
