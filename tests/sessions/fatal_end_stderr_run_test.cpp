// Every fatal end of a command-file run writes one line on stderr: the reason, the working
// subdirectory and the line of COMMAND.DAT. Such a run used to write its reason to the dialogue
// and SESSION.DAT only, so that among many runs under xargs or parallel, with the guidance off,
// stderr did not say which had failed or why. A misspelt PLOT type is such an end too: it used
// to plot nothing and end with status 0.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kSource = LUMAVERT_SOURCE_DIR;

std::string Demo() { return ReadText(kSource + "/examples/DEMO/COMMAND.DAT"); }

// The first COMMAND.DAT example of the reference's section `heading`.
std::string ReferenceExample(const std::string& heading) {
  const std::string reference = ReadText(kSource + "/docs/command-files.md");
  const std::size_t fence = reference.find("```COMMAND.DAT", reference.find("\n### " + heading));
  const std::size_t start = reference.find('\n', fence) + 1;
  return reference.substr(start, reference.find("```", start) - start);
}

// The commands with the value of the `occurrence`-th line named `name` (columns 1-24 as
// written) replaced.
std::string WithValue(std::string commands, const std::string& name, const std::string& value,
                      int occurrence = 1) {
  std::size_t at = std::string::npos;
  for (int n = 0; n < occurrence; ++n) at = commands.find(name + ": ", at + 1);
  if (at == std::string::npos) return "";  // the case then fails
  const std::size_t from = at + name.size() + 2;
  std::string field = value;
  field.resize(commands.find('#', from) - from, ' ');
  return commands.replace(from, field.size(), field);
}

std::string DemoWith(const std::string& name, const std::string& value, int occurrence = 1) {
  return WithValue(Demo(), name, value, occurrence);
}

// The demo's lines up to (not including) the first that starts with `line`.
std::string DemoCutBefore(const std::string& line) {
  const std::string demo = Demo();
  return demo.substr(0, demo.find(line));
}

struct FatalEndCase {
  std::string name;
  std::string commands;    // RUN/COMMAND.DAT
  bool plotFileBlocked;    // RUN/IX01.DAT is a folder, so the plot data cannot be written
  std::string stderrLine;  // all of stderr, with the guidance off
};

void PrintTo(const FatalEndCase& c, std::ostream* out) { *out << c.name; }

class FatalEnd : public ::testing::TestWithParam<FatalEndCase> {};

TEST_P(FatalEnd, WritesOneLineOnStderrWithTheFolderTheLineAndTheReason) {
  const FatalEndCase& c = GetParam();
  ASSERT_FALSE(c.commands.empty());
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", c.commands);
  if (c.plotFileBlocked) dir.Write("RUN/IX01.DAT/kept", "");
  EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}}};
  const EngineRun run =
      RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "UseRays"}, "", options);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  // Nothing else: no guidance, no box.
  EXPECT_EQ(MaskVolatile(run.err, dir.path()), "LUMAVERT: " + c.stderrLine + "\n");
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FatalEnd,
    ::testing::Values(
        FatalEndCase{"NegativeFocalLength", DemoWith("                   NA,FL", "0.1 -4000"),
                     false,
                     "NA=0.100000001 and FL=-4000.00000 do not define a focusing lens (0 < NA < "
                     "1 and FL > 0 needed); line 26 of COMMAND.DAT (working subdirectory RUN)"},
        FatalEndCase{"MisspeltOption", DemoWith("    Initial distribution", "BEEM"), false,
                     "Unknown option word \"BEEM\" in line 12 of COMMAND.DAT (working "
                     "subdirectory RUN)"},
        FatalEndCase{
            "NotANumber", DemoWith("               NMAX,NMAY", "256 abc"), false,
            "item 2: \"abc\" is not a real number in line 20 of COMMAND.DAT (working subdirectory "
            "RUN)"},
        FatalEndCase{"MisspeltPlotType", DemoWith("                    Type", "Itensity", 2), false,
                     "Unknown plot type \"IT\" (not IN, LO, PH, PO or RA) in line 33 of "
                     "COMMAND.DAT (working subdirectory RUN)"},
        FatalEndCase{"OneLetterPlotType", DemoWith("                    Type", "I", 2), false,
                     "Unknown plot type \"I\" (not IN, LO, PH, PO or RA) in line 33 of "
                     "COMMAND.DAT (working subdirectory RUN)"},
        FatalEndCase{"NoQuitLine",
                     DemoCutBefore("$                                                 "
                                   "                        #\n          End of"),
                     false,
                     "COMMAND.DAT ended before its QUIT line (working subdirectory RUN, after "
                     "line 40 of COMMAND.DAT, its last line)"},
        // Ends through a message logged under the beam's values: the reason starts at its ABORT.
        FatalEndCase{"MeshBeyondNdim", DemoWith("               NMAX,NMAY", "4096 256"), false,
                     "Array dimensions exceed upper bound NDIM: NMAX,NMAY = 4096 256, each at most "
                     "NDIM = 256 (working subdirectory RUN, line 20 of COMMAND.DAT)"},
        // Ends through a message of the option's own, not an ABORT text the reader composes.
        FatalEndCase{"MissingStoredBeam",
                     WithValue(ReferenceExample("READ"), "               File name", "DISK", 2),
                     false,
                     "Input file DISK.DST does not exist (working subdirectory RUN, line 17 of "
                     "COMMAND.DAT)"},
        // A message shown but not logged, then the line named before the run ends.
        FatalEndCase{"SurfaceBehindThePreviousOne",
                     WithValue(ReferenceExample("GEOP"), "       Vertex (Vx,Vy,Vz)", "0 0 5", 2),
                     false,
                     "Unacceptable position of the surface: the vertex lies behind the previous "
                     "one, at (0.00000000 0.00000000 10.0000000), along the light; Vx,Vy,Vz: "
                     "0.00000000 0.00000000 5.00000000 (working subdirectory RUN, line 34 of "
                     "COMMAND.DAT)"},
        FatalEndCase{"PlotFileNotWritten", Demo(), true,
                     "Error writing IX01.DAT (Cannot replace <DIR>/RUN/IX01.DAT: Is a directory) "
                     "(working subdirectory RUN, line 40 of COMMAND.DAT)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
