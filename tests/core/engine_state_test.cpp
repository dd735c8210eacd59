#include "engine/core/engine_state.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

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

}  // namespace
}  // namespace lumavert
