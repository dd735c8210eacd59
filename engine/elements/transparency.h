// The CREATE mode of XOBJ: a photographic plate exposed to the present beam, developed and saved
// as an object file. The beam is not changed.
//
// The plate is LX by LY wavelengths of the environment with NX by NY pixels, centred at
// (PCX, PCY) of the real mesh, and is exposed through a circular aperture of radius RA about that
// centre. Plate pixel (m, n) lies at (PCX + xp, PCY + yp) with xp = (m - 1 - NX/2) LX/NX and
// yp = (n - 1 - NY/2) LY/NY (NX/2, NY/2 truncated). The plate is held in AZ: first the intensity
// I received, as (I, 0), then the transmission T0^(I/I0) exp(i Phi0 I/I0), which is (1, 0) where
// nothing was received and (T0, Phi0) at I = I0.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

class ObjectOption;

struct Plate {
  float LX = 0, LY = 0;
  int NX = 0, NY = 0;
  float PCX = 0, PCY = 0, RA = 0;
};

// The smallest and largest intensity the exposed pixels received; exposed is false when no plate
// pixel lies inside the aperture and on the mesh (min and max are then 0).
struct ExposureRange {
  float min = 0, max = 0;
  bool exposed = false;
};

// Zeroes the whole plate array and writes (I, 0) into plate(1..NX, 1..NY) for each pixel inside
// the aperture and on the mesh, I interpolated bilinearly: the real part of wrky (the total
// intensity the Z component's computation left there) when withZ, else
// NVIRON (|AX|^2 + |AY|^2) of the present components.
ExposureRange ExposePlate(const Plate& plate, const MESH& mesh, const BEAMST& beamst, bool withZ,
                          const ComplexArray& ax, const ComplexArray& ay, const ComplexArray& wrky,
                          ComplexArray& exposure);

// Every element z of the array becomes exp(K z / i0) with K = ln(t0) + i phi0 (degrees).
void ApplyExposure(ComplexArray& plate, float i0, float t0, float phi0);

// Develops plate(1..nx, 1..ny) as a positive: magnitude 1 - T and the opposite phase of each
// transmission of magnitude T; a pixel with T below 1e-9 becomes (1, 0).
void DevelopPositive(ComplexArray& plate, int nx, int ny);

// The CREATE pass of XOBJ, after its mode answer. 2 when done; a cancel as ObjectOption says.
int CreateTransparency(ObjectOption& option);

}  // namespace lumavert
