#include "frontend/scene/core/edit_parameters_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/param_grid_model.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {

CModel3D LensModel() {
  CModel3D model = LoadModelFixture("document/lens.m3d");
  model.wavelength = 0.00063;
  return model;
}

TEST(EditParameters, UnitMmShowsTheWavelengthInMmThenInUmWithTheLengths) {
  CModel3D model = LensModel();
  ParamGridModel grid;
  EditParametersModel rules;
  rules.Open(&model, "Lens_1", 0.00063, grid);
  EXPECT_EQ(rules.unitPosition, 0);
  EXPECT_EQ(rules.WavelengthText(), "Free space wavelength: 0.00063 mm");
  EXPECT_EQ(grid.DisplayText(2, 1), "100 [mm]");

  ASSERT_TRUE(rules.SelectUnit(1, grid));
  EXPECT_EQ(rules.WavelengthText(), "Free space wavelength: 0.63 um");
  EXPECT_EQ(model.unit, "um");
  EXPECT_EQ(grid.DisplayText(2, 1), "100000 [um]");
  EXPECT_FALSE(rules.SelectUnit(4, grid));
  EXPECT_FALSE(rules.SelectUnit(-1, grid));
  EXPECT_EQ(model.unit, "um");
}

TEST(EditParameters, UnitLambdaSelectsLambdaAndShowsOneWavelength) {
  CModel3D model = LensModel();
  model.unit = "lambda";
  ParamGridModel grid;
  EditParametersModel rules;
  rules.Open(&model, "Lens_1", 0.00063, grid);
  EXPECT_EQ(rules.unitPosition, 3);
  EXPECT_EQ(rules.unit, "");
  EXPECT_EQ(rules.WavelengthText(), "Free space wavelength: 1 ");
  // 100 mm in wavelengths of 0.00063 mm, without a unit name.
  EXPECT_EQ(grid.DisplayText(2, 1), "158730");
  ASSERT_TRUE(rules.SelectUnit(2, grid));
  EXPECT_EQ(rules.WavelengthText(), "Free space wavelength: 630 nm");
}

TEST(EditParameters, TitleNamesObjectKeyAndHeading) {
  CModel3D model = LensModel();
  ParamGridModel grid;
  EditParametersModel rules;
  rules.Open(&model, "Lens_1", 0.00063, grid);
  EXPECT_EQ(rules.Title(), " Edit LUMAVERT parameters for Lens_1 (LENS,PFOC) Lens");
  CModel3D plot = LoadModelFixture("document/plot.m3d");
  rules.Open(&plot, "Plot_2", 0.00063, grid);
  EXPECT_EQ(rules.Title(), " Edit LUMAVERT parameters for Plot_2 (PLOT) Plot");
}

TEST(EditParameters, RemarksAreCutCleanedAndNormalised) {
  CModel3D model = LensModel();
  model.Remarks().AddLine("!first#");
  model.Remarks().Normalise();
  ParamGridModel grid;
  EditParametersModel rules;
  rules.Open(&model, "Lens_1", 0.00063, grid);
  EXPECT_EQ(rules.RemarksText(), "\nRemarks:\nfirst");

  grid.rebuildFlag = 1;
  rules.Accept("\r\nRemarks:\r\nta\tb\n" + std::string(250, 'x'), grid);
  EXPECT_EQ(rules.rebuildFlag, 1);
  const std::vector<std::string>& entries = model.Remarks().Entries();
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0], "");
  EXPECT_EQ(entries[1], "Remarks:");
  EXPECT_EQ(entries[2], "tab");
  // 199 characters kept, wrapped at 73.
  EXPECT_EQ(entries[3].size() + entries[4].size() + entries[5].size(), 199u);
  EXPECT_EQ(entries[5].size(), 53u);
}

}  // namespace
}  // namespace lumavert::fe
