/*
 * Checks the factor that turns millimetres into a named unit, and the number of units in one
 * wavelength. The wavelength is given in millimetres and changes the factor only for "lambda". Bad
 * input does not stop the caller: it is logged and the factor becomes 1.
 */
#include "frontend/base/core/unit_scale.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"
#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

struct UnitCase {
  std::string unit;
  double wavelengthMm;
  double unitsPerMm;
};

class UnitScaleTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitScaleTest, GivesUnitsPerMillimetre) {
  // The capture has to exist before the call, so that a message logged during it would be seen.
  const LogCapture log;
  EXPECT_DOUBLE_EQ(GetUnitScale(GetParam().unit, GetParam().wavelengthMm), GetParam().unitsPerMm);
  EXPECT_TRUE(log.Messages().empty());
}

// For "lambda" the factor is one over the wavelength: 1 / 0.0005 gives 2000 wavelengths per
// millimetre.
INSTANTIATE_TEST_SUITE_P(Cases, UnitScaleTest,
                         ::testing::Values(UnitCase{"mm", 0.0005, 1}, UnitCase{"um", 0.0005, 1000},
                                           UnitCase{"nm", 0.0005, 1000000},
                                           UnitCase{"lambda", 0.0005, 2000},
                                           UnitCase{"lambda", 0.0006328, 1 / 0.0006328}),
                         [](const auto& info) {
                           // "lambda" occurs twice and test names must differ, so the index is
                           // passed along with the unit.
                           return ::lumavert::testing::CaseName(info.index, info.param.unit);
                         });

TEST(UnitScale, UnknownUnitIsLoggedAndCountsAsOne) {
  const LogCapture log;
  // Unit names are matched with their case: "mm" is known, "MM" is not.
  EXPECT_DOUBLE_EQ(GetUnitScale("MM", 0.0005), 1.0);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"000 ERROR Unknown unit: MM"});
}

TEST(UnitScale, WavelengthThatIsNotPositiveIsLoggedAndCountsAsOne) {
  const LogCapture log;
  // A wavelength of 0 would make the quotient infinite, so it gives the factor 1 instead.
  EXPECT_DOUBLE_EQ(GetUnitScale("lambda", 0.0), 1.0);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"000 ERROR Invalid wavelength: 0"});
}

TEST(UnitScale, ConvertsBetweenUnitsThroughTheWavelength) {
  const double wavelength = 0.0006328;  // mm
  // 1 mm in wavelengths, and one wavelength in um and nm.
  EXPECT_NEAR(1.0 * GetUnitScale("lambda", wavelength), 1580.27812895, 1e-6);
  // 0.0006328 mm times 1000 um per mm is 0.6328 um.
  EXPECT_DOUBLE_EQ(UnitsPerWavelength("um", wavelength), 0.6328);
  EXPECT_DOUBLE_EQ(UnitsPerWavelength("nm", wavelength), 632.8);
  EXPECT_DOUBLE_EQ(UnitsPerWavelength("lambda", wavelength), 1.0);
  EXPECT_DOUBLE_EQ(UnitsPerWavelength("", wavelength), 1.0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
