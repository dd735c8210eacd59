#include "engine/waveoptics/fourier_transform_reference.h"

#include <algorithm>
#include <utility>

#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert::reference {
namespace {

// Left cyclic shift by `shift` of the `count` columns of the corner, by three reversals.
void RotateColumns(ComplexArray& a, int rows, int count, int shift) {
  const auto reverse = [&a, rows](int first, int last) {  // columns first..last-1, 1-based
    for (int lo = first, hi = last - 1; lo < hi; ++lo, --hi) {
      std::swap_ranges(a.column(lo), a.column(lo) + rows, a.column(hi));
    }
  };
  reverse(1, shift + 1);
  reverse(shift + 1, count + 1);
  reverse(1, count + 1);
}

}  // namespace

void SwapQuadrants(ComplexArray& a, const MESH& mesh, OriginMove move) {
  const int nmax = mesh.NMAX;
  const int nmay = mesh.NMAY;
  if (nmax < 1 || nmay < 1 || !CornerFits(a, mesh)) return;
  // The halves from the sizes themselves (NMAXH and NMAYH by the mesh invariant), so that a
  // record out of step cannot push the shift outside the corner.
  const bool toFirst = move == OriginMove::kCentreToFirst;
  const int shiftX = toFirst ? nmax / 2 : nmax - nmax / 2;
  const int shiftY = toFirst ? nmay / 2 : nmay - nmay / 2;
  for (int k = 1; k <= nmay; ++k) {
    std::rotate(a.column(k), a.column(k) + shiftX % nmax, a.column(k) + nmax);
  }
  RotateColumns(a, nmax, nmay, shiftY % nmay);
}

}  // namespace lumavert::reference
