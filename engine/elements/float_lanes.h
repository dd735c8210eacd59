// A few single-precision lanes computed side by side, for per-pixel loops that run the same
// steps for neighbouring pixels. Every operation is the plain IEEE operation on each lane:
// +, -, *, / and the square root correctly rounded, no approximate reciprocal and no fused
// multiply-add (the default x86-64 target has none to contract into), so a lane gives the bits
// the scalar code gives for the same operations in the same order.
//
// Masks hold all ones in a lane that is set, zero elsewhere. Lanes that are not set may hold any
// value (NaN included): results are kept or dropped by Select, never by arithmetic.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumavert {

// Four lanes: the width of the SSE registers every x86-64 processor has.
inline constexpr int kLaneCount = 4;

using FloatLanes = float __attribute__((vector_size(sizeof(float) * kLaneCount)));
using IntLanes = std::int32_t __attribute__((vector_size(sizeof(std::int32_t) * kLaneCount)));
using LaneMask = IntLanes;

static_assert(kLaneCount == 4, "the lane helpers below are written out for four lanes");

inline FloatLanes Broadcast(float x) { return FloatLanes{x, x, x, x}; }
inline IntLanes BroadcastInt(std::int32_t x) { return IntLanes{x, x, x, x}; }

inline FloatLanes Sqrt(FloatLanes x) {
#if defined(__SSE__)
  return __builtin_ia32_sqrtps(x);
#else
  FloatLanes r;
  for (int i = 0; i < kLaneCount; ++i) r[i] = std::sqrt(x[i]);
  return r;
#endif
}

inline FloatLanes Abs(FloatLanes x) {
  return reinterpret_cast<FloatLanes>(reinterpret_cast<IntLanes>(x) & BroadcastInt(0x7fffffff));
}

// a where the mask is set, b elsewhere.
inline FloatLanes Select(LaneMask mask, FloatLanes a, FloatLanes b) {
  return reinterpret_cast<FloatLanes>((mask & reinterpret_cast<IntLanes>(a)) |
                                      (~mask & reinterpret_cast<IntLanes>(b)));
}
inline IntLanes Select(LaneMask mask, IntLanes a, IntLanes b) { return (mask & a) | (~mask & b); }

inline bool Any(LaneMask mask) {
#if defined(__SSE__)
  return __builtin_ia32_movmskps(reinterpret_cast<FloatLanes>(mask)) != 0;
#else
  return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// The conversions of static_cast<int> and static_cast<float>, lane by lane; the caller keeps the
// values to be truncated within the int range.
inline IntLanes Truncate(FloatLanes x) { return __builtin_convertvector(x, IntLanes); }
inline FloatLanes ToFloat(IntLanes x) { return __builtin_convertvector(x, FloatLanes); }

// The real and imaginary parts of one complex number per lane.
struct ComplexLanes {
  FloatLanes re, im;
};

// The operations of std::complex<float> that are taken part by part: the same bits per lane.
inline ComplexLanes operator+(const ComplexLanes& a, const ComplexLanes& b) {
  return {a.re + b.re, a.im + b.im};
}
inline ComplexLanes operator*(FloatLanes s, const ComplexLanes& a) { return {s * a.re, s * a.im}; }
inline ComplexLanes operator*(const ComplexLanes& a, FloatLanes s) { return {a.re * s, a.im * s}; }
inline ComplexLanes operator/(const ComplexLanes& a, FloatLanes s) { return {a.re / s, a.im / s}; }
inline ComplexLanes operator-(const ComplexLanes& a) { return {-a.re, -a.im}; }
// Times (complex_product.h) with the same complex number in every lane.
inline ComplexLanes Times(std::complex<float> c, const ComplexLanes& a) {
  const FloatLanes re = Broadcast(c.real()), im = Broadcast(c.imag());
  return {re * a.re - im * a.im, re * a.im + im * a.re};
}
inline ComplexLanes Select(LaneMask mask, const ComplexLanes& a, const ComplexLanes& b) {
  return {Select(mask, a.re, b.re), Select(mask, a.im, b.im)};
}
inline FloatLanes Norm(const ComplexLanes& a) { return a.re * a.re + a.im * a.im; }

// base[offsets[i]] in lane i, each complex number loaded whole and the parts sorted out in
// registers.
inline ComplexLanes LoadComplexLanes(const std::complex<float>* base, const std::size_t* offsets) {
  using Pair = float __attribute__((vector_size(2 * sizeof(float))));
  Pair v[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&v[i], base + offsets[i], sizeof(Pair));
  const FloatLanes low = __builtin_shufflevector(v[0], v[1], 0, 1, 2, 3);
  const FloatLanes high = __builtin_shufflevector(v[2], v[3], 0, 1, 2, 3);
  return {__builtin_shufflevector(low, high, 0, 2, 4, 6),
          __builtin_shufflevector(low, high, 1, 3, 5, 7)};
}

}  // namespace lumavert
