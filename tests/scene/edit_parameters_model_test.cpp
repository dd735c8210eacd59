/*
 * Checks the rules behind the parameter dialog without any window: a model is loaded from a
 * fixture, opened for one named object together with a grid, and then changed through unit
 * selection or acceptance of the remarks. Open has to come first, since it ties the rules to the
 * model and fills the grid that later calls update. Unit changes reach the model at once, while
 * remarks are written back by Accept. The expectations therefore look at three places: the texts
 * of the rules, the cells of the grid and the model itself.
 */
#include "frontend/scene/core/edit_parameters_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/param_grid_model.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;

// The wavelength is in mm, so the same value reads as 0.63 um or 630 nm in the unit tests. It must
// agree with the one the tests pass to Open.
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

  // Position 1 is um. The model's unit changes here, without an Accept, and the grid is rewritten
  // in the same call: 100 mm becomes 100000 um.
  ASSERT_TRUE(rules.SelectUnit(1, grid));
  EXPECT_EQ(rules.WavelengthText(), "Free space wavelength: 0.63 um");
  EXPECT_EQ(model.unit, "um");
  EXPECT_EQ(grid.DisplayText(2, 1), "100000 [um]");
  // Positions run from 0 to 3. A position beyond either end is refused, and the unit chosen before
  // stays in the model.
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
  // Lengths in wavelengths carry no unit name, which is why the wavelength text below ends in a
  // blank.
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
  // The same rules and grid are opened again for another model, so nothing of the lens may remain
  // in the title.
  rules.Open(&plot, "Plot_2", 0.00063, grid);
  EXPECT_EQ(rules.Title(), " Edit LUMAVERT parameters for Plot_2 (PLOT) Plot");
}

// One content of the remarks list with the text the box must show for it. A null shownAfterOk
// means that the text is the same at each opening.
struct RemarksCase {
  const char* name;
  std::vector<std::string> stored;  // the remark entries as the model holds them
  std::string shown;                // the text of the remarks box
  // The text after the first OK, when it differs: text stored above the heading goes below it.
  const char* shownAfterOk = nullptr;
};

void PrintTo(const RemarksCase& c, std::ostream* os) { *os << c.name; }

class RemarksBox : public ::testing::TestWithParam<RemarksCase> {};

// The box shows the user's lines; OK without a change stores the remarks as they were, however
// often the box is opened.
TEST_P(RemarksBox, ShowsTheUsersLinesAndKeepsThemOverOpenings) {
  CModel3D model = LensModel();
  for (const std::string& line : GetParam().stored) model.Remarks().AddLine(line);
  ParamGridModel grid;
  EditParametersModel rules;
  // The first opening shows the stored lines, the second what the first OK made of them, and the
  // third proves that a further OK changes nothing more.
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    rules.Open(&model, "Lens_1", 0.00063, grid);
    const char* afterOk = GetParam().shownAfterOk;
    EXPECT_EQ(rules.RemarksText(),
              opening > 1 && afterOk != nullptr ? std::string(afterOk) : GetParam().shown);
    rules.Accept(rules.RemarksText(), grid);
    // The expected list is normalised once from the stored lines. Comparing it after each OK shows
    // that no second heading or blank line piles up.
    CRemarkList expected;
    for (const std::string& line : GetParam().stored) expected.AddLine(line);
    expected.Normalise();
    EXPECT_EQ(model.Remarks().Entries(), expected.Entries());
  }
}

// Only the plain heading is hidden from the user; "Remarks on L1" counts as the user's own text
// and stays visible. In the last row the heading stands below the text, so it is shown at first
// and disappears once OK has moved it to the top.
INSTANTIATE_TEST_SUITE_P(
    Remarks, RemarksBox,
    ::testing::Values(
        RemarksCase{"None", {}, ""}, RemarksCase{"NormalisedEmpty", {"", "Remarks:"}, ""},
        RemarksCase{"NormalisedWithLines", {"", "Remarks:", "L1", "f 100"}, "L1\nf 100"},
        RemarksCase{"OwnHeading", {"", "Remarks on L1", "f 100"}, "Remarks on L1\nf 100"},
        RemarksCase{"NotNormalised", {"f 100", "Remarks:"}, "f 100\nRemarks:", "f 100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditParameters, RemarksAreCutCleanedAndNormalised) {
  CModel3D model = LensModel();
  model.Remarks().AddLine("!first#");
  model.Remarks().Normalise();
  ParamGridModel grid;
  EditParametersModel rules;
  rules.Open(&model, "Lens_1", 0.00063, grid);
  EXPECT_EQ(rules.RemarksText(), "first") << "the written form's blank line and heading stay out";

  grid.rebuildFlag = 1;
  // The typed blank line and heading must not be stored twice, CR LF ends a line like LF, and the
  // tab vanishes without leaving a blank.
  rules.Accept("\r\nRemarks:\r\nta\tb\n" + std::string(250, 'x'), grid);
  EXPECT_EQ(rules.rebuildFlag, 1);
  const std::vector<std::string>& entries = model.Remarks().Entries();
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0], "");
  EXPECT_EQ(entries[1], "Remarks:");
  EXPECT_EQ(entries[2], "tab");
  // 199 characters kept, wrapped at 73.
  EXPECT_EQ(entries[3].size() + entries[4].size() + entries[5].size(), 199u);
  // Two full lines take 146 of the 199 characters, which leaves 53 for the last one.
  EXPECT_EQ(entries[5].size(), 53u);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
