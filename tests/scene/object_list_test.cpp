#include "frontend/scene/core/object_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frontend/scene/core/model3d.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ExpectNear;
using testing::GeometryLogCapture;
using testing::LoadModelFixture;
using testing::MessageBoxCapture;
using testing::ParseModelText;

constexpr int kDistance = 50;  // the profile's distance between objects

// The models of the scene fixtures, loaded once per test.
struct Scene {
  CModel3D beam = LoadModelFixture("scene/beam.m3d");
  CModel3D lens = LoadModelFixture("scene/lens.m3d");
  CModel3D plot = LoadModelFixture("scene/plot.m3d");
  CModel3D read = LoadModelFixture("scene/read.m3d");
};

// Inserts an object of `model` at the end of the list, as the workbench's model buttons do.
CMesh* Append(CObjectList& list, CModel3D& model) {
  return list.InsertNewObject(&model, nullptr, false, kDistance);
}

std::vector<std::string> Names(const CObjectList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i)->objectName);
  return names;
}

// The direction the object faces: from its incident tip to its reference point.
CVertex Facing(const CMesh& object) { return -object.GetIncidentVector(); }

// Placement turns an object only by angles above 1e-5, so directions agree to about that.
void ExpectParallel(const CVertex& a, const CVertex& b) {
  const CVertex unitA = a * (1.0 / a.Length());
  const CVertex unitB = b * (1.0 / b.Length());
  ExpectNear(unitA, unitB, 1e-4);
}

TEST(ObjectList, NamesTakeTheFirstFreeNumber) {
  Scene scene;
  CObjectList list;
  GeometryLogCapture log;
  for (int i = 0; i < 3; ++i) ASSERT_NE(Append(list, scene.lens), nullptr);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Lens_1", "Lens_2", "Lens_3"}));
  list.DeleteObject("Lens_2");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Lens_1", "Lens_3"}));
  Append(list, scene.lens);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Lens_1", "Lens_3", "Lens_2"}));
  ASSERT_GE(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[0].level, kLogInfo);
  EXPECT_EQ(log.lines[0].text, "InsertNewObject: Lens_1   (Zoom: 1)");
  EXPECT_EQ(log.lines[1].text, "InsertNewObject: Lens_2 after Lens_1  (Zoom: 1)");
  EXPECT_EQ(log.lines[3].level, kLogInfo);
  EXPECT_EQ(log.lines[3].text, "Delete object: Lens_2");
  EXPECT_EQ(log.lines[4].text, "InsertNewObject: Lens_2 after Lens_3  (Zoom: 1)");
}

TEST(ObjectList, UnknownNameDeletesNothing) {
  Scene scene;
  CObjectList list;
  Append(list, scene.lens);
  GeometryLogCapture log;
  list.DeleteObject("Lens_9");
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_TRUE(log.lines.empty());
}

TEST(ObjectList, TheObjectBeyondTheMaximumIsRefusedWithABox) {
  Scene scene;
  CObjectList list;
  list.maxObjects = 30;
  for (int i = 0; i < 30; ++i) ASSERT_NE(Append(list, scene.lens), nullptr);
  MessageBoxCapture boxes;
  EXPECT_EQ(Append(list, scene.lens), nullptr);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"A maximum of 30 objects is allowed."}));
  EXPECT_EQ(list.GetCount(), 30);
  EXPECT_EQ(list.FindMesh("Lens_31"), nullptr);
}

TEST(ObjectList, NewObjectTakesItsAnchorsScale) {
  Scene scene;
  CObjectList list;
  CMesh* first = Append(list, scene.lens);
  first->ScaleMesh(2.0);
  GeometryLogCapture log;
  CMesh* second = list.InsertNewObject(&scene.lens, first, false, kDistance);
  ASSERT_NE(second, nullptr);
  EXPECT_DOUBLE_EQ(second->scale, 2.0);
  EXPECT_DOUBLE_EQ(second->spacing, 2.0 * kDistance);
  // The plane of 6 by 6 is scaled about the reference point: its corners lie 6 apart.
  EXPECT_NEAR((second->pva[2] - second->pva[0]).Length(), 12.0, 1e-9);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0].text, "InsertNewObject: Lens_2 after Lens_1  (Zoom: 2)");
}

TEST(ObjectList, InsertsAfterOrBeforeTheAnchor) {
  Scene scene;
  CObjectList list;
  CMesh* a = Append(list, scene.lens);
  CMesh* b = Append(list, scene.plot);
  list.InsertNewObject(&scene.beam, a, false, kDistance);
  list.InsertNewObject(&scene.read, b, true, kDistance);
  list.InsertNewObject(&scene.read, nullptr, true, kDistance);
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"Read_2", "Lens_1", "Beam_1", "Read_1", "Plot_1"}));
  EXPECT_EQ(list.IndexOf(b), 4);
}

TEST(ObjectList, KeysSetByTheBuildReachTheLibraryModel) {
  CModel3D model = ParseModelText("mm Keyed x\nlk LENS,PFOC\nlc \"Lens,Kind\"\ncm 2 2 1\n");
  model.SetKeyString("kuku");
  CObjectList list;
  list.InsertNewObject(&model, nullptr, false, kDistance);
  EXPECT_EQ(model.GetKeyString(), "LENS,PFOC");
  EXPECT_EQ(model.GetKeyCommentString(), "Lens,Kind");
}

// Insertions that cannot be made: nothing is inserted and one error says why.
struct RefusalCase {
  const char* name;
  bool withModel;
  bool withStranger;  // an anchor that is not in the list
  const char* message;
};

class ObjectListRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ObjectListRefusals, InsertNothingAndLogWhy) {
  Scene scene;
  CObjectList list;
  Append(list, scene.lens);
  CMesh stranger;
  GeometryLogCapture log;
  EXPECT_EQ(list.InsertNewObject(GetParam().withModel ? &scene.lens : nullptr,
                                 GetParam().withStranger ? &stranger : nullptr, false, kDistance),
            nullptr);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Lens_1"}));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, kLogError);
  EXPECT_EQ(log.lines[0].text, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectListRefusals,
    ::testing::Values(RefusalCase{"NoModel", false, false,
                                  "Attempt to build a new mesh without model."},
                      RefusalCase{"AnchorNotInTheList", true, true,
                                  "InsertNewObject: the object to insert beside is not in the "
                                  "list."}),
    [](const auto& info) { return std::string(info.param.name); });

// Index operations refuse what lies outside the list, with a logged error, and change nothing.
struct IndexCase {
  const char* name;
  int index;
  bool remove;  // RemoveAt, else InsertAt
};

class ObjectListIndices : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ObjectListIndices, OutsideTheListAreRefused) {
  Scene scene;
  CObjectList list;
  for (int i = 0; i < 3; ++i) Append(list, scene.lens);
  const std::vector<std::string> before = Names(list);
  GeometryLogCapture log;
  if (GetParam().remove) {
    list.RemoveAt(GetParam().index);
  } else {
    EXPECT_EQ(list.InsertAt(GetParam().index), nullptr);
  }
  EXPECT_EQ(Names(list), before);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, kLogError);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectListIndices,
                         ::testing::Values(IndexCase{"InsertBelowZero", -1, false},
                                           IndexCase{"InsertPastTheEnd", 4, false},
                                           IndexCase{"InsertFarAway", 1 << 30, false},
                                           IndexCase{"RemoveBelowZero", -1, true},
                                           IndexCase{"RemoveAtTheCount", 3, true},
                                           IndexCase{"RemoveLowestInt",
                                                     std::numeric_limits<int>::min(), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectList, InsertAtAndRemoveAtKeepTheOrderAnIndexList) {
  CObjectList list;
  ASSERT_NE(list.InsertAt(0), nullptr);
  ASSERT_NE(list.InsertAt(1), nullptr);
  CMesh* middle = list.InsertAt(1);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(list.IndexOf(middle), 1);
  EXPECT_EQ(list.GetOrder().size(), 3u);
  EXPECT_FALSE(list.sorted);
  list.RemoveAt(0);
  EXPECT_EQ(list.GetOrder(), (std::vector<int>{0, 1}));
  EXPECT_EQ(list.IndexOf(middle), 0);
  EXPECT_EQ(list.IndexOf(nullptr), 2);
}

TEST(ObjectList, FindByKeyCountsFromOne) {
  Scene scene;
  CObjectList list;
  Append(list, scene.beam);
  CMesh* lens1 = Append(list, scene.lens);
  Append(list, scene.plot);
  CMesh* lens2 = Append(list, scene.lens);
  GeometryLogCapture log;
  EXPECT_EQ(list.FindByKey("LENS", 1), lens1);
  EXPECT_EQ(list.FindByKey("LENS", 2), lens2);
  EXPECT_EQ(list.FindByKey("LENS", 3), nullptr);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(list.FindByKey("LENS", 0), nullptr);
  EXPECT_EQ(list.FindByKey("LENS", -5), nullptr);
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(list.FindMesh("Plot_1"), list.GetAt(2));
  EXPECT_EQ(list.FindMesh("plot_1"), nullptr);
}

// BEAM, LENS, PLOT, then READ, LENS: every placement follows from the spacing and the emergent
// vectors, worked out here from the objects' own vectors.
TEST(ObjectList, ChainsFollowTheEmergentVectors) {
  Scene scene;
  CObjectList list;
  for (CModel3D* model : {&scene.beam, &scene.lens, &scene.plot, &scene.read, &scene.lens}) {
    ASSERT_NE(Append(list, *model), nullptr);
  }
  const CMesh& beam = *list.GetAt(0);
  const CMesh& lens = *list.GetAt(1);
  const CMesh& plot = *list.GetAt(2);
  const CMesh& read = *list.GetAt(3);
  const CMesh& lens2 = *list.GetAt(4);

  // The chain start keeps the place its build gave it.
  ExpectNear(beam.GetReferencePoint(), CVertex(0, 0, 0));
  auto follows = [](const CMesh& previous, const CMesh& next) {
    const CVertex e = previous.GetEmergentVector(0);
    ExpectNear(next.GetReferencePoint(),
               previous.GetReferencePoint() + e * (kDistance / e.Length()));
    ExpectParallel(Facing(next), e);
  };
  follows(beam, lens);
  follows(lens, plot);
  // The new chain starts one spacing (of the object before it) below the last chain start and
  // faces along that start's emergent vector.
  ExpectNear(read.GetReferencePoint(), beam.GetReferencePoint() + CVertex(0, kDistance, 0));
  ExpectParallel(Facing(read), beam.GetEmergentVector(0));
  follows(read, lens2);
  // The deflecting lens really turns the beam: the plot lies off the axis.
  EXPECT_GT(std::abs(plot.GetReferencePoint().x), 1.0);
}

TEST(ObjectList, FirstObjectOfAnotherKindStandsAtFiftyFiftyFacingX) {
  Scene scene;
  CObjectList list;
  Append(list, scene.lens);
  Append(list, scene.plot);
  const CMesh& lens = *list.GetAt(0);
  ExpectNear(lens.GetReferencePoint(), CVertex(50, 50, 0));
  ExpectParallel(Facing(lens), CVertex(1, 0, 0));
}

// A rebuilt object stays where it stood, faces the way it faced (along x, as objects chain, but far
// from the origin, where its position taken for a direction would turn it) and keeps its zoom,
// which the rebuild must not apply twice.
TEST(ObjectList, RebuildKeepsPlaceFacingAndZoom) {
  Scene scene;
  CObjectList list;
  CMesh* lens = Append(list, scene.lens);
  lens->ScaleMesh(2.0);
  lens->AlignIncident(CVertex(120, -40, 30), CVertex(10, 0, 0));
  ExpectParallel(Facing(*lens), CVertex(1, 0, 0));
  const CVertex corners = lens->pva[2] - lens->pva[0];
  RebuildInPlace(*lens);
  ExpectNear(lens->GetReferencePoint(), CVertex(120, -40, 30), 1e-9);
  ExpectParallel(Facing(*lens), CVertex(1, 0, 0));
  EXPECT_DOUBLE_EQ(lens->scale, 2.0);
  EXPECT_NEAR((lens->pva[2] - lens->pva[0]).Length(), corners.Length(), 1e-9);
}

TEST(ObjectList, ObjectAfterAShortEmergentVectorStaysPut) {
  Scene scene;
  CObjectList list;
  Append(list, scene.lens);
  Append(list, scene.plot);
  CMesh* last = Append(list, scene.lens);
  // Built at the origin, and the plot before it gives no direction.
  ExpectNear(last->GetReferencePoint(), CVertex(0, 0, 0));
  ASSERT_LT(list.GetAt(1)->GetEmergentVector(0).Length(), 1e-5);
}

TEST(ObjectList, ArrangeLockKeepsEveryObjectWhereItIs) {
  Scene scene;
  CObjectList list;
  list.arrangeLock = 1;
  Append(list, scene.lens);
  Append(list, scene.lens);
  list.ScaleAll(3.0);
  for (int i = 0; i < list.GetCount(); ++i) {
    ExpectNear(list.GetAt(i)->GetReferencePoint(), CVertex(0, 0, 0));
  }
  EXPECT_DOUBLE_EQ(list.GetAt(1)->scale, 3.0);
}

// A pointer to an object addresses the same object however many others come before or after it.
TEST(ObjectList, PointerSurvivesTenInsertions) {
  Scene scene;
  CObjectList list;
  CMesh* kept = Append(list, scene.beam);
  for (int i = 0; i < 10; ++i) {
    ASSERT_NE(list.InsertNewObject(&scene.lens, nullptr, i % 2 == 0, kDistance), nullptr);
  }
  EXPECT_EQ(kept->objectName, "Beam_1");
  EXPECT_EQ(list.FindMesh("Beam_1"), kept);
  EXPECT_EQ(list.IndexOf(kept), 5);
  EXPECT_EQ(kept->GetModel().GetKey(), "BEAM");
}

// Rectangles from (10, 10) to (20, 20) at depth 1 and from (15, 15) to (30, 30) at depth `z`.
struct HitCase {
  const char* name;
  ScreenPoint point;
  double z;
  int expected;
};

class ObjectListHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(ObjectListHitTest, FindsTheFrontObjectUnderThePoint) {
  CObjectList list;
  CMesh* a = list.InsertAt(0);
  CMesh* b = list.InsertAt(1);
  a->boundsMin.sx = a->boundsMin.sy = 10;
  a->boundsMax.sx = a->boundsMax.sy = 20;
  a->Centre(CVertex(0, 0, 1));
  b->boundsMin.sx = b->boundsMin.sy = 15;
  b->boundsMax.sx = b->boundsMax.sy = 30;
  b->Centre(CVertex(0, 0, GetParam().z));
  int index = 99;
  CMesh* hit = list.HitTest(GetParam().point, &index);
  EXPECT_EQ(index, GetParam().expected);
  EXPECT_EQ(hit, list.GetAt(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Points, ObjectListHitTest,
                         ::testing::Values(HitCase{"Inside", {12, 12}, 0, 0},
                                           HitCase{"LeftTopCorner", {10, 10}, 0, 0},
                                           HitCase{"RightEdge", {20, 12}, 0, 0},
                                           HitCase{"BottomEdge", {12, 20}, 0, 0},
                                           HitCase{"BeyondRightEdge", {21, 12}, 0, -1},
                                           HitCase{"BeyondBottomEdge", {12, 21}, 0, -1},
                                           HitCase{"JustInsideRightBottom", {19, 19}, -5, 0},
                                           HitCase{"OutsideBoth", {5, 40}, 0, -1},
                                           HitCase{"OverlapFrontIsLarger", {17, 17}, 2, 1},
                                           HitCase{"OverlapFrontIsSmaller", {17, 17}, 0, 0},
                                           HitCase{"OverlapTieTakesTheLater", {17, 17}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A flat object turned edge-on covers a line of pixels; a click on that line picks it.
TEST(ObjectList, AnObjectSeenEdgeOnIsHitOnItsLine) {
  CObjectList list;
  CMesh* plate = list.InsertAt(0);
  plate->boundsMin.sx = plate->boundsMax.sx = 40;
  plate->boundsMin.sy = 10;
  plate->boundsMax.sy = 60;
  EXPECT_EQ(list.HitTest({40, 35}), plate);
  EXPECT_EQ(list.HitTest({40, 60}), plate);
  EXPECT_EQ(list.HitTest({41, 35}), nullptr);
  EXPECT_EQ(list.HitTest({39, 35}), nullptr);
}

TEST(ObjectList, SortByDepthIsAscendingStableAndPutsNaNFirst) {
  CObjectList list;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> depths = {3, nan, 1, 3, nan, 2};
  for (std::size_t i = 0; i < depths.size(); ++i) {
    list.InsertAt(static_cast<int>(i))->Centre(CVertex(0, 0, depths[i]));
  }
  list.SortByDepth();
  EXPECT_TRUE(list.sorted);
  EXPECT_EQ(list.GetOrder(), (std::vector<int>{1, 4, 2, 5, 0, 3}));
}

TEST(ObjectList, EmptyListBoundsAndMovesDoNothing) {
  CObjectList list;
  EXPECT_EQ(list.GetScreenBounds(), (ScreenRect{999999999, 999999999, -999999999, -999999999}));
  list.FitToRect({0, 0, 100, 100});
  list.AlignToTopLeft();
  list.RotateAll(10, 20, 30);
  list.ScaleAll(2);
  ExpectNear(list.GetSceneCentre(), CVertex());
  list.UpdateBounds();
  ExpectNear(list.boundsMax, CVertex());
  ExpectNear(list.boundsMin, CVertex());
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(ObjectList, ScreenBoundsReprojectObjectsMarkedOrtho) {
  Scene scene;
  CObjectList list;
  list.arrangeLock = 1;
  CMesh* a = Append(list, scene.lens);
  CMesh* b = Append(list, scene.plot);
  a->Translate(CVertex(100.7, -40.2, 0));
  b->flags &= ~MeshFlag::Ortho;  // stale on purpose: its box is taken as it stands
  b->boundsMin.sx = -7;
  b->boundsMin.sy = -8;
  b->boundsMax.sx = 1;
  b->boundsMax.sy = 2;
  // The 6 by 6 plane about (100.7, −40.2): x from 97.7 to 103.7, y from −43.2 to −37.2,
  // truncated toward zero.
  EXPECT_EQ(list.GetScreenBounds(), (ScreenRect{-7, -43, 103, 2}));
  EXPECT_FALSE(a->flags & MeshFlag::Ortho);
}

TEST(ObjectList, SceneCentreIsTheMeanOfTheReferencePoints) {
  CObjectList list;
  list.InsertAt(0)->Centre(CVertex(1, 2, 3));
  list.InsertAt(1)->Centre(CVertex(3, -2, 5));
  ExpectNear(list.GetSceneCentre(), CVertex(2, 0, 4));
  ExpectNear(list.centre, CVertex(2, 0, 4));
}

TEST(ObjectList, FitToRectFillsTheRectangleAndAlignMovesToTheCorner) {
  Scene scene;
  CObjectList list;
  list.arrangeLock = 1;
  Append(list, scene.lens);  // 6 by 6 about the origin
  list.FitToRect({0, 0, 600, 300});
  const ScreenRect fitted = list.GetScreenBounds();
  // Scaled by 300 / 6: 300 wide and high, centred on (300, 150).
  EXPECT_NEAR(fitted.right - fitted.left, 300, 1);
  EXPECT_NEAR(fitted.bottom - fitted.top, 300, 1);
  EXPECT_NEAR((fitted.left + fitted.right) / 2, 300, 1);
  EXPECT_NEAR((fitted.top + fitted.bottom) / 2, 150, 1);
  EXPECT_DOUBLE_EQ(list.GetAt(0)->scale, 50.0);
  list.AlignToTopLeft();
  const ScreenRect aligned = list.GetScreenBounds();
  EXPECT_EQ(aligned.left, 0);
  EXPECT_EQ(aligned.top, 0);
}

TEST(ObjectList, RotateAllTurnsAboutTheMiddleOfTheScene) {
  Scene scene;
  CObjectList list;
  list.arrangeLock = 1;
  CMesh* a = Append(list, scene.lens);
  CMesh* b = Append(list, scene.lens);
  a->Translate(CVertex(-10, 0, 0));
  b->Translate(CVertex(10, 0, 0));
  list.RotateAll(0, 0, 90);
  // A quarter turn about z through the origin, the middle of the two. The workbench turns by −θ
  // in the right-handed sense: (1, 0, 0) goes to (0, −1, 0).
  ExpectNear(a->GetReferencePoint(), CVertex(0, 10, 0), 1e-9);
  ExpectNear(b->GetReferencePoint(), CVertex(0, -10, 0), 1e-9);
  // Planes and facet order wait for the next drawing; the screen position is fresh.
  EXPECT_EQ(a->flags & (MeshFlag::ABCD | MeshFlag::Z), MeshFlag::ABCD | MeshFlag::Z);
  EXPECT_FALSE(a->flags & MeshFlag::Ortho);
  EXPECT_TRUE(list.sorted);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
