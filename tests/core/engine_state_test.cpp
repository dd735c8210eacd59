#include "engine/core/engine_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(Mesh, PixelGeometryPutsOriginAtCentrePixel) {
  MESH mesh;
  mesh.Set(256, 255, 100.0f, 51.0f);
  EXPECT_EQ(mesh.NMAXH, 128);
  EXPECT_EQ(mesh.NMAYH, 127);
  EXPECT_FLOAT_EQ(mesh.DX, 100.0f / 256.0f);
  EXPECT_FLOAT_EQ(mesh.X(129), 0.0f);
  EXPECT_FLOAT_EQ(mesh.X(1), -50.0f);             // even: from -LMAX/2 ...
  EXPECT_FLOAT_EQ(mesh.X(256), 50.0f - mesh.DX);  // ... to LMAX/2 - DX
  EXPECT_FLOAT_EQ(mesh.Y(1), -25.4f);             // odd: symmetric
  EXPECT_FLOAT_EQ(mesh.Y(255), 25.4f);
}

TEST(Arrays, ColumnMajorOneBasedAndEmptyOnNonPositiveSize) {
  ComplexArray a;
  ASSERT_TRUE(a.Allocate(3, 2));
  a(2, 1) = {1, 0};
  a(1, 2) = {2, 0};
  EXPECT_EQ(a.data()[1].real(), 1.0f);
  EXPECT_EQ(a.data()[3].real(), 2.0f);
  EXPECT_EQ(a.column(2)[0].real(), 2.0f);
  RealArray empty;
  ASSERT_TRUE(empty.Allocate(0, 5));
  EXPECT_TRUE(empty.empty());
  ComplexArray huge;
  EXPECT_FALSE(huge.Allocate(1 << 30, 1 << 30));
}

// Large arrays come from their own mapping: they read as zeros, sit on a 2 MiB boundary, copy,
// move and are given back like small ones (the sanitizer build checks the frees).
TEST(Arrays, LargeArraysAreZeroAlignedAndCopyLikeSmallOnes) {
  ComplexArray large;
  ASSERT_TRUE(large.Allocate(1024, 1024));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % (2u << 20), 0u);
  EXPECT_TRUE(std::all_of(large.data(), large.data() + large.size(),
                          [](Complex c) { return c == Complex{}; }));
  large(1024, 1024) = {3, 4};
  const ComplexArray copy = large;
  EXPECT_EQ(copy(1024, 1024), Complex(3, 4));
  ComplexArray moved = std::move(large);
  EXPECT_EQ(moved(1024, 1024), Complex(3, 4));
  ASSERT_TRUE(moved.Allocate(2048, 1024));  // the old block is freed, the new one is zero
  EXPECT_EQ(moved(2048, 1024), Complex{});
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
