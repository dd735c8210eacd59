/*
 * Checks vector lane types against plain scalar arithmetic, mostly bit for bit. The same small
 * helpers are built once for each instruction set, and a table of function pointers lets one set
 * of parameterized tests run through the lane types, skipping those the processor cannot execute.
 * Another table compares the run-time query for instruction sets with the features that each
 * target string names. The remaining tests cover absolute value, selection and complex arithmetic
 * on lanes.
 */
#include "engine/platform/vector_lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// The checks below, built for each instruction set in a namespace of their own, as the kernels
// that use the lanes are.
#define LUMAVERT_LANE_CHECKS                                \
  template <class L, class S>                               \
  void SqrtEach(const S* in, S* out) {                      \
    L::Store(out, L::Sqrt(L::Load(in)));                    \
  }                                                         \
  template <class L>                                        \
  bool AnyAt(int lane) {                                    \
    typename L::Int mask = L::BroadcastInt(0);              \
    if (lane >= 0) mask[lane] = -1;                         \
    return L::Any(mask);                                    \
  }                                                         \
  template <class L, class S>                               \
  void BroadcastTo(S x, S* out) {                           \
    L::Store(out, L::Broadcast(x));                         \
  }                                                         \
  template <class L>                                        \
  void WidenEach(const float* in, double* out) {            \
    L::Store(out, L::Widen(Lanes<FloatLanes4>::Load(in)));  \
  }                                                         \
  template <class L>                                        \
  void NarrowEach(const double* in, float* out) {           \
    Lanes<FloatLanes4>::Store(out, L::Narrow(L::Load(in))); \
  }

namespace base {
// Expanded outside a target region, so these helpers need nothing beyond what the whole file is
// built for. In each expansion the helpers take and return only pointers and scalars, so code
// built without the wide instructions can call them.
LUMAVERT_LANE_CHECKS
}  // namespace base
#if LUMAVERT_WIDE_LANES
// The region has to enclose the whole expansion and be closed before the next set begins. Each set
// needs a namespace of its own, because a second expansion in the same one would define the same
// templates again.
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX)
namespace avx {
LUMAVERT_LANE_CHECKS
}  // namespace avx
LUMAVERT_TARGET_END
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX2)
namespace avx2 {
LUMAVERT_LANE_CHECKS
}  // namespace avx2
LUMAVERT_TARGET_END
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX512VL_DQ)
namespace avx512 {
LUMAVERT_LANE_CHECKS
}  // namespace avx512
LUMAVERT_TARGET_END
#endif
#undef LUMAVERT_LANE_CHECKS

bool Always() { return true; }
#if LUMAVERT_WIDE_LANES
// Wraps the query in a function without arguments, so that its address fits the same table field
// as Always.
bool HasAvx() { return LanesSupported(InstructionSet::kAvx); }
bool HasAvx2() { return LanesSupported(InstructionSet::kAvx2); }
bool HasAvx512() { return LanesSupported(InstructionSet::kAvx512VlDq); }
#endif

// One lane type with the helpers of one instruction set.
struct LaneSet {
  std::string name;
  // The number of lanes, which is also the size the tests give their buffers: a helper writes this
  // many values.
  int count;
  bool (*supported)();
  // In this and the other float and double helpers a null pointer means that the lane type has no
  // elements of that kind. The tests check for null before they call.
  void (*sqrtFloats)(const float*, float*);
  void (*sqrtDoubles)(const double*, double*);
  bool (*anyAt)(int);
  void (*broadcastFloat)(float, float*);
  void (*broadcastDouble)(double, double*);
  // Four floats to doubles and back, for the four double lanes.
  void (*widen)(const float*, double*) = nullptr;
  void (*narrow)(const double*, float*) = nullptr;
};

// Only takes addresses, so the table can be built on any processor. The wide helpers run later,
// after SetUp has asked `supported`.
std::vector<LaneSet> Sets() {
  // Float4 and Double2 have no conversions and keep the null defaults. Double4InHalves gives four
  // double lanes without AVX and so comes from the base helpers, which lets the conversions be
  // tested on any processor.
  std::vector<LaneSet> sets = {
      {"Float4", 4, Always, base::SqrtEach<Lanes<FloatLanes4>, float>, nullptr,
       base::AnyAt<Lanes<FloatLanes4>>, base::BroadcastTo<Lanes<FloatLanes4>, float>, nullptr},
      {"Double2", 2, Always, nullptr, base::SqrtEach<Lanes<DoubleLanes2>, double>,
       base::AnyAt<Lanes<DoubleLanes2>>, nullptr, base::BroadcastTo<Lanes<DoubleLanes2>, double>},
      {"Double4InHalves", 4, Always, nullptr, base::SqrtEach<SplitLanes<DoubleLanes4>, double>,
       base::AnyAt<SplitLanes<DoubleLanes4>>, nullptr,
       base::BroadcastTo<SplitLanes<DoubleLanes4>, double>,
       base::WidenEach<SplitLanes<DoubleLanes4>>, base::NarrowEach<SplitLanes<DoubleLanes4>>},
  };
#if LUMAVERT_WIDE_LANES
  // The same four double lanes as Double4InHalves, this time built as one vector with AVX.
  sets.push_back({"Double4", 4, HasAvx, nullptr, avx::SqrtEach<Lanes<DoubleLanes4>, double>,
                  avx::AnyAt<Lanes<DoubleLanes4>>, nullptr,
                  avx::BroadcastTo<Lanes<DoubleLanes4>, double>,
                  avx::WidenEach<Lanes<DoubleLanes4>>, avx::NarrowEach<Lanes<DoubleLanes4>>});
  sets.push_back({"Float8", 8, HasAvx2, avx2::SqrtEach<Lanes<FloatLanes8>, float>, nullptr,
                  avx2::AnyAt<Lanes<FloatLanes8>>, avx2::BroadcastTo<Lanes<FloatLanes8>, float>,
                  nullptr});
  sets.push_back({"Double8", 8, HasAvx512, nullptr, avx512::SqrtEach<Lanes<DoubleLanes8>, double>,
                  avx512::AnyAt<Lanes<DoubleLanes8>>, nullptr,
                  avx512::BroadcastTo<Lanes<DoubleLanes8>, double>});
  sets.push_back({"Float16", 16, HasAvx512, avx512::SqrtEach<Lanes<FloatLanes16>, float>, nullptr,
                  avx512::AnyAt<Lanes<FloatLanes16>>,
                  avx512::BroadcastTo<Lanes<FloatLanes16>, float>, nullptr});
#endif
  return sets;
}

template <class S>
bool SameBits(S a, S b) {
  // Compares the bytes, because == would accept 0.0 for -0.0 and would reject a NaN that matches
  // itself exactly.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Zeros of both signs, a subnormal, the largest and smallest normal numbers, ordinary values, an
// infinity and a quiet NaN, spread over the lanes in turn.
template <class S>
std::vector<S> Samples() {
  using Limits = std::numeric_limits<S>;
  // Sixteen values, a multiple of four, so that the conversion checks, which go through them in
  // fours, use them all.
  return {S(0),
          -S(0),
          Limits::denorm_min(),
          Limits::min(),
          Limits::max(),
          S(2),
          S(0.5),
          S(3e-5),
          S(1e30),
          S(123.456),
          Limits::infinity(),
          Limits::quiet_NaN(),
          S(1) / S(3),
          S(7),
          S(1e-30),
          S(65536)};
}

template <class S>
void ExpectScalarRoots(int count, void (*sqrt)(const S*, S*)) {
  const std::vector<S> samples = Samples<S>();
  // Moving the start by one each time brings every sample into every lane. With four lanes and a
  // start of 14, the lanes hold samples 14, 15, 0 and 1.
  for (std::size_t first = 0; first < samples.size(); ++first) {
    std::vector<S> in(static_cast<std::size_t>(count)), out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = samples[(first + i) % samples.size()];
    sqrt(in.data(), out.data());
    for (std::size_t i = 0; i < in.size(); ++i) {
      // The root of -0.0 is -0.0, which only a comparison of the bits can confirm.
      EXPECT_TRUE(SameBits(out[i], std::sqrt(in[i]))) << "lane " << i << " of sqrt " << in[i];
    }
  }
}

class LaneSetTest : public ::testing::TestWithParam<LaneSet> {
 protected:
  // A skip in SetUp keeps the test body from running. Without it, a helper could execute an
  // instruction that the processor does not know, and that would end the whole test program.
  void SetUp() override {
    if (!GetParam().supported()) GTEST_SKIP() << "this processor lacks " << GetParam().name;
  }
};

TEST_P(LaneSetTest, SquareRootIsTheScalarOneBitForBit) {
  const LaneSet& set = GetParam();
  if (set.sqrtFloats != nullptr) ExpectScalarRoots<float>(set.count, set.sqrtFloats);
  if (set.sqrtDoubles != nullptr) ExpectScalarRoots<double>(set.count, set.sqrtDoubles);
}

TEST_P(LaneSetTest, AnySeesEachLaneAndNoneWhenClear) {
  const LaneSet& set = GetParam();
  // Index -1 leaves the mask all zero. Any other index sets a single lane to -1, which is all bits
  // set, so an Any that overlooks some lanes fails in the loop below.
  EXPECT_FALSE(set.anyAt(-1));
  for (int lane = 0; lane < set.count; ++lane) EXPECT_TRUE(set.anyAt(lane)) << "lane " << lane;
}

TEST_P(LaneSetTest, BroadcastCopiesTheBitsNegativeZeroIncluded) {
  const LaneSet& set = GetParam();
  // All three values convert to float exactly, so one list serves both element types. A broadcast
  // formed by adding x to zero would turn -0.0 into 0.0 and fail here.
  for (const double x : {-0.0, 1.5, -std::numeric_limits<double>::infinity()}) {
    if (set.broadcastFloat != nullptr) {
      std::vector<float> out(static_cast<std::size_t>(set.count));
      set.broadcastFloat(static_cast<float>(x), out.data());
      for (float v : out) EXPECT_TRUE(SameBits(v, static_cast<float>(x))) << x;
    }
    if (set.broadcastDouble != nullptr) {
      std::vector<double> out(static_cast<std::size_t>(set.count));
      set.broadcastDouble(x, out.data());
      for (double v : out) EXPECT_TRUE(SameBits(v, x)) << x;
    }
  }
}

// Four values at a time through `convert`, each lane against static_cast<To>.
template <class From, class To>
void ExpectStaticCasts(const std::vector<From>& values, void (*convert)(const From*, To*)) {
  // Values left over after the last full group of four are not tested, so the lists passed in
  // should have a multiple of four entries: 16 floats and 16 + 4 doubles here.
  for (std::size_t first = 0; first + 4 <= values.size(); first += 4) {
    To out[4];
    convert(&values[first], out);
    for (int i = 0; i < 4; ++i) {
      const From x = values[first + i];
      EXPECT_TRUE(SameBits(out[i], static_cast<To>(x))) << "lane " << i << " of " << x;
    }
  }
}

TEST_P(LaneSetTest, ConversionsAreStaticCastsBitForBit) {
  const LaneSet& set = GetParam();
  if (set.widen == nullptr) GTEST_SKIP() << set.name << " has no conversions";
  std::vector<double> doubles = Samples<double>();
  // Halfway between two floats (to the even one), just past halfway, and below half the least
  // subnormal float.
  const double ulp = std::ldexp(1.0, -24);
  // With ulp = 2^-24, floats just above 1 lie 2 ulp apart. 1 + ulp is a tie and goes down to 1,
  // while 1 + 3 ulp is a tie and goes up to 1 + 4 ulp. The third value lies a little beyond the
  // tie, so it rounds away from zero to -(1 + 2 ulp). 1e-46 becomes 0, as the least float above
  // zero is about 1.4e-45.
  doubles.insert(doubles.end(), {1 + ulp, 1 + 3 * ulp, -(1 + ulp * (1 + ulp)), 1e-46});
  ExpectStaticCasts(Samples<float>(), set.widen);
  ExpectStaticCasts(doubles, set.narrow);
}

INSTANTIATE_TEST_SUITE_P(Widths, LaneSetTest, ::testing::ValuesIn(Sets()),
                         [](const auto& info) { return info.param.name; });

// An instruction set, with the target string its code is built with.
struct InstructionSetCase {
  std::string name;
  InstructionSet set;
  std::string target;
};

// Whether the processor has one feature of a target string; a tuning (prefer-vector-width=512)
// asks for nothing.
bool HasTargetFeature(const std::string& feature) {
  static const std::map<std::string, ProcessorFeature> features = {
      {"avx", ProcessorFeature::kAvx},           {"avx2", ProcessorFeature::kAvx2},
      {"avx512f", ProcessorFeature::kAvx512F},   {"avx512vl", ProcessorFeature::kAvx512Vl},
      {"avx512dq", ProcessorFeature::kAvx512Dq}, {"avx512bw", ProcessorFeature::kAvx512Bw}};
  if (feature.starts_with("prefer-vector-width=")) return true;
  // A feature that is not in the map makes at() throw, so a new name in a target string fails the
  // test until it is added above.
  return ProcessorSupports(features.at(feature));
}

class InstructionSets : public ::testing::TestWithParam<InstructionSetCase> {};

// The dispatch runs code built for a set only where the processor has every feature its target
// string names (and, beyond AVX, only where the wide sets are built).
TEST_P(InstructionSets, SupportedWhereEveryFeatureOfTheTargetIs) {
  const InstructionSetCase& c = GetParam();
  // Without the wide lanes, the answer is false for each set but AVX, whatever the processor has.
  // The loop below can only turn true into false: one feature that is lacking is enough.
  bool expected = LUMAVERT_WIDE_LANES || c.set == InstructionSet::kAvx;
  std::istringstream features(c.target);
  for (std::string feature; std::getline(features, feature, ',');) {
    expected = expected && HasTargetFeature(feature);
  }
  EXPECT_EQ(LanesSupported(c.set), expected) << c.target;
}

// Each set stands beside the string its code is built with. The pairs have to match, since the
// test takes its expected answer from the string alone.
INSTANTIATE_TEST_SUITE_P(
    Table, InstructionSets,
    ::testing::Values(
        InstructionSetCase{"Avx", InstructionSet::kAvx, LUMAVERT_SET_AVX},
        InstructionSetCase{"Avx2", InstructionSet::kAvx2, LUMAVERT_SET_AVX2},
        InstructionSetCase{"Avx512F", InstructionSet::kAvx512F, LUMAVERT_SET_AVX512F},
        InstructionSetCase{"Avx512FDq", InstructionSet::kAvx512FDq, LUMAVERT_SET_AVX512F_DQ},
        InstructionSetCase{"Avx512Vl", InstructionSet::kAvx512Vl, LUMAVERT_SET_AVX512VL},
        InstructionSetCase{"Avx512VlDq", InstructionSet::kAvx512VlDq, LUMAVERT_SET_AVX512VL_DQ},
        InstructionSetCase{"Avx512Wide", InstructionSet::kAvx512Wide, LUMAVERT_SET_AVX512_WIDE}),
    [](const auto& info) { return info.param.name; });

#if LUMAVERT_WIDE_LANES
// The eight-float helpers of AVX alone, on eight floats from memory.
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void AvxFloats8Each(const float* in, float* joined, float* even, float* odd) {
  using Half = Lanes<FloatLanes4>;
  // The first argument of Join becomes lanes 0 to 3 and the second lanes 4 to 7, so joining the
  // halves in memory order gives the input back.
  AvxFloats8::Store(joined, AvxFloats8::Join(Half::Load(in), Half::Load(in + 4)));
  FloatLanes8 x;
  // Copied with memcpy because `in` is an ordinary float array, which need not have the alignment
  // of an eight-float vector.
  std::memcpy(&x, in, sizeof x);
  AvxFloats8::Store(even, AvxFloats8::DuplicateEven(x));
  AvxFloats8::Store(odd, AvxFloats8::DuplicateOdd(x));
}

TEST(VectorLanes, AvxEightFloatsJoinHalvesAndDuplicateParts) {
  // This test has no SetUp to skip it, so it asks for AVX itself before calling a function built
  // for AVX.
  if (!LanesSupported(InstructionSet::kAvx)) GTEST_SKIP() << "no AVX";
  const float in[8] = {1.5f, -0.0f, 3e-40f, 4, 5, -6, 7, std::numeric_limits<float>::infinity()};
  float joined[8], even[8], odd[8];
  AvxFloats8Each(in, joined, even, odd);
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(SameBits(joined[i], in[i])) << "lane " << i;
    // Clearing the lowest bit of i gives the even lane of its pair, and setting it gives the odd
    // one. Lanes 0 to 3 should therefore hold inputs 0, 0, 2, 2 in `even` and 1, 1, 3, 3 in `odd`.
    EXPECT_TRUE(SameBits(even[i], in[i & ~1])) << "lane " << i;
    EXPECT_TRUE(SameBits(odd[i], in[i | 1])) << "lane " << i;
  }
}
#endif

TEST(VectorLanes, AbsClearsTheSignBitAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Both lanes would defeat an absolute value that negates x when x < 0: -0.0 is not less than
  // zero, and neither is a NaN with its sign bit set. Clearing the bit handles both.
  const DoubleLanes2 x = {-0.0, std::copysign(nan, -1.0)};
  const DoubleLanes2 y = Abs(x);
  EXPECT_TRUE(SameBits(y[0], 0.0));
  EXPECT_TRUE(SameBits(y[1], std::copysign(nan, 1.0)));
  const FloatLanes4 f = Abs(FloatLanes4{-2.5f, 3.0f, -std::numeric_limits<float>::infinity(), 0});
  EXPECT_EQ(f[0], 2.5f);
  EXPECT_EQ(f[1], 3.0f);
  EXPECT_EQ(f[2], std::numeric_limits<float>::infinity());
  EXPECT_TRUE(SameBits(f[3], 0.0f));
}

TEST(VectorLanes, SelectTakesEachLaneFromTheMaskedSide) {
  const FloatLanes4 a = {1, 2, 3, 4}, b = {5, 6, 7, 8};
  // A lane of -1 has all bits set and takes from the first vector, a lane of 0 takes from the
  // second: 1, 6, 7, 4.
  const FloatLanes4 picked = Select(IntLanes4{-1, 0, 0, -1}, a, b);
  EXPECT_EQ(picked[0], 1);
  EXPECT_EQ(picked[1], 6);
  EXPECT_EQ(picked[2], 7);
  EXPECT_EQ(picked[3], 4);
  // The NaN on the side not chosen in lane 0 must leave no trace there, as it would if the two
  // sides were blended by multiplying and adding.
  const DoubleLanes2 nan = {std::nan(""), std::nan("")};
  const DoubleLanes2 kept = Select(Int64Lanes2{0, -1}, nan, DoubleLanes2{1, 2});
  EXPECT_EQ(kept[0], 1);
  EXPECT_TRUE(std::isnan(kept[1]));
}

// The complex lanes against std::complex, lane by lane: the same bits for the operations
// std::complex forms part by part; the product by its textbook formula.
TEST(VectorLanes, ComplexArithmeticIsStdComplexPartByPart) {
  using C = std::complex<double>;
  const C a0(1.25, -0.0), a1(-3e-7, 2.5), b0(0.75, 4.0), b1(-2.0, -0.0);
  // The real parts of both numbers share one vector and the imaginary parts another, so lane i of
  // the pair is one complex number.
  const ComplexLanes<DoubleLanes2> a = {{a0.real(), a1.real()}, {a0.imag(), a1.imag()}};
  const ComplexLanes<DoubleLanes2> b = {{b0.real(), b1.real()}, {b0.imag(), b1.imag()}};
  // One real factor for each lane, so the scaling tests also show that the lanes are not mixed up.
  const DoubleLanes2 s = {0.3, -7.0};
  const C as[2] = {a0, a1}, bs[2] = {b0, b1};
  for (int i = 0; i < 2; ++i) {
    const auto expect = [&](const ComplexLanes<DoubleLanes2>& lanes, C z, const char* what) {
      // Compares the real and the imaginary part together, signs of zeros included.
      EXPECT_TRUE(SameBits(LaneOf(lanes, i), z)) << what << " lane " << i;
    };
    expect(a + b, as[i] + bs[i], "a + b");
    expect(a - b, as[i] - bs[i], "a - b");
    expect(-a, -as[i], "-a");
    expect(1.0 - a, 1.0 - as[i], "1 - a");
    // Only the real part may change: adding 0.0 to the imaginary part of a0 would turn its -0.0
    // into 0.0.
    expect(a + 1.0, as[i] + 1.0, "a + 1");
    expect(s * a, C(s[i] * as[i].real(), s[i] * as[i].imag()), "s a");
    expect(a / s, as[i] / s[i], "a / s");
    // Written out because the product of std::complex may treat infinities and NaNs specially. For
    // lane 0 it gives 1.25 * 0.75 + 0 = 0.9375 and 1.25 * 4 - 0 = 5.
    const C product(as[i].real() * bs[i].real() - as[i].imag() * bs[i].imag(),
                    as[i].real() * bs[i].imag() + as[i].imag() * bs[i].real());
    expect(a * b, product, "a b");
    // The squared magnitude, 1.5625 in lane 0. This check allows a few units in the last place, so
    // the order of operations is left free.
    EXPECT_DOUBLE_EQ(Norm(a)[i], std::norm(as[i]));
    // Checked by multiplying back and not by its bits, so the way the reciprocal is formed stays
    // open. The bound of 1e-15 is a few rounding errors of a double near 1.
    const C inverse = LaneOf(Reciprocal(b), i);
    EXPECT_NEAR(std::abs(inverse * bs[i] - 1.0), 0.0, 1e-15);
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
