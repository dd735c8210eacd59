// A few single-precision lanes computed side by side, for per-pixel loops that run the same
// steps for neighbouring pixels. Every operation is the plain IEEE operation on each lane:
// +, -, *, / and the square root correctly rounded, no approximate reciprocal and no fused
// multiply-add (neither target below has one to contract into), so a lane gives the bits the
// scalar code gives for the same operations in the same order.
//
// Two widths: four lanes, the SSE registers every x86-64 processor has, and eight lanes for
// processors with AVX2, whose helpers are compiled for it (GCC on x86-64 only, see
// LUMAVERT_WIDE_LANES); a caller runs its eight-lane code only after
// WideLanesSupported(), from a function of its own compiled for AVX2 that takes the helpers
// inline. Lanes<F> gathers what differs between the widths; the rest is written once.
//
// Masks hold all ones in a lane that is set, zero elsewhere. Lanes that are not set may hold any
// value (NaN included): results are kept or dropped by Select, never by arithmetic.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/platform/processor_features.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define LUMAVERT_WIDE_LANES 1
#else
#define LUMAVERT_WIDE_LANES 0
#endif

namespace lumavert {

using FloatLanes4 = float __attribute__((vector_size(4 * sizeof(float))));
using IntLanes4 = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
using FloatLanes8 = float __attribute__((vector_size(8 * sizeof(float))));
using IntLanes8 = std::int32_t __attribute__((vector_size(8 * sizeof(std::int32_t))));

// The real and imaginary parts of one complex number per lane.
template <class F>
struct ComplexLanes {
  F re, im;
};

// What differs between the widths: Int (the lanes' integers and masks), kCount, Broadcast,
// BroadcastInt, Sqrt, Any (a mask with a lane set), Load (base[offsets[i]] in lane i, each
// complex number loaded whole and its parts sorted out in registers) and LoadPairs (two
// neighbouring complex numbers per lane in one load).
template <class F>
struct Lanes;

template <>
struct Lanes<FloatLanes4> {
  using Int = IntLanes4;
  static constexpr int kCount = 4;

  static FloatLanes4 Broadcast(float x) { return FloatLanes4{x, x, x, x}; }
  static IntLanes4 BroadcastInt(std::int32_t x) { return IntLanes4{x, x, x, x}; }
  static FloatLanes4 Sqrt(FloatLanes4 x) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(x);
#else
    for (int i = 0; i < kCount; ++i) x[i] = std::sqrt(x[i]);
    return x;
#endif
  }
  static bool Any(IntLanes4 mask) {
#if defined(__SSE__)
    return __builtin_ia32_movmskps(reinterpret_cast<FloatLanes4>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
  }
  static ComplexLanes<FloatLanes4> Load(const std::complex<float>* base,
                                        const std::size_t* offsets) {
    using Pair = float __attribute__((vector_size(2 * sizeof(float))));
    Pair v[4];
    for (int i = 0; i < 4; ++i) std::memcpy(&v[i], base + offsets[i], sizeof(Pair));
    const FloatLanes4 low = __builtin_shufflevector(v[0], v[1], 0, 1, 2, 3);
    const FloatLanes4 high = __builtin_shufflevector(v[2], v[3], 0, 1, 2, 3);
    return {__builtin_shufflevector(low, high, 0, 2, 4, 6),
            __builtin_shufflevector(low, high, 1, 3, 5, 7)};
  }
  // base[offsets[i]] in lane i of `first` and base[offsets[i] + 1] in lane i of `second`: each
  // pair loaded whole and sorted out in registers.
  static void LoadPairs(const std::complex<float>* base, const std::int32_t* offsets,
                        ComplexLanes<FloatLanes4>& first, ComplexLanes<FloatLanes4>& second) {
    FloatLanes4 q[4];
    for (int i = 0; i < 4; ++i) std::memcpy(&q[i], base + offsets[i], sizeof(FloatLanes4));
    const FloatLanes4 t0 = __builtin_shufflevector(q[0], q[1], 0, 4, 1, 5);
    const FloatLanes4 t1 = __builtin_shufflevector(q[0], q[1], 2, 6, 3, 7);
    const FloatLanes4 t2 = __builtin_shufflevector(q[2], q[3], 0, 4, 1, 5);
    const FloatLanes4 t3 = __builtin_shufflevector(q[2], q[3], 2, 6, 3, 7);
    first = {__builtin_shufflevector(t0, t2, 0, 1, 4, 5),
             __builtin_shufflevector(t0, t2, 2, 3, 6, 7)};
    second = {__builtin_shufflevector(t1, t3, 0, 1, 4, 5),
              __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
  }
};

#if LUMAVERT_WIDE_LANES
// Eight-lane vectors passed between functions compiled for AVX2 only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#pragma GCC push_options
#pragma GCC target("avx2")
template <>
struct Lanes<FloatLanes8> {
  using Int = IntLanes8;
  static constexpr int kCount = 8;

  static FloatLanes8 Broadcast(float x) { return FloatLanes8{x, x, x, x, x, x, x, x}; }
  static IntLanes8 BroadcastInt(std::int32_t x) { return IntLanes8{x, x, x, x, x, x, x, x}; }
  static FloatLanes8 Sqrt(FloatLanes8 x) { return __builtin_ia32_sqrtps256(x); }
  static bool Any(IntLanes8 mask) {
    return __builtin_ia32_movmskps256(reinterpret_cast<FloatLanes8>(mask)) != 0;
  }
  static ComplexLanes<FloatLanes8> Load(const std::complex<float>* base,
                                        const std::size_t* offsets) {
    const ComplexLanes<FloatLanes4> low = Lanes<FloatLanes4>::Load(base, offsets);
    const ComplexLanes<FloatLanes4> high = Lanes<FloatLanes4>::Load(base, offsets + 4);
    return {__builtin_shufflevector(low.re, high.re, 0, 1, 2, 3, 4, 5, 6, 7),
            __builtin_shufflevector(low.im, high.im, 0, 1, 2, 3, 4, 5, 6, 7)};
  }
  static void LoadPairs(const std::complex<float>* base, const std::int32_t* offsets,
                        ComplexLanes<FloatLanes8>& first, ComplexLanes<FloatLanes8>& second) {
    // Lane i in the low half and lane i + 4 in the high half of q[i], sorted half by half.
    FloatLanes8 q[4];
    for (int i = 0; i < 4; ++i) {
      FloatLanes4 low, high;
      std::memcpy(&low, base + offsets[i], sizeof low);
      std::memcpy(&high, base + offsets[i + 4], sizeof high);
      q[i] = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    const FloatLanes8 t0 = __builtin_shufflevector(q[0], q[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const FloatLanes8 t1 = __builtin_shufflevector(q[0], q[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const FloatLanes8 t2 = __builtin_shufflevector(q[2], q[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const FloatLanes8 t3 = __builtin_shufflevector(q[2], q[3], 2, 10, 3, 11, 6, 14, 7, 15);
    first = {__builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13),
             __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15)};
    second = {__builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13),
              __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15)};
  }
};
#pragma GCC pop_options

// Sixteen lanes in AVX-512's registers, for processors that run them at full width: passed
// between functions compiled for AVX-512 only.
using FloatLanes16 = float __attribute__((vector_size(16 * sizeof(float))));
using IntLanes16 = std::int32_t __attribute__((vector_size(16 * sizeof(std::int32_t))));
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,avx512dq")
template <>
struct Lanes<FloatLanes16> {
  using Int = IntLanes16;
  static constexpr int kCount = 16;

  static FloatLanes16 Broadcast(float x) {
    return FloatLanes16{x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x};
  }
  static IntLanes16 BroadcastInt(std::int32_t x) {
    return IntLanes16{x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x};
  }
  static FloatLanes16 Sqrt(FloatLanes16 x) {
    // Rounding 4: the current mode, as the scalar square root uses.
    return __builtin_ia32_sqrtps512_mask(x, x, static_cast<unsigned short>(0xffff), 4);
  }
  static bool Any(IntLanes16 mask) { return __builtin_ia32_ptestmd512(mask, mask, 0xffff) != 0; }
  static ComplexLanes<FloatLanes16> Load(const std::complex<float>* base,
                                         const std::size_t* offsets) {
    return Join(Lanes<FloatLanes8>::Load(base, offsets),
                Lanes<FloatLanes8>::Load(base, offsets + 8));
  }
  static void LoadPairs(const std::complex<float>* base, const std::int32_t* offsets,
                        ComplexLanes<FloatLanes16>& first, ComplexLanes<FloatLanes16>& second) {
    // Lane i + 4 b in block b (four floats) of q[i], then each block transposed across the four
    // registers, as the eight-lane form does half by half.
    FloatLanes16 q[4];
    for (int i = 0; i < 4; ++i) {
      FloatLanes4 part[4];
      for (int b = 0; b < 4; ++b) std::memcpy(&part[b], base + offsets[i + 4 * b], sizeof part[b]);
      const FloatLanes8 low = __builtin_shufflevector(part[0], part[1], 0, 1, 2, 3, 4, 5, 6, 7);
      const FloatLanes8 high = __builtin_shufflevector(part[2], part[3], 0, 1, 2, 3, 4, 5, 6, 7);
      q[i] =
          __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    const FloatLanes16 t0 = __builtin_shufflevector(q[0], q[1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24,
                                                    9, 25, 12, 28, 13, 29);
    const FloatLanes16 t1 = __builtin_shufflevector(q[0], q[1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26,
                                                    11, 27, 14, 30, 15, 31);
    const FloatLanes16 t2 = __builtin_shufflevector(q[2], q[3], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24,
                                                    9, 25, 12, 28, 13, 29);
    const FloatLanes16 t3 = __builtin_shufflevector(q[2], q[3], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26,
                                                    11, 27, 14, 30, 15, 31);
    first = {
        __builtin_shufflevector(t0, t2, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29),
        __builtin_shufflevector(t0, t2, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30,
                                31)};
    second = {
        __builtin_shufflevector(t1, t3, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29),
        __builtin_shufflevector(t1, t3, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30,
                                31)};
  }

 private:
  static ComplexLanes<FloatLanes16> Join(const ComplexLanes<FloatLanes8>& low,
                                         const ComplexLanes<FloatLanes8>& high) {
    return {__builtin_shufflevector(low.re, high.re, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                    14, 15),
            __builtin_shufflevector(low.im, high.im, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                    14, 15)};
  }
};
#pragma GCC pop_options
#pragma GCC diagnostic pop
#endif

// Whether this processor runs the eight-lane helpers.
inline bool WideLanesSupported() {
#if LUMAVERT_WIDE_LANES
  static const bool supported = ProcessorSupports(ProcessorFeature::kAvx2);
  return supported;
#else
  return false;
#endif
}

template <class F>
using IntLanesOf = typename Lanes<F>::Int;

#if LUMAVERT_WIDE_LANES
// The helpers below take eight-lane vectors only inline into functions compiled for AVX2.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

template <class F>
F Abs(F x) {
  using I = IntLanesOf<F>;
  return reinterpret_cast<F>(reinterpret_cast<I>(x) & Lanes<F>::BroadcastInt(0x7fffffff));
}

// a where the mask is set, b elsewhere.
template <class F>
F Select(IntLanesOf<F> mask, F a, F b) {
  using I = IntLanesOf<F>;
  return reinterpret_cast<F>((mask & reinterpret_cast<I>(a)) | (~mask & reinterpret_cast<I>(b)));
}
template <class I>
I SelectInt(I mask, I a, I b) {
  return (mask & a) | (~mask & b);
}

// The conversions of static_cast<int> and static_cast<float>, lane by lane; the caller keeps the
// values to be truncated within the int range.
template <class F>
IntLanesOf<F> Truncate(F x) {
  return __builtin_convertvector(x, IntLanesOf<F>);
}
template <class F>
F ToFloat(IntLanesOf<F> x) {
  return __builtin_convertvector(x, F);
}

// The operations of std::complex<float> that are taken part by part: the same bits per lane.
template <class F>
ComplexLanes<F> operator+(const ComplexLanes<F>& a, const ComplexLanes<F>& b) {
  return {a.re + b.re, a.im + b.im};
}
template <class F>
ComplexLanes<F> operator*(F s, const ComplexLanes<F>& a) {
  return {s * a.re, s * a.im};
}
template <class F>
ComplexLanes<F> operator*(const ComplexLanes<F>& a, F s) {
  return {a.re * s, a.im * s};
}
template <class F>
ComplexLanes<F> operator/(const ComplexLanes<F>& a, F s) {
  return {a.re / s, a.im / s};
}
template <class F>
ComplexLanes<F> operator-(const ComplexLanes<F>& a) {
  return {-a.re, -a.im};
}
// Times (complex_product.h) with the same complex number in every lane.
template <class F>
ComplexLanes<F> Times(std::complex<float> c, const ComplexLanes<F>& a) {
  const F re = Lanes<F>::Broadcast(c.real()), im = Lanes<F>::Broadcast(c.imag());
  return {re * a.re - im * a.im, re * a.im + im * a.re};
}
template <class F>
ComplexLanes<F> Select(IntLanesOf<F> mask, const ComplexLanes<F>& a, const ComplexLanes<F>& b) {
  return {Select<F>(mask, a.re, b.re), Select<F>(mask, a.im, b.im)};
}
template <class F>
F Norm(const ComplexLanes<F>& a) {
  return a.re * a.re + a.im * a.im;
}

#if LUMAVERT_WIDE_LANES
#pragma GCC diagnostic pop
#endif

}  // namespace lumavert
