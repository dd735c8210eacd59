// Which tiles of a field take the windowed sinc: those within a tile of a sample that reaches a
// millionth of the peak, and every tile once a sample is NaN; a field of zeros has none.
#include "engine/waveoptics/lit_tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "engine/core/engine_arrays.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kN = 64;  // eight tiles along each axis

struct LitCase {
  const char* name;
  float second;  // the value at pixel (60, 60), beside the peak 1 at (20, 20)
  bool farLit;   // whether the tile around (60, 60) is lit
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.name; }

class LitTilesTest : public ::testing::TestWithParam<LitCase> {};

TEST_P(LitTilesTest, LightsTheTilesAroundEnoughLight) {
  ComplexArray x, y;
  ASSERT_TRUE(x.Allocate(kN, kN));
  ASSERT_TRUE(y.Allocate(kN, kN));
  x(20, 20) = {1, 0};
  y(60, 60) = {0, GetParam().second};
  LitTiles tiles(kN, kN);
  tiles.NoteArrays(&x, &y);
  tiles.Settle();
  // Pixel 20 lies in tile 2 (pixels 17-24): tiles 1 to 3 are lit, tile 0 and tile 4 are not.
  EXPECT_TRUE(tiles.Lit(20, 20));
  EXPECT_TRUE(tiles.Lit(9, 30));
  EXPECT_EQ(tiles.Lit(8, 20), std::isnan(GetParam().second));
  EXPECT_EQ(tiles.Lit(33, 20), std::isnan(GetParam().second));
  EXPECT_EQ(tiles.Lit(60, 60), GetParam().farLit);
  EXPECT_EQ(tiles.Lit(49, 64), GetParam().farLit);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LitTilesTest,
    ::testing::Values(LitCase{"Dark", 0, false}, LitCase{"BelowAMillionth", 0.9e-6f, false},
                      LitCase{"AboveAMillionth", 1.1e-6f, true},
                      LitCase{"NaN", std::numeric_limits<float>::quiet_NaN(), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LitTiles, AFieldOfZerosHasNoLitTile) {
  ComplexArray x;
  ASSERT_TRUE(x.Allocate(kN, kN));
  LitTiles tiles(kN, kN);
  tiles.NoteArrays(&x, nullptr);
  tiles.Settle();
  for (int k = 1; k <= kN; k += 5) {
    for (int j = 1; j <= kN; j += 5) EXPECT_FALSE(tiles.Lit(j, k)) << j << " " << k;
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
