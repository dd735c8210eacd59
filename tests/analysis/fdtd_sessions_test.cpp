// FDTD in whole engine runs: the session loop runs in this process with the real option and a few
// test words that fill the mesh with closed-form fields (plane waves, a Gaussian) or keep a
// snapshot of the beam. Exports are read back record by record and checked against the plane-wave
// relations; imports are written as an outside solver would, or through examples/FDTD's script.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/analysis/fdtd_exchange_file.h"
#include "engine/analysis/fdtd_interface.h"
#include "engine/core/main_menu.h"
#include "engine/core/run_engine.h"
#include "engine/platform/unformatted_file.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/command_lines.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/numpy_check.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::Block;
using testing::KeyLine;
using testing::KeyLines;
using testing::ScriptedTerminal;
using testing::TempDir;

// Runs whole engine sessions on command files put together from Word, Export and Import blocks,
// and checks what the FDTD option leaves behind. FdtdRun registers the test words beside the real
// RunFdtdInterface: PLAN, TILT or GAUS fills the mesh, FDTD then exports or imports, and PEEK
// stores the beam as a Snapshot. Results are judged from the export file, from the snapshots and
// from the session log. A fill word has to come before an export, and a PEEK after the step whose
// effect it is to show.
constexpr int kMesh = 64;
constexpr float kLength = 32;  // DX = 0.5
constexpr float kIndex = 1.5f;
constexpr double kTilt = 0.25;  // direction cosine u of the tilted plane wave: 8 cycles over LMAX

// The PEEK option fills this by position, so the member order must stay in step with the list
// there; ax and ay, for example, have the same type and could be swapped unnoticed.
struct Snapshot {
  MESH mesh;
  BEAMST beamst;
  ComplexArray ax, ay, az, wrky, bx, by;
};

// Replaces the beam record as a whole, so flags not named here fall back to their defaults,
// whatever ran before. The field arrays are not touched; the callers fill the ones they switch on.
void StartBeam(EngineContext& c) {
  c.mesh.Set(kMesh, kMesh, kLength, kLength);
  c.beamst = BEAMST{.AXON = true, .NVIRON = kIndex};
}

// The value has modulus 1, as 0.36 + 0.64 = 1, but unequal real and imaginary parts, so a lost
// phase or swapped parts would show in the export.
int UniformPlaneWave(EngineContext& c) {
  StartBeam(c);
  for (int k = 1; k <= kMesh; ++k)
    for (int j = 1; j <= kMesh; ++j) c.arrays.AX(j, k) = Complex(0.6f, 0.8f);
  return 1;
}

// The phase depends on x alone and advances a quarter cycle per unit length: one cycle takes 4
// units, or 8 mesh steps of 0.5. At x = 1 the field is i.
int TiltedPlaneWave(EngineContext& c) {
  StartBeam(c);
  for (int k = 1; k <= kMesh; ++k) {
    for (int j = 1; j <= kMesh; ++j) {
      const double phase = 2 * kPi * kTilt * c.mesh.X(j);
      c.arrays.AX(j, k) =
          Complex(static_cast<float>(std::cos(phase)), static_cast<float>(std::sin(phase)));
    }
  }
  return 1;
}

// Gives the two components different waists, and turns AY by a quarter cycle at half size, so that
// exchanged components cannot pass for each other. The Python round trip also calls this outside a
// session on a context it builds itself, so it may rely on nothing beyond the mesh, the beam
// record and the arrays.
int GaussianBeam(EngineContext& c) {
  StartBeam(c);
  c.beamst.AYON = true;
  testing::FillGaussianWaist(c.mesh, c.arrays.AX, 4);
  testing::FillGaussianWaist(c.mesh, c.arrays.AY, 3, 1, -2);
  for (int k = 1; k <= kMesh; ++k)
    for (int j = 1; j <= kMesh; ++j) c.arrays.AY(j, k) *= Complex(0, 0.5f);
  return 1;
}

// Owns the directory of a run and gathers its results. The snapshots add up over sessions and are
// not cleared by Run, whereas the dialogue is that of the latest Run.
class FdtdRun {
 public:
  // Writes the commands with a closing QUIT block into W1/COMMAND.DAT and runs the engine on them
  // with a terminal that has no answers to give, so whatever the session needs must be in the
  // blocks. Returns the engine's status: the tests expect 0 after a completed session and 1 when
  // an error ended it.
  int Run(const std::string& commands, const std::string& rays = "UseRays") {
    dir_.Write("W1/COMMAND.DAT", "!!!!!\n" + commands + Block("End of session", "QUIT"));
    ScriptedTerminal terminal("");
    const int status =
        RunEngine({"W1", "ZOOM", "64", "101", rays}, terminal.console, Services(), dir_.path());
    dialogue_ = terminal.Dialogue();
    return status;
  }

  // The PEEK option captures this object, so it must outlive the sessions that use the services.
  // Tests also pass them to RunEngine with a directory of their own; the snapshots still arrive
  // here.
  EngineServices Services() {
    EngineServices services;
    services.computeBeamStatistics = [](EngineContext& c) { ComputeBeamStatistics(c); };
    services.options = {
        {"PLAN", "", ResultGroup::kB, UniformPlaneWave},
        {"TILT", "", ResultGroup::kB, TiltedPlaneWave},
        {"GAUS", "", ResultGroup::kB, GaussianBeam},
        {"PEEK", "", ResultGroup::kC,
         [this](EngineContext& c) {
           peeks_.push_back(Snapshot{c.mesh, c.beamst, c.arrays.AX, c.arrays.AY, c.arrays.AZ,
                                     c.arrays.WRKY, c.arrays.BX, c.arrays.BY});
           return 1;
         }},
        {"FDTD", "FDTD Interface", ResultGroup::kA, RunFdtdInterface},
    };
    return services;
  }

  const std::vector<Snapshot>& peeks() const { return peeks_; }
  std::string Log() const { return ReadSessionLog(dir_, "W1"); }
  const std::string& Dialogue() const { return dialogue_; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string dialogue_;
  std::vector<Snapshot> peeks_;
};

std::string Word(const std::string& word) { return Block("", word); }

// Answers are passed as text and listed in the order the dialogue asks for them. The default form
// is Binary because ReadExport reads records, not text.
std::string Export(const std::string& grid, const std::string& lengths, const std::string& dz,
                   const std::string& staggered, const std::string& form = "Binary",
                   const std::string& name = "EXPO.DAT") {
  return Block("FDTD Interface", "FDTD",
               KeyLines{{"Export/Import", "Export"},
                        {"NX,NY", grid},
                        {"LX,LY", lengths},
                        {"DeltaZ", dz},
                        {"Staggered mesh (Y/N)", staggered},
                        {"Filename", name},
                        {"ASCII or Binary", form}});
}

// Names no form: the reader tells text from binary by the file's content.
std::string Import(const std::string& name) {
  return Block("FDTD Interface", "FDTD", KeyLines{{"Export/Import", "Import"}, {"Filename", name}});
}

struct ExportFile {
  float nviron = 0, deltaZ = 0;
  int nx = 0, ny = 0;
  float lx = 0, ly = 0;
  std::array<std::vector<Complex>, 6> fields;  // Ex Ey Ez Bx By Bz
  // Takes mesh indices from 1, with the x index running fastest. With nx = 8, point (3, 2) is
  // element (2 - 1) * 8 + 3 - 1 = 10.
  Complex At(int c, int i, int j) const {
    return fields[static_cast<std::size_t>(c)][static_cast<std::size_t>((j - 1) * nx + i - 1)];
  }
};

// Indices into ExportFile::fields; the order has to match the order of the component records in
// the file.
enum { kEx, kEy, kEz, kBx, kBy, kBz };

// Follows the record order of the binary export. The records are dereferenced without a check, so
// callers first assert that the session succeeded.
ExportFile ReadExport(const std::filesystem::path& path) {
  UnformattedReader reader(path);
  ExportFile file;
  file.nviron = reader.ReadRecord()->TakeReal();
  UnformattedRecordView grid = *reader.ReadRecord();
  file.nx = grid.TakeInt32();
  file.ny = grid.TakeInt32();
  file.lx = grid.TakeReal();
  file.ly = grid.TakeReal();
  for (int c = 0; c < 6; ++c) {
    // DeltaZ has a record of its own between the three E components and the three B components,
    // hence before component 3.
    if (c == 3) file.deltaZ = reader.ReadRecord()->TakeReal();
    auto& samples = file.fields[static_cast<std::size_t>(c)];
    samples.resize(static_cast<std::size_t>(file.nx) * file.ny);
    reader.ReadRecord()->TakeComplexes(samples);
  }
  // Anything after Bz would mean that the writer and this reader disagree about the layout.
  EXPECT_FALSE(reader.ReadRecord().has_value());
  return file;
}

// Takes the phase in cycles, not radians: Cis(0.25) is i and Cis(0.5) is -1.
Complex Cis(double cycles) {
  return Complex(static_cast<float>(std::cos(2 * kPi * cycles)),
                 static_cast<float>(std::sin(2 * kPi * cycles)));
}

// Bounds the distance in the complex plane, so errors of amplitude and phase both count. The
// tolerance is absolute, which suits the fields here with amplitudes near 1, and also works where
// the expected value is 0.
void ExpectNear(Complex actual, Complex expected, const std::string& what) {
  EXPECT_NEAR(std::abs(actual - expected), 0.0, 2e-5)
      << what << ": " << actual << " vs " << expected;
}

// Holds the step twice, as the text given to the dialogue and as the number for the expected
// field; the two must agree.
struct DeltaZCase {
  std::string name;
  std::string dz;
  double value;
};

void PrintTo(const DeltaZCase& c, std::ostream* out) { *out << c.name; }

class UniformPlaneWaveTest : public ::testing::TestWithParam<DeltaZCase> {};

TEST_P(UniformPlaneWaveTest, HasOnlyExAndByCarriedHalfAStep) {
  FdtdRun run;
  ASSERT_EQ(run.Run(Word("PLAN") + Export("8 8", "4 4", GetParam().dz, "Y")), 0) << run.Dialogue();
  const ExportFile file = ReadExport(run.dir() / "W1/EXPO.DAT");
  EXPECT_EQ(file.nviron, kIndex);
  // The file stores single precision, so the expected step is rounded to float before the exact
  // comparison.
  EXPECT_EQ(file.deltaZ, static_cast<float>(GetParam().value));
  const Complex ex(0.6f, 0.8f);
  // B lies half a step further along z than E. For a step of 0.5 that is a quarter cycle, a factor
  // i, so By = 1.5 * (0.6 + 0.8i) * i = -1.2 + 0.9i. The negative step turns the phase the other
  // way.
  const Complex by = kIndex * ex * Cis(0.5 * GetParam().value);
  for (int j = 1; j <= 8; ++j) {
    for (int i = 1; i <= 8; ++i) {
      ExpectNear(file.At(kEx, i, j), ex, "Ex");
      ExpectNear(file.At(kEy, i, j), 0, "Ey");
      ExpectNear(file.At(kEz, i, j), 0, "Ez");
      ExpectNear(file.At(kBx, i, j), 0, "Bx");
      ExpectNear(file.At(kBy, i, j), by, "By");
      ExpectNear(file.At(kBz, i, j), 0, "Bz");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, UniformPlaneWaveTest,
                         ::testing::Values(DeltaZCase{"NoStep", "0", 0.0},
                                           DeltaZCase{"QuarterWave", "0.5", 0.5},
                                           DeltaZCase{"BackwardStep", "-0.3", -0.3}),
                         [](const ::testing::TestParamInfo<DeltaZCase>& info) {
                           return info.param.name;
                         });

struct StaggerCase {
  std::string name;
  std::string answer;
  double s;  // the half-cell shift
};

void PrintTo(const StaggerCase& c, std::ostream* out) { *out << c.name; }

class TiltedPlaneWaveTest : public ::testing::TestWithParam<StaggerCase> {};

// exp(2 pi i u x) with u = 0.25: Ez = -u Ex / w, B = NVIRON (u, 0, w) x E, each at its own
// position; the grid (16 points over 16, so a shifted point is a mesh point) samples exactly.
TEST_P(TiltedPlaneWaveTest, SamplesEachComponentWhereTheYeeCellPutsIt) {
  FdtdRun run;
  const double dz = 0.4;
  ASSERT_EQ(run.Run(Word("TILT") + Export("16 16", "16 16", "0.4", GetParam().answer)), 0)
      << run.Dialogue();
  const ExportFile file = ReadExport(run.dir() / "W1/EXPO.DAT");
  // With u = 0.25 the cosine along z is w = sqrt(0.9375), about 0.968.
  const double u = kTilt, w = std::sqrt(1 - u * u), s = GetParam().s;
  // The phase gained over half a step along z; a tilted wave advances by w cycles per unit, here
  // 0.5 * 0.968 * 0.4, about 0.194 cycles.
  const Complex p = Cis(0.5 * w * dz);
  // The wave does not vary with y, so every third row is enough, while x is checked at all 16
  // points.
  for (int j = 1; j <= 16; j += 3) {
    for (int i = 1; i <= 16; ++i) {
      // The grid is centred with x = 0 at i = 9, so i runs from x = -8 to x = 7.
      const double x = i - 8 - 1;  // grid spacing 1
      const Complex ex = Cis(u * (x + s));
      ExpectNear(file.At(kEx, i, j), ex, "Ex");
      ExpectNear(file.At(kEy, i, j), 0, "Ey");
      // Ez stays at the unshifted x while Ex and By move by s, yet it shares the half step along z
      // with By. At i = 9 of the staggered grid Ex is Cis(0.125), whereas the x factor of Ez is 1.
      ExpectNear(file.At(kEz, i, j), static_cast<float>(-u / w) * Cis(u * x) * p, "Ez");
      ExpectNear(file.At(kBx, i, j), 0, "Bx");
      // w Ex - u Ez = (w + u^2/w) Ex = Ex / w
      ExpectNear(file.At(kBy, i, j), static_cast<float>(kIndex / w) * ex * p, "By");
      ExpectNear(file.At(kBz, i, j), 0, "Bz");
    }
  }
  EXPECT_NE(run.Log().find(GetParam().s != 0 ? "(Staggered)" : "(Not staggered)"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Grids, TiltedPlaneWaveTest,
                         ::testing::Values(StaggerCase{"Staggered", "Y", 0.5},
                                           StaggerCase{"NotStaggered", "N", 0.0}),
                         [](const ::testing::TestParamInfo<StaggerCase>& info) {
                           return info.param.name;
                         });

// Stricter than comparing values: 0 and -0 differ here, and identical NaNs count as equal. The
// sizes are compared first so that memcmp stays within both arrays.
bool SameBits(const ComplexArray& a, const ComplexArray& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Complex)) == 0;
}

TEST(FdtdSession, AnExportLeavesEveryArrayFlagAndTheMeshBitForBit) {
  FdtdRun run;
  // The grid of 40 by 24 over 30 by 12 differs from the session's mesh in sizes and lengths, so a
  // mesh left at the export's values would show in the second snapshot.
  ASSERT_EQ(run.Run(Word("GAUS") + Word("PEEK") + Export("40 24", "30 12", "0.7", "Y", "ASCII") +
                    Word("PEEK")),
            0)
      << run.Dialogue();
  // Fatal on a wrong count, because the lines below index both snapshots directly.
  ASSERT_EQ(run.peeks().size(), 2u);
  const Snapshot& before = run.peeks()[0];
  const Snapshot& after = run.peeks()[1];
  // Compares the whole mesh record at once; the beam flags below are listed one by one, so a new
  // flag needs a line of its own.
  EXPECT_EQ(std::memcmp(&before.mesh, &after.mesh, sizeof(MESH)), 0);
  EXPECT_EQ(before.beamst.AXON, after.beamst.AXON);
  EXPECT_EQ(before.beamst.AYON, after.beamst.AYON);
  EXPECT_EQ(before.beamst.AZON, after.beamst.AZON);
  EXPECT_EQ(before.beamst.RAYSON, after.beamst.RAYSON);
  EXPECT_EQ(before.beamst.NVIRON, after.beamst.NVIRON);
  EXPECT_TRUE(SameBits(before.ax, after.ax));
  EXPECT_TRUE(SameBits(before.ay, after.ay));
  EXPECT_TRUE(SameBits(before.az, after.az));
  EXPECT_TRUE(SameBits(before.wrky, after.wrky));
  EXPECT_TRUE(SameBits(before.bx, after.bx));
  EXPECT_TRUE(SameBits(before.by, after.by));
  EXPECT_NE(run.Log().find("     Export Mode: Distribution stored in  ASCII file EXPO.DAT"),
            std::string::npos)
      << run.Log();
  EXPECT_NE(run.Log().find("                  Mesh Parameters NX,NY=  40,  24\n"
                           "                                  LX,LY=    30.000,    12.000\n"
                           "                                  DeltaZ=    0.700000     (Staggered)"),
            std::string::npos)
      << run.Log();
}

TEST(FdtdSession, ExportWithoutRayArraysEndsACommandFileRun) {
  FdtdRun run;
  EXPECT_EQ(run.Run(Word("PLAN") + Export("8 8", "4 4", "0", "Y"), "NoRays"), 1);
  EXPECT_NE(run.Log().find("are needed to compute the B-field distribution"), std::string::npos);
  // The refusal must leave no file behind, not even an empty one.
  EXPECT_FALSE(run.dir().Exists("W1/EXPO.DAT"));
}

TEST(FdtdSession, AnExportFileThatCannotBeWrittenEndsACommandFileRunNamingIt) {
  FdtdRun run;
  // A directory occupies the export's name, and its inner directory keeps it from being empty, so
  // it can be neither opened as a file nor replaced by a rename.
  std::filesystem::create_directories(run.dir() / "W1/BUSY.DAT/inside");
  EXPECT_EQ(run.Run(Word("PLAN") + Export("8 8", "4 4", "0", "Y", "ASCII", "BUSY.DAT")), 1);
  EXPECT_NE(run.Log().find("     ERROR: Cannot open the file BUSY.DAT\n     "), std::string::npos)
      << run.Log();
  EXPECT_TRUE(std::filesystem::is_directory(run.dir() / "W1/BUSY.DAT/inside"));
}

// An outside solver's result on the export's own grid puts every value back where it was sampled.
TEST(FdtdSession, AnImportOnTheExportGridGivesBackTheExportedField) {
  FdtdRun run;
  FdtdImport field;
  field.NVIRON = 1.25f;
  field.NMAX = 20;
  field.NMAY = 10;
  field.LMAX = 10;
  field.LMAY = 7;
  // 200 = 20 * 10 values. Each carries its own position n in the file, so a misplaced value shows
  // where it came from.
  for (int n = 0; n < 200; ++n) {
    field.ex.emplace_back(static_cast<float>(n), 1);
    field.ey.emplace_back(0, -static_cast<float>(n));
  }
  run.dir().Write("W1/SOLV.DAT", FdtdImportText(field, FdtdFileForm::kAscii));
  ASSERT_EQ(run.Run(Word("GAUS") + Import("SOLV.DAT") + Word("PEEK")), 0) << run.Dialogue();
  const Snapshot& beam = run.peeks().at(0);
  EXPECT_EQ(beam.mesh.NMAX, 20);
  EXPECT_EQ(beam.mesh.NMAY, 10);
  EXPECT_EQ(beam.mesh.LMAX, 10.0f);
  EXPECT_EQ(beam.mesh.DY, 0.7f);
  EXPECT_EQ(beam.beamst.NVIRON, 1.25f);
  EXPECT_EQ(beam.beamst.CR, 0.0);
  // Point (5, 3) is value (3 - 1) * 20 + 5 - 1 = 44, and point (20, 10) below is the last one,
  // 199. DY above is 7 / 10 = 0.7.
  EXPECT_EQ(beam.ax(5, 3), Complex(44, 1));
  EXPECT_EQ(beam.ay(20, 10), Complex(0, -199));
  EXPECT_NE(run.Log().find("     Import Mode: Distribution retrieved from SOLV.DAT"),
            std::string::npos);
}

struct BrokenImport {
  std::string name;
  std::string text;
  std::string reason;
};

void PrintTo(const BrokenImport& c, std::ostream* out) { *out << c.name; }

class BrokenImportTest : public ::testing::TestWithParam<BrokenImport> {};

TEST_P(BrokenImportTest, EndsACommandFileRunNamingTheFileAndItsFault) {
  FdtdRun run;
  run.dir().Write("W1/BAD.DAT", GetParam().text);
  EXPECT_EQ(run.Run(Word("GAUS") + Import("BAD.DAT") + Word("PEEK")), 1);
  // The PEEK after the import has not run: the error ended the session there and did not go on
  // with the old beam.
  EXPECT_TRUE(run.peeks().empty());
  EXPECT_NE(run.Log().find(GetParam().reason), std::string::npos) << run.Log();
}

// Truncated declares 4 * 4 = 16 values per component but holds two, so value 3 is the first one
// missing. BeyondNdim asks for 65 points, one more than the 64 the run is started with.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenImportTest,
    ::testing::Values(BrokenImport{"Truncated", "1.0\n4 4 2.0 2.0\n(1,0) (1,0)\n",
                                   "     ERROR: Cannot open the file BAD.DAT\n"
                                   "     the file ends before Ex value 3 of 16\n"},
                      BrokenImport{"NegativeIndex", "-1.0\n4 4 2.0 2.0\n",
                                   "     NVIRON = -1 is not a positive index\n"},
                      BrokenImport{"BeyondNdim", "1.0\n65 4 2.0 2.0\n",
                                   "ABORT: Array dimensions exceed upper bound NDIM"}),
    [](const ::testing::TestParamInfo<BrokenImport>& info) { return info.param.name; });

TEST(FdtdSession, AMissingImportFileEndsACommandFileRun) {
  FdtdRun run;
  EXPECT_EQ(run.Run(Word("GAUS") + Import("NONE.DAT")), 1);
  EXPECT_NE(run.Log().find("          NONE.DAT does not exist\n          ***********************"),
            std::string::npos)
      << run.Log();
}

// Interactive: a truncated file and a mesh beyond NDIM keep the beam; the recording keeps no
// trace of the refused imports, and the accepted export's lines replay.
TEST(FdtdSession, InteractiveRefusalsKeepTheBeamAndTheRecordingClean) {
  TempDir dir;
  dir.Write("W1/TRNC.DAT", "1.0\n4 4 2.0 2.0\n(1,0)\n");
  // The excess is in the second size here, while the command-file case above has it in the first.
  dir.Write("W1/HUGE.DAT", "1.0\n4 65 2.0 2.0\n");
  // Supplies the options and collects the snapshots; the session itself works in dir, not in this
  // object's directory.
  FdtdRun services;
  // The lines are consumed strictly in order, one prompt after another, so a prompt added to or
  // removed from the dialogue shifts every later answer. File names are typed without extension;
  // the accepted EXPO is recorded as EXPO.DAT.
  const std::string answers =
      "\n\nGAUS\nOK\nPEEK\n"        // OK: the box of an option run on an empty mesh
      "FDTD\nI\nOK\nTRNC\n\n"       // the discard box, then a file that ends early: pause
      "FDTD\nI\nOK\nHUGE\n\n"       // a mesh beyond NDIM: the Error box
      "FDTD\nI\nOK\nNONE\nRetry\n"  // a missing file: Retry asks again ...
      "ZZZZ\nCancel\n"              // ... and Cancel returns to the menu
      "PEEK\n"
      "FDTD\nE\n8 8 4 4 0.5\nX\nY\nEXPO\nB\n\n"  // X is asked again; the Note box
      "QUIT\n";
  ScriptedTerminal terminal(answers);
  ASSERT_EQ(RunEngine({"W1"}, terminal.console, services.Services(), dir.path()), 0)
      << terminal.Dialogue() << terminal.Screen();
  ASSERT_EQ(services.peeks().size(), 2u) << terminal.Dialogue() << terminal.Screen();
  // One snapshot precedes the refused imports and the other follows them, so equal bits show that
  // none of them touched AX.
  EXPECT_TRUE(SameBits(services.peeks()[0].ax, services.peeks()[1].ax));
  EXPECT_EQ(services.peeks()[1].mesh.NMAX, kMesh);
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_EQ(recorded.find(KeyLine("Export/Import", "Import")), std::string::npos) << recorded;
  // The one typed line "8 8 4 4 0.5" is recorded as three separate keys, and the rejected X leaves
  // no line: the recording holds the accepted Y.
  EXPECT_NE(
      recorded.find(KeyLine("Export/Import", "Export") + KeyLine("NX,NY", "     8     8") +
                    KeyLine("LX,LY", "   4.0000000       4.0000000    ") +
                    KeyLine("DeltaZ", "  0.50000000    ") + KeyLine("Staggered mesh (Y/N)", "Y") +
                    KeyLine("Filename", "EXPO.DAT") + KeyLine("ASCII or Binary", "Binary")),
      std::string::npos)
      << recorded;
  EXPECT_TRUE(dir.Exists("W1/EXPO.DAT"));
}

// Step mode runs the same dialogue as Zoom mode from the same lines and writes the same file;
// at the keyboard an existing file is replaced only after OK (Cancel asks for another name).
TEST(FdtdSession, StepModeAndTheOverwriteBoxGiveTheSameExport) {
  // The Zoom run provides the reference file for both comparisons below.
  FdtdRun zoom;
  ASSERT_EQ(zoom.Run(Word("GAUS") + Export("12 10", "9 7", "0.2", "Y")), 0) << zoom.Dialogue();

  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Word("GAUS") + Export("12 10", "9 7", "0.2", "Y") +
                                  Block("End of session", "QUIT"));
  FdtdRun services;
  ScriptedTerminal step("");
  ASSERT_EQ(RunEngine({"W1", "STEP", "64", "101", "UseRays"}, step.console, services.Services(),
                      dir.path()),
            0)
      << step.Dialogue();
  // Compares the raw bytes, so record layout and values must agree exactly.
  EXPECT_EQ(dir.Read("W1/EXPO.DAT"), zoom.dir().Read("W1/EXPO.DAT"));

  TempDir keyboard;
  keyboard.Write("W1/OLDF.DAT", "old");
  // The first OLDF is cancelled at the overwrite box, the second is confirmed. If Cancel did not
  // ask for a name again, the answers behind it would go to the wrong prompts.
  ScriptedTerminal terminal(
      "\n\nGAUS\nOK\n"
      "FDTD\nE\n12 10 9 7 0.2\nY\nOLDF\nCancel\nOLDF\nOK\nB\n\n"
      "QUIT\n");
  ASSERT_EQ(RunEngine({"W1"}, terminal.console, services.Services(), keyboard.path()), 0)
      << terminal.Dialogue() << terminal.Screen();
  EXPECT_EQ(keyboard.Read("W1/OLDF.DAT"), zoom.dir().Read("W1/EXPO.DAT"));
  EXPECT_NE(terminal.Screen().find("OLDF.DAT already exists. Press OK to overwrite."),
            std::string::npos);
}

class PythonRoundTripTest : public ::testing::TestWithParam<std::string> {};

// examples/FDTD/fdtd_exchange.py reads the export and writes its Ex, Ey unchanged as an import;
// importing it gives the exported samples on the export grid.
TEST_P(PythonRoundTripTest, ExportThroughTheScriptAndBackIsTheExportedField) {
  const std::optional<std::string> python = testing::PythonWithNumpy();
  if (!python) {
    // In CI a missing numpy is a failure, since a skip there could go unnoticed; elsewhere the
    // test is skipped.
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") {
      FAIL() << "numpy is missing (scripts/install-deps installs python3-numpy)";
    }
    GTEST_SKIP() << "numpy is missing: examples/FDTD/fdtd_exchange.py was not run";
  }
  const bool binary = GetParam() == "Binary";
  FdtdRun run;
  // No step and no staggering, so Ex and Ey are taken at plain grid points: 32 points over 16 give
  // the spacing 0.5 of the session's own mesh.
  ASSERT_EQ(run.Run(Word("GAUS") + Export("32 32", "16 16", "0", "N", GetParam())), 0)
      << run.Dialogue();
  const std::string script = std::string(LUMAVERT_SOURCE_DIR) + "/examples/FDTD/fdtd_exchange.py";
  // The quotes keep paths with blanks in one piece for the shell.
  const std::string command =
      *python + " '" + script + "' '" + (run.dir() / "W1/EXPO.DAT").string() + "' '" +
      (run.dir() / "W1/IMPO.DAT").string() + "'" + (binary ? " --binary" : "") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // Reads the script's output directly first, because the session below would not reveal which
  // form it was written in.
  const FdtdImport back = ReadFdtdImport(run.dir() / "W1/IMPO.DAT", 64);
  EXPECT_EQ(back.form, binary ? FdtdFileForm::kBinary : FdtdFileForm::kAscii);

  FdtdRun second;
  // The second session runs in a fresh directory with no fill word, so the beam it shows can have
  // come only from the import.
  second.dir().Write("W1/IMPO.DAT", run.dir().Read("W1/IMPO.DAT"));
  ASSERT_EQ(second.Run(Import("IMPO.DAT") + Word("PEEK")), 0) << second.Dialogue();
  const Snapshot& beam = second.peeks().at(0);
  EXPECT_EQ(beam.mesh.NMAX, 32);
  EXPECT_EQ(beam.mesh.LMAX, 16.0f);
  EXPECT_EQ(beam.beamst.NVIRON, kIndex);
  // The exported samples sit on mesh points of the Gaussian (grid spacing 0.5 = DX): the import
  // holds the Gaussian's own values there.
  MESH mesh;
  mesh.Set(kMesh, kMesh, kLength, kLength);
  ComplexArray ax, ay;
  // GaussianBeam writes into the arrays without allocating them, which in a session the engine has
  // already done.
  ax.Allocate(kMesh, kMesh);
  ay.Allocate(kMesh, kMesh);
  EngineContext reference;
  reference.mesh = mesh;
  reference.arrays.AX = ax;
  reference.arrays.AY = ay;
  GaussianBeam(reference);
  for (int k = 1; k <= 32; k += 3) {
    for (int j = 1; j <= 32; ++j) {
      // The 32 points lie in the middle of the 64, so (64 - 32) / 2 = 16 points are left out
      // before them: import point 1 is mesh point 17, at x = -8 on both. Equality is exact, for
      // the text form too.
      EXPECT_EQ(beam.ax(j, k), reference.arrays.AX(j + 16, k + 16)) << j << "," << k;
      EXPECT_EQ(beam.ay(j, k), reference.arrays.AY(j + 16, k + 16)) << j << "," << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, PythonRoundTripTest, ::testing::Values("ASCII", "Binary"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
