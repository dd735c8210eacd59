// A value typed into a geometric-optical system's block that reads but that the engine refuses
// (an aperture wider than its surface's rim, a vertex behind the previous one, a normal against
// the light, ...) is marked where it is typed: the line stays as typed, its object keeps what it
// last read, and the Save question names it. The engine's own rules decide, so a value the front
// end takes the engine runs, and one it marks the engine refuses, naming that line.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/base/core/text_file.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/refused_values.h"
#include "frontend/document/core/script_sync.h"
#include "frontend/document/core/script_view_model.h"
#include "frontend/document/core/wavelength_model.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "tests/support/box_capture.h"
#include "tests/support/command_file_edits.h"
#include "tests/support/engine_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/property.h"
#include "tests/support/script_fixture.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

// A system of the reference's GEOP example: a plano-convex singlet (RC 5000, RA 1000, n 1.5)
// with a flat back at 110 and the destination plane at 210, and nothing else.
std::string SystemFile() {
  const std::string example = lumavert::testing::ReferenceExample("GEOP");
  const std::size_t header = example.find('\n', example.find("!!!!!")) + 1;
  // From the "$" line above the first GEOP line to the one below the destination plane.
  const std::size_t first = example.rfind("\n$", example.find("Geometric-optical system")) + 1;
  const std::size_t last = example.find("\n$", example.find("**** Surface #03")) + 1;
  return example.substr(0, header) + example.substr(first, last - first) +
         "$                                                                         #\n"
         "          End of session: QUIT                                            #\n";
}

// Answers the wavelength that Open asks with the one proposed.
class OpeningHooks : public lumavert::testing::ScriptHooks {
 public:
  bool AskWavelength(WavelengthModel& model, const std::string&) override {
    return model.Accept(model.shownValue);
  }
};

// The reference's first BEAM example (a Gaussian beam of 1/e radius 100 with an aberration) up to
// its beam, on a mesh of 64 points, and the end of the session.
std::string BeamFile() {
  std::string example = lumavert::testing::ReferenceExample("BEAM");
  example = lumavert::testing::WithValue(example, "NMAX,NMAY", "64 64");
  example = lumavert::testing::WithValue(example, "LMAX,LMAY", "1280 1280");
  const std::size_t end = example.find("\n$", example.find("LMAX,LMAY")) + 1;
  return example.substr(0, end) +
         "$                                                                         #\n"
         "          End of session: QUIT                                            #\n";
}

// The reference's LENS example (a Gaussian beam focused by a perfect lens, NA 0.1, FL 4000) on a
// mesh of 64 points.
std::string LensFile() {
  std::string example = lumavert::testing::ReferenceExample("LENS");
  example = lumavert::testing::WithValue(example, "NMAX,NMAY", "64 64");
  return lumavert::testing::WithValue(example, "LMAX,LMAY", "1280 1280");
}

// The reference's first example under the section `heading`, on a mesh of 64 points.
std::string ReferenceOnSmallMesh(const char* heading) {
  return lumavert::testing::WithValue(lumavert::testing::ReferenceExample(heading), "NMAX,NMAY",
                                      "64 64");
}

// The reference's first GRAT example (a binary phase grating in transmission, lands of half the
// period 20, depth half a wave) on a mesh of 64 points.
std::string GratingFile() { return ReferenceOnSmallMesh("GRAT"); }

// The same grating with sloped sidewalls (A < B and C < D).
std::string SlopedGratingFile() {
  return lumavert::testing::WithValue(GratingFile(), "Parameters: A,B,C", "0 2 8");
}

// The grating on a denser substrate (Nsub 1.5), its beam decompressed on the way out.
std::string DenseSubstrateGratingFile() {
  return lumavert::testing::WithValue(
      lumavert::testing::WithValue(GratingFile(), "Nsub,Ninc", "1.5 1"), "Decompress emergent",
      "BEAM");
}

// The reference's first MLYR example (a quarter-wave layer of n 1.38 on glass, in reflection) on
// a mesh of 64 points.
std::string MultilayerFile() { return ReferenceOnSmallMesh("MLYR"); }

// The reference's detector example (a quad detector and a split detector on a Gaussian beam, their
// signals processed) on a mesh of 64 points.
std::string DetectorFile() { return ReferenceOnSmallMesh("PSIG"); }

// The reference's PLOT example on a mesh of 64 points.
std::string PlotFile() { return ReferenceOnSmallMesh("PLOT"); }

// The reference's DISK example (a read-only disk with one round pit, its surface inspected and
// saved) on a mesh of 64 points.
std::string DiskFile() { return ReferenceOnSmallMesh("DISK"); }

// The beam file with a block after the beam: its key line and the lines given.
std::string BeamWith(const char* keyLine, std::initializer_list<const char*> blockLines) {
  std::string block = "$\n" + std::string(keyLine) + "\n";
  for (const char* line : blockLines) block += std::string(line) + "\n";
  std::string lines;
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);) {
    line.resize(74, ' ');
    lines += line + "#\n";
  }
  std::string file = BeamFile();
  const std::size_t quit = file.rfind("$", file.find("End of session"));
  return file.insert(quit, lines);
}

constexpr const char* kMaskKey = "                    Mask: MASK";

// An elliptical mask (semi-axes 200 and 100) on the beam.
std::string EllipseMaskFile() {
  return BeamWith(kMaskKey, {"                   Shape: E", "                 MCX,MCY: 0 0",
                             "         Rmax,Rmin,Alpha: 200 100 0.1", "                   Theta: 0",
                             "  Inside amplitude,phase: 1 0", " Outside amplitude,phase: 0 0"});
}

// An annular mask (radii 100 and 300) on the beam.
std::string AnnulusMaskFile() {
  return BeamWith(kMaskKey, {"                   Shape: A", "                 MCX,MCY: 0 0",
                             "  Inner circle R1,Alpha1: 100 0.1",
                             "  Outer circle R2,Alpha2: 300 0.1", "  Inside amplitude,phase: 0 0",
                             " Annulus amplitude,phase: 1 0", " Outside amplitude,phase: 0 0"});
}

// The reference's FLTR example (a low-pass filter on a uniform beam) on a mesh of 64 points.
std::string FilterFile() {
  return lumavert::testing::WithValue(ReferenceOnSmallMesh("FLTR"), "New Mesh NMAX,NMAY", "64 64");
}

// The same filter computed by the DFT onto its final mesh.
std::string DftFilterFile() {
  return lumavert::testing::WithValue(FilterFile(), "Computation Method", "DFT");
}

// The reference's Laguerre-Gaussian beam (Nr 1, Na 2) on a mesh of 64 points.
std::string LaguerreBeamFile() {
  for (const lumavert::testing::ReferenceFile& file : lumavert::testing::ReferenceFiles()) {
    if (file.commands.find("Order parameters (Nr,Na)") == std::string::npos) continue;
    return lumavert::testing::WithValue(file.commands, "NMAX,NMAY", "64 64");
  }
  return {};
}

// A Laguerre-Gaussian mode (Nr 1, Na 2, R0 100) launched on the beam's mesh.
std::string ModeFile() {
  return BeamWith("      Launch guided mode: MODE",
                  {"  Laguerre/Hermite Gauss: LG", "                 MCX,MCY: 0 0",
                   "Order parameters (Nr,Na): 1 2", "     1/e radius R0,Theta: 100 0",
                   "      Radius of aperture: 500", "Multiply curvature (Y/N): N"});
}

// A system of every other kind of surface: an annular stop, a conic glass into glass, an axicon
// out into free space, a concave spherical mirror and the destination plane behind it, facing the
// reflected light.
std::string MixedSystemFile() {
  const char* const lines[] = {
      "!   A stop, a conic, an axicon and a concave mirror.",
      "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!",
      "$",
      "Geometric-optical system: GEOP",
      "     Define a new system: NSYS",
      "      Name of the system: MIXD",
      "     Normalize by LAMBDA: 1",
      "**** Surface #01:   Type: A",
      "       Vertex (Vx,Vy,Vz): 0 0 10",
      "      Normal (Theta,Phi): 0 0",
      "Aperture radii Rmin,Rmax: 0 1500",
      "**** Surface #02:   Type: G",
      "                   Shape: C",
      "       Vertex (Vx,Vy,Vz): 0 0 50",
      "      Normal (Theta,Phi): 0 0",
      "                    RC,K: 5000 -0.5",
      " Radius of aperture (RA): 1000",
      "        AR coating (Y/N): N",
      "   Medium beyond surface: HOMO",
      "    Refractive index (n): 1.5",
      "**** Surface #03:   Type: G",
      "                   Shape: X",
      "       Vertex (Vx,Vy,Vz): 0 0 150",
      "      Normal (Theta,Phi): 0 0",
      "     Axicon's half-angle: 10",
      " Radius of aperture (RA): 1000",
      "        AR coating (Y/N): Y",
      "   Medium beyond surface: FREE",
      "**** Surface #04:   Type: M",
      "                   Shape: S",
      "       Vertex (Vx,Vy,Vz): 0 0 300",
      "      Normal (Theta,Phi): 0 0",
      "Radius of curvature (RC): -2000",
      " Radius of aperture (RA): 1000",
      "     Complex index (n,k): 0.2 3.5",
      "**** Surface #05:   Type: D",
      "       Vertex (Vx,Vy,Vz): 0 0 200",
      "      Normal (Theta,Phi): 180 0",
      "$",
      "          End of session: QUIT"};
  std::string file;
  for (std::string line : lines) {
    line.resize(74, line[0] == '!' && line[1] == '!' ? '!' : ' ');
    file += line + "#\n";
  }
  return file;
}

// A command file (the system's by default) opened in a document of the shipped models, with a
// script view's core bound to it.
class SystemScript {
 public:
  explicit SystemScript(const std::string& file = SystemFile())
      : settings_(store_, {dir.path().string(), dir.path().string()}), adapter_(view) {
    settings_.ReadAll();
    settings_.modelDirectory = std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
    dir.Write("RUN/COMMAND.DAT", file);
    document = std::make_unique<CLumavertGUIDoc>(settings_, hooks);
    // A fixed clock: Save writes the time it saves at into the header, which the view shows as
    // it was opened, so a minute turning between the two made the file and the view differ.
    document->GetCommandFile().clock = [] { return lumavert::testing::ScriptDocument::kFixedTime; };
    opened = document->OnOpenDocument((dir / "RUN/COMMAND.DAT").string());
    view.Bind(*document, &adapter_);
    document->AddView(&adapter_);
  }
  ~SystemScript() { document->RemoveView(&adapter_); }

  CScriptText& Text() { return view.Text(); }
  int LineOf(const std::string& prompt, int n = 1) {
    return lumavert::testing::ScriptDocument::LineOf(Text(), prompt, n);
  }
  CModel3D& System() { return *document->GetObjects().GetAt(0)->model; }
  // The blocks of every object, as they write them.
  std::vector<std::string> Blocks() {
    std::vector<std::string> lines;
    CObjectList& objects = document->GetObjects();
    for (int i = 0; i < objects.GetCount(); ++i) {
      objects.GetAt(i)->model->WriteOwnGroups("lambda", lines, 0, "", "");
    }
    return lines;
  }

  // Types `values` over the values of `line` and leaves the line (the caret goes to the QUIT
  // line).
  void TypeValues(int line, std::string values) {
    values.resize(48, ' ');
    view.Editor().MoveCaret({line, 26}, false);
    view.Editor().KeyUp(ScriptKey::kInsert);
    for (const char c : values) view.Editor().Char(c);
    view.Editor().KeyUp(ScriptKey::kInsert);
    view.Editor().MoveCaret({LineOf("End of session"), 0}, false);
  }

  // Runs the engine on `lines` as COMMAND.DAT; its status and SESSION.DAT.
  std::pair<int, std::string> Run(const std::vector<std::string>& lines) {
    std::string file;
    for (const std::string& line : lines) file += line + "\n";
    dir.Write("RUN/COMMAND.DAT", file);
    const lumavert::testing::EngineRun run =
        lumavert::testing::RunEngineBinary(dir.path(), lumavert::testing::ZoomArgs("64", "RUN"));
    return {run.exitStatus, lumavert::testing::ReadSessionLog(dir, "RUN")};
  }

  TempDir dir;
  OpeningHooks hooks;
  lumavert::testing::BoxCapture boxes;
  lumavert::testing::LogCapture log;
  std::unique_ptr<CLumavertGUIDoc> document;
  ScriptViewModel view;
  bool opened = false;

 private:
  MemorySettingsStore store_;
  AppSettings settings_;
  lumavert::testing::ScriptViewAdapter adapter_;
};

// The line the engine names where a run ends: "In line N of COMMAND.DAT".
std::string LineNamed(int line) { return "line " + std::to_string(line + 1) + " of COMMAND.DAT"; }

struct RefusedCase {
  const char* name;
  std::string (*file)();
  const char* prompt;  // the line typed on
  int occurrence;      // the n-th line of that prompt
  const char* typed;
  const char* engineLine;  // the prompt of the line the engine ends at
  int engineOccurrence;
  const char* why;  // part of what the mark says
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedValueTable : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedValueTable, IsMarkedWhereTypedKeptFromTheObjectAndNamedOnSave) {
  const RefusedCase& c = GetParam();
  SystemScript script(c.file());
  ASSERT_TRUE(script.opened);
  ASSERT_GE(script.document->GetObjects().GetCount(), 1);
  const std::vector<std::string> before = script.Blocks();
  const int line = script.LineOf(c.prompt, c.occurrence);
  ASSERT_GE(line, 0);
  script.TypeValues(line, c.typed);
  // The typed line is marked, also where the engine ends at another line.
  const int marked = line;
  const int engineLine = script.LineOf(c.engineLine, c.engineOccurrence);

  const std::vector<KeptValueLine> kept = script.view.KeptValueLines();
  ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(script.Text().Lines());
  EXPECT_EQ(kept[0].line, marked);
  EXPECT_NE(kept[0].why.find(c.why), std::string::npos) << kept[0].why;
  EXPECT_EQ(script.Blocks(), before) << "the objects keep what they last read";
  EXPECT_NE(ValueLineText(script.Text().GetLine(line)).find(c.typed), std::string::npos);

  // The engine, given the text as it stands, ends at the line the mark names.
  const auto [status, log] = script.Run(script.Text().Lines());
  EXPECT_EQ(status, 1) << log;
  EXPECT_NE(log.find(LineNamed(engineLine)), std::string::npos) << log;

  // Save asks, naming the line; Yes writes the text as the view shows it, which the engine
  // refuses at the same line.
  const std::string path = (script.dir / "RUN/COMMAND.DAT").string();
  ASSERT_TRUE(script.document->DoSave(path));
  ASSERT_EQ(script.hooks.questions.size(), 1u);
  EXPECT_NE(script.hooks.questions[0].find("line " + std::to_string(marked + 1) + ": "),
            std::string::npos)
      << script.hooks.questions[0];
  std::vector<std::string> saved;
  ASSERT_TRUE(ReadTextLines(path, saved));
  EXPECT_EQ(saved, script.Text().Lines());
  EXPECT_EQ(script.Blocks(), before) << "the objects keep what they last read";
}

INSTANTIATE_TEST_SUITE_P(
    Systems, RefusedValueTable,
    ::testing::Values(
        // The issue's case: RA 91000 on a sphere of RC 5000.
        RefusedCase{"ApertureBeyondTheRim", SystemFile, "Radius of aperture (RA)", 1, "91000",
                    "Radius of aperture (RA)", 1, "RC/sqrt(K+1) = 5000"},
        // The radius of curvature made smaller than the aperture: the engine ends at the
        // aperture's line, the typed line is marked.
        RefusedCase{"CurvatureInsideTheAperture", SystemFile, "Radius of curvature (RC)", 1, "500",
                    "Radius of aperture (RA)", 1, "RC/sqrt(K+1) = 500"},
        RefusedCase{"ApertureOfZero", SystemFile, "Radius of aperture (RA)", 2, "0",
                    "Radius of aperture (RA)", 2, "RA 0 not above 0"},
        RefusedCase{"CurvatureOfZero", SystemFile, "Radius of curvature (RC)", 1, "0",
                    "Radius of curvature (RC)", 1, "radius of curvature RC of 0"},
        RefusedCase{"VertexBehindThePrevious", SystemFile, "Vertex (Vx,Vy,Vz)", 2, "0 0 5",
                    "Vertex (Vx,Vy,Vz)", 2, "behind the previous one"},
        RefusedCase{"NormalAgainstTheLight", SystemFile, "Normal (Theta,Phi)", 2, "180 0",
                    "Normal (Theta,Phi)", 2, "against the light"},
        RefusedCase{"IndexBelowOne", SystemFile, "Refractive index (n)", 1, "0.9",
                    "Refractive index (n)", 1, "below 1"},
        RefusedCase{"LambdaOfZero", SystemFile, "Normalize by LAMBDA", 1, "0",
                    "Normalize by LAMBDA", 1, "LAMBDA 0 not above 0"},
        // The other kinds of surface.
        RefusedCase{"AnnulusInsideOut", MixedSystemFile, "Aperture radii Rmin,Rmax", 1, "800 600",
                    "Aperture radii Rmin,Rmax", 1, "not 0 <= Rmin < Rmax"},
        RefusedCase{"ConicRimInsideTheAperture", MixedSystemFile, "RC,K", 1, "500 -0.5",
                    "Radius of aperture (RA)", 1, "RC/sqrt(K+1) = 707.10"},
        RefusedCase{"AxiconOfZero", MixedSystemFile, "Axicon's half-angle", 1, "0",
                    "Axicon's half-angle", 1, "outside -90..90 or 0"},
        RefusedCase{"MirrorIndexBelowZero", MixedSystemFile, "Complex index (n,k)", 1, "-0.1 3",
                    "Complex index (n,k)", 1, "negative part of the complex index"},
        // After the mirror the light goes back along -z: a destination facing +z faces it.
        RefusedCase{"DestinationAgainstTheReflectedLight", MixedSystemFile, "Normal (Theta,Phi)", 5,
                    "0 0", "Normal (Theta,Phi)", 5, "against the light"},
        // An incident beam's values, each on its own line.
        RefusedCase{"EnvironmentIndexBelowOne", BeamFile, "Index of environment", 1, "0.5",
                    "Index of environment", 1, "environment index 0.5 below 1"},
        RefusedCase{"WaistRadiusOfZero", BeamFile, "1/e radii Rmin,Rmax", 1, "0 100",
                    "1/e radii Rmin,Rmax", 1, "1/e radius Rmin or Rmax not above 0"},
        RefusedCase{"BeamApertureBelowZero", BeamFile, "RA,THETA", 1, "-400 0", "RA,THETA", 1,
                    "aperture radius RA -400 not above 0"},
        RefusedCase{"LensApertureOfOne", LensFile, "NA,FL", 1, "1 4000", "NA,FL", 1,
                    "define no lens (0 < NA < 1 and FL > 0 needed)"},
        RefusedCase{"LensFocalLengthBelowZero", LensFile, "NA,FL", 1, "0.1 -4000", "NA,FL", 1,
                    "NA 0.1 and FL -4000 define no lens"},
        RefusedCase{"MeshSideOfZero", BeamFile, "LMAX,LMAY", 1, "0 1280", "LMAX,LMAY", 1,
                    "LMAX,LMAY 0 1280, each above 0"},
        RefusedCase{"MeshOfNoPoints", BeamFile, "NMAX,NMAY", 1, "64 0", "NMAX,NMAY", 1,
                    "NMAX,NMAY 64 0, each at least 1"},
        // A grating's grooves, amplitudes and indices. The corners are read over two lines and
        // the engine names both, ending at the second.
        RefusedCase{"GrooveWiderThanThePeriod", GratingFile, "D,Period,Zeta", 1, "30 20 0.5",
                    "D,Period,Zeta", 1, "break A <= B <= C <= D, A < D, D - A <= Period"},
        RefusedCase{"GrooveCornersOutOfOrder", GratingFile, "Parameters: A,B,C", 1, "0 12 10",
                    "D,Period,Zeta", 1, "B=12, C=10"},
        RefusedCase{"SlopedGrooveTooDeep", SlopedGratingFile, "D,Period,Zeta", 1, "10 20 20000",
                    "D,Period,Zeta", 1, "climbs sloped sidewalls"},
        RefusedCase{"AmplitudeAboveOne", GratingFile, "AL,AG", 1, "1 1.5", "AL,AG", 1,
                    "AG=1.5 lie outside -1 to 1"},
        RefusedCase{"SubstrateIndexBelowOne", GratingFile, "Nsub,Ninc", 1, "0.5 1", "Nsub,Ninc", 1,
                    "Nsub below 1"},
        RefusedCase{"PeriodNoMeshResolves", GratingFile, "D,Period,Zeta", 1, "10 2e6 0.5",
                    "D,Period,Zeta", 1, "its orders cannot be resolved"},
        RefusedCase{"PeriodInTheSubstrateNoMeshResolves", GratingFile, "Nsub,Ninc", 1, "1e5 1",
                    "Nsub,Ninc", 1, "its orders cannot be resolved"},
        // The media a grating's beam crosses: a denser medium of incidence asks how the beam
        // enters it, a denser substrate how it leaves; the NONE right before is refused then.
        RefusedCase{"DenserIncidenceWithNoCompression", GratingFile, "Nsub,Ninc", 1, "1 1.5",
                    "Compress incident", 1, "asks BEAM or SPEC"},
        RefusedCase{"DenserSubstrateWithNoDecompression", GratingFile, "Nsub,Ninc", 1, "1.5 1",
                    "Decompress emergent", 1, "asks BEAM or SPEC"},
        RefusedCase{"EmergentIndexBelowOne", DenseSubstrateGratingFile, "Emergent environment's n",
                    1, "0.5", "Emergent environment's n", 1, "index below 1"},
        RefusedCase{"EmergentDenserThanTheSubstrate", DenseSubstrateGratingFile,
                    "Emergent environment's n", 1, "2", "Emergent environment's n", 1,
                    "does not fit the media"},
        // A multilayer stack's values and media.
        RefusedCase{"StackLambdaOfZero", MultilayerFile, "Normalize by LAMBDA", 1, "0",
                    "Normalize by LAMBDA", 1, "LAMBDA is not positive"},
        RefusedCase{"StackSubstrateBelowOne", MultilayerFile, "Nsub", 1, "0.5", "Nsub", 1,
                    "Nsub=0.5 below 1"},
        RefusedCase{"NegativeLayerThickness", MultilayerFile, "Thickness", 1, "-0.1", "Thickness",
                    1, "negative layer thickness"},
        RefusedCase{"StackIncidenceBelowTheEnvironment", MultilayerFile, "Ninc", 1, "0.5", "Ninc",
                    1, "Ninc=0.5 below"},
        RefusedCase{"StackDenserIncidenceWithNoCompression", MultilayerFile, "Ninc", 1, "1.5",
                    "Compress incident", 1, "asks BEAM or SPEC"},
        // A detector's sizes and the signal IDs it stores into.
        RefusedCase{"DetectorElementOfNegativeSize", DetectorFile, "LX,LY,GW", 1, "-200 200 1",
                    "LX,LY,GW", 1, "LX=-200, LY=200 is negative"},
        RefusedCase{"SignalIdBeyondTheArray", DetectorFile, "ID numbers for S3,S4", 1, "3 100",
                    "ID numbers for S3,S4", 1, "signal ID 100 is outside 0 to 99"},
        RefusedCase{"SignalIdBelowZero", DetectorFile, "ID numbers for S1,S2", 2, "-1 6",
                    "ID numbers for S1,S2", 2, "signal ID -1 is outside 0 to 99"},
        RefusedCase{"ProcessedSignalIdBeyondTheArray", DetectorFile, "S(i)=S(j)-S(k)    i,j,k", 1,
                    "7 6 100", "S(i)=S(j)-S(k)    i,j,k", 1, "signal ID 100 is outside 0 to 99"},
        RefusedCase{"PrintedSignalIdBelowZero", DetectorFile, "Print S(i)            i", 1, "-3",
                    "Print S(i)            i", 1, "signal ID -3 is outside 0 to 99"},
        RefusedCase{"SignalIdWithNoWholePart", DetectorFile, "ID numbers for S1,S2", 1, "0.5 2",
                    "ID numbers for S1,S2", 1, "has no whole part"},
        // A plot's file identifier, read when its files are saved.
        RefusedCase{"PlotFileIdentifierAbove99", PlotFile, "File identifier", 1, "100",
                    "File identifier", 1, "file identifier 100 is not from 0 to 99"},
        RefusedCase{"PlotFileIdentifierWithNoWholePart", PlotFile, "File identifier", 1, "0.5",
                    "File identifier", 1, "has no whole part"},
        // A Laguerre-Gaussian beam's orders.
        RefusedCase{"LaguerreOrderBeyond999", LaguerreBeamFile, "Order parameters (Nr,Na)", 1,
                    "1 1000", "Order parameters (Nr,Na)", 1, "order Nr or Na outside -999 to 999"},
        // A guided mode's orders, radius and aperture.
        RefusedCase{"ModeRadialOrderBelowZero", ModeFile, "Order parameters (Nr,Na)", 1, "-1 2",
                    "Order parameters (Nr,Na)", 1, "order Nr or Na outside 0 to 99"},
        RefusedCase{"ModeBaseRadiusOfZero", ModeFile, "1/e radius R0,Theta", 1, "0 0",
                    "1/e radius R0,Theta", 1, "base radius R0 0 not above 0"},
        RefusedCase{"ModeApertureOfZero", ModeFile, "Radius of aperture", 1, "0",
                    "Radius of aperture", 1, "aperture radius RA 0 not above 0"},
        // A spatial filter's radius, amplitudes and final mesh.
        RefusedCase{"FilterRadiusBelowZero", FilterFile, "CSX,CSY,S0", 1, "0 0 -0.01", "CSX,CSY,S0",
                    1, "negative filter radius"},
        RefusedCase{"FilterAmplitudeBelowZero", FilterFile, "Outside (A1,Phi1)", 1, "-0.5 0",
                    "Outside (A1,Phi1)", 1, "negative filter amplitude"},
        RefusedCase{"FinalMeshOfNoPoints", DftFilterFile, "New Mesh NMAX,NMAY", 1, "0 64",
                    "New Mesh LMAX,LMAY", 1, "final mesh without points or length"},
        // A mask's sizes and transitions.
        RefusedCase{"EllipseOfNoMinorAxis", EllipseMaskFile, "Rmax,Rmin,Alpha", 1, "200 0 0.1",
                    "Rmax,Rmin,Alpha", 1, "unusable mask sizes"},
        RefusedCase{"EllipseTransitionAboveOne", EllipseMaskFile, "Rmax,Rmin,Alpha", 1,
                    "200 100 1.5", "Rmax,Rmin,Alpha", 1, "unusable mask sizes"},
        RefusedCase{"AnnulusTransitionsOverlap", AnnulusMaskFile, "Inner circle R1,Alpha1", 1,
                    "250 0.5", "Outer circle R2,Alpha2", 1, "overlapping annulus radii"},
        // An optical disk's spot, index, coefficient, mark and inspection file.
        RefusedCase{"DiskSpotApertureOfZero", DiskFile, "SCX,SCY,RA", 1, "0 0 0", "SCX,SCY,RA", 1,
                    "aperture radius RA=0 is not positive"},
        RefusedCase{"DiskIncidenceIndexOfZero", DiskFile, "(Incidence medium) Ninc", 1, "0",
                    "(Incidence medium) Ninc", 1, "Ninc=0 is not positive"},
        RefusedCase{"DiskReflectionAboveOne", DiskFile, "Reflection coefficient", 1, "1.2",
                    "Reflection coefficient", 1, "R=1.2 is above 1"},
        RefusedCase{"RoundMarkOfNoHeight", DiskFile, "Length, Width, Height", 1, "4 2 0",
                    "Length, Width, Height", 1, "has no round profile"},
        RefusedCase{"MarkOfNoWidth", DiskFile, "Length, Width, Height", 1, "4 0 -0.125",
                    "Length, Width, Height", 1, "is not positive"},
        RefusedCase{"DiskFileIdentifierAbove99", DiskFile, "File identifier", 1, "100",
                    "File identifier", 1, "file identifier 100 is outside 0 to 99"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value set outside the script (the system view writes its surfaces into the object as the
// reader takes a block) is named in Save's question too, with its line in the file; Yes saves it
// as it is, and the engine ends at that line.
TEST(RefusedValues, AValueSetOutsideTheScriptIsNamedOnSave) {
  SystemScript script;
  ASSERT_TRUE(script.opened);
  std::string file;
  for (const std::string& line : script.Text().Lines()) file += line + "\n";
  file = lumavert::testing::WithValue(file, "Radius of aperture (RA)", "91000");
  CScriptText edited;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) edited.Lines().push_back(line);
  const int start = script.LineOf("Geometric-optical system") - 1;
  const int end = script.LineOf("End of session") - 1;
  ASSERT_LE(script.System().SetLumavertPars(edited, start, end), 1);
  const int line = script.LineOf("Radius of aperture (RA)");
  const std::string path = (script.dir / "RUN/COMMAND.DAT").string();
  ASSERT_TRUE(script.document->DoSave(path));
  ASSERT_EQ(script.hooks.questions.size(), 1u);
  const std::string named = "line " + std::to_string(line + 1) +
                            ": Radius of aperture (RA): 91000.000 (the engine refuses it: RA "
                            "91000 not above 0 and at most RC/sqrt(K+1) = 5000)";
  EXPECT_NE(script.hooks.questions[0].find("  " + named + "\n"), std::string::npos)
      << script.hooks.questions[0];
  std::vector<std::string> saved;
  ASSERT_TRUE(ReadTextLines(path, saved));
  const auto [status, log] = script.Run(saved);
  EXPECT_EQ(status, 1);
  EXPECT_NE(log.find(LineNamed(line)), std::string::npos) << log;
}

// A "$" line with ":" in column 25 whose word is no control word is kept as typed; Save's
// question names it, and the engine, given the saved file, ends at it.
TEST(RefusedValues, ADollarLineWithNoControlWordIsNamedOnSave) {
  std::string file = BeamFile();
  const std::string typed = "$WRONG                  : 5";
  const std::size_t lmax = file.find('\n', file.find("LMAX,LMAY")) + 1;
  file.insert(lmax, typed + std::string(74 - typed.size(), ' ') + "#\n");
  SystemScript script(file);
  ASSERT_TRUE(script.opened);
  const int line = script.LineOf("$WRONG");
  ASSERT_GE(line, 0);
  const std::string path = (script.dir / "RUN/COMMAND.DAT").string();
  ASSERT_TRUE(script.document->DoSave(path));
  ASSERT_EQ(script.hooks.questions.size(), 1u);
  EXPECT_NE(script.hooks.questions[0].find("  line " + std::to_string(line + 1) + ": " + typed +
                                           " (the engine refuses it: \"WRON\" is no control word"),
            std::string::npos)
      << script.hooks.questions[0];
  std::vector<std::string> saved;
  ASSERT_TRUE(ReadTextLines(path, saved));
  ASSERT_GT(saved.size(), static_cast<std::size_t>(line));
  EXPECT_EQ(saved[static_cast<std::size_t>(line)].substr(0, typed.size()), typed);
  const auto [status, log] = script.Run(saved);
  EXPECT_EQ(status, 1);
  EXPECT_NE(log.find("Unknown control word \"WRON\""), std::string::npos) << log;
  EXPECT_NE(log.find(LineNamed(line)), std::string::npos) << log;
}

// The mixed system as written: nothing marked, and the engine runs it.
TEST(RefusedValues, TheMixedSystemOpensUnmarkedAndRuns) {
  SystemScript script(MixedSystemFile());
  ASSERT_TRUE(script.opened);
  EXPECT_TRUE(script.view.KeptValueLines().empty());
  const auto [status, log] = script.Run(script.Text().Lines());
  EXPECT_EQ(status, 0) << log;
}

// On the rim exactly, and a flat of any aperture: taken, nothing marked, and the engine runs.
TEST(RefusedValues, ValuesOnTheEdgeAreTakenAndRun) {
  SystemScript script;
  ASSERT_TRUE(script.opened);
  script.TypeValues(script.LineOf("Radius of aperture (RA)"), "5000");
  script.TypeValues(script.LineOf("Radius of aperture (RA)", 2), "90000");
  EXPECT_TRUE(script.view.KeptValueLines().empty())
      << ::testing::PrintToString(script.view.DescribeUnsavedLines());
  const auto [status, log] = script.Run(script.Text().Lines());
  EXPECT_EQ(status, 0) << log;
}

// ---- the rule as a property ----

// A value drawn for one line of a system, as a user types it.
struct DrawnEdit {
  const char* prompt;
  int occurrence;
  std::string typed;
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A number from `low` to `high` in 2000 steps, as typed.
rc::Gen<std::string> TypedNumber(double low, double high) {
  return rc::gen::map(rc::gen::inRange(0, 2001),
                      [=](int k) { return Number(low + (high - low) * k / 2000.0); });
}

rc::Gen<DrawnEdit> Edit(const char* prompt, int occurrence, rc::Gen<std::string> typed) {
  return rc::gen::map(std::move(typed), [=](std::string v) {
    return DrawnEdit{prompt, occurrence, std::move(v)};
  });
}

rc::Gen<std::string> Pair(rc::Gen<std::string> first, rc::Gen<std::string> second) {
  return rc::gen::apply([](std::string a, std::string b) { return a + " " + b; }, std::move(first),
                        std::move(second));
}

// The command files the property edits.
enum class Drawn {
  kSinglet,
  kMixedSystem,
  kBeam,
  kLens,
  kGrating,
  kMultilayer,
  kDetector,
  kPlot,
  kDisk,
  kMask,
  kFilter,
  kLaguerre,
  kMode
};
constexpr const char* kDrawnNames[] = {
    "the singlet",    "the mixed system", "the beam",      "the lens",
    "the grating",    "the multilayer",   "the detectors", "the plot",
    "the disk",       "the masks",        "the filter",    "the Laguerre-Gaussian beam",
    "the guided mode"};

std::string FileOf(Drawn drawn) {
  switch (drawn) {
    case Drawn::kSinglet:
      return SystemFile();
    case Drawn::kMixedSystem:
      return MixedSystemFile();
    case Drawn::kBeam:
      return BeamFile();
    case Drawn::kGrating:
      return GratingFile();
    case Drawn::kMultilayer:
      return MultilayerFile();
    case Drawn::kDetector:
      return DetectorFile();
    case Drawn::kPlot:
      return PlotFile();
    case Drawn::kDisk:
      return DiskFile();
    case Drawn::kMask:
      return AnnulusMaskFile();
    case Drawn::kFilter:
      return DftFilterFile();
    case Drawn::kLaguerre:
      return LaguerreBeamFile();
    case Drawn::kMode:
      return ModeFile();
    case Drawn::kLens:
      break;
  }
  return LensFile();
}

// Edits of a file's values, near the edges of their rules.
rc::Gen<DrawnEdit> EditOf(Drawn drawn) {
  if (drawn == Drawn::kBeam) {
    return rc::gen::oneOf(
        Edit("Index of environment", 1, TypedNumber(0, 2)),
        Edit("1/e radii Rmin,Rmax", 1, Pair(TypedNumber(-50, 200), TypedNumber(-50, 200))),
        Edit("RA,THETA", 1, Pair(TypedNumber(-100, 500), TypedNumber(0, 180))),
        Edit("LMAX,LMAY", 1, Pair(TypedNumber(-100, 2000), TypedNumber(-100, 2000))));
  }
  if (drawn == Drawn::kGrating) {
    return rc::gen::oneOf(
        Edit("Parameters: A,B,C", 1,
             Pair(Pair(TypedNumber(-2, 4), TypedNumber(-2, 12)), TypedNumber(4, 14))),
        Edit("D,Period,Zeta", 1,
             Pair(Pair(TypedNumber(6, 25), TypedNumber(5, 30)), TypedNumber(-15000, 15000))),
        Edit("AL,AG", 1, Pair(TypedNumber(-1.5, 1.5), TypedNumber(-1.5, 1.5))),
        Edit("Nsub,Ninc", 1, Pair(TypedNumber(0, 2), TypedNumber(0, 2))),
        Edit("Emergent environment's n", 1, TypedNumber(0, 2.5)));
  }
  if (drawn == Drawn::kDetector) {
    // IDs mostly as whole numbers, as a user types them, now and then a fraction.
    const auto id = [] {
      return rc::gen::weightedOneOf<std::string>(
          {{4, rc::gen::map(rc::gen::inRange(-5, 106), [](int n) { return std::to_string(n); })},
           {1, TypedNumber(-2, 2)}});
    };
    return rc::gen::oneOf(
        Edit("LX,LY,GW", 1,
             Pair(Pair(TypedNumber(-50, 300), TypedNumber(-50, 300)), TypedNumber(0, 5))),
        Edit("LX,LY,GW", 2,
             Pair(Pair(TypedNumber(-50, 500), TypedNumber(-50, 300)), TypedNumber(0, 5))),
        Edit("ID numbers for S1,S2", 1, Pair(id(), id())),
        Edit("ID numbers for S3,S4", 1, Pair(id(), id())),
        Edit("ID numbers for S1,S2", 2, Pair(id(), id())),
        Edit("S(i)=S(j)-S(k)    i,j,k", 1, Pair(Pair(id(), id()), id())),
        Edit("S(i)=S(j)/S(k)    i,j,k", 1, Pair(Pair(id(), id()), id())),
        Edit("Print S(i)            i", 1, id()));
  }
  if (drawn == Drawn::kMode) {
    // Sizes refused or well within the mesh: a radius below a pixel, or an aperture inside the
    // mode's dark centre, leaves no light on the mesh points, which the engine refuses by
    // sampling the mode (not shared).
    const auto size = [](double low, double high) {
      return rc::gen::weightedOneOf<std::string>(
          {{1, TypedNumber(-20, 0)}, {3, TypedNumber(low, high)}});
    };
    const auto order = [](int low) {
      return rc::gen::map(rc::gen::inRange(low, 7), [](int n) { return std::to_string(n); });
    };
    return rc::gen::oneOf(Edit("Order parameters (Nr,Na)", 1, Pair(order(-2), order(-6))),
                          Edit("1/e radius R0,Theta", 1, Pair(size(60, 150), TypedNumber(0, 90))),
                          Edit("Radius of aperture", 1, size(400, 600)));
  }
  if (drawn == Drawn::kLaguerre) {
    // Low orders: a high one puts the mode's ring beyond the aperture, which the engine refuses
    // by sampling the mode on the mesh, a rule the front end does not apply (the bound of 999 is
    // LaguerreOrderBeyond999's).
    const auto order = [] {
      return rc::gen::weightedOneOf<std::string>(
          {{4, rc::gen::map(rc::gen::inRange(-6, 7), [](int n) { return std::to_string(n); })},
           {1, TypedNumber(-2, 2)}});
    };
    return rc::gen::oneOf(Edit("Order parameters (Nr,Na)", 1, Pair(order(), order())),
                          Edit("R0,Theta", 1, Pair(TypedNumber(-20, 80), TypedNumber(0, 90))));
  }
  if (drawn == Drawn::kFilter) {
    return rc::gen::oneOf(
        Edit("CSX,CSY,S0", 1,
             Pair(Pair(TypedNumber(-0.01, 0.01), TypedNumber(-0.01, 0.01)),
                  TypedNumber(-0.02, 0.05))),
        Edit("Inside (A0,Phi0)", 1, Pair(TypedNumber(-1, 2), TypedNumber(-180, 180))),
        Edit("Outside (A1,Phi1)", 1, Pair(TypedNumber(-1, 2), TypedNumber(-180, 180))),
        Edit("New Mesh NMAX,NMAY", 1,
             rc::gen::map(rc::gen::pair(rc::gen::inRange(-2, 65), rc::gen::inRange(-2, 65)),
                          [](std::pair<int, int> n) {
                            return std::to_string(n.first) + " " + std::to_string(n.second);
                          })),
        Edit("New Mesh LMAX,LMAY", 1, Pair(TypedNumber(-100, 800), TypedNumber(-100, 800))));
  }
  if (drawn == Drawn::kMask) {
    return rc::gen::oneOf(
        Edit("Inner circle R1,Alpha1", 1, Pair(TypedNumber(-20, 400), TypedNumber(-1.5, 1.5))),
        Edit("Outer circle R2,Alpha2", 1, Pair(TypedNumber(-20, 400), TypedNumber(-1.5, 1.5))));
  }
  if (drawn == Drawn::kDisk) {
    // The mark stays round: a flat one reads a ratio line more, another block.
    return rc::gen::oneOf(
        Edit("SCX,SCY,RA", 1,
             Pair(Pair(TypedNumber(-2, 2), TypedNumber(-2, 2)), TypedNumber(-2, 14))),
        Edit("(Incidence medium) Ninc", 1, TypedNumber(-0.5, 2)),
        Edit("Reflection coefficient", 1, TypedNumber(0, 1.5)),
        Edit("Length, Width, Height", 1,
             Pair(Pair(TypedNumber(-1, 6), TypedNumber(-1, 4)), TypedNumber(-1, 1))),
        Edit("Save data file (Y/N)", 1, rc::gen::element<std::string>("Y", "N")),
        Edit("File identifier", 1,
             rc::gen::map(rc::gen::inRange(-5, 106), [](int n) { return std::to_string(n); })));
  }
  if (drawn == Drawn::kPlot) {
    return rc::gen::oneOf(
        Edit("File identifier", 1,
             rc::gen::weightedOneOf<std::string>(
                 {{4, rc::gen::map(rc::gen::inRange(-5, 106),
                                   [](int n) { return std::to_string(n); })},
                  {1, TypedNumber(-2, 2)}})),
        Edit("Save data files (Y/N)", 1, rc::gen::element<std::string>("Y", "N")));
  }
  if (drawn == Drawn::kMultilayer) {
    return rc::gen::oneOf(
        Edit("Normalize by LAMBDA", 1, TypedNumber(-0.5, 2)), Edit("Nsub", 1, TypedNumber(0, 2.5)),
        Edit("Thickness", 1, TypedNumber(-0.5, 1)), Edit("Ninc", 1, TypedNumber(0, 2.5)),
        Edit("Emergent environment's n", 1, TypedNumber(0, 2.5)));
  }
  if (drawn == Drawn::kLens) {
    return Edit("NA,FL", 1, Pair(TypedNumber(-0.5, 1.5), TypedNumber(-5000, 5000)));
  }
  if (drawn == Drawn::kSinglet) {
    return rc::gen::oneOf(
        Edit("Radius of aperture (RA)", 1, TypedNumber(-1000, 8000)),
        Edit("Radius of curvature (RC)", 1, TypedNumber(-2000, 6000)),
        Edit("Vertex (Vx,Vy,Vz)", 2,
             rc::gen::map(TypedNumber(-200, 400), [](std::string z) { return "0 0 " + z; })),
        Edit("Normal (Theta,Phi)", 2, Pair(TypedNumber(0, 180), TypedNumber(0, 360))),
        Edit("Refractive index (n)", 1, TypedNumber(0, 2)),
        Edit("Normalize by LAMBDA", 1, TypedNumber(-1, 1)));
  }
  return rc::gen::oneOf(
      Edit("Aperture radii Rmin,Rmax", 1, Pair(TypedNumber(-100, 2000), TypedNumber(-100, 2000))),
      Edit("RC,K", 1, Pair(TypedNumber(-3000, 6000), TypedNumber(-30, 5))),
      Edit("Radius of aperture (RA)", 1, TypedNumber(-100, 6000)),
      Edit("Axicon's half-angle", 1, TypedNumber(-100, 100)),
      Edit("Radius of curvature (RC)", 1, TypedNumber(-3000, 3000)),
      Edit("Radius of aperture (RA)", 3, TypedNumber(-100, 4000)),
      Edit("Complex index (n,k)", 1, Pair(TypedNumber(-1, 4), TypedNumber(-1, 4))),
      Edit("Vertex (Vx,Vy,Vz)", 4,
           rc::gen::map(TypedNumber(0, 400), [](std::string z) { return "0 0 " + z; })),
      Edit("Vertex (Vx,Vy,Vz)", 5,
           rc::gen::map(TypedNumber(0, 400), [](std::string z) { return "0 0 " + z; })),
      Edit("Normal (Theta,Phi)", 5, Pair(TypedNumber(0, 180), TypedNumber(0, 360))));
}

// The line a mark names as the engine's: its own, or the one the engine ends at then.
int EngineLineOf(const KeptValueLine& kept) {
  const std::size_t at = kept.why.find("refuses line ");
  return at == std::string::npos ? kept.line : std::stoi(kept.why.substr(at + 13)) - 1;
}

// Every value the front end takes (for a system, a beam, a lens), the engine runs; where it marks
// values, the engine refuses the text as shown, ending at the first line the marks name; and
// Save (Yes) writes the text as shown, marked lines and all.
TEST(RefusedValueProperties, TheFrontEndMarksExactlyWhatTheEngineRefuses) {
  lumavert::test::CheckProperty(8, [] {
    const Drawn drawn = *rc::gen::element(
        Drawn::kSinglet, Drawn::kMixedSystem, Drawn::kBeam, Drawn::kLens, Drawn::kGrating,
        Drawn::kMultilayer, Drawn::kDetector, Drawn::kPlot, Drawn::kDisk, Drawn::kMask,
        Drawn::kFilter, Drawn::kLaguerre, Drawn::kMode);
    const std::vector<DrawnEdit> edits = *rc::gen::resize(
        3, rc::gen::nonEmpty(rc::gen::container<std::vector<DrawnEdit>>(EditOf(drawn))));
    RC_LOG() << kDrawnNames[static_cast<int>(drawn)] << ", typed:\n";
    for (const DrawnEdit& edit : edits) {
      RC_LOG() << "  " << edit.prompt << " #" << edit.occurrence << ": " << edit.typed << "\n";
    }
    SystemScript script(FileOf(drawn));
    RC_ASSERT(script.opened);
    RC_ASSERT(script.view.KeptValueLines().empty());
    for (const DrawnEdit& edit : edits) {
      const int line = script.LineOf(edit.prompt, edit.occurrence);
      RC_ASSERT(line >= 0);
      script.TypeValues(line, edit.typed);
    }
    const std::vector<KeptValueLine> kept = script.view.KeptValueLines();
    const auto [status, log] = script.Run(script.Text().Lines());
    RC_LOG() << "marked: " << ::testing::PrintToString(script.view.DescribeUnsavedLines())
             << "\nengine status " << status << "\n";
    if (kept.empty()) {
      RC_ASSERT(status == 0);
    } else {
      RC_ASSERT(status == 1);
      int first = EngineLineOf(kept[0]);
      for (const KeptValueLine& each : kept) first = std::min(first, EngineLineOf(each));
      RC_ASSERT(log.find(LineNamed(first)) != std::string::npos);
    }
    const std::string path = (script.dir / "RUN/COMMAND.DAT").string();
    RC_ASSERT(script.document->DoSave(path));
    std::vector<std::string> saved;
    RC_ASSERT(ReadTextLines(path, saved));
    RC_ASSERT(saved == script.Text().Lines());
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
