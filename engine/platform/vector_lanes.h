// Vector lanes: a few numbers computed side by side in one register (GCC's vector extensions), for
// the kernels that run the same steps for neighbouring pixels, plane waves or rays. The elements'
// per-pixel and per-plane-wave loops and the ray optics' block walk both use them, so they live in
// the platform layer below both. Header only: every line is compiled within the library that
// includes it, with that library's flags.
//
// Conventions:
// - Every operation is the plain IEEE operation on each lane: +, -, *, / and the square root
//   correctly rounded, no approximate reciprocal or root, nothing fused. A lane thus gives the
//   bits the scalar code gives for the same operations in the same order, whatever the width.
//   Compilers fuse products and sums into multiply-adds unless told not to: the libraries that run
//   lanes are built with lumavert_library's BIT_EXACT (no contraction), and a library that starts
//   using them needs it too.
// - Masks (IntLanesOf<V>, integers as wide as the lanes' numbers) hold all ones in a lane that is
//   set and zero elsewhere, as vector comparisons give them. Lanes that are not set may hold any
//   value (NaN included): results are kept or dropped by Select, never by arithmetic.
// - ComplexLanes hold the real and imaginary parts of one complex number per lane. Their operators
//   are those of std::complex taken part by part (the same bits), except the product, which is
//   the textbook (ac - bd) + i(ad + bc) without the recovery of infinities from NaN parts, and
//   Reciprocal, which has no special cases either.
// - Instruction sets: each lane type's helpers, Lanes<V>, are compiled for the first set that
//   holds V in one register: SSE2, which every x86-64 processor has, for four floats and two
//   doubles; AVX for four doubles; AVX2 for eight floats (whose masks are eight integers);
//   AVX-512 for sixteen floats and eight doubles (GCC on x86-64 only: LUMAVERT_WIDE_LANES). A
//   caller runs a wide type only after checking the processor (LanesSupported), from a function
//   of its own compiled for that set (LUMAVERT_TARGET, LUMAVERT_TARGET_BEGIN). The double
//   helpers are always inline, into kernels built for their set; the float helpers are plain
//   inline functions, which GCC takes inline once the templates that call them are inlined into a
//   function of their set. SplitLanes<DoubleLanes4> gives four doubles to code built for SSE2
//   alone, in halves.
// - GCC builds a function template defined once for the default processor, breaking wide vector
//   comparisons and conditionals into single lanes before the code is taken inline where the
//   registers are wide enough. Hence each Lanes<V> is defined under its set's target pragma; the
//   helpers outside Lanes<V> (Abs, Select, the conversions, the complex arithmetic) use no
//   instruction of a particular set and no comparison, and serve every width in every set; and a
//   kernel that compares wide lanes is compiled for their set, included inside a namespace of its
//   own under a target pragma or instantiated explicitly there.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "engine/platform/complex_product.h"
#include "engine/platform/processor_features.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define LUMAVERT_WIDE_LANES 1
#else
#define LUMAVERT_WIDE_LANES 0
#endif

// The instruction sets kernels are built for, each as the string GCC's target attribute takes;
// InstructionSet below names the same sets for the processor check. Code for a set is a function
// marked LUMAVERT_TARGET(set), or lies between LUMAVERT_TARGET_BEGIN(set) and LUMAVERT_TARGET_END,
// and runs only where LanesSupported says the processor has the set. The sets beyond AVX are built
// with LUMAVERT_WIDE_LANES only. Each kernel keeps the set it was tuned with: a longer string can
// change the instructions GCC picks (with AVX-512VL it re-encodes the narrower operations), so the
// sets are not merged. The AVX-512 sets bring fused multiply-adds, which the kernels never get:
// their libraries are built without contraction (BIT_EXACT).
#define LUMAVERT_SET_AVX "avx"                         // four doubles
#define LUMAVERT_SET_AVX2 "avx2"                       // eight floats and their integer masks
#define LUMAVERT_SET_AVX512F "avx512f"                 // eight doubles
#define LUMAVERT_SET_AVX512F_DQ "avx512f,avx512dq"     // eight doubles with AVX-512DQ's conversions
#define LUMAVERT_SET_AVX512VL "avx2,avx512f,avx512vl"  // eight floats in AVX-512's 32 registers
#define LUMAVERT_SET_AVX512VL_DQ "avx2,avx512f,avx512vl,avx512dq"  // sixteen floats
// The compiler's own loops in whole AVX-512 registers.
#define LUMAVERT_SET_AVX512_WIDE "avx2,avx512f,avx512vl,avx512dq,avx512bw,prefer-vector-width=512"

#define LUMAVERT_TARGET(SET) [[gnu::target(SET)]]
#define LUMAVERT_PRAGMA(TEXT) _Pragma(#TEXT)
#define LUMAVERT_TARGET_BEGIN(SET) _Pragma("GCC push_options") LUMAVERT_PRAGMA(GCC target(SET))
#define LUMAVERT_TARGET_END _Pragma("GCC pop_options")

namespace lumavert {

using FloatLanes4 = float __attribute__((vector_size(4 * sizeof(float))));
using IntLanes4 = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
using FloatLanes8 = float __attribute__((vector_size(8 * sizeof(float))));
using IntLanes8 = std::int32_t __attribute__((vector_size(8 * sizeof(std::int32_t))));
using FloatLanes16 = float __attribute__((vector_size(16 * sizeof(float))));
using IntLanes16 = std::int32_t __attribute__((vector_size(16 * sizeof(std::int32_t))));
// The doubles' masks are of long long, the integers GCC's x86 mask builtins take.
using DoubleLanes2 = double __attribute__((vector_size(2 * sizeof(double))));
using Int64Lanes2 = long long __attribute__((vector_size(2 * sizeof(long long))));
using DoubleLanes4 = double __attribute__((vector_size(4 * sizeof(double))));
using Int64Lanes4 = long long __attribute__((vector_size(4 * sizeof(long long))));
using DoubleLanes8 = double __attribute__((vector_size(8 * sizeof(double))));
using Int64Lanes8 = long long __attribute__((vector_size(8 * sizeof(long long))));

// The number type, the mask type (and its integers) and the count of each lane type.
template <class S, class I, class IS, int kLanes>
struct LaneTraitsOf {
  using Scalar = S;
  using Int = I;
  using IntScalar = IS;
  static constexpr int kCount = kLanes;
};
template <class V>
struct LaneTraits;
template <>
struct LaneTraits<FloatLanes4> : LaneTraitsOf<float, IntLanes4, std::int32_t, 4> {};
template <>
struct LaneTraits<FloatLanes8> : LaneTraitsOf<float, IntLanes8, std::int32_t, 8> {};
template <>
struct LaneTraits<FloatLanes16> : LaneTraitsOf<float, IntLanes16, std::int32_t, 16> {};
template <>
struct LaneTraits<DoubleLanes2> : LaneTraitsOf<double, Int64Lanes2, long long, 2> {};
template <>
struct LaneTraits<DoubleLanes4> : LaneTraitsOf<double, Int64Lanes4, long long, 4> {};
template <>
struct LaneTraits<DoubleLanes8> : LaneTraitsOf<double, Int64Lanes8, long long, 8> {};

template <class V>
using IntLanesOf = typename LaneTraits<V>::Int;
template <class V>
using ScalarOf = typename LaneTraits<V>::Scalar;

// The double lanes of a width, for code written once for several widths.
template <int W>
struct DoubleLanesOfWidth;
template <>
struct DoubleLanesOfWidth<2> {
  using Type = DoubleLanes2;
};
template <>
struct DoubleLanesOfWidth<4> {
  using Type = DoubleLanes4;
};
template <>
struct DoubleLanesOfWidth<8> {
  using Type = DoubleLanes8;
};
template <int W>
using DoubleLanesOf = typename DoubleLanesOfWidth<W>::Type;

// The real and imaginary parts of one complex number per lane.
template <class V>
struct ComplexLanes {
  V re, im;
};

// The helpers of each lane type, with LaneTraits' names: Broadcast (x in every lane),
// BroadcastInt, Load and Store (whole lanes from and to memory that need not be aligned), Sqrt,
// Any (whether a lane of a mask is set); for the four doubles also Widen and Narrow
// (static_cast<double> of four floats and static_cast<float> of four doubles, in one instruction
// each where GCC's generic conversion would take halves); for the float lanes also Gather
// (base[offsets[i]] in lane i, each complex number loaded whole and its parts sorted out in
// registers) and GatherPairs (two neighbouring complex numbers per lane in one load).
// Broadcast, BroadcastInt, Load and Store of V, written into each specialization so that they are
// compiled for its instruction set; `...` is x once per lane.
#define LUMAVERT_LANE_MEMORY(ATTRIBUTES, V, ...)                               \
  ATTRIBUTES static V Broadcast(Scalar x) { return V{__VA_ARGS__}; }           \
  ATTRIBUTES static Int BroadcastInt(IntScalar x) { return Int{__VA_ARGS__}; } \
  ATTRIBUTES static V Load(const Scalar* from) {                               \
    V v;                                                                       \
    std::memcpy(&v, from, sizeof v);                                           \
    return v;                                                                  \
  }                                                                            \
  ATTRIBUTES static void Store(Scalar* to, V v) { std::memcpy(to, &v, sizeof v); }

// Lane by lane, where the vector instructions below are missing.
template <class V>
V SqrtByLane(V x) {
  for (int i = 0; i < LaneTraits<V>::kCount; ++i) x[i] = std::sqrt(x[i]);
  return x;
}
template <class I>
bool AnyByLane(I mask) {
  bool any = false;
  for (std::size_t i = 0; i < sizeof mask / sizeof mask[0]; ++i) any |= mask[i] != 0;
  return any;
}

template <class V>
struct Lanes;

template <>
struct Lanes<FloatLanes4> : LaneTraits<FloatLanes4> {
  LUMAVERT_LANE_MEMORY(, FloatLanes4, x, x, x, x)
  static FloatLanes4 Sqrt(FloatLanes4 x) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(x);
#else
    return SqrtByLane(x);
#endif
  }
  static bool Any(IntLanes4 mask) {
#if defined(__SSE__)
    return __builtin_ia32_movmskps(reinterpret_cast<FloatLanes4>(mask)) != 0;
#else
    return AnyByLane(mask);
#endif
  }
  static ComplexLanes<FloatLanes4> Gather(const std::complex<float>* base,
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
  static void GatherPairs(const std::complex<float>* base, const std::int32_t* offsets,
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

template <>
struct Lanes<DoubleLanes2> : LaneTraits<DoubleLanes2> {
  LUMAVERT_LANE_MEMORY([[gnu::always_inline]], DoubleLanes2, x, x)
  [[gnu::always_inline]] static DoubleLanes2 Sqrt(DoubleLanes2 x) {
#if defined(__SSE2__)
    return __builtin_ia32_sqrtpd(x);
#else
    return SqrtByLane(x);
#endif
  }
  [[gnu::always_inline]] static bool Any(Int64Lanes2 mask) {
#if defined(__SSE2__)
    return __builtin_ia32_movmskpd(reinterpret_cast<DoubleLanes2>(mask)) != 0;
#else
    return AnyByLane(mask);
#endif
  }
};

// Four doubles in two halves, for code compiled for SSE2 alone (on other processors lane by lane).
template <class V>
struct SplitLanes;
template <>
struct SplitLanes<DoubleLanes4> : LaneTraits<DoubleLanes4> {
  LUMAVERT_LANE_MEMORY([[gnu::always_inline]], DoubleLanes4, x, x, x, x)
  [[gnu::always_inline]] static DoubleLanes4 Widen(FloatLanes4 x) {
    return __builtin_convertvector(x, DoubleLanes4);
  }
  [[gnu::always_inline]] static FloatLanes4 Narrow(DoubleLanes4 x) {
    return __builtin_convertvector(x, FloatLanes4);
  }
  [[gnu::always_inline]] static DoubleLanes4 Sqrt(DoubleLanes4 x) {
    using Half = Lanes<DoubleLanes2>;
    const DoubleLanes2 low = Half::Sqrt(__builtin_shufflevector(x, x, 0, 1));
    const DoubleLanes2 high = Half::Sqrt(__builtin_shufflevector(x, x, 2, 3));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3);
  }
  [[gnu::always_inline]] static bool Any(Int64Lanes4 mask) {
    using Half = Lanes<DoubleLanes2>;
    return Half::Any(__builtin_shufflevector(mask, mask, 0, 1) |
                     __builtin_shufflevector(mask, mask, 2, 3));
  }
};

#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX)
template <>
struct Lanes<DoubleLanes4> : LaneTraits<DoubleLanes4> {
  LUMAVERT_LANE_MEMORY([[gnu::always_inline]], DoubleLanes4, x, x, x, x)
  [[gnu::always_inline]] static DoubleLanes4 Widen(FloatLanes4 x) {
    return __builtin_ia32_cvtps2pd256(x);
  }
  [[gnu::always_inline]] static FloatLanes4 Narrow(DoubleLanes4 x) {
    return __builtin_ia32_cvtpd2ps256(x);
  }
  [[gnu::always_inline]] static DoubleLanes4 Sqrt(DoubleLanes4 x) {
    return __builtin_ia32_sqrtpd256(x);
  }
  [[gnu::always_inline]] static bool Any(Int64Lanes4 mask) {
    return __builtin_ia32_movmskpd256(reinterpret_cast<DoubleLanes4>(mask)) != 0;
  }
};

// Eight floats with AVX alone, for the passes over complex samples, which need no AVX2 (the
// integer lanes of the masks and gathers of Lanes<FloatLanes8>): a store, two halves joined, and
// the real or the imaginary parts duplicated.
struct AvxFloats8 {
  [[gnu::always_inline]] static void Store(float* to, FloatLanes8 x) {
    __builtin_ia32_storeups256(to, x);
  }
  // low in lanes 0-3 and high in lanes 4-7, by inserting high over low, which GCC's generic join
  // would first zero-extend.
  [[gnu::always_inline]] static FloatLanes8 Join(FloatLanes4 low, FloatLanes4 high) {
    return __builtin_ia32_vinsertf128_ps256(__builtin_ia32_ps256_ps(low), high, 1);
  }
  // Lanes (0, 0, 2, 2, ...) and (1, 1, 3, 3, ...) of x: with the parts of complex numbers in
  // memory order, each real or each imaginary part twice. The duplicating moves run on more ports
  // of newer processors than the general permutes GCC would choose.
  [[gnu::always_inline]] static FloatLanes8 DuplicateEven(FloatLanes8 x) {
    return __builtin_ia32_movsldup256(x);
  }
  [[gnu::always_inline]] static FloatLanes8 DuplicateOdd(FloatLanes8 x) {
    return __builtin_ia32_movshdup256(x);
  }
};
LUMAVERT_TARGET_END

LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX2)
template <>
struct Lanes<FloatLanes8> : LaneTraits<FloatLanes8> {
  LUMAVERT_LANE_MEMORY(, FloatLanes8, x, x, x, x, x, x, x, x)
  static FloatLanes8 Sqrt(FloatLanes8 x) { return __builtin_ia32_sqrtps256(x); }
  static bool Any(IntLanes8 mask) {
    return __builtin_ia32_movmskps256(reinterpret_cast<FloatLanes8>(mask)) != 0;
  }
  static ComplexLanes<FloatLanes8> Gather(const std::complex<float>* base,
                                          const std::size_t* offsets) {
    const ComplexLanes<FloatLanes4> low = Lanes<FloatLanes4>::Gather(base, offsets);
    const ComplexLanes<FloatLanes4> high = Lanes<FloatLanes4>::Gather(base, offsets + 4);
    return {__builtin_shufflevector(low.re, high.re, 0, 1, 2, 3, 4, 5, 6, 7),
            __builtin_shufflevector(low.im, high.im, 0, 1, 2, 3, 4, 5, 6, 7)};
  }
  static void GatherPairs(const std::complex<float>* base, const std::int32_t* offsets,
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
LUMAVERT_TARGET_END

// Rounding 4 in the AVX-512 square roots: the current mode, as the scalar square root uses.
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX512F)
template <>
struct Lanes<DoubleLanes8> : LaneTraits<DoubleLanes8> {
  LUMAVERT_LANE_MEMORY([[gnu::always_inline]], DoubleLanes8, x, x, x, x, x, x, x, x)
  [[gnu::always_inline]] static DoubleLanes8 Sqrt(DoubleLanes8 x) {
    return __builtin_ia32_sqrtpd512_mask(x, x, static_cast<unsigned char>(0xff), 4);
  }
  [[gnu::always_inline]] static bool Any(Int64Lanes8 mask) {
    return __builtin_ia32_ptestmq512(mask, mask, 0xff) != 0;
  }
};
LUMAVERT_TARGET_END

LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX512VL_DQ)
template <>
struct Lanes<FloatLanes16> : LaneTraits<FloatLanes16> {
  LUMAVERT_LANE_MEMORY(, FloatLanes16, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x)
  static FloatLanes16 Sqrt(FloatLanes16 x) {
    return __builtin_ia32_sqrtps512_mask(x, x, static_cast<unsigned short>(0xffff), 4);
  }
  static bool Any(IntLanes16 mask) { return __builtin_ia32_ptestmd512(mask, mask, 0xffff) != 0; }
  static ComplexLanes<FloatLanes16> Gather(const std::complex<float>* base,
                                           const std::size_t* offsets) {
    return Join(Lanes<FloatLanes8>::Gather(base, offsets),
                Lanes<FloatLanes8>::Gather(base, offsets + 8));
  }
  static void GatherPairs(const std::complex<float>* base, const std::int32_t* offsets,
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
LUMAVERT_TARGET_END
#else
// Without the target pragma the four doubles stay in halves.
template <>
struct Lanes<DoubleLanes4> : SplitLanes<DoubleLanes4> {};
#endif

// The sets of the LUMAVERT_SET_ strings, in their order.
enum class InstructionSet {
  kAvx,
  kAvx2,
  kAvx512F,
  kAvx512FDq,
  kAvx512Vl,
  kAvx512VlDq,
  kAvx512Wide
};

// Whether this processor runs code built for the set: it has every feature the set names (and the
// system saves their registers). False for the sets beyond AVX where they are not built. The
// dispatch of every kernel asks this, once per set.
inline bool LanesSupported(InstructionSet set) {
  using F = ProcessorFeature;
  static const auto supported = [] {
    const auto has = [](std::initializer_list<F> features) {
      bool all = true;
      for (const F feature : features) all = all && ProcessorSupports(feature);
      return all;
    };
    constexpr bool kWide = LUMAVERT_WIDE_LANES;
    return std::array<bool, 7>{
        has({F::kAvx}),
        kWide && has({F::kAvx2}),
        kWide && has({F::kAvx512F}),
        kWide && has({F::kAvx512F, F::kAvx512Dq}),
        kWide && has({F::kAvx2, F::kAvx512F, F::kAvx512Vl}),
        kWide && has({F::kAvx2, F::kAvx512F, F::kAvx512Vl, F::kAvx512Dq}),
        kWide && has({F::kAvx2, F::kAvx512F, F::kAvx512Vl, F::kAvx512Dq, F::kAvx512Bw})};
  }();
  return supported[static_cast<std::size_t>(set)];
}

// |x|: the sign bit cleared.
template <class V>
V Abs(V x) {
  using I = IntLanesOf<V>;
  const I magnitude = I{} + std::numeric_limits<typename LaneTraits<V>::IntScalar>::max();
  return reinterpret_cast<V>(reinterpret_cast<I>(x) & magnitude);
}

// a where the mask is set, b elsewhere.
template <class V>
V Select(IntLanesOf<V> mask, V a, V b) {
  using I = IntLanesOf<V>;
  return reinterpret_cast<V>((mask & reinterpret_cast<I>(a)) | (~mask & reinterpret_cast<I>(b)));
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

template <class V>
ComplexLanes<V> operator+(const ComplexLanes<V>& a, const ComplexLanes<V>& b) {
  return {a.re + b.re, a.im + b.im};
}
template <class V>
ComplexLanes<V> operator-(const ComplexLanes<V>& a, const ComplexLanes<V>& b) {
  return {a.re - b.re, a.im - b.im};
}
template <class V>
ComplexLanes<V> operator*(const ComplexLanes<V>& a, const ComplexLanes<V>& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// A real number per lane times a complex one: only the products it needs.
template <class V>
ComplexLanes<V> operator*(V s, const ComplexLanes<V>& a) {
  return {s * a.re, s * a.im};
}
template <class V>
ComplexLanes<V> operator*(const ComplexLanes<V>& a, V s) {
  return {a.re * s, a.im * s};
}
template <class V>
ComplexLanes<V> operator/(const ComplexLanes<V>& a, V s) {
  return {a.re / s, a.im / s};
}
template <class V>
ComplexLanes<V> operator-(const ComplexLanes<V>& a) {
  return {-a.re, -a.im};
}
// x - a and a + x for a real x, as std::complex forms them: (x - a.re, -a.im), (a.re + x, a.im).
template <class V>
ComplexLanes<V> operator-(ScalarOf<V> x, const ComplexLanes<V>& a) {
  return {x - a.re, -a.im};
}
template <class V>
ComplexLanes<V> operator+(const ComplexLanes<V>& a, ScalarOf<V> x) {
  return {a.re + x, a.im};
}
// The product with the same complex number c in every lane (the lanes' form of Times).
template <class V>
ComplexLanes<V> Times(std::complex<ScalarOf<V>> c, const ComplexLanes<V>& a) {
  const V re = Lanes<V>::Broadcast(c.real()), im = Lanes<V>::Broadcast(c.imag());
  return {re * a.re - im * a.im, re * a.im + im * a.re};
}
template <class V>
ComplexLanes<V> Select(IntLanesOf<V> mask, const ComplexLanes<V>& a, const ComplexLanes<V>& b) {
  return {Select<V>(mask, a.re, b.re), Select<V>(mask, a.im, b.im)};
}
// |a|^2.
template <class V>
V Norm(const ComplexLanes<V>& a) {
  return a.re * a.re + a.im * a.im;
}
// 1 / b as conj(b) / |b|^2, without the special cases for infinite and NaN parts that the
// library's division makes (a call per quotient): the caller keeps |b| away from 0 and overflow.
template <class V>
ComplexLanes<V> Reciprocal(const ComplexLanes<V>& b) {
  const V scale = ScalarOf<V>(1) / Norm(b);
  return {b.re * scale, -b.im * scale};
}
// Lane i as a std::complex, and lane i set from one.
template <class V>
std::complex<ScalarOf<V>> LaneOf(const ComplexLanes<V>& z, int i) {
  return {z.re[i], z.im[i]};
}
template <class V>
void SetLane(ComplexLanes<V>& z, int i, std::complex<ScalarOf<V>> v) {
  z.re[i] = v.real();
  z.im[i] = v.imag();
}

#undef LUMAVERT_LANE_MEMORY

}  // namespace lumavert
