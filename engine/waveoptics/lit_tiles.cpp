#include "engine/waveoptics/lit_tiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/parallel_for.h"
#include "engine/platform/vector_lanes.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {

LitTiles::LitTiles(int nmax, int nmay)
    : nmax_(std::max(nmax, 1)),
      nmay_(std::max(nmay, 1)),
      tilesX_((nmax_ + kTileSize - 1) / kTileSize),
      tilesY_((nmay_ + kTileSize - 1) / kTileSize),
      columnPeaks_(static_cast<std::size_t>(nmay_) * tilesX_, 0.0f),
      lit_(static_cast<std::size_t>(tilesX_) * tilesY_, 0) {}

namespace {

// The largest |part| of the `count` samples from `samples` on, and whether any part is NaN: a
// maximum is exact, so four lanes side by side give the plain loop's value.
float LargestPart(const Complex* samples, int count, bool& unordered) {
  const auto* parts = reinterpret_cast<const float*>(samples);
  const int n = 2 * count;
  FloatLanes4 peak{};
  IntLanes4 nan{};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const FloatLanes4 v = Lanes<FloatLanes4>::Load(parts + i);
    const FloatLanes4 a = Abs(v);
    peak = a > peak ? a : peak;
    nan |= v != v;
  }
  float result = std::max(std::max(peak[0], peak[1]), std::max(peak[2], peak[3]));
  unordered = unordered || (nan[0] | nan[1] | nan[2] | nan[3]) != 0;
  for (; i < n; ++i) {
    result = std::max(result, std::fabs(parts[i]));
    unordered = unordered || std::isnan(parts[i]);
  }
  return result;
}

}  // namespace

void LitTiles::NoteColumn(int k, const Complex* x, const Complex* y) {
  float* peaks = columnPeaks_.data() + static_cast<std::size_t>(k - 1) * tilesX_;
  for (const Complex* column : {x, y}) {
    if (column == nullptr) continue;
    for (int t = 0; t < tilesX_; ++t) {
      const int end = std::min(nmax_, (t + 1) * kTileSize);
      bool unordered = false;
      const float peak =
          std::max(peaks[t], LargestPart(column + t * kTileSize, end - t * kTileSize, unordered));
      // std::max passes a NaN over; the tile keeps it, so that Settle sees it.
      peaks[t] = unordered ? std::numeric_limits<float>::quiet_NaN() : peak;
    }
  }
}

void LitTiles::NoteArrays(const ComplexArray* x, const ComplexArray* y) {
  ParallelFor(nmay_, TransformThreadCount(nmax_, nmay_), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      NoteColumn(k, x != nullptr ? x->column(k) : nullptr, y != nullptr ? y->column(k) : nullptr);
    }
  });
}

void LitTiles::Settle() {
  // A NaN sample lights everything, so that it reaches the result as it would through the sinc.
  float peak = 0;
  bool unordered = false;
  for (const float p : columnPeaks_) {
    unordered = unordered || std::isnan(p);
    peak = std::max(peak, p);
  }
  const float threshold = unordered ? -1.0f : peak * kDarkFraction;
  std::vector<char> bright(lit_.size(), 0);
  for (int k = 1; k <= nmay_; ++k) {
    const float* peaks = columnPeaks_.data() + static_cast<std::size_t>(k - 1) * tilesX_;
    const std::size_t row = static_cast<std::size_t>((k - 1) / kTileSize) * tilesX_;
    for (int t = 0; t < tilesX_; ++t) {
      if (!(peaks[t] < threshold) && peaks[t] > 0.0f) bright[row + t] = 1;
      if (unordered) bright[row + t] = 1;
    }
  }
  // Taps reach four pixels either way, so never beyond the neighbouring tiles.
  for (int ty = 0; ty < tilesY_; ++ty) {
    for (int tx = 0; tx < tilesX_; ++tx) {
      char any = 0;
      for (int dy = -1; dy <= 1 && any == 0; ++dy) {
        for (int dx = -1; dx <= 1 && any == 0; ++dx) {
          const int x = tx + dx, y = ty + dy;
          if (x < 0 || y < 0 || x >= tilesX_ || y >= tilesY_) continue;
          any = bright[static_cast<std::size_t>(y) * tilesX_ + x];
        }
      }
      lit_[static_cast<std::size_t>(ty) * tilesX_ + tx] = any;
    }
  }
}

}  // namespace lumavert
