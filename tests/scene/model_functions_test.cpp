/*
 * Checks the table that maps a function id to its name, its short alias and the number of
 * arguments it takes. Sampled rows are compared value by value, including ids just outside the
 * table, and a second test walks through all valid ids looking for duplicates. The tested header
 * is included first, so it has to compile without help from other headers.
 */
#include "frontend/scene/core/model_functions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct FunctionRow {
  int id;
  const char* name;
  const char* alias;
  int minimum;
  int maximum;
};

class ModelFunctionTable : public ::testing::TestWithParam<FunctionRow> {};

TEST_P(ModelFunctionTable, NameAliasAndArity) {
  const FunctionRow& row = GetParam();
  EXPECT_EQ(GetModelFunctionName(row.id, 0), row.name);
  EXPECT_EQ(GetModelFunctionName(row.id, 1), row.alias);
  // Starting at -1, which no row expects, makes the test fail if the call leaves its outputs
  // untouched, even for unknown ids, whose range is 0 to 0.
  int minimum = -1;
  int maximum = -1;
  GetModelFunctionArity(row.id, minimum, maximum);
  EXPECT_EQ(minimum, row.minimum);
  EXPECT_EQ(maximum, row.maximum);
}

// The first and last ids, every variable-count row and a sample of the fixed ones.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModelFunctionTable,
    ::testing::Values(
        FunctionRow{1, "AddVertex", "av", 2, 2}, FunctionRow{3, "ComputeCentre", "cc", 0, 0},
        FunctionRow{4, "PlaceMesh", "pm", 2, 3},
        FunctionRow{12, "ResetTransparentFlag", "rtf", 0, 0},
        FunctionRow{23, "BeginLoop", "loop", 3, 3}, FunctionRow{24, "EndLoop", "next", 2, 2},
        FunctionRow{28, "EmergentVector", "ev", 1, 2}, FunctionRow{29, "RotateMesh", "rm", 1, 3},
        FunctionRow{33, "ConcavLens", "vlens", 2, 2}, FunctionRow{34, "GeneralLens", "gel", 4, 9},
        FunctionRow{41, "PolyPrismMesh", "prism", 4, 8},
        FunctionRow{42, "ArrowMesh", "arrow", 5, 6},
        FunctionRow{45, "FillRotationMesh", "rob", 1, 1}, FunctionRow{49, "SetVertex", "sv", 1, 4},
        FunctionRow{53, "AssignValue", "val", 2, 2}, FunctionRow{57, "LumaComment", "lc", 1, 1},
        FunctionRow{0, "Unknown Function: 0", "!?!", 0, 0},
        FunctionRow{58, "Unknown Function: 58", "!?!", 0, 0},
        FunctionRow{-3, "Unknown Function: -3", "!?!", 0, 0}),
    ::lumavert::testing::CaseNameField());

// Inserting a value that is already present returns false in second. Two valid ids that both fell
// back to the placeholder alias "!?!" would therefore fail here too.
TEST(ModelFunctions, AliasesAndNamesAreUnique) {
  std::set<std::string> aliases;
  std::set<std::string> names;
  for (int id = 1; id <= kModelFunctionCount; ++id) {
    EXPECT_TRUE(aliases.insert(GetModelFunctionName(id, 1)).second) << id;
    EXPECT_TRUE(names.insert(GetModelFunctionName(id, 0)).second) << id;
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
