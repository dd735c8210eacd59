// For the tests that compare samples of a spectrum bit for bit: a float's bits, and arrays filled
// with reproducible noise, so that every pixel a sample reads counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/engine_arrays.h"

namespace lumavert::testing {

inline std::uint32_t Bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Whether two complex samples hold the same bits.
inline bool SameBits(Complex a, Complex b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Allocates `a` and fills it with parts in [-0.5, 0.5) from a linear congruential sequence.
inline void FillWithNoise(ComplexArray& a, int rows, int cols, std::uint32_t seed) {
  ASSERT_TRUE(a.Allocate(rows, cols));
  for (std::size_t i = 0; i < a.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float re = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    seed = seed * 1664525u + 1013904223u;
    a.data()[i] = {re, static_cast<float>(seed >> 8) / 16777216.0f - 0.5f};
  }
}

}  // namespace lumavert::testing
