// A refused value ends the run with one line on stderr that names the values which broke the rule
// and the line that holds them: the line of the slip, not a later one that only met its
// consequence. Each case runs one command file with one slip through the engine binary, the
// guidance texts off and stdin at its end, as the README's batch recipes run them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

struct RefusedValueCase {
  std::string name;
  std::string commands;
  // The line of COMMAND.DAT the reason must name: the first line whose prompt (columns 1-24)
  // is `slipPrompt`, or the first one that starts with `slipText`.
  std::string slipPrompt;
  std::string slipText;
  std::vector<std::string> reason;  // parts of the stderr line, in order
};

void PrintTo(const RefusedValueCase& c, std::ostream* out) { *out << c.name; }

int LineNumberOf(const RefusedValueCase& c) {
  std::size_t start = 0;
  for (int number = 1; start < c.commands.size(); ++number) {
    const std::size_t end = std::min(c.commands.find('\n', start), c.commands.size());
    const std::string line = c.commands.substr(start, end - start);
    const bool named =
        !c.slipPrompt.empty() && line.size() > 24 &&
        std::string(TrimSpaces(std::string_view(line).substr(0, 24))) == c.slipPrompt;
    if (named || (!c.slipText.empty() && line.starts_with(c.slipText))) return number;
    start = end + 1;
  }
  ADD_FAILURE() << "no line of " << c.name << " holds the slip";
  return 0;
}

class RefusedValues : public ::testing::TestWithParam<RefusedValueCase> {};

TEST_P(RefusedValues, NameTheValuesAndTheirLineOnOneStderrLine) {
  const RefusedValueCase& c = GetParam();
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", c.commands);
  EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}}};
  const EngineRun run =
      RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"}, "", options);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  // One line: no box drawn before it.
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  std::vector<std::string> parts = c.reason;
  parts.push_back("line " + std::to_string(LineNumberOf(c)) + " of COMMAND.DAT");
  ExpectInOrder(run.err, parts);
  EXPECT_NE(run.err.find("working subdirectory RUN"), std::string::npos) << run.err;
  // SESSION.DAT names the values and the line too.
  const std::string log = dir.Read("RUN/SESSION.DAT");
  ExpectInOrder(log, {c.reason.back(), "line " + std::to_string(LineNumberOf(c))});
  ExpectEndBlock(log, 1);
}

std::string CaseName(const ::testing::TestParamInfo<RefusedValueCase>& info) {
  return info.param.name;
}

const std::string kDemo = DemoCommands();

// The demo's beam, then a multilayer of no layers into glass whose distance is `distance`: a
// distance other than 0 asks for the regime lines the block does not hold.
std::string BeamIntoGlass(const std::string& distance) {
  const std::string beam = kDemo.substr(0, kDemo.find(BlockStart() + KeyLine("Lens", "LENS")));
  return beam +
         Block("Multilayer structure", "MLYR",
               {{"Normalize by LAMBDA", "1.0"},
                {"Nsub", "1.5"},
                {"Number of layers", "0"},
                {"Ninc", "1.0"},
                {"Compress incident", "NONE"},
                {"Entrance surface", "BARE"},
                {"Reflect or Transmit", "T"},
                {"Emergent environment's n", "1.5"},
                {"Decompress emergent", "NONE"},
                {"Exit surface", "BARE"},
                {"Stack's Theta,Phi,Psi", "0 0 0"},
                {"Emergent Theta,Phi,Psi", "0 0 0"},
                {"Propagation distance", distance}}) +
         Quit();
}

INSTANTIATE_TEST_SUITE_P(
    Slips, RefusedValues,
    ::testing::Values(
        RefusedValueCase{
            "MeshCountOfZero",
            WithValue(kDemo, "NMAX,NMAY", "0 256"),
            "NMAX,NMAY",
            "",
            {"Mesh parameters are out of bound", "NMAX,NMAY = 0 256, each from 1 to NDIM = 256"}},
        RefusedValueCase{"MeshCountBeyondTheArrays",
                         WithValue(kDemo, "NMAX,NMAY", "256 1000"),
                         "NMAX,NMAY",
                         "",
                         {"Array dimensions exceed upper bound NDIM",
                          "NMAX,NMAY = 256 1000, each at most NDIM = 256"}},
        RefusedValueCase{
            "MeshLengthOfZero",
            WithValue(kDemo, "LMAX,LMAY", "2560 0"),
            "LMAX,LMAY",
            "",
            {"Mesh parameters are out of bound", "LMAX,LMAY = 2560", ", each above 0"}},
        RefusedValueCase{
            "DistanceWithoutItsRegimeLines",
            BeamIntoGlass("1000"),
            "Propagation distance",
            "",
            {"Unknown propagation regime \"QUIT\"", "which the propagation distance 1000"}},
        RefusedValueCase{"TagReadsAnItemTheLineLacks",
                         DemoScan(ControlRecord("$TAGS#12,ITEM1_#12,ITEM3") +
                                  ControlRecord("$INCREMENT#12,ITEM1...BY", "20") +
                                  ControlRecord("$JUMP#20_IF#12,ITEM1.LT.", "4020")),
                         "",
                         "$TAGS",
                         {"Item 3 of label 12 is read by a control line", "holds 1 number"}},
        RefusedValueCase{"PlotFileIdentifierOutOfRange",
                         WithValue(kDemo, "File identifier", "1000"),
                         "File identifier",
                         "",
                         {"Unacceptable value 1000, a file identifier from 0 to 99"}}),
    CaseName);

}  // namespace
}  // namespace lumavert::testing
