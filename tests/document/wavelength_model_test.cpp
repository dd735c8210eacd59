/*
 * Checks the wavelength entry: Open takes a number and its unit, SelectUnit re-expresses the shown
 * number, and Accept settles value, unit and millimetres. No model is shared between tests, and
 * Open comes first on each. The unit factors convert to metres, whereas the model reports
 * millimetres.
 */
#include "frontend/document/core/wavelength_model.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

TEST(WavelengthModel, UnitChangesKeepThePhysicalWavelength) {
  WavelengthModel model;
  model.Open(0.5, "um");
  EXPECT_EQ(model.unitIndex, 1);
  // From 0.5 um, index 2 shows 500 and index 0 shows 0.0005, so indices 0 to 2 run mm, um and a
  // thousandth of um.
  model.SelectUnit(2);
  EXPECT_DOUBLE_EQ(model.shownValue, 500.0);
  model.SelectUnit(0);
  EXPECT_DOUBLE_EQ(model.shownValue, 0.0005);
  ASSERT_TRUE(model.Accept(model.shownValue));
  EXPECT_EQ(model.unit, "mm");
  EXPECT_DOUBLE_EQ(model.value, 0.0005);
  EXPECT_DOUBLE_EQ(model.millimetres, 0.0005);
}

TEST(WavelengthModel, MillimetresOfMicrometres) {
  WavelengthModel model;
  model.Open(1.0, "UM");
  ASSERT_TRUE(model.Accept(0.6328));
  EXPECT_EQ(model.unit, "um");
  EXPECT_DOUBLE_EQ(model.millimetres, 0.0006328);
}

class RefusedValues : public ::testing::TestWithParam<double> {};

TEST_P(RefusedValues, AreNotAccepted) {
  WavelengthModel model;
  model.Open(0.6328, "um");
  EXPECT_FALSE(model.Accept(GetParam()));
  EXPECT_EQ(model.value, 0.6328);
}

// Names pair with the values by position: a fifth value without a fifth name would read past
// kNames.
std::string RefusedName(const ::testing::TestParamInfo<double>& info) {
  static const char* const kNames[] = {"Zero", "TwoE10", "Negative", "OneEMinus11"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, RefusedValues, ::testing::Values(0.0, 2e10, -1.0, 1e-11),
                         RefusedName);

TEST(WavelengthModel, AnUnknownUnitIsLoggedAndMillimetresSelected) {
  LogCapture log;
  WavelengthModel model;
  model.Open(3.0, "lambda");
  EXPECT_EQ(model.unit, "mm");
  EXPECT_EQ(model.factor, 0.001);
  EXPECT_EQ(model.shownValue, 3.0);
  EXPECT_EQ(log.Messages(), std::vector<std::string>{"000 ERROR Unknown unit: lambda"});
}

TEST(WavelengthUnitFactor, ThreeUnitsAndNothingElse) {
  double factor = 7.0;
  EXPECT_TRUE(GetWavelengthUnitFactor(1, factor));
  EXPECT_EQ(factor, 1e-6);
  // A failed lookup must leave factor alone, so the 1e-6 from index 1 survives both.
  EXPECT_FALSE(GetWavelengthUnitFactor(3, factor));
  EXPECT_FALSE(GetWavelengthUnitFactor(-1, factor));
  EXPECT_EQ(factor, 1e-6);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
