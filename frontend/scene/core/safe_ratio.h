// Degenerate grids (one row, one column, a profile of coinciding radii) make the builders divide
// by zero. They use this ratio instead, which turns such a step into 0, so the grid collapses
// onto its first point rather than filling with NaN.
#pragma once

namespace lumavert::fe {

inline double SafeRatio(double numerator, double denominator) {
  return denominator != 0.0 ? numerator / denominator : 0.0;
}

}  // namespace lumavert::fe
