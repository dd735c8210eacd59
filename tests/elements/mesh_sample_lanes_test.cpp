// Samples located and interpolated four at a time give, lane by lane, the bits of LocateOnAxis
// and InterpolateOnMesh: inside the mesh, on its edges, in the fold beyond the last pixel, off it
// and for NaN.
#include "engine/elements/mesh_sample_lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert::testing {
namespace {

// Runs the vector versions of mesh location and interpolation beside the scalar ones and demands
// identical bits lane by lane. Each set of positions goes through two parameterised tests, one for
// a single axis and one for the whole path from two axis locations through corner offsets to the
// interpolated field. The live mask links the steps: it starts all ones, and a lane must end
// nonzero exactly where the scalar code returns a value.
constexpr int kCount = 8, kHalf = 4;
constexpr float kSpacing = 0.5f;

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 for equal.
std::uint32_t Bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

struct LanePositions {
  const char* name;
  std::array<float, kLaneCount> x;
};

class MeshSampleLanes : public ::testing::TestWithParam<LanePositions> {};

TEST_P(MeshSampleLanes, AxisLocationIsTheScalarOne) {
  const LanePositions& p = GetParam();
  FloatLanes x;
  for (int i = 0; i < kLaneCount; ++i) x[i] = p.x[i];
  LaneMask live = BroadcastInt(-1);
  const AxisLanes axis = LocateOnAxisLanes(x, kSpacing, kHalf, kCount, live);
  for (int i = 0; i < kLaneCount; ++i) {
    const auto scalar = LocateOnAxis(p.x[i], kSpacing, kHalf, kCount);
    // The assertion leaves the test on a mismatch. A lane that both versions reject is skipped
    // below, so its lower, upper and fraction are unconstrained.
    ASSERT_EQ(live[i] != 0, scalar.has_value()) << "lane " << i << " x " << p.x[i];
    if (!scalar) continue;
    EXPECT_EQ(axis.lower[i], scalar->lower) << "lane " << i;
    EXPECT_EQ(axis.upper[i], scalar->upper) << "lane " << i;
    EXPECT_EQ(Bits(axis.fraction[i]), Bits(scalar->fraction)) << "lane " << i;
  }
}

// A lane that is not live keeps its mask clear whatever the others do.
TEST(MeshSampleLanesMask, DroppedLanesStayDropped) {
  FloatLanes x = Broadcast(0.3f);
  // All four lanes hold the same position, so only the incoming mask can tell them apart.
  LaneMask live = {-1, 0, -1, 0};
  LocateOnAxisLanes(x, kSpacing, kHalf, kCount, live);
  EXPECT_EQ(live[0], -1);
  EXPECT_EQ(live[1], 0);
  EXPECT_EQ(live[2], -1);
  EXPECT_EQ(live[3], 0);
}

TEST_P(MeshSampleLanes, InterpolationIsTheScalarOne) {
  const LanePositions& p = GetParam();
  MESH mesh;
  mesh.Set(kCount, kCount + 2, kCount * kSpacing, (kCount + 2) * kSpacing);
  ComplexArray b;
  ASSERT_TRUE(b.Allocate(mesh.NMAX, mesh.NMAY));
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      // Unequal factors on j and k, and between the sine and cosine, make swapped indices or
      // swapped parts change the result.
      b(j, k) = Complex(std::sin(0.7f * j + 0.3f * k), std::cos(1.3f * j - 0.45f * k));
    }
  }
  // Along Y the lanes take the positions in reverse, so the two axes differ.
  FloatLanes x, y;
  for (int i = 0; i < kLaneCount; ++i) {
    x[i] = p.x[i];
    // In the "Inside" set, lane 0 pairs x = 0.3 with y = -1.74 * 1.1 = -1.914.
    y[i] = p.x[kLaneCount - 1 - i] * 1.1f;
  }
  LaneMask live = BroadcastInt(-1);
  const AxisLanes atX = LocateOnAxisLanes(x, mesh.DX, mesh.NMAXH, mesh.NMAX, live);
  // The same mask passes through both calls, so a lane stays live only if it is on the mesh along
  // X and along Y.
  const AxisLanes atY = LocateOnAxisLanes(y, mesh.DY, mesh.NMAYH, mesh.NMAY, live);
  const ComplexLanes v =
      InterpolateOnMeshLanes(b, FindCornerOffsets(atX, atY, live, b.rows()), atX, atY);
  for (int i = 0; i < kLaneCount; ++i) {
    const auto at = LocateOnMesh(mesh, x[i], y[i]);
    ASSERT_EQ(live[i] != 0, at.has_value()) << "lane " << i;
    if (!at) continue;
    const Complex scalar = InterpolateOnMesh(b, *at);
    EXPECT_EQ(Bits(v.re[i]), Bits(scalar.real())) << "lane " << i;
    EXPECT_EQ(Bits(v.im[i]), Bits(scalar.imag())) << "lane " << i;
  }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each name becomes part of a test name, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Positions, MeshSampleLanes,
    ::testing::Values(LanePositions{"Inside", {0.3f, -0.3f, 1.26f, -1.74f}},
                      LanePositions{"OnPixels", {0.0f, -0.0f, 0.5f, -1.5f}},
                      LanePositions{"Edges", {-2.0f, 1.5f, 1.999f, -1.999f}},
                      LanePositions{"FoldBeyondLastPixel", {-2.2f, 1.75f, 2.1f, -2.5f}},
                      LanePositions{"OffTheMesh", {2.5f, -2.75f, 3.1f, -5.0f}},
                      LanePositions{"FarOffAndNaN", {1e30f, -1e30f, kNaN, 0.25f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumavert::testing
