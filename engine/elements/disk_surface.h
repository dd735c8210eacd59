// What the routines of the DISK option share while one surface is built: the medium, the spot
// aperture, the index of the incidence medium and the display window of the surface relief.
//
// Lengths, heights included, are in wavelengths of the environment. A surface height h changes
// the phase of the reflected light by exp(-i 4 pi Ninc h): the light crosses h twice, in the
// incidence medium of index Ninc. The aperture is the disc of radius RA (PROPSTEP) about the
// spot centre (SCX, SCY); a pixel exactly at distance RA belongs to it.
//
// The display window TEMP (NDSP0 x NDSP0, real) shows mesh pixel (IX0 + c, IY0 + r) at window
// pixel (c, r): NDSP0 mesh pixels square, centred on the spot. Routines write TEMP only where
// 1 <= c, r <= NDSP0.
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

struct DiskSurface {
  std::string medium;  // "RO", "WR", "MO" or "DP"
  float scx = 0, scy = 0;
  float ninc = 1;
  int ix0 = 0, iy0 = 0;

  bool Writable() const { return medium == "WR"; }
};

// The window offsets of a spot centre: trunc(SC/D + trunc((N - NDSP0)/2)) along each axis.
int WindowOffset(float centre, float spacing, int meshPoints, int ndsp0);

// True when mesh point (x, y) lies in the aperture of radius `ra` about (scx, scy).
inline bool InsideAperture(float x, float y, float scx, float scy, float ra) {
  const float dx = x - scx;
  const float dy = y - scy;
  return dx * dx + dy * dy <= ra * ra;
}

// The window pixel of mesh pixel (j, k), or nothing when it lies outside the window.
struct WindowPixel {
  int c = 0, r = 0;
};
std::optional<WindowPixel> WindowPixelOf(const DiskSurface& surface, int ndsp0, int j, int k);

// Calls visit(j, k) for every mesh pixel inside the aperture, row after row.
template <typename Visit>
void ForEachAperturePixel(const EngineContext& context, const DiskSurface& surface, Visit&& visit) {
  const MESH& mesh = context.mesh;
  const float ra = context.propstep.RA;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const float y = mesh.Y(k);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (InsideAperture(mesh.X(j), y, surface.scx, surface.scy, ra)) visit(j, k);
    }
  }
}

// exp(-i 4 pi Ninc h), the factor of a surface height h.
Complex HeightFactor(float ninc, float height);

}  // namespace lumavert
