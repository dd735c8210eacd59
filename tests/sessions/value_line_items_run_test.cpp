// A value line holds the numbers its question takes and nothing more. A number more (a decimal
// comma splits one number in two) or a word after them (a unit) used to be dropped without a
// word: the demo ran RMIN 5 and RMAX 100 from "100,5 100,5", an environment of index 1 from
// "1,5", the first of two distances and a mesh of 2560 from "2560 2560 um". Each now ends the
// run with status 1 naming the line and what it holds too many of; the reference's forms
// (blanks or one comma between numbers, a repeat count) still run as written.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_file_runs.h"
#include "tests/support/command_lines.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

class ValueLineItems : public ::testing::TestWithParam<CommandFileCase> {};

TEST_P(ValueLineItems, RunAsWrittenOrEndNamingTheLine) {
  TempDir dir;
  RunCommandFileCase(GetParam(), dir);
  if (GetParam().status == 0) {
    EXPECT_TRUE(dir.Exists("RUN/IX01.DAT"));
  }
}

// The demo with its focal distance labelled and incremented after the plot.
std::string DemoWithAControlLine(const std::string& amount) {
  const std::string labelled = WithLine(DemoCommands(), "Propagation distance",
                                        KeyLine("Propagation distance", "4000", "12"));
  const std::string quit = Quit();
  const std::size_t at = labelled.find(quit);
  return labelled.substr(0, at) + ControlRecord("$INCREMENT#12,ITEM1...BY", amount) +
         labelled.substr(at);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ValueLineItems,
    ::testing::Values(
        CommandFileCase{"AsShipped", DemoCommands(), 0, {"Polarization state: Rho= 45.0000"}},
        CommandFileCase{"CommaBetweenNumbers",
                        WithValue(DemoCommands(), "LMAX,LMAY", "2560,2560"),
                        0,
                        {"LMAX=   2560.00   LMAY=   2560.00"}},
        CommandFileCase{"RepeatCount",
                        WithValue(DemoCommands(), "1/e radii Rmin,Rmax", "2*100"),
                        0,
                        {"RMIN=    100.0  RMAX=    100.0"}},
        CommandFileCase{"TrailingComma",
                        WithValue(DemoCommands(), "Index of environment", "1.0,"),
                        0,
                        {"(Environment's index of refraction= 1.0000)"}},
        CommandFileCase{"OneAmountOnAControlLine", DemoWithAControlLine("10"), 0, {"terminated"}},
        CommandFileCase{
            "DecimalCommasInRadii",
            WithValue(DemoCommands(), "1/e radii Rmin,Rmax", "100,5 100,5"),
            1,
            {"ABORT: 4 numbers where this line takes 2 (a comma separates numbers: 1.5, "
             "not 1,5), in line 16 of COMMAND.DAT:",
             "1/e radii Rmin,Rmax: 100,5 100,5"}},
        CommandFileCase{
            "DecimalCommaInIndex",
            WithValue(DemoCommands(), "Index of environment", "1,5"),
            1,
            {"ABORT: 2 numbers where this line takes 1 (a comma separates numbers: 1.5, "
             "not 1,5), in line 14 of COMMAND.DAT:",
             "Index of environment: 1,5"}},
        CommandFileCase{"TwoDistances",
                        WithValue(DemoCommands(), "Propagation distance", "4000 3000"),
                        1,
                        {"ABORT: 2 numbers where this line takes 1, in line 30 of COMMAND.DAT:",
                         "Propagation distance: 4000 3000"}},
        CommandFileCase{"UnitAfterTheMesh",
                        WithValue(DemoCommands(), "LMAX,LMAY", "2560 2560 um"),
                        1,
                        {"ABORT: \"um\" stands after the 2 numbers this line takes, in line 21 of "
                         "COMMAND.DAT:",
                         "LMAX,LMAY: 2560 2560 um"}},
        CommandFileCase{"ThirdNumberOfAPlotWindow",
                        WithValue(DemoCommands(), "Xmin,Xmax", "-50 50 0"),
                        1,
                        {"ABORT: 3 numbers where this line takes 2, in line 35 of COMMAND.DAT:"}},
        CommandFileCase{"TwoAmountsOnAControlLine",
                        DemoWithAControlLine("10 20"),
                        1,
                        {"ABORT: 2 numbers where this line takes 1, in line 41 of COMMAND.DAT:",
                         "$INCREMENT#12,ITEM1...BY: 10 20"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
