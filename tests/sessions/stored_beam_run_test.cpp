// The engine binary with a beam that comes from a stored-beam file: READ loads it, SAVE writes it
// back byte for byte, MODE finds the Gaussian it is made of, and a damaged file ends the run.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/unformatted_file.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Each test fills its own temporary folder with a COMMAND.DAT, runs the engine binary on it, and
// judges the run by its exit status, its output, the session log and the files it saved. The beam
// file comes from one of three places: WriteGaussian below, an earlier SAVE in the same run, or a
// folder standing under the file's name. Where a run should succeed, its status is asserted first,
// so the later checks never read results of a failed run.
constexpr int kMesh = 32;
constexpr float kLength = 16;
// The MODE block of the first test repeats this radius as the text "3 0". Change both together, or
// the overlap falls below 1.
constexpr double kRadius = 3;

// A unit-power Gaussian of 1/e amplitude radius 3 along X, written as the engine stores beams.
void WriteGaussian(const std::filesystem::path& path) {
  UnformattedWriter writer(path);
  writer.WriteRecord(
      UnformattedRecord().AddLogical(true).AddLogical(false).AddLogical(false).AddLogical(false));
  writer.WriteRecord(
      UnformattedRecord().AddInt32(kMesh).AddInt32(kMesh).AddReal(kLength).AddReal(kLength));
  writer.WriteRecord(UnformattedRecord().AddReal(1.0f));
  writer.WriteRecord(UnformattedRecord().AddDouble(0).AddReal(0).AddReal(0));
  std::vector<std::complex<float>> samples;
  const double d = kLength / kMesh;
  for (int k = 1; k <= kMesh; ++k) {
    // X runs fastest: the 32 samples of one Y row lie next to each other, and the rows follow in
    // order of k.
    for (int j = 1; j <= kMesh; ++j) {
      // The beam centre falls on a sample, not between two. With a spacing of 16 / 32 = 0.5, j =
      // 17 gives x = 0, j = 1 gives -8 and j = 32 gives 7.5.
      const double x = (j - kMesh / 2 - 1) * d, y = (k - kMesh / 2 - 1) * d;
      // The factor sqrt(2 / pi) / R makes the squared amplitude integrate to 1 over the plane. For
      // R = 3 the peak is about 0.266.
      const double amplitude = std::sqrt(2 / 3.141592653589793) / kRadius *
                               std::exp(-(x * x + y * y) / (kRadius * kRadius));
      samples.emplace_back(static_cast<float>(amplitude), 0.0f);
    }
  }
  writer.WriteRecord(std::span<const std::complex<float>>(samples));
  writer.Commit();
}

TEST(StoredBeamRun, ReadSaveAndModeOnAStoredGaussian) {
  TempDir dir;
  // The folder has to exist here because the beam file goes into it before COMMAND.DAT does.
  std::filesystem::create_directories(dir / "W1");
  WriteGaussian(dir / "W1/GAUS.DST");
  // SAVE stands before MODE so that BACK.DST holds the beam just as READ left it. The aperture of
  // 8 is half the mesh length, and the Gaussian's power beyond it is below 1e-6, far under the
  // tolerance of the overlap check.
  dir.Write("W1/COMMAND.DAT",
            "!!!!!\n" + Block("Retrieve a distribution", "READ") +
                KeyLine("File name", "GAUS.DST") + Block("Store distribution", "SAVE") +
                KeyLine("File name", "BACK.DST") + Block("Launch guided mode", "MODE") +
                KeyLine("Laguerre/Hermite Gauss", "LG") + KeyLine("MCX,MCY", "0 0") +
                KeyLine("Order parameters (Nr,Na)", "0 0") + KeyLine("1/e radius R0,Theta", "3 0") +
                KeyLine("Radius of aperture", "8") + KeyLine("Multiply curvature (Y/N)", "N") +
                Block("End of session", "QUIT"));
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(dir.Read("W1/BACK.DST"), dir.Read("W1/GAUS.DST"));
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("Distribution retrieved from GAUS.DST"), std::string::npos) << log;
  const std::string overlap = "Overlap integral for X-polarization: (Amplitude, Phase)=(";
  const std::size_t at = log.find(overlap);
  // This must stop the test: adding the key length to npos would wrap round and read a number from
  // near the start of the log.
  ASSERT_NE(at, std::string::npos) << log;
  // The 12 characters may run past the amplitude, since stod stops at the first character that
  // cannot belong to the number.
  EXPECT_NEAR(std::stod(log.substr(at + overlap.size(), 12)), 1.0, 1e-3) << log;
}

TEST(StoredBeamRun, ADamagedFileEndsTheRunWithTheReason) {
  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  WriteGaussian(dir / "W1/GAUS.DST");
  // The samples alone take 32 * 32 * 8 = 8192 bytes, so a file of 100 bytes cannot hold them.
  std::filesystem::resize_file(dir / "W1/GAUS.DST", 100);
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Block("Retrieve a distribution", "READ") +
                                  KeyLine("File name", "GAUS.DST") +
                                  Block("End of session", "QUIT"));
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(run.exitStatus, 1) << run.out;
  EXPECT_NE(run.out.find("ERROR: Cannot read the file GAUS.DST"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("truncated"), std::string::npos) << run.out;
}

// A name that exists but cannot be opened as a file (here a folder): READ and INTF say the file
// cannot be opened, give the reason, and end the run.
struct UnopenableCase {
  const char* name;
  // Holds just the blocks under test; the test body adds the header line and the closing QUIT.
  std::string commands;
};

class UnopenableFile : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableFile, IsReportedAsNotOpened) {
  TempDir dir;
  // Creates W1 as well as the folder that takes the beam file's name.
  std::filesystem::create_directories(dir / "W1/GAUS.DST");
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + GetParam().commands + Block("End of session", "QUIT"));
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(run.exitStatus, 1) << run.out;
  const std::size_t at = run.out.find("ERROR: Cannot open the file GAUS.DST");
  ASSERT_NE(at, std::string::npos) << run.out;
  // The error text is 36 characters long, so a search from 40 on skips the name inside it and
  // succeeds only if a later line names GAUS.DST again.
  EXPECT_NE(run.out.find("GAUS.DST", at + 40), std::string::npos) << "the reason line\n" << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("ERROR: Cannot open the file GAUS.DST"), std::string::npos) << log;
  // "Cannot read" is the message for a file that opens but is damaged, as in the test above; the
  // two failures must stay distinct.
  EXPECT_EQ(log.find("Cannot read the file"), std::string::npos) << log;
}

// A round Gaussian of 1/e radius 4 from BEAM, polarized along X, on 64 points over 32 wavelengths.
const std::string kGaussianBeam = SimpleGaussianBlock({.index = "1",
                                                       .radii = "4 4",
                                                       .aperture = "100 0",
                                                       .aberrations = "None",
                                                       .points = "64 64",
                                                       .lengths = "32 32"});

// Returns the value after each "XPOWER=" in log order, which lets the caller compare the last two.
// A key with no number after it makes stod throw, which fails the test.
std::vector<double> XPowers(const std::string& log) {
  std::vector<double> powers;
  const std::string key = "XPOWER=";
  for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    powers.push_back(std::stod(log.substr(at + key.size(), 9)));
  }
  return powers;
}

TEST(StoredBeamRun, BeamSavedReadAndAddedToItself) {
  TempDir dir;
  // TWO.DST is stored before MODE, so INTF adds the beam as it was read. The mode radius 4 equals
  // the beam's, and the scale factor "1 0" adds the copy at full amplitude and in phase.
  dir.Write("W1/COMMAND.DAT",
            "!!!!!\n" + kGaussianBeam + Block("Store distribution", "SAVE") +
                KeyLine("File name", "ONE.DST") + Block("Retrieve a distribution", "READ") +
                KeyLine("File name", "ONE.DST") + Block("Store distribution", "STOR") +
                KeyLine("File name", "TWO.DST") + Block("Launch guided mode", "MODE") +
                KeyLine("Laguerre/Hermite Gauss", "LG") + KeyLine("MCX,MCY", "0 0") +
                KeyLine("Order parameters (Nr,Na)", "0 0") + KeyLine("1/e radius R0,Theta", "4 0") +
                KeyLine("Radius of aperture", "15") + KeyLine("Multiply curvature (Y/N)", "N") +
                Block("Two-beam interference", "INTF") + KeyLine("Input-file name", "TWO.DST") +
                KeyLine("Scale-factor (A,PHI)", "1 0") + Block("End of session", "QUIT"));
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  // Equal bytes show that reading a beam and storing it again changes nothing, and that SAVE and
  // STOR write alike.
  EXPECT_EQ(dir.Read("W1/ONE.DST"), dir.Read("W1/TWO.DST"));
  const std::string log = ReadSessionLog(dir, "W1");
  // The Gaussian is the mode: it launches whole, and then doubles in amplitude with its copy.
  const std::string overlap = "Overlap integral for X-polarization: (Amplitude, Phase)=(";
  const std::size_t at = log.find(overlap);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NEAR(std::stod(log.substr(at + overlap.size(), 12)), 1.0, 1e-3) << log;
  const std::vector<double> powers = XPowers(log);
  // Guards the index size() - 2 below, which would wrap round with fewer than two values.
  ASSERT_GE(powers.size(), 3u) << log;
  // Power goes with the square of amplitude: twice the amplitude gives four times the power, so 1
  // becomes 4.
  EXPECT_NEAR(powers.back(), 4 * powers[powers.size() - 2], 0.01) << log;
}

// INTF needs a beam on the mesh to add to, so its case starts with one from BEAM, while READ
// brings its own. The names become part of the test names and must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Options, UnopenableFile,
    ::testing::Values(UnopenableCase{"Read", Block("Retrieve a distribution", "READ") +
                                                 KeyLine("File name", "GAUS.DST")},
                      UnopenableCase{"Interfere", kGaussianBeam +
                                                      Block("Two-beam interference", "INTF") +
                                                      KeyLine("Input-file name", "GAUS.DST") +
                                                      KeyLine("Scale-factor (A,PHI)", "1 0")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
