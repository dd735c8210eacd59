// Where a field holds light worth the windowed sinc: the mesh cut into tiles of kTileSize x
// kTileSize pixels, each marked lit when some sample in it or in a neighbouring tile reaches
// kDarkFraction of the field's largest sample (each part of each component compared on its own).
//
// A point whose eight-by-eight taps all lie in dark tiles takes the bilinear value: there the
// windowed sinc and the bilinear weights differ by less than three times kDarkFraction of the
// peak amplitude, a change of the power below 1e-11 of it per pixel, while a spectrum or a focal
// spot usually covers a small part of its mesh and the sinc costs several times the bilinear
// fetch.
#pragma once

#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

class LitTiles {
 public:
  static constexpr int kTileSize = 8;
  static constexpr float kDarkFraction = 1e-6f;

  // An nmax x nmay mesh, every tile dark until its columns are noted.
  LitTiles(int nmax, int nmay);

  // The largest part of column k (1-based) of `x` and `y` in each tile (a null array adds
  // nothing). Columns may be noted from several threads at once, each column once.
  void NoteColumn(int k, const Complex* x, const Complex* y);

  // Every column of the arrays' nmax x nmay corner, on the kernel pool.
  void NoteArrays(const ComplexArray* x, const ComplexArray* y);

  // Once every column is noted: marks the tiles that hold kDarkFraction of the peak, and their
  // neighbours, as lit.
  void Settle();

  // Whether the point between pixel (lowerX, lowerY) (1-based) and the next ones may reach light
  // with taps four pixels either way.
  bool Lit(int lowerX, int lowerY) const {
    const int tx = (lowerX - 1) / kTileSize;
    const int ty = (lowerY - 1) / kTileSize;
    return lit_[static_cast<std::size_t>(ty) * tilesX_ + tx] != 0;
  }

 private:
  int nmax_, nmay_, tilesX_, tilesY_;
  std::vector<float> columnPeaks_;  // per column, per tile along X
  std::vector<char> lit_;
};

}  // namespace lumavert
