// The engine loads GUI libraries only when it draws: `--help` and a ZOOM run that writes data files
// load no Qt library and neither module (the dynamic loader's own trace, LD_DEBUG=libs, says what
// was loaded); a Step run that draws a plot screen loads the text module and QtGui, not Qt Widgets;
// a run that asks for the windows loads the desktop module.
// A copy of the engine without its modules beside it, or with broken ones, says which module and
// why, and goes on at the terminal where it can: a ZOOM run ends normally, a Step run that cannot
// draw its plot's texts writes no dump and ends as for a dump that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_modules.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr char kTextModule[] = "liblumavert_text_module.so";
constexpr char kDesktopModule[] = "liblumavert_desktop_module.so";

// The shipped example: BEAM, LENS PFOC and an intensity PLOT that saves IX01.DAT and IY01.DAT
// (and, in Step mode, dumps the screen as IS01.BMP).
void WriteDemo(const TempDir& dir) {
  std::ifstream in(std::filesystem::path(LUMAVERT_SOURCE_DIR) / "examples/DEMO/COMMAND.DAT");
  std::ostringstream text;
  text << in.rdbuf();
  dir.Write("DEMO/COMMAND.DAT", text.str());
}

const std::vector<std::string> kZoomDemo{"DEMO", "ZOOM", "256", "101", "NoRays"};
const std::vector<std::string> kStepDemo{"DEMO", "STEP", "256", "101", "NoRays"};
// RETURN at every pause of the Step run.
const std::string kReturns(40, '\n');

EngineRunOptions TracingLibraries() { return {.environment = {{"LD_DEBUG", "libs"}}}; }

bool Mentions(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

struct QuietRun {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> environment;
};

class NoGuiLibraryTest : public ::testing::TestWithParam<QuietRun> {};

TEST_P(NoGuiLibraryTest, LoadsNeitherQtNorAModule) {
  const QuietRun& c = GetParam();
  TempDir dir;
  WriteDemo(dir);
  EngineRunOptions options = TracingLibraries();
  options.environment.insert(options.environment.end(), c.environment.begin(), c.environment.end());
  const EngineRun run = RunEngineBinary(dir.path(), c.args, "", options);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_TRUE(Mentions(run.err, "libfftw3f")) << "no loader trace: " << run.err.substr(0, 2000);
  EXPECT_FALSE(Mentions(run.err, "libQt6"));
  EXPECT_FALSE(Mentions(run.err, kTextModule));
  EXPECT_FALSE(Mentions(run.err, kDesktopModule));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NoGuiLibraryTest,
    ::testing::Values(QuietRun{"Help", {"--help"}, {}}, QuietRun{"ZoomDataFiles", kZoomDemo, {}},
                      QuietRun{
                          "ZoomWithoutDisplay",
                          kZoomDemo,
                          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeModules, StepPlotLoadsTheTextModuleAndQtGuiButNotWidgets) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  TempDir dir;
  WriteDemo(dir);
  const EngineRun run = RunEngineBinary(dir.path(), kStepDemo, kReturns, TracingLibraries());
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_TRUE(Mentions(run.err, kTextModule));
  EXPECT_TRUE(Mentions(run.err, "libQt6Gui"));
  EXPECT_FALSE(Mentions(run.err, "libQt6Widgets"));
  EXPECT_FALSE(Mentions(run.err, kDesktopModule));
  EXPECT_TRUE(dir.Exists("DEMO/IS01.BMP"));
}

// The windows asked for (drawn off screen here) come from the desktop module beside the engine.
TEST(RuntimeModules, WindowsAskedForLoadTheDesktopModule) {
  if (const auto missing = testing::MissingDesktopModule()) GTEST_SKIP() << *missing;
  TempDir dir;
  WriteDemo(dir);
  EngineRunOptions options = TracingLibraries();
  options.environment.push_back({"LUMAVERT_CONSOLE", "desktop"});
  const EngineRun run = RunEngineBinary(dir.path(), kZoomDemo, "", options);
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_TRUE(Mentions(run.err, kDesktopModule));
  EXPECT_TRUE(Mentions(run.err, "libQt6Widgets"));
  EXPECT_FALSE(Mentions(run.err, "the desktop windows cannot be opened"));
  EXPECT_TRUE(dir.Exists("DEMO/IX01.DAT"));
  EXPECT_TRUE(Mentions(ReadSessionLog(dir, "DEMO"), "LUMAVERT terminated normally"));
}

// A copy of the engine alone in the folder bin/ of `dir`, without its modules.
std::filesystem::path EngineAlone(const TempDir& dir) {
  const std::filesystem::path engine = dir / "bin/LUMAVERT";
  std::filesystem::create_directories(engine.parent_path());
  std::filesystem::copy_file(LUMAVERT_ENGINE_BINARY, engine);
  return engine;
}

// A module file of garbage beside the copy, or none at all. A Step run cannot draw its plot's
// texts, so it dumps no screen, and a command-file run ends at a dump it cannot write; a ZOOM run
// with the windows asked for stays at the terminal and ends normally with its data files.
struct ModuleFault {
  const char* name;
  const char* module;
  bool broken;  // a file that is no library; else no file
  bool step;    // a Step run; else a ZOOM run that asks for the windows
};

class ModuleFaultTest : public ::testing::TestWithParam<ModuleFault> {};

TEST_P(ModuleFaultTest, SaysWhichModuleAndGoesOnAtTheTerminal) {
  const ModuleFault& c = GetParam();
  TempDir dir;
  WriteDemo(dir);
  const std::filesystem::path engine = EngineAlone(dir);
  if (c.broken) dir.Write(std::string("bin/") + c.module, "not a shared library\n");
  EngineRunOptions options{.binary = engine};
  if (!c.step) options.environment = {{"LUMAVERT_CONSOLE", "desktop"}};
  const EngineRun run =
      RunEngineBinary(dir.path(), c.step ? kStepDemo : kZoomDemo, kReturns, options);

  EXPECT_TRUE(Mentions(run.err, c.step ? "the text module cannot be loaded"
                                       : "the desktop windows cannot be opened"))
      << run.err;
  EXPECT_TRUE(Mentions(run.err, (engine.parent_path() / c.module).string())) << run.err;
  if (!c.broken) {
    EXPECT_TRUE(Mentions(run.err, "is missing")) << run.err;
  }
  const std::string log = ReadSessionLog(dir, "DEMO");
  EXPECT_TRUE(Mentions(log, "LUMAVERT terminated")) << log;
  if (c.step) {
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_FALSE(dir.Exists("DEMO/IS01.BMP"));
    EXPECT_TRUE(Mentions(log, "Error writing IS01.BMP")) << log;
  } else {
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(dir.Exists("DEMO/IX01.DAT"));
    EXPECT_TRUE(dir.Exists("DEMO/IY01.DAT"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ModuleFaultTest,
    ::testing::Values(ModuleFault{"TextModuleMissing", kTextModule, false, true},
                      ModuleFault{"TextModuleBroken", kTextModule, true, true},
                      ModuleFault{"DesktopModuleMissing", kDesktopModule, false, false},
                      ModuleFault{"DesktopModuleBroken", kDesktopModule, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without any module a ZOOM run needs none and says nothing about them.
TEST(RuntimeModules, ZoomRunWithoutAnyModuleWritesItsDataFilesSilently) {
  TempDir dir;
  WriteDemo(dir);
  const EngineRun run = RunEngineBinary(dir.path(), kZoomDemo, "", {.binary = EngineAlone(dir)});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_FALSE(Mentions(run.err, "cannot be loaded")) << run.err;
  EXPECT_FALSE(Mentions(run.err, "cannot be opened")) << run.err;
  EXPECT_TRUE(dir.Exists("DEMO/IX01.DAT"));
  EXPECT_TRUE(dir.Exists("DEMO/IY01.DAT"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
