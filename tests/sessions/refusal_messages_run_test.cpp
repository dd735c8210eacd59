// Whole runs whose refusal used to send the user the wrong way, or say nothing: a "#" pushed out
// of column 75 was reported as a label that is not a number; a refused keyboard answer with the
// guidance turned off repeated the prompt without a word; NDIM 12345 under a bound of 65536 was
// "out of bounds (2 to 65536)"; a plot file or a stored beam that a full disk refused was not
// named on stderr. Each case checks the one text that now says what is wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

enum class Stream { kLog, kOut, kErr };

struct RefusalCase {
  std::string name;
  std::vector<std::string> args;
  std::string commands;  // W1/COMMAND.DAT; empty: none (an Interactive run)
  std::string settings;  // SETTINGS.LOG; empty: none
  std::string keys;
  EngineRunOptions options;
  Stream stream;
  std::string text;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusalMessages : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalMessages, SayWhatIsWrong) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  dir.Write("W1/.keep", "");
  if (!c.commands.empty()) dir.Write("W1/COMMAND.DAT", c.commands);
  if (!c.settings.empty()) dir.Write("SETTINGS.LOG", c.settings);
  const EngineRun run = RunEngineBinary(dir.path(), c.args, c.keys, c.options);
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  const std::string text = c.stream == Stream::kLog   ? ReadSessionLog(dir, "W1")
                           : c.stream == Stream::kOut ? run.out
                                                      : run.err;
  EXPECT_NE(text.find(c.text), std::string::npos) << text;
}

std::string SmallBeam() {
  return SimpleGaussianBlock(
      {.radii = "10 10", .aperture = "40 0", .points = "64 64", .lengths = "256 256"});
}

// The beam with a centre line whose value of 49 characters fills columns 27 to 75, so that its
// "#" lands in column 76.
std::string BeamWithALongCentre() {
  std::string beam = SmallBeam();
  const std::string written = KeyLine("BCX,BCY", "0 0");
  const std::string longer =
      std::string(17, ' ') + "BCX,BCY: 1." + std::string(40, '0') + " 2.0000#\n";
  return beam.replace(beam.find(written), written.size(), longer);
}

std::string SettingsLine(const char* key, int value) {
  char line[80];
  std::snprintf(line, sizeof line, "%-59s%-5s  %d\n", "Fixed parameter", key, value);
  return line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusalMessages,
    ::testing::Values(
        RefusalCase{"HashPushedOutOfColumn75",
                    ZoomArgs("64"),
                    "!!!!!\n" + BeamWithALongCentre() + Quit(),
                    "",
                    "",
                    {},
                    Stream::kLog,
                    "ABORT: The \"#\" belongs in column 75, after a value field of columns 26 to "
                    "74, in line 6 of COMMAND.DAT"},
        RefusalCase{"KeyboardAnswerWithGuidanceOff",
                    {"W1", "64", "101", "NoRays"},
                    "",
                    "",
                    "\n\nBEAM\nXX\n",
                    {.environment = {{"LUMAVERT_GUIDANCE", "off"}}},
                    Stream::kOut,
                    "\n     Not accepted: \"XX\" is not one of the answers this question takes; "
                    "try again.\n"},
        RefusalCase{"KeyboardNumberWithGuidanceOff",
                    {"W1", "64", "101", "NoRays"},
                    "",
                    "",
                    "\n\nBEAM\nSG\n\nzero\n",
                    {.environment = {{"LUMAVERT_GUIDANCE", "off"}}},
                    Stream::kOut,
                    "\n     Not accepted: 2 numbers are expected; try again.\n"},
        // A Smax typed at the keyboard is the user's, not the engine's estimate.
        RefusalCase{"TypedSmaxTheMeshCannotCarry",
                    {"W1", "64", "101", "NoRays"},
                    "",
                    "",
                    "\n\nBEAM\nSG\n1\n0 0\n50 50\n200 0\nN\n0 0\n\nPROP\n1e5\nN\nN\nXFRNL\n0.9\n",
                    {.environment = {{"LUMAVERT_GUIDANCE", "off"}}},
                    Stream::kErr,
                    "LUMAVERT: Smax=0.899999976 cannot be carried by XFRNL at Z=100000.000 on this "
                    "mesh (LMAX 2000, LMAY 2000, beam radius 50)"},
        RefusalCase{"FiveDigitNdimUnderALargerBound",
                    {"W1", "ZOOM", "12345", "101"},
                    "!!!!!\n" + Quit(),
                    SettingsLine("NDIM0", 65536),
                    "",
                    {},
                    Stream::kErr,
                    "LUMAVERT: NDIM \"12345\" is out of bounds (2 to 9999: four digits at most, "
                    "though NDIM0 is 65536)\n"},
        RefusalCase{"PlotFileAtAFullDisk",
                    ZoomArgs("64"),
                    "!!!!!\n" + SmallBeam() + SavedIntensityPlotBlock() + Quit(),
                    "",
                    "",
                    {.fileSizeLimit = 65536},
                    Stream::kErr,
                    "LUMAVERT: Error writing IX01.DAT ("},
        RefusalCase{"StoredBeamAtAFullDisk",
                    ZoomArgs("64"),
                    "!!!!!\n" + SmallBeam() + Block("Store distribution", "SAVE") +
                        KeyLine("File name", "BEAM") + Quit(),
                    "",
                    "",
                    {.fileSizeLimit = 16384},
                    Stream::kErr,
                    "BEAM.DST"}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
