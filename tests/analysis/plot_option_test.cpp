// PLOT through whole engine sessions, run in-process with a dispatch table of PLOT and a test
// beam routine that fills the beam arrays with closed forms. The plot data files are checked
// against those closed forms. (The Gaussian intensity file, the screen dump and refused
// identifiers are checked through the engine binary in tests/sessions.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "engine/analysis/plot_distribution.h"
#include "engine/core/run_engine.h"
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/command_file_context.h"
#include "tests/support/engine_modules.h"
#include "tests/support/plot_matrix.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
constexpr int kMesh = 128;  // NDIM and NMAX: 64 wavelengths at DX = 0.5
constexpr int kNdsp = 81;   // a window of -20..20 puts every sample on a pixel
constexpr double kWaist = 8.0;

using FieldMaker = std::function<std::complex<double>(double x, double y)>;

std::string Header() { return "! PLOT test\n!!!!!!!!!!\n"; }

std::string PlotBlock(const std::string& type, const std::string& scale, const std::string& save,
                      const std::string& identifier, const std::string& color = "C",
                      const std::string& window = "-20 20") {
  return KeyLine("Option", "PLOT") + KeyLine("Type", type) + KeyLine("Logarithmic SCALE", scale) +
         KeyLine("Xmin,Xmax", window) + KeyLine("Ymin,Ymax", window) +
         KeyLine("Color or Gray-scale", color) + KeyLine("Z-component (Y/N)", "N") +
         KeyLine("Save data files (Y/N)", save) + KeyLine("File identifier", identifier);
}

std::string Quit() { return KeyLine("End of session", "QUIT"); }

double Gaussian(double x, double y) { return std::exp(-(x * x + y * y) / (kWaist * kWaist)); }

struct Beam {
  FieldMaker ax;         // empty: AX off
  FieldMaker ay;         // empty: AY off
  FieldMaker az;         // empty: no Z component
  int points = kMesh;    // NMAX and NMAY, at most kMesh
  float length = 64.0f;  // LMAX and LMAY
};

void FillComponent(EngineContext& context, ComplexArray& array, const FieldMaker& field) {
  for (int k = 1; k <= context.mesh.NMAY; ++k)
    for (int j = 1; j <= context.mesh.NMAX; ++j)
      array(j, k) = Complex(field(context.mesh.X(j), context.mesh.Y(k)));
}

// BEAM sets the mesh and the transverse field (the statistics follow, which clear AZON); ZCMP
// then adds a Z component with its peak values, as the longitudinal computation would.
EngineServices Services(const Beam& beam) {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext& context) { ComputeBeamStatistics(context); };
  services.options.push_back(
      {"BEAM", "Initial distribution", ResultGroup::kB, [beam](EngineContext& context) {
         context.mesh.Set(beam.points, beam.points, beam.length, beam.length);
         context.beamst.NVIRON = 1.0f;
         context.beamst.AXON = static_cast<bool>(beam.ax);
         context.beamst.AYON = static_cast<bool>(beam.ay);
         if (beam.ax) FillComponent(context, context.arrays.AX, beam.ax);
         if (beam.ay) FillComponent(context, context.arrays.AY, beam.ay);
         return 1;
       }});
  services.options.push_back({"ZCMP", "", ResultGroup::kC, [beam](EngineContext& context) {
                                if (!beam.az) return 1;
                                FillComponent(context, context.arrays.AZ, beam.az);
                                context.beamst.AZON = true;
                                context.bstats.PEAK = 1.0f;
                                context.bstats.FLUX = 2.5f;
                                context.bstats.ZPOWER = 0.125f;
                                return 1;
                              }});
  services.options.push_back({"PLOT", "Plot distribution", ResultGroup::kC, PlotDistribution});
  return services;
}

struct PlotSession : ::testing::Test {
  // Runs one session in W1 with `command` as COMMAND.DAT; the exit status.
  static constexpr char kInteractive[] = "INTERACTIVE";

  // An empty command text runs without COMMAND.DAT (Interactive mode records one).
  int Run(const std::string& mode, const std::string& command, const Beam& beam,
          const std::string& keys = "") {
    std::filesystem::create_directories(dir / "W1");
    if (!command.empty()) dir.Write("W1/COMMAND.DAT", command);
    ScriptedTerminal terminal(keys);
    std::vector<std::string> args = {"W1", std::to_string(kMesh), std::to_string(kNdsp), "NoRays"};
    if (mode != kInteractive) args.insert(args.begin() + 1, mode);
    const int status = RunEngine(args, terminal.console, Services(beam), dir.path());
    dialogue = terminal.Dialogue() + "\n---- screen ----\n" + terminal.Screen();
    return status;
  }
  std::vector<std::vector<double>> Matrix(const std::string& name) {
    return ReadPlotMatrix(dir / ("W1/" + name));
  }
  std::string Log() { return ReadSessionLog(dir, "W1"); }

  TempDir dir;
  std::string dialogue;
};

double SampleX(int i) { return -20.0 + 40.0 * (i - 1) / (kNdsp - 1); }

TEST_F(PlotSession, LogIntensityAndPhaseOfADefocusedBeam) {
  const double radius = 300.0;  // curvature radius in wavelengths: phase pi r^2 / R
  const Beam beam{[&](double x, double y) {
    return std::polar(Gaussian(x, y), kPi * (x * x + y * y) / radius);
  }};
  ASSERT_EQ(Run("ZOOM",
                Header() + KeyLine("Option", "BEAM") + PlotBlock("LOG", "-3", "Y", "2") +
                    PlotBlock("PHASE", "0", "Y", "3.7") + Quit(),
                beam),
            0)
      << dialogue;
  const auto logs = Matrix("IX02.DAT");
  const auto phases = Matrix("PX03.DAT");
  ASSERT_EQ(logs.size(), size_t(kNdsp));
  ASSERT_EQ(phases.size(), size_t(kNdsp));
  for (int j = 0; j < kNdsp; j += 6) {
    for (int i = 0; i < kNdsp; i += 5) {
      const double x = SampleX(i + 1), y = SampleX(j + 1);
      const double decades = -2 * (x * x + y * y) / (kWaist * kWaist) / std::log(10.0);
      EXPECT_NEAR(logs[j][i], std::max(decades, -3.0), 1e-4) << x << "," << y;
      const double phase = std::remainder(180.0 * (x * x + y * y) / radius, 360.0);
      EXPECT_NEAR(std::remainder(phases[j][i] - phase, 360.0), 0.0, 0.01) << x << "," << y;
    }
  }
  const std::string log = Log();
  EXPECT_NE(log.find("(Range: from 0 at peak_intensity to  -3.0000 at cutoff)"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Phase pattern for X-polrz stored in PX03.DAT"), std::string::npos);
}

TEST_F(PlotSession, PolarizationOfAKnownEllipse) {
  const double psi = 25 * kPi / 180, chi = -15 * kPi / 180;
  const std::complex<double> i(0, 1);
  const Beam beam{
      [&](double x, double y) {
        return Gaussian(x, y) * (std::cos(psi) * std::cos(chi) - i * std::sin(psi) * std::sin(chi));
      },
      [&](double x, double y) {
        return Gaussian(x, y) * (std::sin(psi) * std::cos(chi) + i * std::cos(psi) * std::sin(chi));
      }};
  ASSERT_EQ(
      Run("ZOOM",
          Header() + KeyLine("Option", "BEAM") + PlotBlock("POLARIZATION", "4", "Y", "5") + Quit(),
          beam),
      0)
      << dialogue;
  const auto rotation = Matrix("RT05.DAT");
  const auto ellipticity = Matrix("EL05.DAT");
  ASSERT_EQ(rotation.size(), size_t(kNdsp));
  EXPECT_NEAR(rotation[40][40], 25.0, 1e-3);
  EXPECT_NEAR(ellipticity[40][40], -15.0, 1e-3);
  EXPECT_NEAR(rotation[10][60], 25.0, 1e-3);
  const std::string log = Log();
  EXPECT_NE(log.find("Polarization rotation angle is stored in RT05.DAT"), std::string::npos);
  EXPECT_NE(log.find("Polarization ellipticity is stored in EL05.DAT"), std::string::npos);
}

TEST_F(PlotSession, CommandFileFaultsEndTheRun) {
  const Beam beam{[](double x, double y) { return std::complex<double>(Gaussian(x, y)); }};
  // An unknown type word ends the run naming its line, before anything is plotted (it used to
  // plot nothing, or the previous plot's type, and end with status 0).
  ASSERT_EQ(Run("ZOOM",
                Header() + KeyLine("Option", "BEAM") + PlotBlock("XX", "4", "Y", "4") +
                    PlotBlock("IN", "4", "Y", "6") + Quit(),
                beam),
            1)
      << dialogue;
  EXPECT_FALSE(dir.Exists("W1/IX04.DAT"));
  EXPECT_FALSE(dir.Exists("W1/IX06.DAT"));
  EXPECT_NE(Log().find("Unknown plot type \"XX\" (not IN, LO, PH, PO or RA) in line "),
            std::string::npos)
      << Log();

  // A ray distribution without rays (ray tracing disabled at start-up) ends a Zoom run.
  EXPECT_EQ(
      Run("ZOOM", Header() + KeyLine("Option", "BEAM") + PlotBlock("RAYS", "4", "Y", "1") + Quit(),
          beam),
      1);
  EXPECT_NE(Log().find("Ray_tracing features have been disabled"), std::string::npos) << Log();
}

TEST_F(PlotSession, InteractivePlotIsRecordedAndReplaysToTheSameFiles) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const Beam beam{[](double x, double y) { return std::complex<double>(Gaussian(x - 3, y)); }};
  dir.Write("W1/IX03.DAT", "older");  // taken: the prompt asks for another identifier
  // Keys: the note on the missing COMMAND.DAT, the Initial Settings dialog, BEAM, PLOT, the dialog
  // (XMIN -10 links the window), the save answer, identifier 3 (taken), then 4, the pause after the
  // files, QUIT.
  const std::string keys = "\n\nBEAM\nPLOT\n1014=-10\n1017=2\n1080=3\nOK\nY\n3\n4\n\nQUIT\n";
  ASSERT_EQ(Run(kInteractive, "", beam, keys), 0) << dialogue;
  EXPECT_NE(dialogue.find("IX03.DAT already exists. Enter another file-identifier (0-99): "),
            std::string::npos)
      << dialogue;
  EXPECT_EQ(dir.Read("W1/IX03.DAT"), "older");
  ASSERT_TRUE(dir.Exists("W1/IX04.DAT"));
  ASSERT_TRUE(dir.Exists("W1/IS04.BMP"));
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  for (const std::string& line :
       {KeyLine("Type", "Log(intensity)  "), KeyLine("Logarithmic SCALE", "   3.0000000    "),
        KeyLine("Xmin,Xmax", "  -10.000000       10.000000    "),
        KeyLine("Ymin,Ymax", "  -10.000000       10.000000    "),
        KeyLine("Color or Gray-scale", "C"), KeyLine("Z-component (Y/N)", "N"),
        KeyLine("Save data files (Y/N)", "Y"), KeyLine("File identifier", " 4")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  EXPECT_EQ(recorded.find(KeyLine("File identifier", " 3")), std::string::npos) << recorded;

  // The recording replayed in Zoom mode writes the same numbers.
  const std::string first = dir.Read("W1/IX04.DAT");
  std::filesystem::remove(dir / "W1/IX04.DAT");
  ASSERT_EQ(Run("ZOOM", recorded, beam), 0) << dialogue;
  EXPECT_EQ(dir.Read("W1/IX04.DAT"), first);
}

TEST_F(PlotSession, InteractiveCancelLeavesNoTraceInTheRecording) {
  const Beam beam{[](double x, double y) { return std::complex<double>(Gaussian(x, y)); }};
  ASSERT_EQ(Run(kInteractive, "", beam, "\n\nBEAM\nPLOT\nCancel\nQUIT\n"), 0) << dialogue;
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_EQ(recorded.find("PLOT"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("BEAM"), std::string::npos) << recorded;
}

TEST_F(PlotSession, ZComponentOfAGaussianIsComputedWhenAskedFor) {
  const Beam beam{[](double x, double y) { return std::complex<double>(Gaussian(x, y)); }};
  std::string block = PlotBlock("IN", "4", "Y", "8");
  block.replace(block.find("Z-component (Y/N): N"), 20, "Z-component (Y/N): Y");
  ASSERT_EQ(Run("ZOOM", Header() + KeyLine("Option", "BEAM") + block + Quit(), beam), 0)
      << dialogue;
  // Paraxially Ez = (i / 2 pi) dEx/dx, so |Ez|^2 peaks at x = w / sqrt 2 with
  // 2 / (e (2 pi w)^2) of the peak of |Ex|^2.
  const auto z = Matrix("IZ08.DAT");
  ASSERT_EQ(z.size(), size_t(kNdsp));
  double peak = 0;
  for (const auto& row : z)
    for (double v : row) peak = std::max(peak, v);
  const double expected = 2.0 / (std::exp(1.0) * std::pow(2 * kPi * kWaist, 2));
  EXPECT_NEAR(peak, expected, 0.03 * expected);
  EXPECT_NEAR(z[40][40], 0.0, 1e-3 * expected);  // no Z field on the axis
  EXPECT_NE(Log().find("Peak intensity="), std::string::npos);
}

TEST_F(PlotSession, InteractiveNoStillRecordsAnIdentifierLine) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const Beam beam{[](double x, double y) { return std::complex<double>(Gaussian(x, y)); }};
  // PLOT saved under 7, then PLOT again answered No: the second records identifier 7.
  ASSERT_EQ(Run(kInteractive, "", beam, "\n\nBEAM\nPLOT\n\nY\n7\n\nPLOT\n\nn\nQUIT\n"), 0)
      << dialogue;
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  const std::string yes = KeyLine("Save data files (Y/N)", "Y") + KeyLine("File identifier", " 7");
  const std::string no = KeyLine("Save data files (Y/N)", "N") + KeyLine("File identifier", " 7");
  EXPECT_NE(recorded.find(yes), std::string::npos) << recorded;
  EXPECT_NE(recorded.find(no), std::string::npos) << recorded;
  EXPECT_TRUE(dir.Exists("W1/IX07.DAT"));
}

TEST_F(PlotSession, DataFileThatCannotBeWrittenEndsACommandFileRunNamingIt) {
  const Beam beam{[](double x, double y) { return std::complex<double>(Gaussian(x, y)); }};
  std::filesystem::create_directories(dir / "W1/IX02.DAT/taken");  // a folder in the way
  EXPECT_EQ(
      Run("ZOOM", Header() + KeyLine("Option", "BEAM") + PlotBlock("IN", "4", "Y", "2") + Quit(),
          beam),
      1);
  EXPECT_NE(Log().find("IX02.DAT"), std::string::npos) << Log();
  EXPECT_TRUE(dir.Exists("W1/IX02.DAT/taken"));
}

TEST_F(PlotSession, ThreePanelDumpForALookAtTheScreen) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const Beam beam{
      [](double x, double y) { return std::complex<double>(Gaussian(x, y)); },
      [](double x, double y) { return std::complex<double>(0.5 * Gaussian(x - 5, y)); },
      [](double x, double y) { return std::complex<double>(0.2 * x / kWaist * Gaussian(x, y)); }};
  ASSERT_EQ(Run("STEP",
                Header() + KeyLine("Option", "BEAM") + KeyLine("Option", "ZCMP") +
                    PlotBlock("IN", "4", "Y", "9") + Quit(),
                beam),
            0)
      << dialogue;
  ASSERT_TRUE(dir.Exists("W1/IS09.BMP"));
  EXPECT_TRUE(dir.Exists("W1/IZ09.DAT"));
  EXPECT_NE(dialogue.find("Peak intensity=0.100E+01"), std::string::npos) << dialogue;
  // LUMAVERT_PLOT_LOOK=<file.bmp> keeps a copy of the screen to look at.
  if (const char* look = std::getenv("LUMAVERT_PLOT_LOOK")) {
    std::filesystem::copy_file(dir / "W1/IS09.BMP", look,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// --- A command file's window against the mesh's own extent: the nodes run from -NMAXH DX to
// (NMAX - NMAXH - 1) DX, so on an even mesh -LMAX/2 is a node and +LMAX/2 lies one cell beyond
// the last. A window reaching beyond is cut to the nodes with a note naming each cut edge; an edge
// a rounding away from a node is that node. The beam grows linearly along X and Y, so the corner
// samples of the intensity file tell which nodes the window's edges met. ---

// Where an edge of the window ends up: as the file gave it, or at the mesh's outermost node.
enum class Edge { kAsGiven, kAtNode };

struct WindowCase {
  const char* name;
  int points;
  float length;
  float reach;           // the file's window: -reach..reach along X and Y
  Edge low, high;        // where Xmin (and Ymin) and Xmax (and Ymax) end up
  const char* cutEdges;  // the edges the note names, in order; "" for no note
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// Each case runs in ZOOM mode, where the window comes from the file alone, and in STEP mode,
// where the plot dialog shows it first and warns in a box of each edge it cuts.
class PlotWindowAgainstMesh
    : public PlotSession,
      public ::testing::WithParamInterface<std::tuple<const char*, WindowCase>> {};

// The field 1 + x/LMAX + 2 y/LMAX: distinct at every corner node, never dark.
double Ramp(double x, double y, double length) { return 1.0 + x / length + 2.0 * y / length; }

TEST_P(PlotWindowAgainstMesh, WindowIsCutToTheMeshNodesWithANote) {
  const std::string mode = std::get<0>(GetParam());
  const WindowCase& c = std::get<1>(GetParam());
  // A STEP run draws its plot on the screen, with the text module.
  if (mode == "STEP") {
    if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  }
  const double length = c.length;
  Beam beam{[length](double x, double y) { return std::complex<double>(Ramp(x, y, length)); }};
  beam.points = c.points;
  beam.length = c.length;
  const std::string window = std::to_string(-c.reach) + " " + std::to_string(c.reach);
  ASSERT_EQ(Run(mode,
                Header() + KeyLine("Option", "BEAM") + PlotBlock("IN", "4", "Y", "1", "C", window) +
                    Quit(),
                beam),
            0)
      << dialogue;

  // The nodes from the mesh's own geometry: pixel j at (j - NMAXH - 1) DX.
  const float dx = c.length / static_cast<float>(c.points);
  const float first = static_cast<float>(-(c.points / 2)) * dx;
  const float last = static_cast<float>(c.points - c.points / 2 - 1) * dx;
  const float low = c.low == Edge::kAtNode ? first : -c.reach;
  const float high = c.high == Edge::kAtNode ? last : c.reach;

  const std::string log = Log();
  for (const char* format : {"5X, \"Xmin=\", F14.2, 5X, \"Xmax=\", F14.2",
                             "5X, \"Ymin=\", F14.2, 5X, \"Ymax=\", F14.2"}) {
    const std::string line = FormatRecord(format, {low, high});
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }

  // One note, naming each cut edge with the value read and the node it became.
  const std::string note = "Note: the plot window reaches beyond the mesh";
  std::string named;
  std::size_t cutLines = 0;  // lines "Edge=  value cut to  node"
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find('=') != std::string::npos && line.find(" cut to ") != std::string::npos)
      ++cutLines;
  }
  for (const char* field : {"Xmin", "Xmax", "Ymin", "Ymax"}) {
    const bool isLow = field[1] == 'm' && field[2] == 'i';
    const std::string line =
        FormatRecord("5X, A, \"=\", F14.2, \" cut to\", F14.2",
                     {std::string(field), isLow ? -c.reach : c.reach, isLow ? first : last});
    if (log.find(line) != std::string::npos)
      named += (named.empty() ? "" : " ") + std::string(field);
  }
  EXPECT_EQ(named, c.cutEdges) << log;
  // STEP shows the window in the plot dialog first, which warns of each edge it cuts.
  for (const char* field : {"Xmin", "Xmax", "Ymin", "Ymax"}) {
    const bool cut = named.find(field) != std::string::npos;
    const bool warned = dialogue.find(UpperCase(field) + " is out of bounds") != std::string::npos;
    EXPECT_EQ(warned, cut && mode == "STEP") << field << "\n" << dialogue;
  }
  const auto edges = static_cast<std::size_t>(std::count(named.begin(), named.end(), ' ') + 1);
  EXPECT_EQ(cutLines, named.empty() ? 0u : edges) << log;
  const std::size_t at = log.find(note);
  EXPECT_EQ(at != std::string::npos, !named.empty()) << log;
  if (at != std::string::npos) {
    EXPECT_EQ(log.find(note, at + 1), std::string::npos) << log;
  }

  // The corner samples are the field at the window's corners: the nodes where it was cut.
  const auto m = Matrix("IX01.DAT");
  ASSERT_EQ(m.size(), size_t(kNdsp));
  const auto intensity = [length](double x, double y) { return std::pow(Ramp(x, y, length), 2); };
  constexpr double kTolerance = 1e-4;
  EXPECT_NEAR(m.front().front(), intensity(low, low), kTolerance);
  EXPECT_NEAR(m.front().back(), intensity(high, low), kTolerance);
  EXPECT_NEAR(m.back().front(), intensity(low, high), kTolerance);
  EXPECT_NEAR(m.back().back(), intensity(high, high), kTolerance);
}

constexpr Edge kGiven = Edge::kAsGiven;
constexpr Edge kNode = Edge::kAtNode;

INSTANTIATE_TEST_SUITE_P(
    Meshes, PlotWindowAgainstMesh,
    ::testing::Combine(
        ::testing::Values("ZOOM", "STEP"),
        ::testing::Values(
            // 128 points of 0.5: nodes -32 .. 31.5.
            WindowCase{"EvenMeshHalfLmax", 128, 64.0f, 32.0f, kGiven, kNode, "Xmax Ymax"},
            WindowCase{"EvenMeshFarBeyond", 128, 64.0f, 1e6f, kNode, kNode, "Xmin Xmax Ymin Ymax"},
            WindowCase{"EvenMeshInside", 128, 64.0f, 20.0f, kGiven, kGiven, ""},
            // 127 points of 0.5: nodes -31.5 .. 31.5, both half-lengths beyond.
            WindowCase{"OddMeshHalfLmax", 127, 63.5f, 31.75f, kNode, kNode, "Xmin Xmax Ymin Ymax"},
            // 128 points over 12642.2: +-6321.11 is a rounding beyond the node -LMAX/2 = -6321.1,
            // which it becomes without a note, and one cell beyond the last node, 6222.33.
            WindowCase{"EvenMeshWindowTypedToTwoDecimals", 128, 12642.2f, 6321.11f, kNode, kNode,
                       "Xmax Ymax"})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
