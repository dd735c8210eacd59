/*
 * Builds meshes from model texts and fixture files, then checks the vertices, the parameters and
 * the log that result. A test usually parses or loads a CModel3D, opens a LogCapture, calls
 * BuildModel on a CMesh and compares what it finds. Errors met while the calls run leave the
 * return value at 0 and show up only as messages, so the expected texts are compared word for
 * word, in order. Tables drive the loop, default operand and faulty argument cases, and one test
 * hands single calls to ExecuteFunction without a build.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_functions.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::CallLine;
using testing::LoadModelFixture;
using testing::LogCapture;
using testing::ParseModelText;

// Grid vertices, then E emergent tips, the incident tip and the reference point.
int ExpectedVertices(int cols, int rows, int extra) { return cols * rows + extra + 2; }
// Each cell between neighbouring rows and columns gives two facets, so a grid of 4 by 3 has 2 · 3
// · 2 = 12.
int ExpectedFacets(int cols, int rows) { return 2 * (cols - 1) * (rows - 1); }

TEST(BuildModel, FixtureObjectHasTheCountsItsCallsImply) {
  CModel3D model = LoadModelFixture("library/beam.m3d");
  CMesh mesh;
  LogCapture log;
  EXPECT_EQ(model.BuildModel(&mesh), 0);
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_EQ(mesh.modelName, "Beam");
  // Twelve grid vertices, one emergent tip, the incident tip and the reference point make 15. The
  // grid comes first in pva, so index 11 below is its last vertex.
  EXPECT_EQ(static_cast<int>(mesh.pva.size()), ExpectedVertices(4, 3, 1));
  EXPECT_EQ(mesh.FacetCount(), ExpectedFacets(4, 3));
  EXPECT_DOUBLE_EQ(mesh.pva[0].x, -2.5);  // plane RADIUS RADIUS with RADIUS = 2·WAIST
  EXPECT_DOUBLE_EQ(mesh.pva[11].y, 2.5);
  EXPECT_DOUBLE_EQ(mesh.GetEmergentVector(0).z, 1.0);
  EXPECT_DOUBLE_EQ(mesh.GetIncidentVector().z, -1.0);

  // The calls follow the parameters: more points, a bigger grid.
  model.SetParameter("NPTS", "6");
  // Rebuilding into the same mesh must replace the earlier result: 6 · 3 + 3 = 21 vertices and 2 ·
  // 5 · 2 = 20 facets, with nothing left over from the first build.
  model.BuildModel(&mesh);
  EXPECT_EQ(static_cast<int>(mesh.pva.size()), ExpectedVertices(6, 3, 1));
  EXPECT_EQ(mesh.FacetCount(), ExpectedFacets(6, 3));
}

TEST(BuildModel, LoopBuiltBodyOfRevolution) {
  CModel3D model = LoadModelFixture("rotation.m3d");
  CMesh mesh;
  LogCapture log;
  model.BuildModel(&mesh);
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_EQ(static_cast<int>(mesh.pva.size()), ExpectedVertices(8, 5, 1));
  EXPECT_EQ(mesh.FacetCount(), ExpectedFacets(8, 5));
  // ROW still reads 5 after the build, so the run does not put a loop variable back to its start
  // value when it ends.
  EXPECT_EQ(model.FindParameter("PROFILE")->vertexArray->size(), 5u);
  EXPECT_EQ(model.FindParameter("ROW")->intValue, 5);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 8; ++c) {
      // The grid is stored row by row, so row 2, column 3 is index 2 · 8 + 3 = 19. The radius is
      // derived from rounded coordinates and needs a tolerance.
      const CVertex& v = mesh.pva[static_cast<std::size_t>(r * 8 + c)];
      EXPECT_DOUBLE_EQ(v.z, 2.0 * r);
      EXPECT_NEAR(std::hypot(v.x, v.y), 3.0, 1e-12);
    }
  }
}

TEST(BuildModel, ModelWithoutCallsResetsTheMesh) {
  CModel3D model;
  CMesh mesh;
  // The mesh starts with 3 · 3 + 2 + 2 = 13 vertices, a moved centre and a changed incident
  // vector, so anything the reset left behind would show below.
  mesh.CreateMesh(3, 3, 2);
  mesh.Centre(CVertex(1, 2, 3));
  mesh.IncidentVector(CVertex(1, 0, 0));
  EXPECT_EQ(model.BuildModel(&mesh), 0);
  EXPECT_EQ(mesh.GridVertexCount(), 0);
  // An empty grid still keeps one emergent tip, the incident tip and the reference point, so code
  // that reads these finds them even after a build without calls.
  EXPECT_EQ(mesh.pva.size(), 3u);
  for (const CVertex& v : mesh.pva) EXPECT_EQ(v.Length(), 0.0);
  EXPECT_EQ(model.BuildModel(nullptr), -8);
}

TEST(BuildModel, ParameterThatCannotBeCheckedCancelsTheBuild) {
  CModel3D model = ParseModelText("mm M x\nint N 2\ncm N N 1\n");
  // The operand after the plus is missing, so checking the parameters fails. That cancels the
  // whole build with a nonzero result, unlike an error in a running call, and the old 4 by 4 grid
  // must not survive it.
  model.SetParameter("N", "2+");
  CMesh mesh;
  mesh.CreateMesh(4, 4, 1);
  LogCapture log;
  EXPECT_NE(model.BuildModel(&mesh), 0);
  EXPECT_EQ(mesh.GridVertexCount(), 0);
  // Calling back() on an empty vector is undefined, so the test has to end here if nothing was
  // logged.
  ASSERT_FALSE(log.Messages().empty());
  EXPECT_EQ(log.Messages().back(), "000 WARNING BuildModel M canceled.");
}

TEST(BuildModel, ScaleOfTheObjectSurvivesRebuilds) {
  CModel3D model = ParseModelText("cm 2 2 1\nplane 10 10\n");
  CMesh mesh;
  model.BuildModel(&mesh);
  // The scale belongs to the mesh, not to the model. A plane 10 wide starts at x = -5, which scale
  // 2 turns into -10. The second rebuild would expose a scale that is applied on top of itself,
  // giving -20.
  mesh.ScaleMesh(2.0);
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    model.BuildModel(&mesh);
    EXPECT_DOUBLE_EQ(mesh.pva[0].x, -10.0);
    EXPECT_DOUBLE_EQ(mesh.scale, 2.0);
    EXPECT_DOUBLE_EQ(mesh.spacing, 100.0);
  }
  // With no calls to run, the scale is kept but the spacing is 50, not 50 · 3.
  CMesh empty;
  empty.scale = 3.0;
  CModel3D().BuildModel(&empty);
  EXPECT_DOUBLE_EQ(empty.scale, 3.0);
  EXPECT_DOUBLE_EQ(empty.spacing, 50.0);
}

// Loops, assignments and conditions: the model text below the common head, how many vertices
// the run added to P, and the messages it logged. Body lines are numbered from 5.
struct RunCase {
  // Becomes part of the test's name through the generator below the table, so it may hold only
  // letters and digits.
  const char* name;
  const char* body;
  // P is declared empty in the common head, so this is also its final size.
  int added;
  std::vector<std::string> messages;
};

// Line numbers count the four lines of the common head, so Stopped(8) means the fourth line of the
// body. "Loops" is the model name which that head sets.
std::string Stopped(int line) {
  return "000 WARNING BuildModel Loops stopped at line " + std::to_string(line) + ".";
}

class BuildRunTable : public ::testing::TestWithParam<RunCase> {};

TEST_P(BuildRunTable, PerformsTheCallsItShould) {
  const RunCase& c = GetParam();
  CModel3D model =
      ParseModelText(std::string("mm Loops test\nint I 0\nint X 0\nvertexarray P 0\n") + c.body);
  CMesh mesh;
  LogCapture log;
  // A run that stops early still returns 0. The size of P tells how far it came, and the log tells
  // why it ended.
  EXPECT_EQ(model.BuildModel(&mesh), 0);
  EXPECT_EQ(static_cast<int>(model.FindParameter("P")->vertexArray->size()), c.added);
  EXPECT_EQ(log.Messages(), c.messages);
}

const std::string kEndless =
    FormatC("000 ERROR Endless loop stopped after %d passes: model ", CModel3D::kMaxLoopPasses) +
    "Loops line 5 variable I";

INSTANTIATE_TEST_SUITE_P(
    Runs, BuildRunTable,
    ::testing::Values(
        RunCase{"ThreePasses",
                "loop I 0 I<3\nav P Vertex(I,0,0)\nnext I I+1\nav P Vertex(9,9,9)",
                4,
                {}},
        RunCase{"FalseAtStartSkipsBodyAndEnd",
                "loop I 5 I<3\nav P Vertex(I,0,0)\nnext I I+1\nav P Vertex(9,9,9)",
                1,
                {}},
        RunCase{
            "SkippedCallsIncludeLoopEnds", "sfc 0\nnext I I+1\nsfc I=0\nav P Vertex(1,1,1)", 1, {}},
        RunCase{"EndWithoutStart",
                "next I I+1\nav P Vertex(1,1,1)",
                0,
                {"000 ERROR Unbalanced Loop End.(2)", Stopped(5)}},
        RunCase{"NestedLoopEndsAtTheInnerEnd",
                "loop I 0 I<2\nloop X 0 X<2\nav P Vertex(1,1,1)\nnext X X+1\nnext I I+1",
                1,
                {"000 ERROR Unbalanced Loop End.(2)", Stopped(8)}},
        RunCase{"NestedLoopFalseAtOnceEndsAtTheOuterEnd",
                "loop I 0 I<2\nloop X 0 0\nav P Vertex(1,1,1)\nnext X X+1\nnext I I+1",
                0,
                {"000 ERROR Unbalanced Loop End.(1)", Stopped(9)}},
        RunCase{"StartWithoutEnd",
                "loop I 0 0\nav P Vertex(1,1,1)",
                0,
                {"000 ERROR Unbalanced Loop Start.", Stopped(5)}},
        RunCase{"UndeclaredLoopVariable",
                "loop K 0 K<3\nnext K K+1",
                0,
                {"000 ERROR Undefined loop variable: K", Stopped(5)}},
        RunCase{"MissingOperandInLoopCondition",
                "loop I 0 I<\nnext I I+1",
                0,
                {"000 ERROR Bad Loop Condition Flag I<", Stopped(5)}},
        RunCase{"MissingOperandInIncrement",
                "loop I 0 I<3\nnext I I+",
                0,
                {"000 ERROR Bad Loop Increment Value I+", Stopped(6)}},
        RunCase{"BadFunctionCondition",
                "sfc 1+\nav P Vertex(1,1,1)",
                0,
                {"000 ERROR Bad Function Condition Flag 1+", Stopped(6)}},
        RunCase{"AssignmentThenUse", "val I 2\nav P Vertex(I,0,0)", 1, {}},
        RunCase{"AssignmentToUndeclaredName",
                "val Q 2\nav P Vertex(1,1,1)",
                0,
                {"000 ERROR AssignValue. Invalid Variable Name: Q", Stopped(5)}},
        RunCase{"AssignmentWithMissingOperand",
                "val I 2*",
                0,
                {"000 ERROR (AssignValue) Bad expression :2*", Stopped(5)}},
        // The report names the model and the line already: no second line says where.
        RunCase{"LoopThatNeverEnds", "loop I 0 I<3\nnext I I", 0, {kEndless}},
        // The assignment re-checks every parameter, which sets I back to its start value.
        RunCase{"AssignmentResettingTheLoop", "loop I 0 I<3\nval X 1\nnext I I+1", 0, {kEndless}},
        // The mesh refuses a grid beyond its limit before allocating anything; the run ends
        // there, and the warning adds the line the mesh does not know.
        RunCase{"GridLargerThanAMeshMayHave",
                "cm 4000 4000 1\nav P Vertex(1,1,1)",
                0,
                {"000 ERROR CMesh::CreateMesh. A grid of 4000 rows and 4000 columns with 1 extra "
                 "vertices is too large (1048576 vertices at most): object newmesh, model Loops.",
                 Stopped(5)}},
        RunCase{"EmergentVectorBeyondTheMesh",
                "cm 2 2 1\nev Vertex(0,0,1) 1\nav P Vertex(1,1,1)",
                1,
                {"000 ERROR CMesh::EmergentVector. Object newmesh of model Loops has no emergent "
                 "vector 1 (0 to 0)."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the errors logged against it, as the document does for the "ERRORS!" status.
class CountingDocument : public LogDocument {
 public:
  int GetSerialNumber() const override { return 7; }
  // Reached for errors only: the refused grid logs one error and one warning, and the count must
  // be 1.
  void CountLoggedError() override { ++errors; }
  int errors = 0;
};

TEST(BuildModel, RefusedGridReachesTheLogFileAndTheErrorCount) {
  CModel3D model = LoadModelFixture("huge_grid.m3d");
  CMesh mesh;
  LogCapture log;
  CountingDocument document;
  // The logger is shared by all tests and keeps a bare pointer to this local object, so it must be
  // cleared before the function returns. The check in between is an EXPECT, which lets the test go
  // on to the reset even when it fails.
  GetErrorLogger().currentDocument = &document;
  EXPECT_EQ(model.BuildModel(&mesh), 0);
  GetErrorLogger().currentDocument = nullptr;
  EXPECT_EQ(document.errors, 1);
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{
                "000 ERROR CMesh::CreateMesh. A grid of 4000 rows and 4000 columns with 1 extra "
                "vertices is too large (1048576 vertices at most): object newmesh, model Huge.",
                "000 WARNING BuildModel Huge stopped at line 4."}));
  // The refusal leaves an empty grid with its three extra vertices, the same state as after a
  // model without calls.
  EXPECT_EQ(mesh.GridVertexCount(), 0);
  EXPECT_EQ(mesh.pva.size(), 3u);
}

TEST(BuildModel, LoopVariableCountsThroughTheBody) {
  CModel3D model =
      ParseModelText("int I 0\nvertexarray P 0\nloop I 0 I<3\nav P Vertex(I,0,0)\nnext I I+1\n");
  CMesh mesh;
  model.BuildModel(&mesh);
  const auto& p = *model.FindParameter("P")->vertexArray;
  ASSERT_EQ(p.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(i)].x, i);
  EXPECT_EQ(model.FindParameter("I")->valueText, "0");  // the start expression stays
}

TEST(BuildModel, UndeclaredNameInAnArgumentIsLoggedAndTheCallStillRuns) {
  CModel3D model = ParseModelText(
      "mm M x\nvertexarray P 0\ncm 2 2 1\nsv Vertex(5,6,7) NOPE\n"
      "prism 1 1 1 1 1 P\n");
  CMesh mesh;
  // The object name appears in the logged headings; a mesh that was given none reports itself as
  // "newmesh", as other tests here show.
  mesh.objectName = "obj";
  LogCapture log;
  model.BuildModel(&mesh);
  // The unknown name reads as 1, so the mask copies x only; the vertex array name reads as 0,
  // and the mesh reports the empty shape it was handed.
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{"000 ERROR CFunktion::ExecuteFunction:(CMesh:obj,CModel3D:M)",
                                      "\terror 4 while parsing arg NOPE of function SetVertex",
                                      "000 ERROR InitPolyPrismMesh obj shape array bad sized: 0 !",
                                      " should be 2"}));
}

TEST(BuildModel, MissingVertexArraysAreLoggedAndTheCallSkipped) {
  // N is an integer and NONE is undeclared, so none of the three calls gets an array. Each logs
  // its own report and the run goes on to the next; the last one logs two, first for the unknown
  // name and then for the absent array.
  CModel3D model = ParseModelText("mm M x\nint N 1\ncm 2 2 1\nfill N\nrob N\nband N NONE\n");
  CMesh mesh;
  LogCapture log;
  model.BuildModel(&mesh);
  const std::string head = "000 ERROR CFunktion::ExecuteFunction:(CMesh:newmesh,CModel3D:M)";
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{head, "\tFillMesh arraypointer NULL !", head,
                                      "\tFillRotationMesh:Arraypointer NULL !", head,
                                      "\terror 4 while parsing arg NONE of function FillBandMesh",
                                      head, "\tFillBandMesh:Arraypointer NULL !"}));
}

TEST(BuildModel, KeyAndCommentCallsSetTheModelAtEveryBuild) {
  CModel3D model = ParseModelText("lk LENS,CONVEX\nlc 'Lens,Kind'\n");
  // This key is set after parsing and must be overwritten, because the lk call runs during the
  // build. The single quotes around the comment text are not part of the stored string.
  model.SetKeyString("OTHER");
  CMesh mesh;
  model.BuildModel(&mesh);
  EXPECT_EQ(model.GetKeyString(), "LENS,CONVEX");
  EXPECT_EQ(model.GetKeyCommentString(), "Lens,Kind");
}

TEST(BuildModel, FlagCallsSetAndClearTheirBits) {
  CModel3D model = ParseModelText("rcf\nswf\nsxf\nrhf\nsaf\nraf\n");
  CMesh mesh;
  // Starting with Color and Hide set and Wire and Convex clear means that all four bits have to
  // flip. The mask in the comparison leaves every other bit unchecked.
  mesh.flags = MeshFlag::Color | MeshFlag::Hide;
  model.BuildModel(&mesh);
  EXPECT_EQ(mesh.flags & (MeshFlag::Color | MeshFlag::Wire | MeshFlag::Convex | MeshFlag::Hide),
            MeshFlag::Wire | MeshFlag::Convex);
}

// A call with fewer arguments than its function takes: the model call against the mesh
// operation with the operands the table gives for the absent ones.
struct DefaultCase {
  const char* name;
  const char* call;
  // Performs the same operation directly, with each operand that the call leaves out written in
  // full.
  std::function<void(CMesh&)> direct;
};

class AbsentOperands : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(AbsentOperands, TakeTheirDefaults) {
  // Both sides start from the same 6 by 5 grid with one emergent tip, so a difference in the
  // vertices can only come from the call under test.
  CModel3D model = ParseModelText(std::string("vertexarray P 0\ncm 6 5 1\n") + GetParam().call);
  CMesh built;
  model.BuildModel(&built);
  CMesh direct;
  direct.CreateMesh(6, 5, 1);
  GetParam().direct(direct);
  // The loop indexes both arrays by the size of the first, so unequal sizes must end the test
  // here.
  ASSERT_EQ(built.pva.size(), direct.pva.size());
  for (std::size_t i = 0; i < built.pva.size(); ++i) {
    EXPECT_DOUBLE_EQ(built.pva[i].x, direct.pva[i].x) << i;
    EXPECT_DOUBLE_EQ(built.pva[i].y, direct.pva[i].y) << i;
    EXPECT_DOUBLE_EQ(built.pva[i].z, direct.pva[i].z) << i;
  }
}

// The number of operands decides what they mean for sv: a single one after the vertex is the mask,
// with row and column passed as -1, while two are row and column, with mask 7. The rotation and
// placement rows build a plane first, so that there are spread-out vertices to move.
INSTANTIATE_TEST_SUITE_P(
    Calls, AbsentOperands,
    ::testing::Values(DefaultCase{"SetVertexMaskOnly", "sv Vertex(1,2,3) 2",
                                  [](CMesh& m) { m.SetVertex(CVertex(1, 2, 3), -1, -1, 2); }},
                      DefaultCase{"SetVertexAtRowAndColumn", "sv Vertex(1,2,3) 1 2",
                                  [](CMesh& m) { m.SetVertex(CVertex(1, 2, 3), 1, 2, 7); }},
                      DefaultCase{"GeneralLensOfFour", "gel 10 8 30 -1",
                                  [](CMesh& m) { m.GeneralLens(10, 8, 30, -1, 0.0); }},
                      DefaultCase{"ArrowOfFive", "arrow 1 2 3 4 5",
                                  [](CMesh& m) { m.ArrowMesh(1, 2, 3, 4, 5, 0.25); }},
                      DefaultCase{
                          "PrismOfFive", "prism 1 2 3 4 5",
                          [](CMesh& m) { m.PolyPrismMesh(1, 2, 3, 4, 5, nullptr, true, true); }},
                      DefaultCase{"RotateTwoAngles", "plane 4 4\nrm 30 40",
                                  [](CMesh& m) {
                                    m.PlaneMesh(4, 4);
                                    m.RotateAxis(30, 40, 0.0);
                                  }},
                      DefaultCase{"PlaceAbsolute", "plane 4 4\npm Vertex(1,2,3) Vertex(0,1,1)",
                                  [](CMesh& m) {
                                    m.PlaneMesh(4, 4);
                                    m.PlaceMesh(CVertex(1, 2, 3), CVertex(0, 1, 1), false);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExecuteFunction, CallsTheTableDoesNotAllowAreRefusedNotPerformed) {
  CModel3D model;
  model.SetName("M");
  CMesh mesh;
  LogCapture log;
  // One argument is too few for CreateMesh, so the call is refused before it touches the mesh.
  model.AddFunctionCall(kCreateMesh, {"3"})->ExecuteFunction(mesh, model);
  model.AddFunctionCall(kBeginLoop, {"I", "0", "1"})->ExecuteFunction(mesh, model);
  model.AddFunctionCall(99, {})->ExecuteFunction(mesh, model);
  EXPECT_EQ(mesh.GridVertexCount(), 0);
  const std::string head = "000 ERROR CFunktion::ExecuteFunction:(CMesh:newmesh,CModel3D:M)";
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{head, "\tFunction CreateMesh takes 3 to 3 arguments, not 1",
                                      head, "\terror 4 while parsing arg I of function BeginLoop",
                                      head, "\tUnknown function index 23", head,
                                      "\tUnknown function index 99"}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Every function called with its largest number of one faulty or extreme argument text, on a
// small grid: whatever the text, the build logs and ends, and no vertex turns out of range.
class HostileArguments : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileArguments, EveryFunctionSurvivesThem) {
  LogCapture log;
  for (int id = 1; id <= kModelFunctionCount; ++id) {
    const std::string call = CallLine(id, true, GetParam());
    CModel3D model = ParseModelText("int I 0\nvertexarray P 0\ncm 3 3 1\n" + call + "\nds\n");
    CMesh mesh;
    EXPECT_EQ(model.BuildModel(&mesh), 0) << call;
    // The tested call may itself change the grid, so the expected size is worked out from the
    // mesh's own counts instead of the 3 · 3 + 1 + 2 = 12 it starts with.
    const int grid = mesh.GridVertexCount();
    EXPECT_EQ(static_cast<int>(mesh.pva.size()), grid + mesh.extraCount + 2) << call;
  }
}

// The texts cover unfinished expressions, numbers far outside the integer range, a negative count,
// a division without a result and an array name where a number is expected. No name generator is
// given, because most of these characters are not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Texts, HostileArguments,
                         ::testing::Values("Q+", "(", "1e300", "-1e300", "-7", "0/0", "P"));

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
