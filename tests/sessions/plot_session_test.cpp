// PLOT through the engine binary: a command file's plot block is read whole, its window clipped
// to the mesh and logged, and the menu goes on with the next key line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/core/command_file_context.h"
#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

std::string Line(const std::string& prompt, const std::string& value) {
  return ValueLine(prompt, value);
}

std::string PlotFile(const std::string& identifier) {
  return "! plot test\n!!!!!!!!!!\n" + Line("Option", "PLOT") + Line("Type", "PHASE") +
         Line("Logarithmic SCALE", "4") + Line("Xmin,Xmax", "-1e6 1e6") +
         Line("Ymin,Ymax", "-1e6 1e6") + Line("Color or Gray-scale", "G") +
         Line("Z-component (Y/N)", "Y") + Line("Save data files (Y/N)", "Y") +
         Line("File identifier", identifier) + Line("End of session", "QUIT");
}

// The value after `label` on the first line that holds it.
double ValueAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  return std::strtod(text.c_str() + at + label.size(), nullptr);
}

TEST(PlotSessions, ZoomPlotClipsItsWindowAndLeavesTheNextKeyLineToTheMenu) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", PlotFile("12.9"));
  const EngineRun run = RunEngine(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = dir.Read("W1/SESSION.DAT");
  EXPECT_NE(log.find("Phase distribution"), std::string::npos) << log;
  const double xmin = ValueAfter(log, "Xmin="), xmax = ValueAfter(log, "Xmax=");
  EXPECT_LT(xmax, 1e6);
  EXPECT_GT(xmax, 0);
  EXPECT_EQ(xmin, -xmax);
  EXPECT_NE(log.find("LUMAVERT terminated normally"), std::string::npos);
}

TEST(PlotSessions, IdentifierOutsideTheTwoDigitsEndsTheRunNamingIt) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", PlotFile("-7"));
  const EngineRun run = RunEngine(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_NE(dir.Read("W1/SESSION.DAT").find("-7"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace lumavert::testing
