// The engine binary in Zoom mode with XOBJ: objects imported onto beams from BEAM, checked against
// the powers and far-field directions they must give, transparencies created from a Gaussian
// beam and checked pixel by pixel against its closed form, and the command-file values and files
// that end a run.
//
// Lengths are in wavelengths; a BEAM Gaussian of 1/e amplitude radius w and unit power has the
// intensity I(r) = NVIRON |A|^2 = (2 / (pi w^2)) exp(-2 r^2 / w^2) in an environment of index 1.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/platform/unformatted_file.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
constexpr int kMesh = 64;
constexpr double kLength = 32;
constexpr double kW = 4;

using Sample = std::complex<float>;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// A round Gaussian of 1/e amplitude radius 4 on 64 points over 32 wavelengths, polarized along X.
std::string Gaussian(const std::string& index = "1") {
  return Block("Initial distribution", "BEAM",
               {{"Type: UB/SG/GG/LG/HG/LD", "SG"},
                {"Index of environment", index},
                {"BCX,BCY", "0 0"},
                {"1/e radii Rmin,Rmax", "4 4"},
                {"RA,THETA", "100 0"},
                {"Aberrations", "None"},
                {"Polarization RHO,ETA", "0 0"},
                {"NMAX,NMAY", "64 64"},
                {"LMAX,LMAY", "32 32"}});
}

// A uniform beam over the whole mesh.
std::string Uniform() {
  return Block("Initial distribution", "BEAM",
               {{"Type: UB/SG/GG/LG/HG/LD", "UB"},
                {"Index of environment", "1"},
                {"BCX,BCY", "0 0"},
                {"Radius of aperture", "100"},
                {"Aberrations", "None"},
                {"Polarization RHO,ETA", "0 0"},
                {"NMAX,NMAY", "64 64"},
                {"LMAX,LMAY", "32 32"}});
}

std::string Import(const std::string& name, const std::string& centre,
                   const std::string& periodic = "N") {
  return Block("External object", "XOBJ",
               {{"Import or Create", "I"},
                {"Filename", name},
                {"OCX,OCY,RA", centre},
                {"Periodic repeat (Y/N)", periodic}});
}

struct CreateAnswers {
  std::string plate = "32 32";
  std::string pixels = "64 64";
  std::string centre = "0 0 100";
  std::string z = "N";
  std::string exposure;
  std::string film = "FILM";
  std::string develop = "N";
  std::string save = "PLAT";
  std::string encoding = "B";
};

std::string Create(const CreateAnswers& a) {
  return Block("External object", "XOBJ",
               {{"Import or Create", "C"},
                {"LX,LY", a.plate},
                {"NX,NY", a.pixels},
                {"PCX,PCY,RA", a.centre},
                {"Include Z-component", a.z},
                {"Exposure (I0,T0,Phi0)", a.exposure},
                {"Expose FILM/filename", a.film},
                {"Positive or Negative", a.develop},
                {"Save to filename", a.save},
                {"ASCII or Binary file", a.encoding}});
}

std::string Prop(double z) { return FarFieldPropBlock(Number(z)); }

struct ObjectData {
  int nx = 0, ny = 0;
  float lx = 0, ly = 0, frqmax = 0;
  std::vector<Sample> rows;  // row j (from 0) at [j*nx, (j+1)*nx)
};

// Writes a Binary object file the way the format lays it out, sample (i, j) from f(i, j), 1-based.
void WriteObject(const std::filesystem::path& path, int nx, int ny, float lx, float ly,
                 float frqmax, const std::function<Sample(int, int)>& f) {
  UnformattedWriter writer(path);
  writer.WriteRecord(UnformattedRecord().AddInt32(nx).AddInt32(ny).AddReal(lx).AddReal(ly));
  writer.WriteRecord(UnformattedRecord().AddReal(frqmax));
  for (int j = 1; j <= ny; ++j) {
    std::vector<Sample> row;
    for (int i = 1; i <= nx; ++i) row.push_back(f(i, j));
    writer.WriteRecord(std::span<const Sample>(row));
  }
  writer.Commit();
}

ObjectData ReadObject(const std::filesystem::path& path) {
  UnformattedReader reader(path);
  ObjectData data;
  UnformattedRecordView header = *reader.ReadRecord();
  data.nx = header.TakeInt32();
  data.ny = header.TakeInt32();
  data.lx = header.TakeReal();
  data.ly = header.TakeReal();
  data.frqmax = reader.ReadRecord()->TakeReal();
  for (int j = 0; j < data.ny; ++j) {
    std::vector<Sample> row(static_cast<std::size_t>(data.nx));
    reader.ReadRecord()->TakeComplexes(row);
    data.rows.insert(data.rows.end(), row.begin(), row.end());
  }
  return data;
}

struct XobjRun {
  EngineRun engine;
  std::string log;
  std::vector<StatusBlock> blocks;
};

XobjRun RunIn(const TempDir& dir, const std::string& commands) {
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + commands + Quit());
  XobjRun run;
  run.engine = RunEngineBinary(dir.path(), ZoomArgs("64"));
  run.log = ReadSessionLog(dir, "W1");
  run.blocks = StatusBlocks(run.log);
  return run;
}

TEST(ExternalObjectRun, UniformHalfAmplitudeObjectQuartersThePower) {
  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  WriteObject(dir / "W1/HALF.DAT", 2, 2, 64, 64, 0.2f, [](int, int) { return Sample(0.5f, 0); });
  const XobjRun run = RunIn(dir, Gaussian() + Import("HALF.DAT", "0 0 100"));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  EXPECT_NEAR(run.blocks[1].xpower, 0.25 * run.blocks[0].xpower, 1e-3);
  EXPECT_NE(run.log.find("Import object from Binary file HALF.DAT"), std::string::npos) << run.log;
  EXPECT_NE(run.engine.out.find("The imported object has been successfully placed in the beam's "
                                "path"),
            std::string::npos);
}

// exp(2 pi i f x) over one period, repeated over the beam: the far field of the Gaussian leaves
// along the direction cosine f, so at distance z its centre lies at z f / sqrt(1 - f^2).
TEST(ExternalObjectRun, PeriodicLinearPhaseTurnsTheFarFieldToItsDirectionCosine) {
  const double f = 0.1, z = 2000;
  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  WriteObject(dir / "W1/RAMP.DAT", 60, 2, 10, 10, 0.15f, [f](int i, int) {
    const double x = -5 + (i - 1) * 10.0 / 60;
    return Sample(static_cast<float>(std::cos(2 * kPi * f * x)),
                  static_cast<float>(std::sin(2 * kPi * f * x)));
  });
  const XobjRun run = RunIn(dir, Gaussian() + Import("RAMP.DAT", "0 0 100", "Y") + Prop(z));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  ASSERT_EQ(run.blocks.size(), 3u) << run.log;
  EXPECT_NEAR(run.blocks[1].xpower, run.blocks[0].xpower, 1e-3);
  const double expected = z * f / std::sqrt(1 - f * f);
  EXPECT_NEAR(run.blocks[2].cenx, expected, 0.01 * expected) << run.log;
  EXPECT_NEAR(run.blocks[2].ceny, 0, 0.01 * expected);
  EXPECT_NE(run.log.find("Periodically repeated copies of the object placed within the aperture"),
            std::string::npos);
}

TEST(ExternalObjectRun, ObjectLengthsAreScaledByTheEnvironmentsIndex) {
  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  WriteObject(dir / "W1/TINY.DAT", 2, 2, 2, 2, 0, [](int, int) { return Sample(1, 0); });
  // 2 RA equal to the scaled object size: no periodic question, the line is still read.
  const XobjRun run = RunIn(dir, Gaussian("1.5") + Import("TINY.DAT", "0 0 1.5", "Q"));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  EXPECT_NE(run.log.find("Object dimensions (LX,LY)=(        3.00,         3.00)"),
            std::string::npos)
      << run.log;
  EXPECT_EQ(run.engine.out.find("periodically repeated"), std::string::npos) << run.engine.out;
}

// CREATE on the Gaussian with the plate on the mesh's own pixels: each plate pixel received
// I(r) of the closed form. T0^(I/I0) exp(i Phi0 I/I0) developed as a negative, or as a positive
// of magnitude 1 - T and opposite phase.
// A letter that is neither P nor N develops a negative, and one that is not Y leaves the Z
// component out (the reference's rule); SESSION.DAT says which was done for every letter (for
// any other letter it used to leave both lines out).
struct PlateCase {
  const char* name;
  double t0, phi0;
  const char* develop;
  const char* z = "N";
};

void PrintTo(const PlateCase& c, std::ostream* os) { *os << c.name; }

class TransparencyRun : public ::testing::TestWithParam<PlateCase> {};

TEST_P(TransparencyRun, PlateFollowsTheClosedFormIntensity) {
  const PlateCase& c = GetParam();
  const double i0 = 2 / (kPi * kW * kW);
  TempDir dir;
  CreateAnswers answers;
  answers.exposure = Number(i0) + " " + Number(c.t0) + " " + Number(c.phi0);
  answers.develop = c.develop;
  answers.z = c.z;
  const XobjRun run = RunIn(dir, Gaussian() + Create(answers));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  ASSERT_EQ(run.blocks.size(), 1u) << "the beam is unchanged: no new statistics\n" << run.log;
  const ObjectData plate = ReadObject(dir / "W1/PLAT.DAT");
  ASSERT_EQ(plate.nx, kMesh);
  ASSERT_EQ(plate.ny, kMesh);
  EXPECT_EQ(plate.lx, 32.0f);
  const double d = kLength / kMesh;
  // Letters are read in capitals.
  const bool positive = std::toupper(static_cast<unsigned char>(c.develop[0])) == 'P';
  double worst = 0;
  for (int n = 1; n <= kMesh; ++n) {
    for (int m = 1; m <= kMesh; ++m) {
      const double x = (m - 1 - kMesh / 2) * d, y = (n - 1 - kMesh / 2) * d;
      const double ratio = std::exp(-2 * (x * x + y * y) / (kW * kW));  // I / I0
      std::complex<double> t = std::polar(std::pow(c.t0, ratio), c.phi0 * kPi / 180 * ratio);
      if (positive) t = (1 - std::abs(t)) * std::conj(t) / std::abs(t);
      const Sample got = plate.rows[static_cast<std::size_t>((n - 1) * kMesh + m - 1)];
      worst = std::max(worst, std::abs(std::complex<double>(got) - t));
    }
  }
  EXPECT_LT(worst, 2e-3);
  const std::string developed = positive ? "positive" : "negative";
  EXPECT_NE(run.log.find("Develop " + developed +
                         " transparency from exposed film\n"
                         "     Save developed object to Binary file PLAT.DAT"),
            std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("Z-component of polarization excluded from the intensity profile"),
            std::string::npos)
      << run.log;
}

INSTANTIATE_TEST_SUITE_P(Cases, TransparencyRun,
                         ::testing::Values(PlateCase{"PhasePlate", 1, 90, "N"},
                                           PlateCase{"AmplitudeNegative", 0.5, 0, "N"},
                                           PlateCase{"AmplitudePositive", 0.5, 0, "P"},
                                           PlateCase{"OtherLetters", 0.5, 0, "X", "X"},
                                           PlateCase{"SmallLetters", 0.5, 0, "p", "n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plate on the mesh's own pixels imported onto a uniform beam: each mesh pixel takes its own
// plate pixel, so the power is multiplied by the mean of |T|^2 over the file.
TEST(ExternalObjectRun, CreatedPlateImportedOntoAUniformBeamPassesItsMeanTransmission) {
  TempDir dir;
  CreateAnswers answers;
  answers.exposure = "0.005 0.3 45";
  const XobjRun run =
      RunIn(dir, Gaussian() + Create(answers) + Uniform() + Import("PLAT", "0 0 100"));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  ASSERT_EQ(run.blocks.size(), 3u) << run.log;
  const ObjectData plate = ReadObject(dir / "W1/PLAT.DAT");
  double mean = 0;
  for (const Sample t : plate.rows) mean += std::norm(std::complex<double>(t));
  mean /= static_cast<double>(plate.rows.size());
  EXPECT_LT(mean, 0.95);
  EXPECT_NEAR(run.blocks[2].xpower / run.blocks[1].xpower, mean, 2e-3);
}

TEST(ExternalObjectRun, PlateSavedInFreeSpaceWavelengthsAndImportedInTheEnvironments) {
  TempDir dir;
  CreateAnswers answers;
  answers.plate = "133 133";
  answers.pixels = "4 4";
  answers.exposure = "1 1 0";
  answers.encoding = "A";
  const XobjRun run = RunIn(dir, Gaussian("1.33") + Create(answers) + Import("PLAT", "0 0 10"));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  const std::string text = dir.Read("W1/PLAT.DAT");
  float lx = 0;
  ASSERT_EQ(std::sscanf(text.c_str(), "%*d %*d %f", &lx), 1) << text;
  EXPECT_NEAR(lx, 100, 1e-4);
  EXPECT_NE(run.log.find("Import object from ASCII  file PLAT.DAT"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("Object dimensions (LX,LY)=(      133.00,       133.00)"),
            std::string::npos)
      << run.log;
}

// A second exposure on a transparency whose lengths differ from the plate's by a relative 5e-7
// fits; by 2e-6 it does not, and a command-file run ends.
struct FitCase {
  const char* name;
  double misfit;
  bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class DoubleExposureRun : public ::testing::TestWithParam<FitCase> {};

TEST_P(DoubleExposureRun, FitsOnlyWithinTheTolerance) {
  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  const float lx = static_cast<float>(32 * (1 + GetParam().misfit));
  WriteObject(dir / "W1/PREV.DAT", 64, 64, lx, 32, 0.3f, [](int, int) { return Sample(0, 1); });
  CreateAnswers answers;
  answers.exposure = "1 1 0";
  answers.film = "PREV";
  const XobjRun run = RunIn(dir, Gaussian() + Create(answers));
  EXPECT_NE(run.log.find("Loading previously-recorded transparency from Binary file PREV.DAT"),
            std::string::npos)
      << run.log;
  if (!GetParam().fits) {
    EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
    EXPECT_NE(run.log.find("ABORT: The transparency recorded in PREV.DAT does not have the"),
              std::string::npos)
        << run.log;
    EXPECT_FALSE(dir.Exists("W1/PLAT.DAT"));
    return;
  }
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  // Exposure 1, 1, 0 leaves the plate clear: the product is the earlier transparency.
  const ObjectData plate = ReadObject(dir / "W1/PLAT.DAT");
  for (const Sample t : plate.rows) ASSERT_NEAR(std::abs(t - Sample(0, 1)), 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleExposureRun,
                         ::testing::Values(FitCase{"Within5e7", 5e-7, true},
                                           FitCase{"Beyond2e6", 2e-6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExternalObjectRun, MissingEarlierTransparencyExposesBlankFilmWithAWarning) {
  TempDir dir;
  CreateAnswers answers;
  answers.exposure = "1 1 0";
  answers.film = "GONE";
  const XobjRun run = RunIn(dir, Gaussian() + Create(answers));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  EXPECT_NE(run.log.find("Warning: GONE.DAT cannot be found; blank film exposed instead."),
            std::string::npos)
      << run.log;
  const ObjectData plate = ReadObject(dir / "W1/PLAT.DAT");
  for (const Sample t : plate.rows) ASSERT_EQ(t, Sample(1, 0));
}

TEST(ExternalObjectRun, PlateOutsideTheMeshIsUnexposedAndSaysSo) {
  TempDir dir;
  CreateAnswers answers;
  answers.centre = "1000 0 10";
  answers.exposure = "1 0.5 0";
  answers.develop = "P";
  const XobjRun run = RunIn(dir, Gaussian() + Create(answers));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  EXPECT_NE(run.log.find("Imin=0.00000E+00, Imax=0.00000E+00"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("the plate is unexposed"), std::string::npos) << run.log;
  // Clear everywhere, so its positive is opaque.
  const ObjectData plate = ReadObject(dir / "W1/PLAT.DAT");
  for (const Sample t : plate.rows) ASSERT_EQ(t, Sample(0, 0));
}

// Values and files that end a command-file run, each with what the run says.
struct EndCase {
  const char* name;
  std::function<void(const TempDir&)> prepare;
  std::string commands;
  const char* says;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ExternalObjectEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ExternalObjectEnd, EndsTheRunSayingWhy) {
  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  if (GetParam().prepare) GetParam().prepare(dir);
  const XobjRun run = RunIn(dir, Gaussian() + GetParam().commands);
  EXPECT_EQ(run.engine.exitStatus, 1) << run.engine.out << run.log;
  EXPECT_NE(run.log.find(GetParam().says), std::string::npos) << run.log;
  // The beam is left as it was: no status block after BEAM's.
  EXPECT_EQ(run.blocks.size(), 1u) << run.log;
}

CreateAnswers WithExposure(CreateAnswers a) {
  a.exposure = "1 1 0";
  return a;
}

const auto kTruncated = [](const TempDir& dir) {
  WriteObject(dir / "W1/CUT.DAT", 4, 4, 8, 8, 0, [](int, int) { return Sample(1, 0); });
  std::filesystem::resize_file(dir / "W1/CUT.DAT", 100);
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ExternalObjectEnd,
    ::testing::Values(
        EndCase{"UndefinedMode",
                {},
                Block("External object", "XOBJ", {{"Import or Create", "X"}}),
                "ABORT: Undefined mode of operation"},
        EndCase{"MissingFile", {}, Import("NONE", "0 0 10"), "ABORT: NONE.DAT does not exist"},
        EndCase{"TruncatedRows", kTruncated, Import("CUT", "0 0 10"),
                "Error opening/reading CUT.DAT"},
        EndCase{"TruncatedRowsNamed", kTruncated, Import("CUT", "0 0 10"), "Record 4 of"},
        EndCase{"HeaderWithoutSamples",
                [](const TempDir& dir) { dir.Write("W1/ZERO.DAT", "0 4 1 1\n0.5\n"); },
                Import("ZERO", "0 0 10"), "NX=0, NY=4: the numbers of samples must be at least 1"},
        EndCase{"ObjectBeyondNdim",
                [](const TempDir& dir) {
                  WriteObject(dir / "W1/WIDE.DAT", 65, 1, 8, 8, 0,
                              [](int, int) { return Sample(1, 0); });
                },
                Import("WIDE", "0 0 10"), "ABORT: Array dimensions exceed upper bound NDIM"},
        EndCase{"NonPositiveAperture", {}, Import("NONE", "0 0 -1"), "NONE.DAT does not exist"},
        EndCase{"PlateBeyondTheMesh",
                {},
                Create(WithExposure({.pixels = "65 64"})),
                "Plate LX=32, LY=32, NX=65, NY=64: the lengths must be positive and the pixels 1 "
                "to 64"},
        EndCase{"ZeroExposureIntensity",
                {},
                Create({.exposure = "0 1 0"}),
                "Exposure parameters need I0 > 0 and 0 < T0 <= 1"},
        EndCase{"UnknownEncodingLetter",
                {},
                Create(WithExposure({.encoding = "Q"})),
                "The encoding letter \"Q\" is neither A nor B"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Step mode: the same lines, with the pauses and the boxes meant for an attending user.
XobjRun RunStep(const TempDir& dir, const std::string& commands) {
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + commands + Quit());
  XobjRun run;
  run.engine = RunEngineBinary(dir.path(), {"W1", "STEP", "64", "101", "NoRays"});
  run.log = ReadSessionLog(dir, "W1");
  run.blocks = StatusBlocks(run.log);
  return run;
}

TEST(ExternalObjectStepRun, CreateAndImportPauseAfterTheirResults) {
  TempDir dir;
  CreateAnswers answers;
  answers.exposure = "1 1 0";
  const XobjRun run = RunStep(dir, Gaussian() + Create(answers) + Import("PLAT", "0 0 100"));
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.log;
  const std::string& out = run.engine.out;
  const std::size_t exposure = out.find("Enter exposure parameters (I0,T0,Phi0):");
  ASSERT_NE(exposure, std::string::npos) << out;
  const std::size_t film = out.find("Expose blank FILM", exposure);
  EXPECT_NE(out.substr(exposure, film - exposure).find("Press RETURN to continue..."),
            std::string::npos)
      << out;
  const std::size_t placed = out.find("The imported object has been successfully placed");
  ASSERT_NE(placed, std::string::npos) << out;
  EXPECT_NE(out.find("Press RETURN to continue...", placed), std::string::npos) << out;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  EXPECT_NEAR(run.blocks[1].xpower, run.blocks[0].xpower, 1e-4);
}

struct StepEndCase {
  const char* name;
  std::string commands;
  const char* reason;  // what the one stderr line says (the "Abort" box is not drawn there)
};

void PrintTo(const StepEndCase& c, std::ostream* os) { *os << c.name; }

class ExternalObjectStepEnd : public ::testing::TestWithParam<StepEndCase> {};

TEST_P(ExternalObjectStepEnd, EndsTheRunNamingItsFault) {
  TempDir dir;
  std::filesystem::create_directories(dir / "W1");
  kTruncated(dir);
  const XobjRun run = RunStep(dir, Gaussian() + GetParam().commands);
  EXPECT_EQ(run.engine.exitStatus, 1) << run.engine.out << run.log;
  EXPECT_NE(run.engine.err.find(GetParam().reason), std::string::npos) << run.engine.err;
  EXPECT_EQ(run.blocks.size(), 1u) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExternalObjectStepEnd,
    ::testing::Values(
        StepEndCase{"MissingFile", Import("NONE", "0 0 10"), "NONE.DAT does not exist"},
        StepEndCase{"DamagedFile", Import("CUT", "0 0 10"), "Error opening/reading CUT.DAT"},
        StepEndCase{"UndefinedMode", Block("External object", "XOBJ", {{"Import or Create", "Z"}}),
                    "Undefined mode of operation: the value \"Z\", I (import) or C (create)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
