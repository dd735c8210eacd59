/*
 * Checks a generator that multiplies its state by 48271 modulo 2^31 - 1 against known values and
 * std::minstd_rand, and that its uniform numbers stay between 0 and 1.
 */
#include "engine/platform/park_miller.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(ParkMillerTest, TenThousandthValueFromSeedOneIsTheKnownOne) {
  ParkMiller generator;
  std::int32_t value = 0;
  for (int i = 0; i < 10000; ++i) value = generator.Next();
  // The C++ standard names this value for the 10000th call of a default std::minstd_rand.
  EXPECT_EQ(value, 399268537);
}

TEST(ParkMillerTest, FirstValuesAndAnyOtherSeedAgreeWithMinstd) {
  EXPECT_EQ(ParkMiller().Next(), 48271);
  ParkMiller generator(123456789);
  std::minstd_rand reference(123456789);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(generator.Next(), static_cast<std::int32_t>(reference()));
}

TEST(ParkMillerTest, UniformStaysBelowOneAtTheLargestState) {
  // 48271 * 247665088 = -1 (mod 2^31 - 1): the next state is the largest one.
  ParkMiller generator(247665088);
  // Uniform steps the state first and then scales it, so the value belongs to the state checked
  // below.
  const double value = generator.Uniform();
  EXPECT_EQ(generator.State(), ParkMiller::kModulus - 1);
  EXPECT_LT(value, 1.0);
  EXPECT_EQ(static_cast<float>(value), 1.0f);  // why Uniform() is not single precision
}

TEST(ParkMillerTest, UniformStaysInsideTheOpenInterval) {
  ParkMiller generator;
  for (int i = 0; i < 100000; ++i) {
    const double u = generator.Uniform();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(ParkMillerTest, SeedsThatWouldStickAreRefused) {
  // Zero times any multiplier stays zero, and the modulus itself is zero modulo itself.
  EXPECT_THROW(ParkMiller(0), std::invalid_argument);
  EXPECT_THROW(ParkMiller(-5), std::invalid_argument);
  EXPECT_THROW(ParkMiller(ParkMiller::kModulus), std::invalid_argument);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
