/*
 * Exercises the workbench logic without a window: keys, mouse, zoom, scrolling, printing and
 * tooltips are called directly and judged by the object list, the selection and the returned
 * values. The main fixture shares one list and one selection pointer with the workbench, so a test
 * may set the selection itself or watch the workbench change it. Mouse tests depend on the
 * objects' screen rectangles, which is why the bounds are computed before a point is picked.
 * Scroll ranges, reachability of the picture and tooltips need no scene and are checked from plain
 * values.
 */
#include "frontend/workbench/core/workbench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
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

// A beam, a lens and a plot chained along the beam, none selected.
class WorkbenchTest : public ::testing::Test {
 protected:
  WorkbenchTest() {
    // Later tests reach the objects by index; index 1 is the lens.
    for (CModel3D* model : {&beam, &lens, &plot}) list.InsertNewObject(model, nullptr, false, 50);
    list.GetScreenBounds();
  }

  std::vector<CVertex> References() const {
    std::vector<CVertex> points;
    for (int i = 0; i < list.GetCount(); ++i) points.push_back(list.GetAt(i)->GetReferencePoint());
    return points;
  }

  // The screen point just inside the object's rectangle, at scroll (0, 0).
  ScreenPoint Inside(const CMesh& object) const {
    // Reads the stored screen rectangle, so GetScreenBounds must have run since the object last
    // moved. Another object may still cover the point; a test that depends on the hit checks it
    // with HitTest.
    return {object.boundsMin.sx + 1, object.boundsMin.sy + 1};
  }

  GeometryLogCapture log;
  CModel3D beam = LoadModelFixture("scene/beam.m3d");
  CModel3D lens = LoadModelFixture("scene/lens.m3d");
  CModel3D plot = LoadModelFixture("scene/plot.m3d");
  CObjectList list;
  CMesh* current = nullptr;
  // Declared last because it is built from `list` and `current`, and members are constructed in
  // declaration order.
  Workbench bench{list, current};
};

TEST_F(WorkbenchTest, RightArrowWithoutSelectionMovesEveryObject) {
  const std::vector<CVertex> before = References();
  bench.SetModifiers(false, false);
  // The arrow is carried out inside KeyDown, so no command is left for the caller. One press is 10
  // units.
  EXPECT_EQ(bench.KeyDown(WorkbenchKey::kRight), WorkbenchCommand::kNone);
  const std::vector<CVertex> after = References();
  for (size_t i = 0; i < before.size(); ++i)
    ExpectNear(after[i], before[i] + CVertex(10, 0, 0), 1e-9);
}

TEST_F(WorkbenchTest, ArrowMovesOnlyTheSelectedObject) {
  current = list.GetAt(1);
  const std::vector<CVertex> before = References();
  bench.KeyDown(WorkbenchKey::kUp);
  const std::vector<CVertex> after = References();
  // A tolerance of 0 demands that the unselected neighbours keep their exact coordinates; only the
  // moved object is allowed rounding.
  ExpectNear(after[0], before[0], 0.0);
  ExpectNear(after[1], before[1] + CVertex(0, -10, 0), 1e-9);
  ExpectNear(after[2], before[2], 0.0);
}

TEST_F(WorkbenchTest, CtrlUpTurnsTheSceneAboutXAroundTheBoundsCentre) {
  list.UpdateBounds();
  // The pivot is taken before the key press and used again afterwards, since the turn itself can
  // change the bounds and their centre.
  const CVertex middle = (list.boundsMin + list.boundsMax) * 0.5;
  const CVertex p = list.GetAt(2)->GetReferencePoint() - middle;
  bench.SetModifiers(false, true);
  bench.KeyDown(WorkbenchKey::kUp);
  // A turn by a = -10 degrees about x with the rows (0, c, s) and (0, -s, c) of the meshes' x
  // rotation: y' = y cos a + z sin a, z' = -y sin a + z cos a.
  const double a = -10.0 * std::numbers::pi / 180.0;
  // For an offset of y = 100, z = 0 this gives y' = 98.48 and z' = 17.36, with x unchanged.
  const CVertex expected(p.x, p.y * std::cos(a) + p.z * std::sin(a),
                         -p.y * std::sin(a) + p.z * std::cos(a));
  const CVertex got = list.GetAt(2)->GetReferencePoint() - middle;
  EXPECT_NEAR(got.x, expected.x, 1e-6);
  EXPECT_NEAR(got.y, expected.y, 1e-6);
  EXPECT_NEAR(got.z, expected.z, 1e-6);
}

// One key press and the command KeyDown should return for it. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits or underscores.
struct KeyCase {
  const char* name;
  WorkbenchKey key;
  bool shift;
  bool ctrl;
  WorkbenchCommand command;
};

// Joining the fixture with WithParamInterface gives each key case its own fresh scene and
// workbench.
class WorkbenchKeyCommandTest : public WorkbenchTest,
                                public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WorkbenchKeyCommandTest, KeyAsksForItsCommand) {
  bench.SetModifiers(GetParam().shift, GetParam().ctrl);
  EXPECT_EQ(bench.KeyDown(GetParam().key), GetParam().command);
}

// PlainI is the counterpart of CtrlI: the same letter without Ctrl asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, WorkbenchKeyCommandTest,
    ::testing::Values(
        KeyCase{"Delete", WorkbenchKey::kDelete, false, false, WorkbenchCommand::kCut},
        KeyCase{"CtrlD", WorkbenchKey::kD, false, true, WorkbenchCommand::kDeflate},
        KeyCase{"CtrlI", WorkbenchKey::kI, false, true, WorkbenchCommand::kInflate},
        KeyCase{"CtrlR", WorkbenchKey::kR, false, true, WorkbenchCommand::kReposition},
        KeyCase{"PlainI", WorkbenchKey::kI, false, false, WorkbenchCommand::kNone}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(WorkbenchTest, TabCyclesOnlyWithASelection) {
  bench.KeyDown(WorkbenchKey::kTab);
  EXPECT_EQ(current, nullptr);
  current = list.GetAt(0);
  bench.SetModifiers(true, false);
  bench.KeyDown(WorkbenchKey::kTab);
  EXPECT_EQ(current, list.GetAt(2)) << "Shift+Tab on the first object selects the last";
  // Modifiers stay in force until they are set again, so Shift has to be released here or the next
  // Tab would also go backwards.
  bench.SetModifiers(false, false);
  bench.KeyDown(WorkbenchKey::kTab);
  EXPECT_EQ(current, list.GetAt(0)) << "Tab after the last object selects the first";
}

TEST_F(WorkbenchTest, ThreeInflatesShowZoom1728AndNormalSizeRestoresScale) {
  current = list.GetAt(1);
  std::string text;
  // Each call multiplies the scale and returns the text for the new value, so the last text shows
  // 1.2 * 1.2 * 1.2 = 1.728.
  for (int i = 0; i < 3; ++i) text = bench.Zoom(Workbench::kInflateFactor);
  EXPECT_EQ(text, "Zoom: 1.728");
  EXPECT_NEAR(current->scale, 1.728, 1e-12);
  current = nullptr;
  // With nothing selected there is no single zoom to show, hence the empty text. NormalSize must
  // then bring each object back to 1, including the lens inflated above.
  EXPECT_EQ(bench.Zoom(Workbench::kDeflateFactor), "");
  bench.NormalSize();
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_NEAR(list.GetAt(i)->scale, 1.0, 1e-12);
}

TEST_F(WorkbenchTest, DragFromEmptySpaceMovesTheSceneByTheOffset) {
  const ScreenRect bounds = list.GetScreenBounds();
  // Beyond the bottom right corner of the whole scene, so no object can lie under it.
  const ScreenPoint empty{bounds.right + 20, bounds.bottom + 20};
  ASSERT_EQ(list.HitTest(empty), nullptr);
  // An object is selected beforehand so that the press on empty space can be seen to clear the
  // selection.
  current = list.GetAt(0);
  const std::vector<CVertex> before = References();
  ASSERT_TRUE(bench.LeftDown(empty, {0, 0}));
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(bench.dragRect, bounds);
  // The drag rectangle follows the pointer. The release at the same point must not add the offset
  // a second time: the objects end up 15 to the right, not 30.
  bench.DragTo({empty.x + 15, empty.y - 7});
  EXPECT_EQ(bench.dragRect.left, bounds.left + 15);
  bench.LeftUp({empty.x + 15, empty.y - 7}, {0, 0}, false);
  EXPECT_FALSE(bench.dragging);
  const std::vector<CVertex> after = References();
  for (size_t i = 0; i < before.size(); ++i)
    ExpectNear(after[i], before[i] + CVertex(15, -7, 0), 1e-9);
}

TEST_F(WorkbenchTest, PressOnAnObjectSelectsOnReleaseAndMovesNothing) {
  CMesh* lensObject = list.GetAt(1);
  const ScreenPoint on = Inside(*lensObject);
  ASSERT_EQ(list.HitTest(on), lensObject);
  const std::vector<CVertex> before = References();
  // False means that no drag has begun; the selection is made at the release.
  EXPECT_FALSE(bench.LeftDown(on, {0, 0}));
  // The second argument is the scroll offset, added to the pointer position: 30 further right and
  // down with a scroll of -30 is the pressed point again, so the lens is still hit.
  bench.LeftUp({on.x + 30, on.y + 30}, {-30, -30}, false);
  EXPECT_EQ(current, lensObject);
  const std::vector<CVertex> after = References();
  for (size_t i = 0; i < before.size(); ++i) ExpectNear(after[i], before[i], 0.0);
  bench.LeftDown(on, {0, 0});
  bench.LeftUp(on, {0, 0}, true);
  EXPECT_EQ(current, nullptr) << "Ctrl+click deselects";
}

TEST_F(WorkbenchTest, StatusTextsAreScrollAdjusted) {
  // Pointer plus scroll: (0, 5) with (100, 0) gives 100,5. The blanks on both sides belong to the
  // text.
  EXPECT_EQ(bench.PositionText({0, 5}, {100, 0}), " 100,5 ");
  const CMesh& lensObject = *list.GetAt(1);
  const ScreenPoint on = Inside(lensObject);
  EXPECT_EQ(bench.ObjectText({on.x - 100, on.y}, {100, 0}),
            lensObject.objectName + " " + lensObject.model->GetKeyString());
  EXPECT_EQ(bench.ObjectText({-5000, -5000}, {0, 0}), "");
}

TEST_F(WorkbenchTest, ScrollSizesAreATenthMoreThanTheScene) {
  list.UpdateBounds();
  // Integer arithmetic, so the order of multiplying and dividing matters. For a scene from 50 to
  // 950 the total is 50 + 110 * 900 / 100 = 1040, and the steps are 104 and 41.
  const int w = list.boundsMin.sx + 110 * (list.boundsMax.sx - list.boundsMin.sx) / 100;
  const int h = list.boundsMin.sy + 110 * (list.boundsMax.sy - list.boundsMin.sy) / 100;
  EXPECT_EQ(bench.ComputeScrollSizes(), (ScrollSizes{w, h, w / 10, h / 10, w / 25, h / 25}));
}

struct ScrollRangeCase {
  const char* name;
  ScreenRect picture;
  int viewportWidth;
  int viewportHeight;
  ScrollRanges expected;
};

// GoogleTest finds this through the argument's namespace and prints the case name on failure.
void PrintTo(const ScrollRangeCase& c, std::ostream* os) { *os << c.name; }

}  // namespace LUMAVERT_UNITY_ID
}  // namespace

// Stands outside the unnamed namespace because argument-dependent lookup searches the namespace of
// ScrollRanges itself, which is why the unnamed one is closed and opened again around it.
void PrintTo(const ScrollRanges& r, std::ostream* os) {
  *os << "horizontal " << r.horizontal << ", vertical " << r.vertical;
}

namespace {
namespace LUMAVERT_UNITY_ID {

class ScrollRangeTable : public ::testing::TestWithParam<ScrollRangeCase> {};

// A bar can move only where the picture is not seen whole from its start: the tenth the scroll
// size adds beyond the picture is no reason to scroll.
TEST_P(ScrollRangeTable, ABarMovesOnlyWhereThePictureIsNotSeenWhole) {
  const ScrollRangeCase& c = GetParam();
  // Where a bar moves, its range is the scroll size less the viewport. LeftOfTheViewAndWide: -50 +
  // 110 * 2050 / 100 = 2205, less 1000 gives 1205.
  EXPECT_EQ(ScrollRangesFor(ScrollSizesOf(c.picture), c.picture, c.viewportWidth, c.viewportHeight),
            c.expected);
}

// The cases sit on both sides of the limit: a right edge of 999 in a width of 1000 needs no bar,
// while 1000 gives 1100 - 1000 = 100. A tenth more than 2000000000 does not fit an int, so the
// total stops at the largest int. NothingDrawn has its edges reversed, the mark of an empty
// picture.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ScrollRangeTable,
    ::testing::Values(
        // Fitted into the client less 5 % on each side: the totals reach 104 % of the client.
        ScrollRangeCase{"FittedWithMargins", {50, 40, 950, 760}, 1000, 800, {0, 0}},
        ScrollRangeCase{"JustInside", {0, 0, 999, 799}, 1000, 800, {0, 0}},
        ScrollRangeCase{"OnePixelWider", {0, 0, 1000, 500}, 1000, 800, {100, 0}},
        ScrollRangeCase{"TallerOnly", {10, 10, 500, 1500}, 1000, 800, {0, 849}},
        ScrollRangeCase{"AboveTheView", {10, -20, 500, 300}, 1000, 800, {0, 0}},
        ScrollRangeCase{"LeftOfTheViewAndWide", {-50, 0, 2000, 300}, 1000, 800, {1205, 0}},
        ScrollRangeCase{"NothingDrawn", {999, 999, -999, -999}, 1000, 800, {0, 0}},
        ScrollRangeCase{"FarBeyondTheIntRange",
                        {0, 0, 2000000000, 10},
                        1000,
                        800,
                        {std::numeric_limits<int>::max() - 1000, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture reaching left of or above the bars' start cannot be scrolled to: the view fits it
// again after a change of the document put it there.
TEST(PictureOutOfReach, OnlyAPictureBeyondTheTopOrLeftEdge) {
  EXPECT_FALSE(PictureOutOfReach({50, 40, 950, 760}));
  // Too far right or down is still reachable with the bars, so only a negative left or top edge
  // counts, from -1 on.
  EXPECT_FALSE(PictureOutOfReach({0, 0, 5000, 5000}));
  EXPECT_TRUE(PictureOutOfReach({-1, 40, 950, 760}));
  EXPECT_TRUE(PictureOutOfReach({50, -300, 950, 760}));
  EXPECT_FALSE(PictureOutOfReach({999, 999, -999, -999}));
}

TEST_F(WorkbenchTest, FitToScreenFillsTheInsetRectangle) {
  // The client rectangle less 5 % on each side is (50, 40, 950, 760), centred at (500, 400).
  bench.FitToScreen(1000, 800);
  const ScreenRect r = list.GetScreenBounds();
  // Screen edges are whole pixels, so the centre may be off by up to one.
  EXPECT_NEAR((r.left + r.right) / 2.0, 500.0, 1.0);
  EXPECT_NEAR((r.top + r.bottom) / 2.0, 400.0, 1.0);
}

TEST_F(WorkbenchTest, PrintingFitsThePageAndGivesBackScaleAndPositions) {
  const std::vector<CVertex> before = References();
  list.UpdateBounds();
  const double width = list.boundsMax.x - list.boundsMin.x;
  const double height = list.boundsMax.y - list.boundsMin.y;
  bench.BeginPrinting(4000, 3000);
  // The smaller ratio decides, so both directions fit the page. A scene of 800 by 300 gives ratios
  // 5 and 10, hence a scale of 4.75.
  EXPECT_DOUBLE_EQ(bench.drawingScale, 0.95 * std::min(4000 / width, 3000 / height));
  const CVertex shift = bench.CentreForPrint(4000, 3000);
  // The shift returned by the centring has to be handed back here, as it is what returns the
  // objects to their places.
  bench.RestoreAfterPrint(shift);
  bench.EndPrinting();
  EXPECT_EQ(bench.drawingScale, 1.0);
  EXPECT_TRUE(bench.recomputeAll);
  const std::vector<CVertex> after = References();
  for (size_t i = 0; i < before.size(); ++i) ExpectNear(after[i], before[i], 1e-9);
}

TEST_F(WorkbenchTest, RightDoubleClickSelectsTheObjectAndCountsItsKey) {
  // A second object of the lens model, placed after index 2 and so at index 3, gives two objects
  // with the same key.
  list.InsertNewObject(&lens, list.GetAt(2), false, 50);
  CMesh* second = list.GetAt(3);
  // Off to the side, where no other object covers it.
  second->Translate(CVertex(500, 0, 0));
  second->flags |= MeshFlag::Ortho;
  // Refreshes the screen rectangles after the move, before Inside reads the new one.
  list.GetScreenBounds();
  ASSERT_EQ(second->GetModel().GetKey(), list.GetAt(1)->GetModel().GetKey());
  EXPECT_EQ(bench.RightDoubleClick(Inside(*second), {0, 0}), second);
  EXPECT_EQ(current, second);
  // Counts from 1 among objects with the same key in list order: the added lens is the second,
  // while the first lens and the beam are each the first of theirs.
  EXPECT_EQ(bench.KeyOccurrence(*second), 2);
  EXPECT_EQ(bench.KeyOccurrence(*list.GetAt(1)), 1);
  EXPECT_EQ(bench.KeyOccurrence(*list.GetAt(0)), 1);
  EXPECT_EQ(bench.SelectionText(), second->objectName);
  // A double click on empty space leaves no object selected.
  const ScreenRect bounds = list.GetScreenBounds();
  EXPECT_EQ(bench.RightDoubleClick({bounds.right + 5, bounds.bottom + 5}, {0, 0}), nullptr);
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(bench.SelectionText(), "No object selected");
}

struct ToolTipCase {
  const char* name;
  int id;
  std::string expected;
};

class WorkbenchToolTip : public ::testing::TestWithParam<ToolTipCase> {};

TEST_P(WorkbenchToolTip, NamesTheCommand) {
  // Two models make exactly two button ids valid: the id less kIdFirstModelButton picks the model.
  // The second name has 100 letters so that the cut to 79 shows.
  std::vector<CModel3D> models(2);
  models[0].SetName("Beam");
  models[1].SetName(std::string(100, 'L'));
  EXPECT_EQ(Workbench::ToolTipText(GetParam().id, models), GetParam().expected);
}

// Ids past the loaded models, up to the last button, give an empty text instead of reading beyond
// the vector.
INSTANTIATE_TEST_SUITE_P(
    Ids, WorkbenchToolTip,
    ::testing::Values(ToolTipCase{"TraceRays", kIdTraceRays, "Trace rays"},
                      ToolTipCase{"FirstModelButton", kIdFirstModelButton, "Beam"},
                      ToolTipCase{"LongNameCutTo79", kIdFirstModelButton + 1, std::string(79, 'L')},
                      ToolTipCase{"ButtonPastTheLibrary", kIdFirstModelButton + 2, ""},
                      ToolTipCase{"LastButtonPastTheLibrary", kIdLastModelButton, ""},
                      ToolTipCase{"OtherCommand", kIdReposition, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
