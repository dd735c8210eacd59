// The area one mesh pixel shares with a rectangle of any size, position and orientation: the
// detectors weight a pixel's intensity with it, and the biprism tests with it whether its two
// prisms overlap (its first prism in the place of the pixel).
//
// Conventions. Lengths are in wavelengths of the medium, as on the mesh; single precision, as the
// detectors sum the results. Both figures are given by their centre and their four corners,
// counterclockwise, corners 1 and 3 diagonally opposite: the pixel with its sides along X and Y,
// the rectangle turned by THETA (given as its sine and cosine) with its first axis of length LX.
// The intersection of the two convex quadrilaterals is collected as a list of vertices (corners
// of one inside the other, crossings of their edges) and its area taken as that of their convex
// hull. Every test carries the tolerance OVTOL, and vertices closer than
// OVTOL (in |dx| + |dy|) are merged.
#pragma once

#include <array>

namespace lumavert {

// The rectangle's size and the tolerances of one series of calls; filled once by the caller.
struct OVRECT {
  float LX = 0;     // full length along the rectangle's first axis
  float LY = 0;     // full width along its second axis
  float LXTOL = 0;  // LX/2 + OVTOL
  float LYTOL = 0;  // LY/2 + OVTOL
  float DXTOL = 0;  // half the pixel's extent along X + OVTOL
  float DYTOL = 0;  // half the pixel's extent along Y + OVTOL
  float OVTOL = 0;  // tolerance of the inside tests and of the merging of vertices
};

// The detectors' setting: OVTOL is 0.001 of the smallest of LX, LY, DX and DY.
OVRECT OverlapTolerances(float lx, float ly, float dx, float dy);

// A quadrilateral: its centre and its four corners, counterclockwise; for the first figure,
// whose sides lie along X and Y, also its extents.
struct OverlapFigure {
  float cx = 0, cy = 0;
  std::array<float, 4> x{}, y{};
  float width = 0, height = 0;
};

// The figure of size dx by dy (a pixel, or any rectangle along the axes) centred at (x, y),
// corners from the upper right.
OverlapFigure PixelFigure(float x, float y, float dx, float dy);
// The rectangle of `ovrect` centred at (x, y), its first axis at the angle whose sine and cosine
// are given: corners r+a+b, r-a+b, r-a-b, r+a-b with a, b the half-axis vectors.
OverlapFigure RectangleFigure(const OVRECT& ovrect, float x, float y, float sine, float cosine);

// The intersection of two convex quadrilaterals has at most 8 vertices, but near-tangent figures
// that the tolerances accept offer more candidate points, some of them next to each other yet
// further apart than OVTOL. Every candidate is kept (3 corners of each figure inside the other
// and 16 edge crossings at the most) and the area is that of their convex hull, which such
// near-duplicates cannot fold over itself as a fan around one of them would.
inline constexpr int kOverlapCandidates = 22;

// The overlap area of the pixel and the rectangle. A pixel wholly inside the rectangle gives
// exactly its own width*height (DX*DY for a mesh pixel), a rectangle wholly inside the pixel
// exactly LX*LY.
float PixelOverlapArea(const OVRECT& ovrect, const OverlapFigure& pixel,
                       const OverlapFigure& rectangle, float sine, float cosine);

}  // namespace lumavert
