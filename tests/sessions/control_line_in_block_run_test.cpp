// A control line is never one of a block's values. A scan whose PSIG block lost its last
// "Action: E" line (dropped or left blank) used to take the "$INCREMENT" line as that action:
// the increment never ran, and the scan repeated at one distance until the jump bound, minutes
// later, blaming the bound. A "$" line met where a block expects a value now ends the run at once
// with status 1, naming it as a control line inside the block; the scan as written still runs.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_file_runs.h"
#include "tests/support/command_lines.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The reference's defocus scan on a small mesh: the focal distance labelled 12 runs 3860, 3880
// and 3900, and PSIG prints the peak of each turn.
std::string DefocusScan() {
  const std::string beam = SimpleGaussianBlock(
      {.radii = "10 10", .aperture = "40 0", .points = "32 32", .lengths = "256 256"});
  return "!!!!!\n" + ControlRecord("$TAGS#12,ITEM1_#99,ITEM3") + HashColumnRecord("$", "10") +
         "\n" + beam.substr(BlockStart().size()) + PerfectLensBlock() +
         KeyLine("Propagation distance", "3860", "12") +
         Block("Measure peak and FWHM", "MEAS",
               {{"Include Z-component", "N"},
                {"ID numbers of PEAK I,X,Y", "1 2 3"},
                {"Compute/Return", "R"}}) +
         Block("Process signals", "PSIG",
               {{"Action", "P"}, {"Print S(i)       i", "1"}, {"Action", "E"}}) +
         ControlRecord("$INCREMENT#12,ITEM1...BY", "20") +
         ControlRecord("$JUMP#10_IF#12,ITEM1.LT.", "3910") + Quit();
}

class ControlLineInBlock : public ::testing::TestWithParam<CommandFileCase> {};

TEST_P(ControlLineInBlock, EndsTheRunAtOnce) {
  TempDir dir;
  const std::string log = RunCommandFileCase(GetParam(), dir);
  // No turn of a refused scan runs past the control line the block took.
  if (GetParam().status != 0) {
    EXPECT_EQ(log.find("JUMP criterion"), std::string::npos) << log;
  }
}

const std::string kInside =
    "ABORT: A control line stands inside the block where a value is expected, in line ";

INSTANTIATE_TEST_SUITE_P(
    Scan, ControlLineInBlock,
    ::testing::Values(
        CommandFileCase{"AsWritten", DefocusScan(), 0, {"3860", "3880", "3900"}},
        CommandFileCase{"LastActionDropped",
                        WithoutLine(DefocusScan(), "Action", 2),
                        1,
                        {kInside + "32 of COMMAND.DAT:", "$INCREMENT#12,ITEM1...BY: 20"}},
        // The blank line itself ends the run: passed over, it let the block read on.
        CommandFileCase{"LastActionBlank",
                        WithValue(DefocusScan(), "Action", "", 2),
                        1,
                        {"ABORT: Blank value where a word is read, in line 32 of COMMAND.DAT:"}},
        CommandFileCase{"PrintedSignalDropped",
                        WithoutLine(WithoutLine(DefocusScan(), "Action", 2), "Print S(i)       i"),
                        1,
                        {kInside + "31 of COMMAND.DAT:", "$INCREMENT#12,ITEM1...BY: 20"}},
        CommandFileCase{"JumpInsideTheLens",
                        WithLine(DefocusScan(), "Calculation method",
                                 KeyLine("Calculation method", "APRX") +
                                     ControlRecord("$JUMP#10_IF#12,ITEM1.LT.", "3910")),
                        1,
                        {kInside + "22 of COMMAND.DAT:", "$JUMP#10_IF#12,ITEM1.LT.: 3910"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
