// Refusals that end a command-file run write their reason to SESSION.DAT. GEOP's "Unacceptable
// surface-normal", "Unacceptable position of the surface" and "Unacceptable radius of aperture"
// went to the screen only, and SESSION.DAT said just "In line N of COMMAND.DAT"; MLYR's
// refractive-index refusals did not say which value was refused or what bound it broke. Each case
// is a reference example of docs/command-files.md with one value changed.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/command_file_edits.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The example with the value of its `occurrence`-th line named `name` (columns 1-24, as written)
// replaced by `value`.
std::string WithWrittenValue(std::string commands, const std::string& name,
                             const std::string& value, int occurrence = 1) {
  std::size_t at = 0;
  for (int n = 0; n < occurrence; ++n) at = commands.find(name + ": ", at) + 1;
  const std::size_t from = at - 1 + name.size() + 2;
  std::string field = value;
  field.resize(commands.find('#', from) - from, ' ');
  return commands.replace(from, field.size(), field);
}

struct ReasonCase {
  std::string name;
  std::string commands;
  std::vector<std::string> logged;  // in SESSION.DAT, in order
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

class RefusalReasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(RefusalReasons, ReachSessionDat) {
  const ReasonCase& c = GetParam();
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", c.commands);
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "512", "101", "UseRays"});
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_EQ(run.exitStatus, 1) << log;
  std::size_t at = 0;
  for (const std::string& part : c.logged) {
    const std::size_t found = log.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << part << "\n" << log;
    at = found + part.size();
  }
}

const std::string kSystem = ReferenceExample("GEOP");
const std::string kStack = ReferenceExample("MLYR");

INSTANTIATE_TEST_SUITE_P(
    Table, RefusalReasons,
    ::testing::Values(
        ReasonCase{"SurfaceNormalTurnedBack",
                   WithWrittenValue(kSystem, "      Normal (Theta,Phi)", "180 0"),
                   {"Unacceptable surface-normal", "In line 26 of COMMAND.DAT:"}},
        ReasonCase{"SurfaceBehindThePreviousOne",
                   WithWrittenValue(kSystem, "       Vertex (Vx,Vy,Vz)", "0 0 5", 2),
                   {"Unacceptable position of the surface", "In line 34 of COMMAND.DAT:"}},
        ReasonCase{"ApertureRadiusOfZero",
                   WithWrittenValue(kSystem, " Radius of aperture (RA)", "0"),
                   {"Unacceptable radius of aperture", "In line 28 of COMMAND.DAT:"}},
        ReasonCase{"SubstrateIndexBelowOne",
                   WithWrittenValue(kStack, "                    Nsub", "0.5"),
                   {"Unacceptable Refractive Index",
                    "ABORT: The substrate's index Nsub=0.500000000 is below the bound of 1, in "
                    "line"}},
        ReasonCase{"IncidenceIndexBelowTheEnvironment",
                   WithWrittenValue(WithWrittenValue(kStack, "    Index of environment", "1.2"),
                                    "                    Ninc", "1.1"),
                   {"ERROR: refractive index of the incidence medium cannot",
                    "ABORT: The incidence medium's index Ninc=1.10000002 is below the bound of "
                    "the environment's index NVIRON=1.20000005, in line"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
