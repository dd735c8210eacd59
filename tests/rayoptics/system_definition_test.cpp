// The system definition from a command file: the rows it writes, checked against closed forms,
// and the file values it refuses, each ending the run with its message and the line.
#include "engine/rayoptics/system_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/rayoptics/geometric_optics_menu.h"
#include "engine/rayoptics/system_table.h"
#include "tests/rayoptics/system_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Runs the whole path from command-file text to table rows, geosys fields and the report in the
// log. The ASSERT on the status comes first because the rows mean nothing unless the definition
// was completed.
TEST(SystemDefinition, PlanoConvexLensFillsItsRows) {
  SystemContext s(PlanoConvex(1));
  ASSERT_EQ(DefineGeometricSystem(s.context()), kSystemDefined) << s.Everything();
  EXPECT_EQ(s.context().geosys.SYSNAME, "PCVX");
  EXPECT_EQ(s.context().geosys.LAMBDA, 1.0f);
  // Depth of the spherical cap at the aperture edge, RC - sqrt(RC^2 - RA^2). The root is real only
  // while RA does not exceed RC.
  const double zedge = 5000 - std::sqrt(5000.0 * 5000 - 450.0 * 450);  // 20.291173
  // Vertex, normal and centre each take three consecutive columns, so + 2 picks the Z component.
  // The centre lies RC along the normal from the vertex: 10 + 5000 = 5010.
  const std::vector<std::pair<int, double>> row1 = {
      {kColType, 1},       {kColShape, 2},         {kColVertex + 2, 10}, {kColNormal + 2, 1},
      {kColSign, 1},       {kColRc, 5000},         {kColRc2, 2.5e7},     {kColCentre, 0},
      {kColCentre + 1, 0}, {kColCentre + 2, 5010}, {kColRa, 450},        {kColRa2, 202500},
      {kColZedge, zedge},  {kColIndexN, 1.5},      {kColIndexK, 1}};
  for (const auto& [column, value] : row1) EXPECT_NEAR(s.Cell(1, column), value, 1e-9) << column;
  EXPECT_NEAR(s.Cell(1, kColZedge), 20.291173, 1e-6);
  // A flat surface has sign 0, no edge depth and its centre at the vertex. Free space is stored as
  // index 1, and the 1 in kColIndexK is the coating mark of a non-GRIN medium, not an absorption.
  const std::vector<std::pair<int, double>> row2 = {
      {kColType, 1},         {kColShape, 1}, {kColVertex + 2, 110}, {kColSign, 0},
      {kColCentre + 2, 110}, {kColZedge, 0}, {kColIndexN, 1},       {kColIndexK, 1}};
  for (const auto& [column, value] : row2) EXPECT_EQ(s.Cell(2, column), value) << column;
  EXPECT_EQ(s.Cell(3, kColType), 4);
  EXPECT_EQ(s.Cell(3, kColShape), 1);
  EXPECT_EQ(s.Cell(3, kColVertex + 2), 210);
  EXPECT_EQ(s.Cell(3, kColNormal + 2), 1);
  // A Destination normal along Z needs no turning, so the frame is the unit matrix.
  const std::array<float, 9> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(s.context().geosys.EMROT, identity);
  const std::string log = s.t.Log();
  EXPECT_NE(log.find("     Name of the system: PCVX\n"), std::string::npos) << log;
  EXPECT_NE(log.find("     Surface #01\n     ***********\n     Type: Glass      \n"
                     "     Shape: Spherical  \n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     Vertex coordinates: (0.000000E+00,0.000000E+00,0.100000E+02)\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     Homogeneous medium beyond the surface: n=  1.500000\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     Free space medium beyond the surface: n = 1.00\n"), std::string::npos);
}

// The same lens typed in another unit: every length halved with LAMBDA 0.5.
TEST(SystemDefinition, RowsDoNotDependOnTheUnitOfLambda) {
  // Exact equality is possible because a factor of 0.5 only shifts the binary exponent: RC is
  // typed as 2500, and 2500 / 0.5 gives 5000 with no rounding. A scale such as 0.1 would need a
  // tolerance here.
  SystemContext unit(PlanoConvex(1));
  SystemContext half(PlanoConvex(0.5));
  ASSERT_EQ(DefineGeometricSystem(unit.context()), kSystemDefined);
  ASSERT_EQ(DefineGeometricSystem(half.context()), kSystemDefined);
  EXPECT_EQ(half.context().geosys.LAMBDA, 0.5f);
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= kSystemColumns; ++column) {
      EXPECT_EQ(unit.Cell(row, column), half.Cell(row, column)) << row << "," << column;
    }
  }
}

TEST(SystemDefinition, RowsOfAnEarlierSystemDoNotSurvive) {
  SystemContext s(PlanoConvex(1));
  // Fills the rows with a value the lens does not produce, so a column the definition neither
  // writes nor clears shows up as 99. Rows and columns count from 1.
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= kSystemColumns; ++column) {
      s.context().arrays.SYSTAB(row, column) = 99;
    }
  }
  ASSERT_EQ(DefineGeometricSystem(s.context()), kSystemDefined);
  // Neither a GRIN block, a cylinder axis nor an aspheric term was written.
  for (int column : {kColA4, kColCylinderAxis, kColLa, kColRmin, kColGrinOrigin, kColQ1, kColW1}) {
    EXPECT_EQ(s.Cell(1, column), 0) << column;
  }
  // A Destination plane has a type, a shape, a vertex and a normal but no curvature, aperture or
  // medium, so the rest of its row must be zero.
  for (int column = 9; column <= kSystemColumns; ++column) EXPECT_EQ(s.Cell(3, column), 0);
}

// One surface 1 and the cells expected in row 1 of the table. The lines in `surface` may include a
// second surface, which a GRIN case needs because a Destination plane may not lie inside a GRIN
// medium.
struct RowCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only letters and
  // digits.
  const char* name;
  std::string surface;  // surface 1; the Destination plane follows at 1000, facing the rays
  std::vector<std::pair<int, double>> cells;
  // Applies to all cells of the case, and 0 demands equality. Axicon10Edge stands apart from
  // Axicon10 because its expected 2552.08 is rounded to two decimals and needs 0.01, far too loose
  // for the slope 0.176327.
  double tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RowCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class SurfaceRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(SurfaceRows, HoldTheClosedFormValues) {
  // A mirror sends the rays back along Z, so the Destination normal has to be turned by 180
  // degrees to face them. The case is recognised by its type line, so the search text must match
  // what KeyLine writes.
  const bool reflected = GetParam().surface.find("Type: M") != std::string::npos;
  SystemContext s(SystemOpening("TEST", 1) + GetParam().surface +
                  Destination(2, 1000, reflected ? 180 : 0));
  ASSERT_EQ(DefineGeometricSystem(s.context()), kSystemDefined) << s.Everything();
  for (const auto& [column, value] : GetParam().cells) {
    EXPECT_NEAR(s.Cell(1, column), value, GetParam().tolerance) << "column " << column;
  }
}

// The A4 column holds the term's depth at the aperture edge, not the typed coefficient: 1E-12 *
// 450^4 = 0.041006. Added to the sphere's 20.291173 this gives the edge depth 20.332179 expected
// below.
const std::string kAsphere = KeyLine("RC,K,A4", "5000 0 1E-12") + KeyLine("A6,A8,A10", "0 0 0");

// With K = -1 the edge depth is RA^2 / (2 RC): 202500 / -40000 = -5.0625. An axicon keeps the
// tangent of its angle in the K column and has edge depth RA / K, so 450 / 0.176327 = 2552.08; at
// 90 degrees it turns into a flat. The 89.99 case computes its tangent in float, since so close to
// 90 a rounding of the angle moves the result by far more than 1e-3. For a GRIN medium the k
// column is negative: -1 coated, -2 uncoated.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SurfaceRows,
    ::testing::Values(
        // A paraboloid takes an aperture wider than its radius would allow a sphere.
        RowCase{"Paraboloid",
                Glass(1, "C", 10, KeyLine("RC,K", "-20000 -1"), 450, "N", Free()),
                {{kColShape, 3}, {kColSign, -1}, {kColK, -1}, {kColZedge, -5.0625}},
                1e-9},
        RowCase{"WideParaboloid",
                Glass(1, "C", 10, KeyLine("RC,K", "100 -1"), 450, "N", Free()),
                {{kColRa, 450}, {kColZedge, 450.0 * 450 / 200}},
                1e-9},
        RowCase{"Asphere",
                Glass(1, "A", 10, kAsphere, 450, "N", Free()),
                {{kColShape, 4}, {kColA4, 0.041006}, {kColZedge, 20.332179}},
                1e-6},
        RowCase{"Axicon10",
                Glass(1, "X", 10, KeyLine("Axicon's half-angle", "10"), 450, "N", Free()),
                {{kColShape, 6}, {kColSign, 1}, {kColK, 0.176327}, {kColRc, 0}},
                1e-6},
        RowCase{"Axicon10Edge",
                Glass(1, "X", 10, KeyLine("Axicon's half-angle", "10"), 450, "N", Free()),
                {{kColZedge, 2552.08}},
                0.01},
        RowCase{"Axicon90IsFlat",
                Glass(1, "X", 10, KeyLine("Axicon's half-angle", "90"), 450, "N", Free()),
                {{kColShape, 1}, {kColSign, 0}, {kColZedge, 0}},
                0},
        RowCase{"Axicon8999",
                Glass(1, "X", 10, KeyLine("Axicon's half-angle", "89.99"), 450, "N", Free()),
                {{kColShape, 6}, {kColK, std::tan(89.99f * kPiF / 180.0f)}},
                1e-3},
        RowCase{"GrinCoated",
                Glass(1, "F", 10, "", 100, "Y", Grin(0, -0.02, 0)) + FlatGlass(2, 20),
                {{kColIndexN, 1.5}, {kColIndexK, -1}, {kColQ1, -0.02}, {kColR0, 100}},
                1e-6},
        RowCase{"GrinUncoated",
                Glass(1, "F", 10, "", 100, "N", Grin(50, 0, 0.1)) + FlatGlass(2, 20),
                {{kColIndexK, -2}, {kColZ0, 50}, {kColW1, 0.1}, {kColGrinAxis + 2, 1}},
                1e-6},
        // Without Q and W the medium is homogeneous: k keeps the coating mark.
        RowCase{"GrinWithoutProfile",
                Glass(1, "F", 10, "", 100, "Y", Grin(0, 0, 0)) + FlatGlass(2, 20),
                {{kColIndexN, 1.5}, {kColIndexK, 1}},
                0},
        RowCase{"Mirror",
                SurfaceType(1, "M") + KeyLine("Shape", "S") + Place(10) +
                    KeyLine("Radius of curvature (RC)", "-500") +
                    KeyLine("Radius of aperture (RA)", "100") +
                    KeyLine("Complex index (n,k)", "0.2 3.5"),
                {{kColType, 2},
                 {kColSign, -1},
                 {kColCentre + 2, -490},
                 {kColIndexN, 0.2},
                 {kColIndexK, 3.5}},
                1e-6},
        RowCase{"Annulus",
                SurfaceType(1, "A") + Place(10) + KeyLine("Aperture radii Rmin,Rmax", "20 80"),
                {{kColType, 3},
                 {kColShape, 1},
                 {kColRmin, 20},
                 {kColRa, 80},
                 {kColRa2, 6400},
                 {kColIndexN, 0},
                 {kColIndexK, 0}},
                0}),
    [](const auto& info) { return std::string(info.param.name); });

// The cylinder axis of a surface whose normal lies in the XY plane follows the normal's azimuth;
// a PHI beyond 360 from a file is taken modulo 360, as 90 here.
TEST(SystemDefinition, CylinderAxisUsesTheReducedAzimuth) {
  // Here phi belongs to the normal of the second surface, while the cylinder is surface 1 with its
  // normal along Z. The run with 450 has to be accepted like the one with 90, but the axis is read
  // from the plain run alone.
  const auto cylinder = [](double phi) {
    // A normal along Y (THETA 90) and an axis of THETA 45 turned away from it in the XY plane.
    return SystemOpening("CYLN", 1) +
           Glass(1, "L", 10, KeyLine("RC,K", "500 0") + KeyLine("Cylinder axis Theta,LA", "45 20"),
                 100, "N", Free(), 0, 0) +
           FlatGlass(2, 20, 90, phi) + Destination(3, 40);
  };
  SystemContext plain(cylinder(90));
  SystemContext beyond(cylinder(450));
  ASSERT_EQ(DefineGeometricSystem(plain.context()), kSystemDefined) << plain.Everything();
  ASSERT_EQ(DefineGeometricSystem(beyond.context()), kSystemDefined) << beyond.Everything();
  // The first surface's normal is along Z: its typed angle is the axis' azimuth, 45 degrees,
  // and the axis lies in the XY plane.
  EXPECT_NEAR(plain.Cell(1, kColCylinderAxis), std::cos(45 * M_PI / 180), 1e-6);
  // With the normal along Z, a zero Z component means that the axis is perpendicular to the
  // normal.
  EXPECT_NEAR(plain.Cell(1, kColCylinderAxis + 2), 0, 1e-6);
  EXPECT_NEAR(plain.Cell(1, kColLa), 20, 0);
}

TEST(SystemDefinition, CylinderInTheXyPlaneTakesPhiModulo360) {
  // This time phi turns the cylinder's own normal, which lies in the XY plane, so the typed 30 is
  // read as the polar angle of the axis and not as its azimuth.
  const auto cylinder = [](double phi) {
    return SystemOpening("CYLN", 1) +
           Glass(1, "L", 10, KeyLine("RC,K", "500 0") + KeyLine("Cylinder axis Theta,LA", "30 20"),
                 100, "N", Free(), 90, phi) +
           Destination(2, 40);
  };
  SystemContext plain(cylinder(90));
  SystemContext beyond(cylinder(450));
  ASSERT_EQ(DefineGeometricSystem(plain.context()), kSystemDefined) << plain.Everything();
  ASSERT_EQ(DefineGeometricSystem(beyond.context()), kSystemDefined) << beyond.Everything();
  // Normal along Y (azimuth 90): the axis' azimuth is 0, its polar angle the typed 30.
  const double axis[3] = {std::sin(30 * M_PI / 180), 0, std::cos(30 * M_PI / 180)};
  // The expected axis is (0.5, 0, 0.866025). It is perpendicular to the normal (0, 1, 0), and 450
  // has to give the same one since 450 - 360 = 90.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(plain.Cell(1, kColCylinderAxis + k), axis[k], 1e-6) << k;
    EXPECT_NEAR(beyond.Cell(1, kColCylinderAxis + k), axis[k], 1e-6) << k;
  }
  EXPECT_NE(plain.t.Log().find("Cylinder axis orientation (Theta,Phi): (  30.000,   0.000)"),
            std::string::npos)
      << plain.t.Log();
}

TEST(SystemDefinition, DestinationFrameFollowsItsNormal) {
  SystemContext s(SystemOpening("TILT", 1) + FlatGlass(1, 10) + Destination(2, 100, 30, 60));
  ASSERT_EQ(DefineGeometricSystem(s.context()), kSystemDefined) << s.Everything();
  // The last three elements are the normal itself: sin 30 cos 60 = 0.25, sin 30 sin 60 = 0.433013
  // and cos 30 = 0.866025. The rest is the rotation between Z and that normal with no added twist
  // about it, for example 1 - (1 - cos 30) cos^2 60 = 0.966506 for the first element. Nonzero
  // THETA and PHI make a swapped row or sign visible.
  const std::array<float, 9> expected = {0.966506f,  -0.058013f, -0.25f,    -0.058013f, 0.899519f,
                                         -0.433013f, 0.25f,      0.433013f, 0.866025f};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(s.context().geosys.EMROT[k], expected[k], 1e-6);
}

// A Destination plane may lie behind the last surface; the normal check still holds for it.
TEST(SystemDefinition, DestinationMayLieBehind) {
  // The plane at 50 lies before the glass at 100. The same order is refused for a glass surface,
  // as the VertexBehind case shows with 5 after 10.
  SystemContext s(SystemOpening("BACK", 1) + FlatGlass(1, 100) + Destination(2, 50));
  EXPECT_EQ(DefineGeometricSystem(s.context()), kSystemDefined) << s.Everything();
}

// Together with the NormalAt162 case this brackets the limit on the tilt to one degree.
TEST(SystemDefinition, NormalAt161DegreesIsAccepted) {
  SystemContext s(SystemOpening("TILT", 1) + FlatGlass(1, 10, 161, 0) + Destination(2, 100, 161));
  EXPECT_EQ(DefineGeometricSystem(s.context()), kSystemDefined) << s.Everything();
}

// One definition that must end the run. Its lines may stop at the refused value, since nothing
// after it is read.
struct Refusal {
  const char* name;
  std::string system;  // the definition's lines
  std::string said;    // the message or ABORT text
  std::string line;    // the text of the line named
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedFileValue : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedFileValue, EndsTheRunNamingTheLine) {
  SystemContext s(GetParam().system);
  // EndStatusOf gives no value when the definition returns normally, so comparing with 1 also
  // fails for a value that was wrongly accepted.
  const std::optional<int> status = s.t.EndStatusOf([&] { DefineGeometricSystem(s.context()); });
  ASSERT_EQ(status, 1) << s.Everything();
  const std::string said = s.Everything();
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  // Messages are followed by an "In line" record, ABORT texts end "in line".
  const std::size_t in = said.find(" line ");
  ASSERT_NE(in, std::string::npos) << said;
  // The search starts at the line record, so an earlier echo of the same key line cannot satisfy
  // it.
  EXPECT_NE(said.find(GetParam().line, in), std::string::npos) << said;
}

// Valid opening lines, so that the refusal comes from what a case adds. LambdaZero brings its own
// opening because the fault is in it.
const std::string kOpening = SystemOpening("BAD", 1);

// The values sit at or just past the limits. Equal annulus radii, 50 and 50, are refused, so Rmin
// must be below Rmax. A sphere of RC 100 has no surface at RA 150, as 100^2 - 150^2 is negative.
// AxialWithoutScale names the W10,W11,W12 line although Z0 stands earlier, because W1 = 0.1 with
// Z0 = 0 is judged once the whole GRIN block is read. The medium word is reported padded to four
// characters, hence the blank in "AIR ".
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedFileValue,
    ::testing::Values(
        Refusal{"VertexBehind", kOpening + FlatGlass(1, 10) + FlatGlass(2, 5),
                "Unacceptable position of the surface", "Vertex (Vx,Vy,Vz): 0 0 5"},
        Refusal{"NormalAt162", kOpening + FlatGlass(1, 10, 162, 0), "Unacceptable surface-normal",
                "Normal (Theta,Phi): 162 0"},
        Refusal{"SphereWiderThanRadius",
                kOpening +
                    Glass(1, "S", 10, KeyLine("Radius of curvature (RC)", "100"), 150, "N", Free()),
                "Unacceptable radius of aperture", "Radius of aperture (RA): 150"},
        Refusal{"AnnulusInsideOut",
                kOpening + SurfaceType(1, "A") + Place(10) +
                    KeyLine("Aperture radii Rmin,Rmax", "50 50"),
                "Unacceptable radii of aperture", "Aperture radii Rmin,Rmax: 50 50"},
        Refusal{"DestinationInGrin",
                kOpening + Glass(1, "F", 10, "", 100, "N", Grin(0, -0.02, 0)) + Destination(2, 100),
                "ABORT: Destination plane cannot be inside a GRIN medium", "Type: D"},
        Refusal{"LambdaZero", SystemOpening("BAD", 0) + FlatGlass(1, 10), "LAMBDA must be above 0",
                "Normalize by LAMBDA: 0"},
        Refusal{"IndexBelowOne",
                kOpening + Glass(1, "F", 10, "", 100, "N",
                                 KeyLine("Medium beyond surface", "HOMO") +
                                     KeyLine("Refractive index (n)", "0.9")),
                "refractive index n below 1", "Refractive index (n): 0.9"},
        Refusal{"MirrorNegativeK",
                kOpening + SurfaceType(1, "M") + KeyLine("Shape", "F") + Place(10) +
                    KeyLine("Radius of aperture (RA)", "100") +
                    KeyLine("Complex index (n,k)", "1 -1"),
                "negative part of the complex index", "Complex index (n,k): 1 -1"},
        Refusal{"AxialWithoutScale", kOpening + Glass(1, "F", 10, "", 100, "N", Grin(0, 0, 0.1)),
                "need an axial scale-factor Z0", "W10,W11,W12"},
        Refusal{"TypeLetterQ", kOpening + SurfaceType(1, "Q"), "Unknown surface type \"Q\"",
                "Type: Q"},
        Refusal{"ShapeLetterQ", kOpening + SurfaceType(1, "G") + KeyLine("Shape", "Q"),
                "Unknown surface shape \"Q\"", "Shape: Q"},
        Refusal{"MediumWord",
                kOpening + Glass(1, "F", 10, "", 100, "N", KeyLine("Medium beyond surface", "AIR")),
                "Unknown medium \"AIR \"", "Medium beyond surface: AIR"},
        Refusal{"CoatingLetter", kOpening + Glass(1, "F", 10, "", 100, "X", Free()),
                "Unknown antireflection answer \"X\"", "AR coating (Y/N): X"},
        Refusal{"RadiusZero",
                kOpening +
                    Glass(1, "S", 10, KeyLine("Radius of curvature (RC)", "0"), 100, "N", Free()),
                "radius of curvature RC of 0", "Radius of curvature (RC): 0"},
        Refusal{
            "AxiconBeyond90",
            kOpening + Glass(1, "X", 10, KeyLine("Axicon's half-angle", "95"), 100, "N", Free()),
            "axicon half-angle", "Axicon's half-angle: 95"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemDefinition, RunningOutOfRowsInACommandFileEndsTheRun) {
  // Two table rows, both taken by glass surfaces, leave none for a Destination plane. A command
  // file has nobody to ask, so the run ends with status 1; an interactive session returns
  // kRowLimitReached instead.
  SystemContext s(kOpening + FlatGlass(1, 10) + FlatGlass(2, 20), RunMode::kZoom, "", 2);
  const std::optional<int> status = s.t.EndStatusOf([&] { DefineGeometricSystem(s.context()); });
  EXPECT_EQ(status, 1);
  const std::string log = s.t.Log();
  EXPECT_NE(log.find("     ERROR: The maximum allowed number of surfaces is presently set to  2."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("defined for the geometric-optical system BAD . The program is thus"),
            std::string::npos)
      << log;
}

// The multilayer stack's wavelength is its own: it does not change the system's units.
TEST(SystemDefinition, StackWavelengthLeavesTheSystemsAlone) {
  // Gives the two wavelengths different values, 2 for the stack and 0.5 for the system, so that a
  // message reading the wrong one prints a visibly wrong number.
  SystemContext s(PlanoConvex(0.5));
  ASSERT_EQ(DefineGeometricSystem(s.context()), kSystemDefined);
  s.context().stack.LAMBDA = 2.0f;
  ShowMessage(s.context(), 1120);
  ShowMessage(s.context(), 1205);
  const std::string log = s.t.Log();
  EXPECT_NE(log.find("layer thicknesses: .200000E+01"), std::string::npos) << log;
  EXPECT_NE(log.find("(LAMBDA=.500000E+00)"), std::string::npos) << log;
  EXPECT_EQ(s.context().geosys.LAMBDA, 0.5f);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
