// A refused value ends the run with one line on stderr that names the values which broke the rule
// and the line that holds them: the line of the slip, not a later one that only met its
// consequence. Each case runs one command file with one slip through the engine binary, the
// guidance texts off and stdin at its end, as the README's batch recipes run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/generated_scenes.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

struct RefusedValueCase {
  std::string name;
  std::string commands;
  // The line of COMMAND.DAT the reason must name: the first line whose prompt (columns 1-24)
  // is `slipPrompt`, or the first one that starts with `slipText`.
  std::string slipPrompt;
  std::string slipText;
  std::vector<std::string> reason;  // parts of the stderr line, in order
};

void PrintTo(const RefusedValueCase& c, std::ostream* out) { *out << c.name; }

int LineNumberOf(const RefusedValueCase& c) {
  std::size_t start = 0;
  for (int number = 1; start < c.commands.size(); ++number) {
    const std::size_t end = std::min(c.commands.find('\n', start), c.commands.size());
    const std::string line = c.commands.substr(start, end - start);
    const bool named =
        !c.slipPrompt.empty() && line.size() > 24 &&
        std::string(TrimSpaces(std::string_view(line).substr(0, 24))) == c.slipPrompt;
    if (named || (!c.slipText.empty() && line.starts_with(c.slipText))) return number;
    start = end + 1;
  }
  ADD_FAILURE() << "no line of " << c.name << " holds the slip";
  return 0;
}

class RefusedValues : public ::testing::TestWithParam<RefusedValueCase> {};

TEST_P(RefusedValues, NameTheValuesAndTheirLineOnOneStderrLine) {
  const RefusedValueCase& c = GetParam();
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", c.commands);
  EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}}};
  const EngineRun run =
      RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"}, "", options);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  // One line: no box drawn before it.
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  std::vector<std::string> parts = c.reason;
  parts.push_back("line " + std::to_string(LineNumberOf(c)) + " of COMMAND.DAT");
  ExpectInOrder(run.err, parts);
  EXPECT_NE(run.err.find("working subdirectory RUN"), std::string::npos) << run.err;
  // SESSION.DAT names the values and the line too.
  const std::string log = ReadSessionLog(dir, "RUN");
  ExpectInOrder(log, {c.reason.back(), "line " + std::to_string(LineNumberOf(c))});
  ExpectEndBlock(log, 1);
}

// A refusal of values that the lines `first` and `second` (named by their prompts) hold
// together: the reason, then "in line <first> and" before the second line, which the run names
// as the one it stopped at.
RefusedValueCase TwoLineRefusal(const std::string& name, const std::string& commands,
                                const std::string& first, const std::string& second,
                                const std::string& reason) {
  const std::size_t start = NamedLine(commands, first).first;
  const int line =
      1 + static_cast<int>(std::count(commands.begin(), commands.begin() + start, '\n'));
  return {name, commands, second, "", {reason, ", in line " + std::to_string(line) + " and"}};
}

std::string CaseName(const ::testing::TestParamInfo<RefusedValueCase>& info) {
  return info.param.name;
}

const std::string kDemo = DemoCommands();

// The demo up to its lens block: the header and the beam.
std::string DemoBeam() {
  return kDemo.substr(0, kDemo.find(BlockStart() + KeyLine("Lens", "LENS")));
}

// The demo's beam, then a multilayer of no layers into glass whose distance is `distance`: a
// distance other than 0 asks for the regime lines the block does not hold.
std::string BeamIntoGlass(const std::string& distance) {
  return DemoBeam() +
         Block("Multilayer structure", "MLYR",
               {{"Normalize by LAMBDA", "1.0"},
                {"Nsub", "1.5"},
                {"Number of layers", "0"},
                {"Ninc", "1.0"},
                {"Compress incident", "NONE"},
                {"Entrance surface", "BARE"},
                {"Reflect or Transmit", "T"},
                {"Emergent environment's n", "1.5"},
                {"Decompress emergent", "NONE"},
                {"Exit surface", "BARE"},
                {"Stack's Theta,Phi,Psi", "0 0 0"},
                {"Emergent Theta,Phi,Psi", "0 0 0"},
                {"Propagation distance", distance}}) +
         Quit();
}

// The demo's beam with its centre at (0.5, 0.5), half a pixel off every mesh point, and `edits`
// (prompt, value) made after.
std::string OffPointBeam(const std::string& prompt, const std::string& value) {
  return WithValue(WithValue(kDemo, "BCX,BCY", "0.5 0.5"), prompt, value);
}

// The demo's beam through a cylindrical lens of focal length `fl`, looked at 4000 behind it.
std::string CylindricalLens(const std::string& fl) {
  return DemoBeam() +
         Block("Lens", "LENS",
               {{"Type", "CYLN"},
                {"LCX,LCY,THETA", "0 0 0"},
                {"RA,FL", "400 " + fl},
                {"Propagation distance", "4000"},
                {"Scalar/Quasi-vector", "SC"}}) +
         Quit();
}

// The demo's beam of another type: its type word, and the lines that stand for the simple
// Gaussian's widths and aperture.
std::string DemoBeamOfType(const std::string& type, const std::string& widthLines,
                           const std::string& apertureLine) {
  const std::string typed = WithValue(kDemo, "Type: UB/SG/GG/LG/HG/LD", type);
  return WithLine(WithLine(typed, "1/e radii Rmin,Rmax", widthLines), "RA,THETA", apertureLine);
}

// A general Gaussian exp(-pi(a x^2 + c y^2)) centred at `centre` in an aperture of radius 400.
std::string GeneralGaussian(const std::string& a, const std::string& c, const std::string& centre) {
  return WithValue(
      DemoBeamOfType("GG",
                     KeyLine("(a1,a2)", a) + KeyLine("(b1,b2)", "0 0") + KeyLine("(c1,c2)", c),
                     KeyLine("Aperture radius RA", "400")),
      "BCX,BCY", centre);
}

// The reference's first grating (at normal incidence in transmission, on its periodic emergent
// mesh) carried `distance` by `regime` with `smax`.
std::string GratingCarried(const std::string& distance, const std::string& regime,
                           const std::string& smax) {
  return WithLine(ReferenceExample("GRAT"), "Propagation distance",
                  KeyLine("Propagation distance", distance) +
                      KeyLine("Propagation regime", regime) + KeyLine("Smax", smax));
}

// The demo's beam through a toric ring lens of FL 4000 by the direct method, carried `distance`
// by `regime` with `smax`.
std::string RingLensDirectCarried(const std::string& distance, const std::string& regime,
                                  const std::string& smax) {
  return DemoBeam() +
         Block("Lens", "LENS",
               {{"Type", "TRNG"},
                {"LCX,LCY", "0 0"},
                {"R0,RING,RA", "0 0 400"},
                {"FL", "4000"},
                {"Calculation method", "DPHOB"},
                {"Propagation distance", distance},
                {"Propagation regime", regime},
                {"Smax", smax},
                {"Scalar/Quasi-vector", "SC"}}) +
         Quit();
}

// A Gaussian of 1/e radius 4 on 256 points over 32 reflected by a read-only disk (spot RA 12)
// and carried 1000 by `regime` with `smax`.
std::string DiskCarried(const std::string& regime, const std::string& smax) {
  return "! disk\n!!!!!\n" +
         SimpleGaussianBlock(
             {.radii = "4 4", .aperture = "15 0", .points = "256 256", .lengths = "32 32"}) +
         ReflectingDiskBlock("0 0 12", "1000", regime, smax) + Quit();
}

// The reference's PROP beam carried 1e5 into the far field, conjugated (a beam converging onto
// the waist 1e5 away, its curvature kept beside the far-field mesh), and reflected by the
// reference's mirror, then carried 9e4 by `regime`.
std::string ConvergingFarFieldOnAMirror(const std::string& regime) {
  return "! mirror\n!!!!!\n" +
         SimpleGaussianBlock(
             {.radii = "50 50", .aperture = "200 0", .points = "256 256", .lengths = "1280 1280"}) +
         PropBlock("1e5", "FRNHF") +
         Block("Extract phase/amplitude", "XTRC", {{"Phi=0/Amp=flat/Conjugate", "C"}}) +
         Block("Flat mirror", "MIRR",
               {{"Complex index (n,k)", "1.2 7"},
                {"Normal Theta0,Phi0", "180 0"},
                {"Emergent Theta,Phi,Psi", "180 0 0"},
                {"Propagation distance", "9e4"},
                {"Propagation regime", regime},
                {"Smax", "0"}}) +
         Quit();
}

// The demo's beam made converging by GENL (FL 4000, its curvature kept beside the mesh) and
// reflected by the reference's mirror, carried 4000 (to its focus) by `regime`.
std::string ConvergingLensOnAMirror(const std::string& regime) {
  return DemoBeam() +
         Block("Lens", "LENS",
               {{"Type", "GENL"},
                {"LCX,LCY", "0 0"},
                {"NA1,NA2,FL", "0 0.1 4000"},
                {"Aberrations", "N"},
                {"Scalar/Quasi-vector", "SC"},
                {"Multiply curvature (Y/N)", "N"}}) +
         Block("Flat mirror", "MIRR",
               {{"Complex index (n,k)", "1.2 7"},
                {"Normal Theta0,Phi0", "180 0"},
                {"Emergent Theta,Phi,Psi", "180 0 0"},
                {"Propagation distance", "4000"},
                {"Propagation regime", regime},
                {"Smax", "0"}}) +
         Quit();
}

// The demo's beam into FMAN, whose load of a data file no run wrote ends the run.
std::string LoadOfAMissingFile() {
  return DemoBeam() +
         Block("File management/Graphics", "FMAN",
               {{"Action", "L"}, {"Data-file loaded to TEMP", "NONE"}, {"Action", "Q"}}) +
         Quit();
}

// The reference's PSIG example with its last action, the E that ends the block, mistyped.
std::string SignalsEndedByAnUnknownAction() {
  const std::string psig = ReferenceExample("PSIG");
  return WithValue(psig, "Action", "X", 5);
}

// A Gaussian of 1/e radius 10.68 at (-94.785, -94.785), tilted by -0.0374532 along X, on 97
// points over 258.99, whose curvature GENL (at (-64.7475, -64.7475), NA2 0.2, FL 517.98) keeps
// beside the mesh, carried to its focus by PROP.
GeneratedScene TiltedFocusNearTheFocalMeshEdge() {
  return {.option = SceneOption::kPropAfterGenl,
          .nx = 97,
          .ny = 97,
          .dx = 2.67,
          .w = 10.68,
          .bx = -94.785,
          .by = -94.785,
          .tilt = 0.0374532,
          .azimuth = 180,
          .polarization = 's',
          .ex = -64.7475,
          .ey = -64.7475,
          .fl = 517.98,
          .na = 0.2,
          .z = 517.98};
}

// Refused values that other values meet only later (the beam's mesh, the grating's index, the
// lens's distance, the stack's response): the line named is the one that holds the value.
INSTANTIATE_TEST_SUITE_P(
    ValuesMetLater, RefusedValues,
    ::testing::Values(
        RefusedValueCase{"BeamCentreOffTheMesh",
                         WithValue(kDemo, "BCX,BCY", "1e9 0"),
                         "BCX,BCY",
                         "",
                         {"holds no mesh point", "its centre lies off the mesh, X from"}},
        RefusedValueCase{"BeamApertureBetweenMeshPoints",
                         OffPointBeam("RA,THETA", "1e-30 0"),
                         "RA,THETA",
                         "",
                         {"The aperture of radius RA=", "holds no mesh point"}},
        // An aperture about a mesh point that holds it alone: the beam would be one pixel's.
        RefusedValueCase{"BeamApertureOfASingleMeshPoint",
                         WithValue(kDemo, "RA,THETA", "1e-30 0"),
                         "RA,THETA",
                         "",
                         {"The aperture of radius RA=1.00000E-30",
                          "holds a single mesh point (spacing DX=", "too few to sample a beam"}},
        // A mode dark at its centre: RA, not R0, leaves it without light.
        RefusedValueCase{"LaguerreGaussianApertureOfASingleMeshPoint",
                         DemoBeamOfType("LG",
                                        KeyLine("Order parameters (Nr,Na)", "0 1") +
                                            KeyLine("R0,Theta", "100 0"),
                                        KeyLine("Radius of aperture", "1e-30")),
                         "Radius of aperture",
                         "",
                         {"holds a single mesh point (spacing DX="}},
        RefusedValueCase{"BeamTooNarrowAlongOneAxis",
                         WithValue(kDemo, "1/e radii Rmin,Rmax", "1e-30 100"),
                         "1/e radii Rmin,Rmax",
                         "",
                         {"lights mesh points at a single Y (spacing DY=",
                          "the profile is too narrow for the spacing"}},
        RefusedValueCase{"GeneralGaussianTooNarrowAlongX",
                         GeneralGaussian("1e9 0", "1e-5 0", "0 0"),
                         "(a1,a2)",
                         "",
                         {"lights mesh points at a single X (spacing DX=",
                          "the profile is too narrow for the spacing"}},
        // Half a pixel off in X and Y, neither a nor c alone leaves the beam dark: both are named.
        RefusedValueCase{"GeneralGaussianWithoutLight",
                         GeneralGaussian("1e9 0", "1e9 0", "5 5"),
                         "(a1,a2)",
                         "",
                         {"holds no light at its mesh points"}},
        RefusedValueCase{"BeamTooNarrowForTheSpacing",
                         OffPointBeam("1/e radii Rmin,Rmax", "1e-30 1e-30"),
                         "1/e radii Rmin,Rmax",
                         "",
                         {"holds no light at its mesh points (spacing DX="}},
        RefusedValueCase{"GratingSubstrateStretchesItsPeriod",
                         WithValue(ReferenceExample("GRAT"), "Nsub,Ninc", "1e9 1"),
                         "Nsub,Ninc",
                         "",
                         {"The grating period 20 is 2e+10 wavelengths in the substrate, Nsub=1e+09",
                          "its orders cannot be resolved by any mesh"}},
        // Ninc of 1 is refused against the environment's index of 1e9 that BEAM set.
        RefusedValueCase{"GratingUnderAnEnvironmentOfHighIndex",
                         WithValue(ReferenceExample("GRAT"), "Index of environment", "1e9"),
                         "Index of environment",
                         "",
                         {"Ninc=1 is below the environment's index 1e+09"}},
        RefusedValueCase{"MultilayerUnderAnEnvironmentOfHighIndex",
                         WithValue(ReferenceExample("MLYR"), "Index of environment", "1e9"),
                         "Index of environment",
                         "",
                         {"The incidence medium's index Ninc=1.00000000 is below the bound of the "
                          "environment's index NVIRON=1.00000000E+09"}},
        RefusedValueCase{"LensFocalLengthBeyondTheGuideCount",
                         WithValue(kDemo, "NA,FL", "0.1 1e19"),
                         "NA,FL",
                         "",
                         {"Focal length FL=9.99999998E+18 asks for a mesh of NGUIDE=",
                          "more than a count of points can hold"}},
        // A lens given by its aperture radius bends the rim the more steeply the shorter FL.
        RefusedValueCase{"CylindricalLensFocalLengthBeyondTheGuideCount",
                         CylindricalLens("1e-30"),
                         "RA,FL",
                         "",
                         {"Focal length FL=1.00000000E-30 asks for a mesh of NGUIDE="}},
        RefusedValueCase{"LensFocalLengthTooShortToSample",
                         WithValue(kDemo, "NA,FL", "0.1 1e-30"),
                         "NA,FL",
                         "",
                         {"The focal length FL=1.00000000E-30 leaves the focused beam a mesh too "
                          "fine or too coarse to sample"}},
        // XFRNL's step on the periodic mesh before its chirp would take the light round the
        // mesh's edge and widen the beam by q - 1 (DIAM 13640.1 for 2w(Z) = 12733.0).
        RefusedValueCase{
            "ExtendedFresnelSmaxBeyondTheMesh",
            ReferenceBeamCarried("1e6", "XFRNL", "0.5"),
            "Smax",
            "",
            {"Smax=0.500000000 cannot be carried by XFRNL at Z=1000000.00",
             "widening the beam by up to 11.4 %", "the mesh carries Smax up to 0.166"}},
        // Over a distance short beside LMAX DX the chirp landed the beam on a mesh narrower than
        // the beam (Z = 300: LMAX 66.8, DIAM 74.3 for 2w(Z) = 100.1; Z = 3: DIAM 0.8).
        RefusedValueCase{"ExtendedFresnelOverAShortDistance",
                         ReferenceBeamCarried("300", "XFRNL", "0.5"),
                         "Propagation distance",
                         "",
                         {"Propagation distance Z=300.000000 is too short for XFRNL on this mesh",
                          "on a mesh of LMAX 66.84, LMAY 66.84", "DFRNL carries it",
                          "Smax=0.500000000 from Z=904 on"}},
        RefusedValueCase{
            "ExtendedFresnelOverThreeWavelengths",
            ReferenceBeamCarried("3", "XFRNL", "0.9"),
            "Propagation distance",
            "",
            {"Propagation distance Z=3.00000000 is too short for XFRNL", "DFRNL carries it"}},
        RefusedValueCase{
            "GratingExtendedFresnelOverAShortDistance",
            GratingCarried("100", "XFRNL", "0.5"),
            "Propagation distance",
            "",
            {"Propagation distance Z=100.000000 is too short for XFRNL", "DFRNL carries it"}},
        RefusedValueCase{
            "MirrorExtendedFresnelOverAShortDistance",
            WithLine(ReferenceExample("MIRR"), "Propagation distance",
                     KeyLine("Propagation distance", "300") +
                         KeyLine("Propagation regime", "XFRNL") + KeyLine("Smax", "0.5")),
            "Propagation distance",
            "",
            {"Propagation distance Z=300.000000 is too short for XFRNL", "on a mesh of LMAX 53.47",
             "DFRNL carries it"}},
        RefusedValueCase{
            "ExtendedFresnelWideSmaxNearby",
            ReferenceBeamCarried("1e5", "XFRNL", "0.9"),
            "Smax",
            "",
            {"Smax=0.899999976 cannot be carried by XFRNL", "the mesh carries Smax up to 0.347"}},
        RefusedValueCase{
            "GratingExtendedFresnelSmaxBeyondTheMesh",
            GratingCarried("1e6", "XFRNL", "0.5"),
            "Smax",
            "",
            {"Smax=0.500000000 cannot be carried by XFRNL", "the mesh carries Smax up to 0.148"}},
        RefusedValueCase{
            "MultilayerExtendedFresnelSmaxBeyondTheMesh",
            WithLine(WithValue(WithValue(WithValue(ReferenceExample("MLYR"), "Reflect or Transmit",
                                                   "T"),
                                         "Emergent Theta,Phi,Psi", "0 0 0"),
                               "Emergent environment's n", "1.5"),
                     "Propagation distance",
                     KeyLine("Propagation distance", "1e6") +
                         KeyLine("Propagation regime", "XFRNL") + KeyLine("Smax", "0.5")),
            "Smax",
            "",
            {"Smax=0.500000000 cannot be carried by XFRNL", "the mesh carries Smax up to 0.145"}},
        // A beam off the centre, carried by XFRNL: the chirp about the mesh centre and the step's
        // wrap brought its light round the landing mesh (DIAM 138 for 42, status 0). Carried from
        // the centre and moved back, it lies beyond what that mesh holds about the centre.
        RefusedValueCase{
            "ExtendedFresnelOffTheCentre",
            SimpleGaussianBlock({.centre = "-40 -91",
                                 .radii = "20 20",
                                 .aperture = "60 0",
                                 .polarization = "90 0",
                                 .points = "96 147",
                                 .lengths = "192 294"}) +
                PropBlock("384", "XFRNL") + Quit(),
            "Propagation distance",
            "",
            {"Propagation distance Z=384.000000 cannot be carried by XFRNL",
             "on a mesh of LMAX=213.8", "its centroid lies at X=-40.0000000", "DFRNL carries it"}},
        // A diverging curvature kept beside the mesh (GENL, FL -200, Multiply N) 30 off a beam,
        // carried by PROP over 200 (M = 2): the mesh grows about the origin and the beam about
        // the curvature centre, which moves it by XC (M - 1), and what that took beyond the edge
        // was lost without a word.
        RefusedValueCase{"DivergingCurvatureFarFromItsCentre",
                         SimpleGaussianBlock({.centre = "30 0",
                                              .radii = "5 5",
                                              .aperture = "15 0",
                                              .points = "96 96",
                                              .lengths = "96 96"}) +
                             Block("Lens", "LENS",
                                   {{"Type", "GENL"},
                                    {"LCX,LCY", "-30 0"},
                                    {"NA1,NA2,FL", "0 -0.45 -200"},
                                    {"Aberrations", "N"},
                                    {"Scalar/Quasi-vector", "SC"},
                                    {"Multiply curvature (Y/N)", "N"}}) +
                             PropBlock("200", "DFRNL") + Quit(),
                         "Propagation distance",
                         "",
                         {"Propagation distance Z=200.000000 carries a diverging curvature kept "
                          "beside the mesh onto a mesh of LMAX=192.000000",
                          "about the curvature centre XC=-30.0000000",
                          "takes 55.6 % of the power beyond its edge"}},
        // A converging curvature kept beside the mesh (GENL at (-64.7475, -64.7475), FL 517.98,
        // Multiply N) of a Gaussian 42 off its centre, tilted by -0.0374532 along X, focused by
        // PROP: the focal mesh (194 across) stays about the axis, and the focus lands at
        // XC + FL u = -84.15, 12.9 from its edge (1/e radius FL/(pi w) = 15.4), where the
        // Gaussian's tail holds 4.80 % of the power. The run ends there; it told 3.86 %, counting
        // the samples that landed beyond the edge where the moved samples cleared a column more.
        RefusedValueCase{
            "ConvergingCurvatureFocusNearTheFocalMeshEdge",
            SceneBeamBlock(TiltedFocusNearTheFocalMeshEdge(), 0, 0) +
                SceneOptionBlocks(TiltedFocusNearTheFocalMeshEdge(), 0, 0) + Quit(),
            "Propagation distance",
            "",
            {"Propagation distance Z=517.979980 carries a converging curvature kept "
             "beside the mesh onto a mesh of LMAX=194.000000",
             "about the curvature centre XC=-64.7474976",
             "takes 4.75 % of the power beyond its edge; Multiply curvature Y carries it on the "
             "beam's own mesh; CSYS S onto the curvature centre first puts the focal mesh about "
             "it"}},
        // DFRNL carries the beam on its own periodic mesh, which the beam outgrows: DIAM 1189.1
        // where 2w(Z) is 1277.2 at 1e5 (from 1e6 on the wrapped width only grew past 1000).
        RefusedValueCase{"DirectFresnelBeyondItsMesh",
                         ReferenceBeamCarried("1e5", "DFRNL", "0.5"),
                         "Propagation distance",
                         "",
                         {"Propagation distance Z=100000.000 cannot be carried by DFRNL on this "
                          "mesh: the beam (radius 50) grows to about 638.6 there",
                          "holds 3 radii only up to 426.7; XFRNL or FRNHF"}},
        RefusedValueCase{"RingLensDirectBeyondItsMesh",
                         RingLensDirectCarried("1e5", "DFRNL", "0"),
                         "Propagation distance",
                         "",
                         {"Propagation distance Z=100000.000 cannot be carried by DFRNL on this "
                          "mesh"}},
        RefusedValueCase{"DiskSpotDirectBeyondItsMesh",
                         DiskCarried("DFRNL", "0"),
                         "Propagation distance",
                         "",
                         {"Propagation distance Z=1000.00000 cannot be carried by DFRNL on this "
                          "mesh"}},
        // TRNG's direct method and DISK choose their regime as PROP does, and go through the
        // same checks of XFRNL: Smax 0.9 gave DIAM 9747.0 where the thin lens gives 4842.0 (TRNG,
        // 1e5) and 277.2 for 159.4 (DISK, 1000), Z = 300 behind the ring lens 38.7 for 185.0.
        RefusedValueCase{"RingLensDirectExtendedFresnelSmaxBeyondTheMesh",
                         RingLensDirectCarried("1e5", "XFRNL", "0.9"),
                         "Smax",
                         "",
                         {"Smax=0.899999976 cannot be carried by XFRNL at Z=100000.000",
                          "the mesh carries Smax up to"}},
        RefusedValueCase{"DiskExtendedFresnelSmaxBeyondTheMesh",
                         DiskCarried("XFRNL", "0.9"),
                         "Smax",
                         "",
                         {"Smax=0.899999976 cannot be carried by XFRNL at Z=1000.00000",
                          "the mesh carries Smax up to"}},
        RefusedValueCase{"RingLensDirectExtendedFresnelOverAShortDistance",
                         RingLensDirectCarried("300", "XFRNL", "0.5"),
                         "Propagation distance",
                         "",
                         {"Propagation distance Z=300.000000 cannot be carried by XFRNL on this "
                          "mesh"}},
        // A converging beam whose curvature the far-field mesh samples only out to its 1/e radius,
        // folded into the mirror's spectrum: DIAM 1149.9 where the beam is 161.9 wide (DFRNL),
        // 158.7 (XFRNL).
        RefusedValueCase{"MirrorFoldingAnUnsampledCurvature",
                         ConvergingFarFieldOnAMirror("DFRNL"),
                         "",
                         "    Propagation distance: 9e4",
                         {"The beam's curvature CR=-9.99999975E-06 cannot be sampled on this mesh "
                          "(pixel 78.12) out to its radius 1273",
                          "carry the beam nearer its curvature centre first"}},
        // The demo's mesh samples that curvature out to 200 from the axis: the light beyond
        // (3.4e-4 of it), folded, DFRNL landed up to 400 out of place at the focus: DIAM 28.7
        // where the thin lens gives 25.5 (XFRNL, whose chirp takes the curvature out, 25.5).
        RefusedValueCase{"MirrorFoldingTheTailOfACurvature",
                         ConvergingLensOnAMirror("DFRNL"),
                         "",
                         "    Propagation distance: 4000",
                         {"The beam's curvature CR=-2.50000012E-04 is sampled on this mesh (pixel "
                          "10) only out to 200 from its centre",
                          "the share 0.0003372 of its light beyond lands up to 400 out of place"}},
        // A lens aperture under a pixel filled the focal mesh with that pixel's light, whatever
        // the NA (power 0.00636, DIAM 461.9).
        RefusedValueCase{"LensApertureUnderAPixel",
                         WithValue(kDemo, "NA,FL", "1e-3 4000"),
                         "NA,FL",
                         "",
                         {"The aperture of radius NA*FL=4.00000000",
                          "holds a single mesh point (spacing DX=", "too few to sample a beam"}},
        RefusedValueCase{
            "LensApertureFarUnderAPixel",
            WithValue(kDemo, "NA,FL", "1e-6 4000"),
            "NA,FL",
            "",
            {"The aperture of radius NA*FL=4.00000019E-03", "holds a single mesh point"}},
        RefusedValueCase{"AstigmaticLensApertureUnderAPixel",
                         DemoBeam() +
                             Block("Lens", "LENS",
                                   {{"Type", "ASTG"},
                                    {"LCX,LCY,THETA", "0 0 0"},
                                    {"NA,FL1,FL2", "1e-6 1500 1000"},
                                    {"Propagation distance", "1000"},
                                    {"Scalar/Quasi-vector", "SC"}}) +
                             Quit(),
                         "NA,FL1,FL2",
                         "",
                         {"The elliptic aperture of semi-axes RA1=", "holds a single mesh point"}},
        // Sloped sidewalls carry the whole depth as a phase ramp the order sums take in single
        // precision.
        RefusedValueCase{
            "GratingDepthBeyondSinglePrecisionOnSlopedSidewalls",
            WithValue(WithValue(ReferenceExample("GRAT"), "Parameters: A,B,C", "0 2 8"),
                      "D,Period,Zeta", "10 20 1e9"),
            "D,Period,Zeta",
            "",
            {"The groove depth Zeta=1e+09 climbs sloped sidewalls"}},
        RefusedValueCase{"MultilayerSingularAtItsSubstrate",
                         WithValue(ReferenceExample("MLYR"), "Nsub", "1e9"),
                         "Nsub",
                         "",
                         {"Matrix Inversion Failure", "meets the substrate (Nsub=1.00000000E+09)"}},
        // A layer of no permittivity passes the wave along the normal; oblique ones find it.
        RefusedValueCase{"MultilayerSingularAtAVanishingLayer",
                         WithValue(ReferenceExample("MLYR"), "n,k", "1e-30 0"),
                         "n,k",
                         "",
                         {"Matrix Inversion Failure", "where layer 1 of 1 (eps11=0.00000000"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Slips, RefusedValues,
    ::testing::Values(
        RefusedValueCase{
            "MeshCountOfZero",
            WithValue(kDemo, "NMAX,NMAY", "0 256"),
            "NMAX,NMAY",
            "",
            {"Mesh parameters are out of bound", "NMAX,NMAY = 0 256, each from 1 to NDIM = 256"}},
        RefusedValueCase{"MeshCountBeyondTheArrays",
                         WithValue(kDemo, "NMAX,NMAY", "256 1000"),
                         "NMAX,NMAY",
                         "",
                         {"Array dimensions exceed upper bound NDIM",
                          "NMAX,NMAY = 256 1000, each at most NDIM = 256"}},
        RefusedValueCase{
            "MeshLengthOfZero",
            WithValue(kDemo, "LMAX,LMAY", "2560 0"),
            "LMAX,LMAY",
            "",
            {"Mesh parameters are out of bound", "LMAX,LMAY = 2560", ", each above 0"}},
        RefusedValueCase{
            "DistanceWithoutItsRegimeLines",
            BeamIntoGlass("1000"),
            "Propagation distance",
            "",
            {"Unknown propagation regime \"QUIT\"", "which the propagation distance 1000"}},
        RefusedValueCase{"TagReadsAnItemTheLineLacks",
                         DemoScan(ControlRecord("$TAGS#12,ITEM1_#12,ITEM3") +
                                  ControlRecord("$INCREMENT#12,ITEM1...BY", "20") +
                                  ControlRecord("$JUMP#20_IF#12,ITEM1.LT.", "4020")),
                         "",
                         "$TAGS",
                         {"Item 3 of label 12 is read by a control line", "holds 1 number"}},
        RefusedValueCase{"PlotFileIdentifierOutOfRange",
                         WithValue(kDemo, "File identifier", "1000"),
                         "File identifier",
                         "",
                         {"Unacceptable value 1000, a file identifier from 0 to 99"}},
        // A fraction with no whole part would be cut to 0, the identifier of IX00.DAT.
        RefusedValueCase{"PlotFileIdentifierWithNoWholePart",
                         WithValue(kDemo, "File identifier", "1e-30"),
                         "File identifier",
                         "",
                         {"The value 1.0000000E-30 has no whole part, where a whole number is "
                          "asked"}},
        // Values two lines hold together name both lines, the first before the one just read.
        TwoLineRefusal("GrooveCornersOutOfOrder",
                       WithValue(ReferenceExample("GRAT"), "Parameters: A,B,C", "0 5 1"),
                       "Parameters: A,B,C", "D,Period,Zeta",
                       "The groove corners A=0, B=5, C=1, D="),
        TwoLineRefusal("GrooveWiderThanThePeriod",
                       WithValue(ReferenceExample("GRAT"), "D,Period,Zeta", "1e3 20 0.5"),
                       "Parameters: A,B,C", "D,Period,Zeta",
                       "D=1000 with Period=20 break A <= B <= C <= D, A < D, D - A <= Period"),
        TwoLineRefusal("PlatePixelsBeyondTheMesh",
                       WithValue(ReferenceExample("XOBJ"), "NX,NY", "200 64"), "LX,LY", "NX,NY",
                       "Plate LX=300, LY=300, NX=200, NY=64: the lengths must be positive"),
        TwoLineRefusal("PlateOfNoLength", WithValue(ReferenceExample("XOBJ"), "LX,LY", "0 300"),
                       "LX,LY", "NX,NY",
                       "Plate LX=0, LY=300, NX=64, NY=64: the lengths must be positive"),
        RefusedValueCase{"MultilayerNegativeLayerCount",
                         WithValue(ReferenceExample("MLYR"), "Number of layers", "-180"),
                         "Number of layers",
                         "",
                         {"A stack of -180 layers (from 0 to 50)"}},
        RefusedValueCase{"SignalsUnknownAction",
                         SignalsEndedByAnUnknownAction(),
                         "",
                         std::string(18, ' ') + "Action: X",
                         {"Unknown action \"X\" (+, -, *, /, =, A, P or E)"}},
        RefusedValueCase{"TempLoadOfAMissingFile",
                         LoadOfAMissingFile(),
                         "Data-file loaded to TEMP",
                         "",
                         {"Attempting to load TEMP array with an empty, non-existent or "
                          "dimensionally incompatible NONE.DAT",
                          ": it does not exist"}}),
    CaseName);

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
