// The sums of squares of many lines side by side give, line by line, the bits of the plain sum in
// sample order.
#include "engine/waveoptics/sums_of_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct LinesCase {
  std::string name;
  int lines;
  std::size_t count;
};

class SumsOfSquaresTest : public ::testing::TestWithParam<LinesCase> {};

// Sample i of line b: magnitudes spread over many decades, both signs, and exact zeros of either
// sign, so that every rounding of the running sums shows.
Complex SampleOf(int b, std::size_t i) {
  const double t = 0.37 * static_cast<double>(i) + 1.3 * b;
  if ((i + b) % 11 == 0) return {-0.0f, 0.0f};
  const auto scale = static_cast<float>(std::pow(10.0, static_cast<double>((i * 7 + b) % 13) - 6));
  return {scale * static_cast<float>(std::sin(t)), -scale * static_cast<float>(std::cos(3 * t))};
}

TEST_P(SumsOfSquaresTest, EachLineIsThePlainSumInSampleOrder) {
  const LinesCase& c = GetParam();
  std::vector<std::vector<Complex>> data(static_cast<std::size_t>(c.lines));
  std::vector<const Complex*> lines;
  for (int b = 0; b < c.lines; ++b) {
    for (std::size_t i = 0; i < c.count; ++i) data[b].push_back(SampleOf(b, i));
    lines.push_back(data[b].data());
  }
  std::vector<double> sums(static_cast<std::size_t>(c.lines), -1.0);
  SumsOfSquares(lines.data(), c.lines, c.count, sums.data());
  for (int b = 0; b < c.lines; ++b) {
    double expected = 0.0;
    for (const Complex s : data[b]) {
      const double re = s.real(), im = s.imag();
      expected += re * re + im * im;
    }
    EXPECT_EQ(sums[b], expected) << "line " << b;
    EXPECT_EQ(SumOfSquares(data[b].data(), c.count), expected) << "line " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SumsOfSquaresTest,
    ::testing::Values(LinesCase{"OneLine", 1, 1000}, LinesCase{"ThreeLines", 3, 17},
                      LinesCase{"FourLines", 4, 64}, LinesCase{"EightLinesOddLength", 8, 1023},
                      LinesCase{"EightLinesOneSample", 8, 1}, LinesCase{"EmptyLines", 8, 0},
                      LinesCase{"SixteenLines", 16, 1024}, LinesCase{"ThirteenLines", 13, 129}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
