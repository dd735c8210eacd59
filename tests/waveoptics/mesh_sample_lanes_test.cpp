// Samples located and interpolated four (and, with AVX2, eight, with AVX-512 sixteen) at a time
// give, lane by lane, the bits of LocateOnAxis and InterpolateOnMesh: inside the mesh, on its
// edges, in the fold beyond the last pixel, off it and for NaN; so do the paired loads outside the
// fold.
#include "engine/waveoptics/mesh_sample_lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/waveoptics/mesh_geometry.h"
#include "tests/support/sample_bits.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kCount = 8, kHalf = 4;
constexpr float kSpacing = 0.5f;

constexpr int kPositions = 4;

struct LanePositions {
  const char* name;
  std::array<float, kPositions> x;
};

// Lane i takes position i of the table, and beyond the table position 2 kPositions - 1 - i
// scaled by `mirror`, so that eight lanes see each position twice, on both sides for mirror -1;
// sixteen lanes see the eight again, halved.
template <class F>
F Positions(const LanePositions& p, float mirror) {
  F x;
  for (int i = 0; i < Lanes<F>::kCount; ++i) {
    const int j = i % (2 * kPositions);
    const float at = j < kPositions ? p.x[j] : mirror * p.x[2 * kPositions - 1 - j];
    x[i] = i < 2 * kPositions ? at : 0.5f * at;
  }
  return x;
}

template <class F>
void ExpectScalarLocation(const LanePositions& p) {
  using L = Lanes<F>;
  const F x = Positions<F>(p, -1);
  IntLanesOf<F> live = L::BroadcastInt(-1);
  const AxisLanes<F> axis = LocateOnAxisLanes<F>(x, kSpacing, kHalf, kCount, live);
  for (int i = 0; i < L::kCount; ++i) {
    const auto scalar = LocateOnAxis(x[i], kSpacing, kHalf, kCount);
    ASSERT_EQ(live[i] != 0, scalar.has_value()) << "lane " << i << " x " << x[i];
    if (!scalar) continue;
    EXPECT_EQ(axis.lower[i], scalar->lower) << "lane " << i;
    EXPECT_EQ(axis.upper[i], scalar->upper) << "lane " << i;
    EXPECT_EQ(Bits(axis.fraction[i]), Bits(scalar->fraction)) << "lane " << i;
  }
}

template <class F>
void ExpectScalarInterpolation(const LanePositions& p) {
  MESH mesh;
  mesh.Set(kCount, kCount + 2, kCount * kSpacing, (kCount + 2) * kSpacing);
  ComplexArray b;
  ASSERT_TRUE(b.Allocate(mesh.NMAX, mesh.NMAY));
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      b(j, k) = Complex(std::sin(0.7f * j + 0.3f * k), std::cos(1.3f * j - 0.45f * k));
    }
  }
  // Along Y the positions are scaled, so the two axes differ.
  const F x = Positions<F>(p, 1), y = Positions<F>(p, -1) * Lanes<F>::Broadcast(1.1f);
  IntLanesOf<F> live = Lanes<F>::BroadcastInt(-1);
  const AxisLanes<F> atX = LocateOnAxisLanes<F>(x, mesh.DX, mesh.NMAXH, mesh.NMAX, live);
  const AxisLanes<F> atY = LocateOnAxisLanes<F>(y, mesh.DY, mesh.NMAYH, mesh.NMAY, live);
  const ComplexLanes<F> v =
      InterpolateOnMeshLanes(b, FindCornerOffsets(atX, atY, live, b.rows()), atX, atY);
  // The paired loads serve the lanes outside the fold along X, and refuse the fold.
  using I = IntLanesOf<F>;
  const I unfolded = live & (atX.upper == atX.lower + Lanes<F>::BroadcastInt(1));
  PairOffsets<F> pairs;
  ASSERT_TRUE(FindPairOffsets(atX, atY, unfolded, b.rows(), pairs));
  const ComplexLanes<F> w = InterpolatePairsOnMeshLanes(b, pairs, atX, atY);
  EXPECT_EQ(FindPairOffsets(atX, atY, live, b.rows(), pairs), !Lanes<F>::Any(live & ~unfolded));
  for (int i = 0; i < Lanes<F>::kCount; ++i) {
    const auto at = LocateOnMesh(mesh, x[i], y[i]);
    ASSERT_EQ(live[i] != 0, at.has_value()) << "lane " << i;
    if (!at) continue;
    const Complex scalar = InterpolateOnMesh(b, *at);
    EXPECT_EQ(Bits(v.re[i]), Bits(scalar.real())) << "lane " << i;
    EXPECT_EQ(Bits(v.im[i]), Bits(scalar.imag())) << "lane " << i;
    if (unfolded[i] == 0) continue;
    EXPECT_EQ(Bits(w.re[i]), Bits(scalar.real())) << "paired, lane " << i;
    EXPECT_EQ(Bits(w.im[i]), Bits(scalar.imag())) << "paired, lane " << i;
  }
}

#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET(LUMAVERT_SET_AVX2)
[[gnu::flatten]] void ExpectWideLocation(const LanePositions& p) {
  ExpectScalarLocation<FloatLanes8>(p);
}
LUMAVERT_TARGET(LUMAVERT_SET_AVX2)
[[gnu::flatten]] void ExpectWideInterpolation(const LanePositions& p) {
  ExpectScalarInterpolation<FloatLanes8>(p);
}
LUMAVERT_TARGET(LUMAVERT_SET_AVX512VL_DQ)
[[gnu::flatten]] void ExpectSixteenLanes(const LanePositions& p) {
  ExpectScalarLocation<FloatLanes16>(p);
  ExpectScalarInterpolation<FloatLanes16>(p);
}
#endif

class MeshSampleLanes : public ::testing::TestWithParam<LanePositions> {};

TEST_P(MeshSampleLanes, AxisLocationIsTheScalarOne) {
  ExpectScalarLocation<FloatLanes4>(GetParam());
}

TEST_P(MeshSampleLanes, InterpolationIsTheScalarOne) {
  ExpectScalarInterpolation<FloatLanes4>(GetParam());
}

TEST_P(MeshSampleLanes, EightLanesAreTheScalarOnes) {
#if LUMAVERT_WIDE_LANES
  if (!LanesSupported(InstructionSet::kAvx2)) GTEST_SKIP() << "no AVX2";
  ExpectWideLocation(GetParam());
  ExpectWideInterpolation(GetParam());
#else
  GTEST_SKIP() << "four lanes only";
#endif
}

TEST_P(MeshSampleLanes, SixteenLanesAreTheScalarOnes) {
#if LUMAVERT_WIDE_LANES
  if (!LanesSupported(InstructionSet::kAvx512VlDq)) GTEST_SKIP() << "no AVX-512";
  ExpectSixteenLanes(GetParam());
#else
  GTEST_SKIP() << "four lanes only";
#endif
}

// A lane that is not live keeps its mask clear whatever the others do.
TEST(MeshSampleLanesMask, DroppedLanesStayDropped) {
  const FloatLanes4 x = Lanes<FloatLanes4>::Broadcast(0.3f);
  IntLanes4 live = {-1, 0, -1, 0};
  LocateOnAxisLanes<FloatLanes4>(x, kSpacing, kHalf, kCount, live);
  EXPECT_EQ(live[0], -1);
  EXPECT_EQ(live[1], 0);
  EXPECT_EQ(live[2], -1);
  EXPECT_EQ(live[3], 0);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Positions, MeshSampleLanes,
    ::testing::Values(LanePositions{"Inside", {0.3f, -0.3f, 1.26f, -1.74f}},
                      LanePositions{"OnPixels", {0.0f, -0.0f, 0.5f, -1.5f}},
                      LanePositions{"Edges", {-2.0f, 1.5f, 1.999f, -1.999f}},
                      LanePositions{"FoldBeyondLastPixel", {-2.2f, 1.75f, 2.1f, -2.5f}},
                      LanePositions{"OffTheMesh", {2.5f, -2.75f, 3.1f, -5.0f}},
                      LanePositions{"FarOffAndNaN", {1e30f, -1e30f, kNaN, 0.25f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
