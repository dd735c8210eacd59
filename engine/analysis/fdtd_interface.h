// FDTD, the interface to an outside finite-difference time-domain solver.
//
// Export samples the six components Ex, Ey, Ez, Bx, By, Bz of the present cross-section on a grid
// of NX by NY points over LX by LY wavelengths, centred like the mesh, optionally staggered as a
// Yee cell (Ex and By shifted half a cell along x, Ey and Bx along y, Bz along both), and writes
// them to XXXX.DAT, ASCII or Binary. Ez and B come from the plane-wave spectrum of the beam, the
// curvature kept beside the mesh folded in first: for a plane wave of direction cosines
// (u, v, w), Ez = -(u Ex + v Ey)/w and B = NVIRON (u, v, w) x E, with Ez, Bx and By carried half a
// step DeltaZ downstream by exp(i pi w DeltaZ). Lengths are in wavelengths of the medium. The beam,
// its flags and the mesh are exactly as before an export.
//
// Import reads NVIRON, a new mesh and Ex, Ey from such a file and makes them the beam; a file
// that cannot be read whole changes nothing.
#pragma once

#include <array>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

// 1 after an import (the beam statistics are recomputed), 2 after an export or a cancellation.
int RunFdtdInterface(EngineContext& context);

// The export's sampling alone, for the option and its tests: the six components on the grid
// from the present beam, in file order (Ex, Ey, Ez, Bx, By, Bz), NX*NY samples each. Uses AZ,
// WRKY, BX and BY as work space and leaves every array, flag and the mesh as it found them.
// False, with nothing changed, when a transform cannot be made.
struct FdtdGrid {
  int NX = 0, NY = 0;
  float LX = 0, LY = 0;
  float DeltaZ = 0;
  bool staggered = false;
};
bool SampleFdtdComponents(EngineContext& context, const FdtdGrid& grid,
                          std::array<std::vector<Complex>, 6>& components);

}  // namespace lumavert
