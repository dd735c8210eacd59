// The models of the optical disk surface, the external object (its IMPORT and CREATE sub-models),
// the ray conversion, the file management of the TEMP array and the FDTD interface through the
// engine binary: written by the front end's writer, run in Zoom mode and read back unchanged, with
// defaults, a second set of values and every branch. Known answers: a pregrooved disk's saved
// relief holds 0 on the land and the groove depth on the floor; an object of transmission 0.5
// quarters the power, and a created object imports again; rays of a tilted plane wave lean by tan
// theta; TEMP's difference of two plot files and its TIFF picture; an exported Gaussian's samples
// and an imported Gaussian's diameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/model_scene.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {
const Placed kBeam{"Beam", {}};
const std::vector<std::string> kWithRays = {"W1", "ZOOM", "256", "101", "UseRays"};

// A dye-polymer stack of two layers whose first already fills the depth of focus.
Values DyePolymer(Values more = {}) {
  Values values = {{"Medium", "DP"}, {"DOF", Wavelengths(0.5)}, {"T1", Wavelengths(1)}};
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

// An object file of NX by NY samples over LX by LY free-space wavelengths, every sample `value`.
void WriteUniformObject(const std::filesystem::path& path, int n, double length, double value) {
  std::ofstream out(path);
  out << n << " " << n << " " << length << " " << length << "\n0.1\n";
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) out << " (" << value << ",0.0)";
    out << "\n";
  }
}

void WriteHalfObject(const std::filesystem::path& directory) {
  WriteUniformObject(directory / "OBJ1.DAT", 4, 100, 0.5);
}

// An FDTD exchange file of a uniform X field on a mesh of 16 by 16 points over 160 wavelengths.
void WriteUniformField(const std::filesystem::path& directory) {
  std::ofstream out(directory / "FDT1.DAT");
  out << "1.0\n16 16 160.0 160.0\n";
  for (const char* value : {" (1,0)", " (0,0)"}) {
    for (int k = 0; k < 16 * 16; ++k) out << value;
    out << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(
    DiskAndObjectDefaults, ModelRun,
    ::testing::Values(
        ModelCase{"Disk",
                  {kBeam, {"Disk", {}}},
                  {"Disk type: READ-ONLY", "Aperture: SCX=    0.00   SCY=    0.00   RA=  500.00",
                   "Air-incident configuration"}},
        ModelCase{"ImportObject",
                  {kBeam, {"ImportObject", {}}},
                  {"Import object from ASCII  file OBJ1.DAT"},
                  WriteHalfObject},
        ModelCase{"CreateObject",
                  {kBeam, {"CreateObject", {}}},
                  {"Create transparency", "Save developed object to ASCII  file OBJ2.DAT"}},
        ModelCase{"FileManagement", {kBeam, {"FileManagement", {}}}, {}},
        ModelCase{"FdtdImport",
                  {kBeam, {"Fdtd", {{"Direction", "I"}}}},
                  {"Import Mode: Distribution retrieved from FDT1.DAT"},
                  WriteUniformField}),
    ModelCaseName);

// The options that need the engine's ray arrays.
INSTANTIATE_TEST_SUITE_P(
    RayDefaults, ModelRun,
    ::testing::Values(
        ModelCase{"Rays", {kBeam, {"Rays", {}}}, {"CONVERSION TO RAYS"}, {}, kWithRays},
        ModelCase{"FdtdExport",
                  {kBeam, {"Fdtd", {}}},
                  {"Export Mode: Distribution stored in  ASCII file FDT1.DAT"},
                  {},
                  kWithRays}),
    ModelCaseName);

INSTANTIATE_TEST_SUITE_P(
    DiskBranches, ModelRun,
    ::testing::Values(
        ModelCase{"ReadOnlyWithTwoMarks",
                  {kBeam,
                   {"Disk",
                    {{"R", "0.8"},
                     {"NMARK", "2"},
                     {"MCX_2", Wavelengths(-20)},
                     {"MarkShape_1", "F"},
                     {"MH_1", Wavelengths(-0.1)},
                     {"Ninc", "1.5"}}}},
                  {"Amplitude reflection coefficient of the disk surface = 0.8000",
                   "Substrate-incident configuration",
                   "Mark # 1:", "Mark # 2:", "(Flat mark: floor-to-rim diameter ratio=0.5000)"}},
        ModelCase{
            "WritableGroovesAndMarks",
            {kBeam,
             {"Disk",
              {{"Medium", "WR"},
               {"Pregrooves", "Y"},
               {"RL", "0.9"},
               {"RG", "0.5"},
               {"Marks", "Y"},
               {"NMARK", "1"},
               {"MRM_1", "0.3"}}}},
            {"Disk type: WRITABLE", "Amplitude reflection coefficient on land center (RL): 0.9000",
             "Amplitude reflection coefficient at mark center=0.3000"}},
        ModelCase{"WritableUniform",
                  {kBeam, {"Disk", {{"Medium", "WR"}, {"R", "0.7"}}}},
                  {"Amplitude reflection coefficient of the disk surface = 0.7000"}},
        ModelCase{"MagnetoOpticWithDomains",
                  {kBeam,
                   {"Disk",
                    {{"Medium", "MO"},
                     {"Pregrooves", "Y"},
                     {"Marks", "Y"},
                     {"NMARK", "1"},
                     {"Domains", "Y"},
                     {"NDOM", "2"},
                     {"DomainType", "C"},
                     {"DCX_1", Wavelengths(30)}}}},
                  {"Disk type: MAGNETO-OPTIC", "PHIsp=     90.00", "Type=CHEVRON", "MCX= 30.000"}},
        ModelCase{"DyePolymerOneLayerFillsTheFocus",
                  {kBeam, {"Disk", DyePolymer()}},
                  {"Disk type: DYE-POLYMER", "LAYER #01. n=   1.5000", "t= infinity"}},
        ModelCase{"DyePolymerThreeLayersGroovesAndMarks",
                  {kBeam,
                   {"Disk", DyePolymer({{"DOF", Wavelengths(2)},
                                        {"T2", Wavelengths(0.5)},
                                        {"N3", "2.2"},
                                        {"DPGrooves", "Y"},
                                        {"DPNMARK", "2"},
                                        {"PCX_2", Wavelengths(-30)}})}},
                  {"LAYER #03. n=   2.2000", "are affected by the grooves.", "MARK #02:"}},
        ModelCase{
            "InspectionSaved",
            {kBeam,
             {"Disk", {{"Inspect", "Y"}, {"Palette", "G"}, {"SaveFile", "Y"}, {"FileID", "7"}}}},
            {"Surface pattern saved in SP07.DAT"}},
        ModelCase{"Propagated",
                  {kBeam, {"Disk", {{"Z", Wavelengths(500)}, {"Regime", "DFRNL"}}}},
                  {"Propagation regime: Direct Fresnel"}}),
    ModelCaseName);

INSTANTIATE_TEST_SUITE_P(
    ObjectRaysTempAndFdtdValues, ModelRun,
    ::testing::Values(
        ModelCase{
            "ImportObjectInsideTheObject",
            {kBeam,
             {"ImportObject", {{"OCX", Wavelengths(5)}, {"RA", Wavelengths(40)}, {"Repeat", "N"}}}},
            {"Object center coordinates (OCX,OCY)=(        5.00,         0.00)"},
            WriteHalfObject},
        ModelCase{"CreateNegativeBinary",
                  {kBeam,
                   {"CreateObject",
                    {{"NX", "128"},
                     {"NY", "64"},
                     {"I0", "0.5"},
                     {"T0", "0.5"},
                     {"Develop", "N"},
                     {"Save", "NEG1"},
                     {"Encoding", "B"}}}},
                  {"Number of pixels (NX,NY)=(   128,    64)",
                   "Develop negative transparency from exposed film",
                   "Save developed object to Binary file NEG1.DAT"}},
        ModelCase{"RaysMultiplied",
                  {kBeam, {"PerfectLens", {}}, {"Rays", {{"Multiply", "Y"}}}},
                  {"CONVERSION TO RAYS"},
                  {},
                  kWithRays},
        ModelCase{"FdtdExportBinaryStaggered",
                  {kBeam,
                   {"Fdtd",
                    {{"NX", "32"},
                     {"LX", Wavelengths(400)},
                     {"DeltaZ", Wavelengths(0.05)},
                     {"Staggered", "Y"},
                     {"File", "EXP2"},
                     {"Encoding", "B"}}}},
                  {"Export Mode: Distribution stored in Binary file EXP2.DAT",
                   "Mesh Parameters NX,NY=  32,  64", "(Stagg"},
                  {},
                  kWithRays}),
    ModelCaseName);

// The TEMP array's actions one after another: each is entered on the last action (Q), which
// appends the next.
INSTANTIATE_TEST_SUITE_P(TempActions, ModelRun,
                         ::testing::Values(ModelCase{
                             "EveryAction",
                             {kBeam,
                              {"Plot", {{"FileID", "3"}}},
                              {"FileManagement",
                               {{"Op_0", "L"},
                                {"LoadFile_0", "IX03"},
                                {"Op_1", "A"},
                                {"AddFile_1", "IX03"},
                                {"Weight_1", "0.5"},
                                {"Op_2", "F"},
                                {"SaveFile_2", "SUM1"},
                                {"Op_3", "T"},
                                {"TiffFile_3", "SUM1"},
                                {"Op_4", "C"},
                                {"Scale_4", "3"},
                                {"Op_5", "D"},
                                {"Palette_5", "G"},
                                {"Op_6", "B"},
                                {"BmpFile_6", "PIC1"}}}},
                             {"Action: Load data-file IX03.DAT", "(Weight Factor= 0.500000E+00)",
                              "SUM1.DAT is successfully created",
                              "Action: Save TIFF version of TEMP array in SUM1.TIF",
                              "Action: Compute logarithm of normalized TEMP"}}),
                         ModelCaseName);

// --- Known answers. ---

// Grooves of depth ZETA across Y, their floor and land several mesh pixels wide: the relief saved
// as SP07.DAT is 0 on the land and ZETA on the groove floor, in wavelengths, and between them on
// the walls.
TEST(DiskModelAnswers, SavedReliefHoldsTheLandAndTheGrooveFloor) {
  const double zeta = 0.1;
  const SessionResult r = RunScene({kBeam,
                                    {"Disk",
                                     {{"Medium", "WR"},
                                      {"Pregrooves", "Y"},
                                      {"A", Wavelengths(20)},
                                      {"B", Wavelengths(60)},
                                      {"C", Wavelengths(80)},
                                      {"D", Wavelengths(160)},
                                      {"ZETA", Wavelengths(zeta)},
                                      {"Inspect", "Y"},
                                      {"Xmin", Wavelengths(-200)},
                                      {"Xmax", Wavelengths(200)},
                                      {"Ymin", Wavelengths(-200)},
                                      {"Ymax", Wavelengths(200)},
                                      {"SaveFile", "Y"},
                                      {"FileID", "7"}}}},
                                   {.read = {"SP07.DAT"}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.files.count("SP07.DAT"), 1u) << r.log;
  std::istringstream text(r.files.at("SP07.DAT"));
  int land = 0, floor = 0, count = 0;
  for (double v; text >> v; ++count) {
    EXPECT_GE(v, -1e-6);
    EXPECT_LE(v, zeta + 1e-6);
    if (std::fabs(v) < 1e-6) ++land;
    if (std::fabs(v - zeta) < 1e-6) ++floor;
  }
  EXPECT_EQ(count, 101 * 101);
  // Half of each period is land, a quarter groove floor; the walls and the pixels' interpolation
  // take the rest.
  EXPECT_GT(land, count / 4);
  EXPECT_GT(floor, count / 10);
}

// An object of transmission 0.5 everywhere, repeated over an aperture that holds the beam,
// quarters its power.
TEST(ObjectModelAnswers, HalfTransmissionQuartersThePower) {
  const SessionResult r =
      RunScene({kBeam, {"ImportObject", {{"RA", Wavelengths(800)}, {"Repeat", "Y"}}}},
               {.prepare = WriteHalfObject});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.blocks.size(), 2u) << r.log;
  EXPECT_NEAR(r.blocks.back().xpower / r.blocks.front().xpower, 0.25, 0.002);
}

// An object created from the beam is read by a second IMPORT of the same file.
TEST(ObjectModelAnswers, CreatedObjectImportsAgain) {
  const SessionResult r =
      RunScene({kBeam, {"CreateObject", {{"Save", "MADE"}}}, {"ImportObject", {{"File", "MADE"}}}},
               {.read = {"MADE.DAT"}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  EXPECT_EQ(r.files.count("MADE.DAT"), 1u);
  EXPECT_NE(r.log.find("Import object from ASCII  file MADE.DAT"), std::string::npos) << r.log;
}

// A broad Gaussian at its waist through a prism that holds it (the biprism's second prism stands
// off the mesh) is a plane wave tilted by theta: the rays' X and Z components stand in the ratio
// tan theta over the beam. The tilt, about one degree, puts 45 periods on the mesh's 2560
// wavelengths; the beam's soft edges keep its spectrum narrow, so that no tail of it wraps round
// the spectral mesh.
TEST(RaysModelAnswers, TiltedPlaneWaveRaysLeanByTanTheta) {
  const double theta = std::asin(45.0 / 2560) * 180 / kPi;
  const std::string tilt = fe::FormatC("%.9g", theta);
  const SessionResult r = RunScene(
      {{"Beam",
        {{"Rmin", Wavelengths(300)}, {"Rmax", Wavelengths(300)}, {"RA", Wavelengths(1200)}}},
       {"Biprism",
        {{"PCX1", "0"},
         {"L1", Wavelengths(4000)},
         {"W1", Wavelengths(4000)},
         {"Theta1", tilt},
         {"PCX2", Wavelengths(2100)},
         {"L2", Wavelengths(100)},
         {"W2", Wavelengths(100)},
         {"Theta2", "0"}}},
       {"Rays", {}},
       {"Plot", {{"Plot", "RA"}, {"FileID", "4"}}}},
      {.read = {"RX04.DAT", "RZ04.DAT"}, .args = kWithRays});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.files.count("RX04.DAT"), 1u) << r.log;
  std::istringstream rx(r.files.at("RX04.DAT")), rz(r.files.at("RZ04.DAT"));
  int checked = 0;
  for (double x, z; rx >> x && rz >> z;) {
    if (std::fabs(z) < 1e-12) continue;
    EXPECT_NEAR(x / z, std::tan(theta * kPi / 180), 2e-4);
    ++checked;
  }
  EXPECT_EQ(checked, 101 * 101);
}

std::vector<std::vector<double>> Rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    rows.emplace_back();
    for (double v; fields >> v;) rows.back().push_back(v);
  }
  return rows;
}

// TEMP: IX07 loaded, IY07 added with the weight -1 and the result saved: the file is IX - IY
// cell by cell in the plot files' layout; its TIFF picture holds 149 bytes and one per cell.
TEST(TempModelAnswers, DifferenceOfTwoPlotFilesAndItsPicture) {
  const SessionResult r = RunScene({{"Beam", {{"Rho", "30"}}},
                                    {"Plot", {{"FileID", "7"}}},
                                    {"FileManagement",
                                     {{"Op_0", "L"},
                                      {"LoadFile_0", "IX07"},
                                      {"Op_1", "A"},
                                      {"AddFile_1", "IY07"},
                                      {"Weight_1", "-1"},
                                      {"Op_2", "F"},
                                      {"SaveFile_2", "DIFF"},
                                      {"Op_3", "T"},
                                      {"TiffFile_3", "DIFF"}}}},
                                   {.read = {"IX07.DAT", "IY07.DAT", "DIFF.DAT", "DIFF.TIF"}});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.files.size(), 4u) << r.log;
  const auto ix = Rows(r.files.at("IX07.DAT"));
  const auto iy = Rows(r.files.at("IY07.DAT"));
  const auto diff = Rows(r.files.at("DIFF.DAT"));
  ASSERT_EQ(diff.size(), ix.size());
  double peak = 0;
  for (const auto& row : ix) {
    for (double v : row) peak = std::max(peak, v);
  }
  ASSERT_GT(peak, 0);
  for (std::size_t j = 0; j < diff.size(); ++j) {
    ASSERT_EQ(diff[j].size(), ix[j].size());
    for (std::size_t i = 0; i < diff[j].size(); ++i) {
      EXPECT_NEAR(diff[j][i], ix[j][i] - iy[j][i], 1e-5 * peak) << i << "," << j;
    }
  }
  EXPECT_EQ(r.files.at("DIFF.TIF").size(), 149u + ix.size() * ix.front().size());
}

// The numbers of an ASCII exchange file, complex values as their two parts.
std::vector<double> ExchangeNumbers(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '(' || c == ')' || c == ','; }, ' ');
  std::istringstream in(text);
  std::vector<double> numbers;
  for (double v; in >> v;) numbers.push_back(v);
  return numbers;
}

// The default Gaussian (power 1, 1/e radius w) exported in text: the header as given, and Ex at
// each grid point sqrt(2/pi)/w exp(-r^2/w^2).
TEST(FdtdModelAnswers, ExportedGaussianHasItsClosedForm) {
  const double w = 100;
  const SessionResult r =
      RunScene({kBeam, {"Fdtd", {{"NX", "32"}, {"NY", "16"}, {"LX", Wavelengths(320)}}}},
               {.read = {"FDT1.DAT"}, .args = kWithRays});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.files.count("FDT1.DAT"), 1u) << r.log;
  const std::vector<double> n = ExchangeNumbers(r.files.at("FDT1.DAT"));
  ASSERT_GT(n.size(), 5u + 2 * 32 * 16);
  EXPECT_EQ(n[0], 1.0);
  EXPECT_EQ(n[1], 32);
  EXPECT_EQ(n[2], 16);
  EXPECT_NEAR(n[3], 320, 1e-4);
  EXPECT_NEAR(n[4], 640, 1e-4);
  const double peak = std::sqrt(2 / kPi) / w;
  for (int j = 1; j <= 16; ++j) {
    for (int i = 1; i <= 32; ++i) {
      const double x = (i - 16 - 1) * 10.0, y = (j - 8 - 1) * 40.0;
      const std::size_t at = 5 + 2 * static_cast<std::size_t>((j - 1) * 32 + (i - 1));
      EXPECT_NEAR(n[at], peak * std::exp(-(x * x + y * y) / (w * w)), 0.01 * peak) << i << "," << j;
      EXPECT_NEAR(n[at + 1], 0, 0.01 * peak);
    }
  }
}

// A Gaussian of 1/e radius w written by the test on a new mesh is imported as a beam of DIAM 2w.
TEST(FdtdModelAnswers, ImportedGaussianHasDiameterTwiceItsRadius) {
  const double w = 80;
  const auto writeGaussian = [w](const std::filesystem::path& directory) {
    std::ofstream out(directory / "FDT1.DAT");
    out << "1.0\n128 128 1280.0 1280.0\n";
    for (int j = 1; j <= 128; ++j) {
      for (int i = 1; i <= 128; ++i) {
        const double x = (i - 65) * 10.0, y = (j - 65) * 10.0;
        out << " (" << std::exp(-(x * x + y * y) / (w * w)) << ",0)";
      }
      out << "\n";
    }
    for (int k = 0; k < 128 * 128; ++k) out << " (0,0)";
    out << "\n";
  };
  const SessionResult r =
      RunScene({kBeam, {"Fdtd", {{"Direction", "I"}}}}, {.prepare = writeGaussian});
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.blocks.size(), 2u) << r.log;
  EXPECT_NEAR(r.blocks.back().lmax, 1280, 1e-3);
  EXPECT_NEAR(r.blocks.back().diam, 2 * w, 0.01 * 2 * w);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
