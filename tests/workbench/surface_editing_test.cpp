// Editing the system view's surfaces without the widget, on the shipped surface models and the
// plano-convex system: key steps and their ranges, Tab, the arrow keys, new surfaces placed
// between their neighbours, the one destination, cut, the axes that cannot be edited, picking and
// dragging with the mouse, and the surface panel's tooltips.
#include "frontend/workbench/core/surface_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/core/model3d.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/model_test_support.h"
#include "tests/support/system_scene.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::GeometryLogCapture;
using testing::MessageBoxCapture;

// --- Key steps -----------------------------------------------------------------------------------

struct StepCase {
  // The name becomes part of the test's name, so it must be unique in its list and hold only
  // letters and digits.
  const char* name;
  // A small letter steps down and a capital steps up.
  char key;
  double value;
  double expected;
};

class StepParameterTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepParameterTest, GivesTheNewValueWithinItsRange) {
  const StepCase& c = GetParam();
  // Both steps are 10 here, the one for lengths and the one for angles, so each expected value is
  // the old one plus or minus 10, brought back into its range.
  EXPECT_DOUBLE_EQ(StepParameterValue(c.key, c.value, 10.0, 10.0), c.expected);
}

// THETA stays within 0 to 180: 0 - 10 = -10 becomes 10, 5 - 10 = -5 becomes 5, and 175 + 10 = 185
// becomes 5. PHI goes round at 360: 0 - 10 gives 350, and 355 + 10 gives 5. Coordinates have no
// limits, so 5 - 10 is simply -5.
INSTANTIATE_TEST_SUITE_P(
    Keys, StepParameterTest,
    ::testing::Values(StepCase{"VcxDown", 'x', 0, -10}, StepCase{"VcxUp", 'X', 0, 10},
                      StepCase{"VcyDown", 'y', 5, -5}, StepCase{"VczUp", 'Z', 110, 120},
                      StepCase{"ThetaDownFromZero", 't', 0, 10},
                      StepCase{"ThetaDownFromFive", 't', 5, 5},
                      StepCase{"ThetaUpPast180", 'T', 175, 5}, StepCase{"ThetaUp", 'T', 30, 40},
                      StepCase{"PhiDownFromZero", 'f', 0, 350},
                      StepCase{"PhiUpPast360", 'F', 355, 5}, StepCase{"PhiDown", 'f', 90, 80}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(SteppedParameterTest, NamesTheParameterOfEachKeyAndNoneForOthers) {
  const std::vector<std::pair<char, std::string>> cases = {
      {'x', "VCX"}, {'X', "VCX"},   {'y', "VCY"},   {'Y', "VCY"}, {'z', "VCZ"},
      {'Z', "VCZ"}, {'t', "THETA"}, {'T', "THETA"}, {'f', "PHI"}, {'F', "PHI"}};
  // A missing name counts as empty text, so the failure message shows the key and does not stop at
  // an empty optional.
  for (const auto& [key, name] : cases) EXPECT_EQ(SteppedParameter(key).value_or(""), name) << key;
  // Other keys give no name at all, including the tab character.
  for (char key : {'u', 'a', 'm', '\t'}) EXPECT_FALSE(SteppedParameter(key).has_value()) << key;
}

struct TabCase {
  const char* name;
  // An index of -1 means that nothing is selected.
  int current;
  bool backwards;
  int expected;
};

class TabTargetTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabTargetTest, SelectsTheNeighbourWrapping) {
  const TabCase& c = GetParam();
  // There are four objects: the axes at index 0 and three surfaces, so the last index is 3.
  EXPECT_EQ(TabTarget(c.current, 4, c.backwards), c.expected);
}

// Without a selection, going forward starts at 1 and passes over the axes, while going backwards
// starts at the last surface. Once something is selected the axes take part: 3 goes on to 0, and 0
// goes back to 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabTargetTest,
    ::testing::Values(TabCase{"NoneForward", -1, false, 1}, TabCase{"NoneBackward", -1, true, 3},
                      TabCase{"Forward", 1, false, 2}, TabCase{"LastWrapsToAxes", 3, false, 0},
                      TabCase{"AxesBackWrapsToLast", 0, true, 3}, TabCase{"Backward", 2, true, 1}),
    [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

struct ArrowCase {
  const char* name;
  ArrowKey key;
  bool ctrl;
  bool shift;
  bool zySection;
  // For a move, x, y and z are distances on the screen. For a turn they are angles about those
  // axes.
  PictureStep expected;
};

class ArrowStepTest : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowStepTest, MovesOrTurns) {
  const ArrowCase& c = GetParam();
  // The step is 7 for moves and 3 for turns, so a result that used the wrong one would show.
  const PictureStep step = ArrowStep(c.key, c.ctrl, c.shift, c.zySection, 7.0, 3.0);
  EXPECT_EQ(step.turn, c.expected.turn);
  EXPECT_DOUBLE_EQ(step.x, c.expected.x);
  EXPECT_DOUBLE_EQ(step.y, c.expected.y);
  EXPECT_DOUBLE_EQ(step.z, c.expected.z);
}

// Up gives -7 because y grows downwards on the screen. Shift alone changes nothing. Ctrl turns the
// picture, and Shift with it changes the axis of Up and Down from x to z. In the section view Ctrl
// is ignored and the key moves the picture.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArrowStepTest,
    ::testing::Values(
        ArrowCase{"LeftMoves", ArrowKey::kLeft, false, false, false, {false, -7, 0, 0}},
        ArrowCase{"RightMoves", ArrowKey::kRight, false, false, false, {false, 7, 0, 0}},
        ArrowCase{"UpMoves", ArrowKey::kUp, false, true, false, {false, 0, -7, 0}},
        ArrowCase{"DownMoves", ArrowKey::kDown, false, false, false, {false, 0, 7, 0}},
        ArrowCase{"CtrlLeftTurnsAboutY", ArrowKey::kLeft, true, false, false, {true, 0, 3, 0}},
        ArrowCase{"CtrlRightTurnsAboutY", ArrowKey::kRight, true, false, false, {true, 0, -3, 0}},
        ArrowCase{"CtrlUpTurnsAboutX", ArrowKey::kUp, true, false, false, {true, -3, 0, 0}},
        ArrowCase{"CtrlShiftUpTurnsAboutZ", ArrowKey::kUp, true, true, false, {true, 0, 0, -3}},
        ArrowCase{"CtrlShiftDownTurnsAboutZ", ArrowKey::kDown, true, true, false, {true, 0, 0, 3}},
        ArrowCase{"CtrlInSectionMoves", ArrowKey::kDown, true, false, true, {false, 0, 7, 0}}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST(SurfaceToolTipTest, NamesTheButtonsModelAndTheRayTracer) {
  GeoSystemSync sync;
  ASSERT_TRUE(sync.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
  CModelLibrary& library = sync.library;
  // Button 0 stands for model 1: model 0 is the axes.
  EXPECT_EQ(SurfaceToolTipText(kIdFirstSurfaceButton, library), library.GetModel(1)->GetName());
  // With N models the buttons stand for models 1 to N - 1, so the last offset is N - 2. For N = 5
  // the offsets 0 to 3 have a name, and offset 4 gives an empty text.
  EXPECT_EQ(SurfaceToolTipText(kIdFirstSurfaceButton + library.GetSize() - 2, library),
            library.GetModel(library.GetSize() - 1)->GetName());
  EXPECT_EQ(SurfaceToolTipText(kIdFirstSurfaceButton + library.GetSize() - 1, library), "");
  EXPECT_EQ(SurfaceToolTipText(kIdTraceRays, library), "Trace rays");
}

// --- On the plano-convex system ------------------------------------------------------------------

double Value(const CMesh* object, const char* name) {
  return object->GetModel().GetParameterDouble(name);
}

// The system has four objects in a fixed order, and the tests use the indices directly: 0 the
// axes, 1 and 2 the faces of the lens, 3 the destination.
class SurfaceEditingTest : public ::testing::Test {
 protected:
  // The steps depend on each other. The scene supplies the system object, the library must be
  // loaded before the surfaces are read from that object, and Reposition then places the surfaces
  // for the display.
  SurfaceEditingTest() {
    scene.Place(lumavert::testing::PlanoConvexSystem());
    geop = scene.Objects().GetAt(0);
    // A constructor cannot use a fatal assertion, because ASSERT macros return a value-less result
    // from the function, so a failure here is only recorded.
    EXPECT_TRUE(sync.LoadLibrary(lumavert::testing::SurfaceModelDirectory()));
    sync.SetGeoSysObject(geop);
    display.Reposition();
  }

  CMesh* At(int index) { return sync.objects.GetAt(index); }
  std::string KeyAt(int index) { return At(index)->GetModel().GetKey(); }
  // Only the parameters change here. The drawn surface keeps its place until the next Reposition.
  void Turn(int index, const char* theta, const char* phi) {
    At(index)->GetModel().SetParameter("THETA", theta);
    At(index)->GetModel().SetParameter("PHI", phi);
  }
  int SurfaceButtonOf(const std::string& model) {
    for (int i = 1; i < sync.library.GetSize(); ++i) {
      // The first button belongs to model 1, so model i has the button i - 1 places after it. The
      // loop leaves out model 0, the axes, which has no button.
      if (sync.library.GetModel(i)->GetName() == model) return kIdFirstSurfaceButton + i - 1;
    }
    ADD_FAILURE() << model;
    return 0;
  }
  // The middle of the object's screen rectangle.
  ScreenPoint Centre(const CMesh* object) {
    // The rectangle is of use only after ProjectMesh has run on the object.
    const ScreenRect r = object->GetScreenRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // The order matters: the display refers to the objects of sync, and editing refers to both, so
  // each is declared after what it uses and destroyed before it.
  lumavert::testing::Scene scene;
  CMesh* geop = nullptr;
  GeoSystemSync sync;
  GeoSystemDisplay display{sync.objects};
  SurfaceEditing editing{sync, display};
  MessageBoxCapture boxes;
};

TEST_F(SurfaceEditingTest, ANewGlassGoesBeforeTheDestinationMidwayAndTurnedLikeThePrevious) {
  ASSERT_EQ(sync.objects.GetCount(), 4);
  // The last lens face gets angles of its own, so that the new surface can be seen to take them
  // over.
  Turn(2, "5", "30");
  const double before = Value(At(2), "VCZ");
  const double after = Value(At(3), "VCZ");
  // Nothing is selected, so the new surface goes in front of the destination. It has a neighbour
  // on each side, so the step of 10 plays no part in its place.
  CMesh* glass = editing.BuildNewSurface("Glass", 10.0);
  ASSERT_NE(glass, nullptr);
  ASSERT_EQ(sync.objects.GetCount(), 5);
  EXPECT_EQ(sync.objects.IndexOf(glass), 3);
  EXPECT_EQ(KeyAt(4), "Destination");
  EXPECT_DOUBLE_EQ(Value(glass, "VCZ"), (before + after) / 2);
  EXPECT_DOUBLE_EQ(Value(glass, "VCX"), 0);
  EXPECT_DOUBLE_EQ(Value(glass, "THETA"), 5);
  EXPECT_DOUBLE_EQ(Value(glass, "PHI"), 30);
  EXPECT_EQ(display.Selected(), glass);
  EXPECT_TRUE(sync.modified);
}

TEST_F(SurfaceEditingTest, ANewSurfaceGoesBehindTheSelectedOne) {
  display.selection = At(1)->objectName;
  CMesh* aperture = editing.BuildNewSurface("Aperture", 10.0);
  ASSERT_NE(aperture, nullptr);
  EXPECT_EQ(sync.objects.IndexOf(aperture), 2);
  // After the insertion the former surface 2 stands at index 3, so the two neighbours are read at
  // 1 and 3.
  EXPECT_DOUBLE_EQ(Value(aperture, "VCZ"), (Value(At(1), "VCZ") + Value(At(3), "VCZ")) / 2);
}

TEST_F(SurfaceEditingTest, TheFirstSurfaceStartsFromTheOrigin) {
  // The axes stand at index 0 and count as the origin, so the new surface lies at half the z of
  // the one after it, now at index 2.
  display.selection = At(0)->objectName;
  CMesh* glass = editing.BuildNewSurface("Glass", 10.0);
  ASSERT_NE(glass, nullptr);
  ASSERT_EQ(sync.objects.IndexOf(glass), 1);
  EXPECT_DOUBLE_EQ(Value(glass, "VCZ"), Value(At(2), "VCZ") / 2);
}

// Halfway to a point two steps beyond the last surface.
TEST_F(SurfaceEditingTest, ASurfaceWithoutANextOneGoesOneStepFurther) {
  sync.objects.RemoveAt(3);
  const double last = Value(At(2), "VCZ");
  CMesh* mirror = editing.BuildNewSurface("Mirror", 7.5);
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(sync.objects.IndexOf(mirror), 3);
  // The missing neighbour is taken to be at last + 2 * 7.5, and half the way there is last + 7.5.
  EXPECT_DOUBLE_EQ(Value(mirror, "VCZ"), last + 7.5);
}

TEST_F(SurfaceEditingTest, ASecondDestinationIsRefusedWithItsWarning) {
  GeometryLogCapture log;
  EXPECT_EQ(editing.BuildNewSurface("Destination", 10.0), nullptr);
  EXPECT_EQ(sync.objects.GetCount(), 4);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back().level, kLogWarning);
  EXPECT_EQ(log.lines.back().text, "Only one Destination plane is allowed !");
  EXPECT_TRUE(boxes.texts.empty()) << "building from a file or the clipboard asks no one";
  // The panel's button builds nothing either, and says why in a box as well as in the log.
  log.lines.clear();
  EXPECT_EQ(editing.SurfaceButton(SurfaceButtonOf("Destination"), 10.0), nullptr);
  EXPECT_EQ(sync.objects.GetCount(), 4);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Only one Destination plane is allowed !"});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines.back().level, kLogWarning);
  EXPECT_EQ(log.lines.back().text, "Only one Destination plane is allowed !");
  EXPECT_TRUE(editing.IsSurfaceButtonChecked(SurfaceButtonOf("Destination")));
}

TEST_F(SurfaceEditingTest, AMissingDestinationIsAppendedLast) {
  sync.objects.RemoveAt(3);
  // The selection would send another kind of surface to index 2. The destination ignores it and
  // goes to the end, index 3 after the three objects left.
  display.selection = At(1)->objectName;
  CMesh* destination = editing.SurfaceButton(SurfaceButtonOf("Destination"), 10.0);
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(sync.objects.IndexOf(destination), 3);
}

TEST_F(SurfaceEditingTest, UnknownNamesAndTheAxesBuildNothing) {
  for (const char* name : {"", "Coordinates", "Lens"}) {
    EXPECT_EQ(editing.BuildNewSurface(name, 10.0), nullptr) << name;
  }
  EXPECT_EQ(sync.objects.GetCount(), 4);
}

TEST_F(SurfaceEditingTest, CutRemovesTheSelectedSurfaceButNeverTheAxes) {
  display.selection = At(0)->objectName;
  EXPECT_FALSE(editing.CanCut());
  EXPECT_FALSE(editing.CutSelected());
  display.selection = "";
  EXPECT_FALSE(editing.CanCut());
  // The name is copied, because the object that holds it is gone after the cut.
  const std::string name = At(2)->objectName;
  display.selection = name;
  // The flag is cleared first, so that its later value can come only from the cut.
  sync.modified = false;
  EXPECT_TRUE(editing.CutSelected());
  EXPECT_EQ(sync.objects.GetCount(), 3);
  EXPECT_EQ(sync.objects.FindMesh(name), nullptr);
  // The display finds its selection by name, and no object with this name is left.
  EXPECT_EQ(display.Selected(), nullptr);
  EXPECT_TRUE(sync.modified);
}

TEST_F(SurfaceEditingTest, KeysStepTheSelectedSurfacesParameters) {
  display.selection = At(1)->objectName;
  // THETA starts at 0, and a step down to -10 is turned into 10. The result is the text of the
  // changed parameter, a name and a value with a colon between them.
  EXPECT_EQ(editing.StepSelected('t', 10.0, 10.0).value_or(""), "THETA:10");
  EXPECT_EQ(At(1)->GetModel().GetParameterString("THETA"), "10");
  EXPECT_EQ(editing.StepSelected('f', 10.0, 10.0).value_or(""), "PHI:350");
  const double z = Value(At(1), "VCZ");
  // The second argument is the step for lengths and the third the one for angles, so z grows by
  // 2.5 and not by 10.
  EXPECT_TRUE(editing.StepSelected('Z', 2.5, 10.0).has_value());
  EXPECT_DOUBLE_EQ(Value(At(1), "VCZ"), z + 2.5);
  EXPECT_TRUE(sync.modified);
  // Nothing for a key that steps nothing, a model without the parameter, or no selection.
  EXPECT_FALSE(editing.StepSelected('q', 10.0, 10.0).has_value());
  display.selection = At(0)->objectName;
  EXPECT_FALSE(editing.StepSelected('x', 10.0, 10.0).has_value());
  display.selection = "";
  EXPECT_FALSE(editing.StepSelected('x', 10.0, 10.0).has_value());
}

TEST_F(SurfaceEditingTest, TabWithoutSelectionStartsAtTheFirstSurface) {
  editing.CycleSelection(false);
  EXPECT_EQ(display.Selected(), At(1));
  display.selection = "";
  editing.CycleSelection(true);
  EXPECT_EQ(display.Selected(), At(3));
}

TEST_F(SurfaceEditingTest, TheAxesAreNotEditable) {
  GeometryLogCapture log;
  EXPECT_FALSE(SurfaceEditing::MayEdit(*At(0)));
  // The refusal itself writes the warning. The permitted surface is asked about after the log is
  // checked, so the one line belongs to the axes.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, kLogWarning);
  EXPECT_EQ(log.lines[0].text, "GEOP-View: Axes are not editable.");
  EXPECT_TRUE(SurfaceEditing::MayEdit(*At(1)));
}

TEST_F(SurfaceEditingTest, AMovedSurfaceReturnsAtTheNextRepositionAWholeDrawingMoveStays) {
  display.selection = At(2)->objectName;
  const CVertex home = At(2)->GetReferencePoint();
  // With a surface selected only its drawn mesh moves and its parameters stay as they are.
  // Reposition places it from the parameters again, so the 30 is lost.
  editing.MoveSelection(30, 0, 0);
  testing::ExpectNear(At(2)->GetReferencePoint(), home + CVertex(30, 0, 0));
  display.Reposition();
  testing::ExpectNear(At(2)->GetReferencePoint(), home, 1e-6);

  display.selection = "";
  // With no selection the move applies to the whole drawing, and the display keeps it through
  // Reposition.
  editing.MoveSelection(0, 40, 0);
  display.Reposition();
  testing::ExpectNear(At(2)->GetReferencePoint(), home + CVertex(0, 40, 0), 1e-6);
}

TEST_F(SurfaceEditingTest, ClicksPickDeselectAndDragTheWholeDrawing) {
  // Picking works on the screen rectangles, which are made by this projection.
  for (int i = 0; i < sync.objects.GetCount(); ++i) ProjectMesh(*At(i), 1.0);
  const ScreenPoint scroll{5, 0};
  const ScreenPoint centre = Centre(At(1));
  // The handlers add the scroll position to the client point to get the point in the drawing. A
  // centre at x = 100 with a scroll of 5 is therefore clicked at 95.
  const ScreenPoint client{centre.x - scroll.x, centre.y - scroll.y};
  // LeftDown returns true only when a drag begins. On a surface it returns false, and the release
  // then selects it.
  EXPECT_FALSE(editing.LeftDown(client, scroll));
  editing.LeftUp(client, scroll, false);
  EXPECT_EQ(display.Selected(), At(1));
  EXPECT_EQ(editing.ObjectText(client, scroll), At(1)->objectName);
  // With the last argument true, the release on the selected surface clears the selection. A right
  // press, below, selects without waiting for a release.
  editing.LeftUp(client, scroll, true);
  EXPECT_EQ(display.Selected(), nullptr);
  editing.RightDown(client, scroll);
  EXPECT_EQ(display.Selected(), At(1));

  // A press far from every surface starts a drag that moves everything, the axes too.
  const ScreenRect bounds = sync.objects.GetScreenBounds();
  // The point lies 50 beyond the right and lower edges of all the objects together, so it cannot
  // hit one.
  const ScreenPoint empty{bounds.right + 50, bounds.bottom + 50};
  EXPECT_EQ(editing.ObjectText(empty, {0, 0}), kSurfaceKeysHint);
  ASSERT_TRUE(editing.LeftDown(empty, {0, 0}));
  EXPECT_EQ(display.Selected(), nullptr);
  EXPECT_EQ(editing.dragOutline, bounds);
  const CVertex axes = At(0)->GetReferencePoint();
  editing.DragTo({empty.x + 10, empty.y + 4});
  // The outline follows the total distance from the press, 20 in x. Adding both distances to it
  // would give 10 + 20 = 30.
  editing.DragTo({empty.x + 20, empty.y + 8});
  EXPECT_EQ(editing.dragOutline.left, bounds.left + 20);
  editing.LeftUp({empty.x + 20, empty.y + 8}, {0, 0}, false);
  EXPECT_FALSE(editing.dragging);
  // The drawing moves by the whole drag, 20 and 8, at the release. The press cleared the
  // selection, so the axes move along with the rest.
  testing::ExpectNear(At(0)->GetReferencePoint(), axes + CVertex(20, 8, 0));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
