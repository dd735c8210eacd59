/*
 * Checks how objects are reordered in a scene's list and how a row of that list is chosen. A table
 * of cases calls ShiftObject directly and compares both the returned row and the resulting order
 * of names. The later tests go through ChooseObjectState, which also remembers the chosen object
 * and whether the order changed. Each test builds its own ThreeObjects, so a move in one cannot
 * reach another.
 */
#include "frontend/document/core/choose_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;

// Three objects A, B and C.
class ThreeObjects {
 public:
  ThreeObjects() {
    objects.maxObjects = 30;
    model_ = LoadModelFixture("document/plot.m3d");
    CMesh* last = nullptr;
    for (const char* name : {"A", "B", "C"}) {
      // Each insertion is given the object made before it, null for the first; the cases rely on
      // the resulting order ABC.
      last = objects.InsertNewObject(&model_, last, false, 100);
      last->objectName = name;
    }
  }

  // Joins the names in list order, so swapping the first two rows reads as "BAC".
  std::string Order() const {
    std::string order;
    for (int i = 0; i < objects.GetCount(); ++i) order += objects.GetAt(i)->objectName;
    return order;
  }

  CObjectList objects;

 private:
  CModel3D model_;
};

// A direction of 1 moves the row down and -1 up. fixedCount is the number of leading rows that
// must stay in place. result is the row's new index, or -1 when the move is refused and the order
// stays as it was.
struct ShiftCase {
  const char* name;
  int index;
  int direction;
  int fixedCount;
  int result;
  const char* order;
};

// GoogleTest finds this by name and prints the case's name in its messages instead of the struct's
// raw bytes.
void PrintTo(const ShiftCase& c, std::ostream* out) { *out << c.name; }

class Shift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(Shift, MovesOrRefuses) {
  ThreeObjects scene;
  EXPECT_EQ(
      ShiftObject(scene.objects, GetParam().index, GetParam().direction, GetParam().fixedCount),
      GetParam().result);
  EXPECT_EQ(scene.Order(), GetParam().order);
}

// Row 3 is refused although 3 - 1 = 2 would be a valid target, because the starting row must exist
// too. With one fixed row, row 1 may not move up to 0 but may move down to 2, which gives ACB.
INSTANTIATE_TEST_SUITE_P(Table, Shift,
                         ::testing::Values(ShiftCase{"LastRowDown", 2, 1, 0, -1, "ABC"},
                                           ShiftCase{"FirstRowUp", 0, -1, 0, -1, "ABC"},
                                           ShiftCase{"MiddleDown", 1, 1, 0, 2, "ACB"},
                                           ShiftCase{"MiddleUp", 1, -1, 0, 0, "BAC"},
                                           ShiftCase{"NoSelection", -1, 1, 0, -1, "ABC"},
                                           ShiftCase{"NoObject", 3, -1, 0, -1, "ABC"},
                                           ShiftCase{"FixedFirstDown", 0, 1, 1, -1, "ABC"},
                                           ShiftCase{"SecondUpIntoTheFixed", 1, -1, 1, -1, "ABC"},
                                           ShiftCase{"SecondDownPastTheFixed", 1, 1, 1, 2, "ACB"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseObject, AMoveThenCloseStillReportsTheOrderChanged) {
  ThreeObjects scene;
  ChooseObjectState state;
  EXPECT_EQ(state.WindowTitle(), "ChooseObject");
  // Row 2 is the last, so this move is refused and must leave orderChanged false. Moving row 0
  // down then swaps A and B, and chosenObject follows A to row 1.
  EXPECT_EQ(state.Shift(scene.objects, 2, 1), -1);
  EXPECT_FALSE(state.orderChanged);
  EXPECT_EQ(state.Shift(scene.objects, 0, 1), 1);
  EXPECT_TRUE(state.orderChanged);
  EXPECT_EQ(state.chosenObject, scene.objects.GetAt(1));
  // Closed without OK: nothing chosen by name, the move stands.
  EXPECT_EQ(state.chosenName, "");
  EXPECT_EQ(scene.Order(), "BAC");
}

TEST(ChooseObject, OkPicksTheSelectedRowOnly) {
  ThreeObjects scene;
  ChooseObjectState state;
  // No row selected: nothing chosen, and the dialog is told what to say instead of closing.
  EXPECT_EQ(state.Choose(scene.objects, -1),
            "No object is selected. Click the object in the list, then OK (Close chooses none).");
  EXPECT_EQ(state.chosenName, "");
  // A row past the end gets the same message as no selection; an empty return means the choice was
  // accepted.
  EXPECT_EQ(state.Choose(scene.objects, 7), state.Choose(scene.objects, -1));
  EXPECT_EQ(state.Choose(scene.objects, 2), "");
  EXPECT_EQ(state.chosenName, "C");
  CObjectList none;
  ChooseObjectState empty;
  EXPECT_EQ(empty.Choose(none, -1), "") << "an empty list closes";
  EXPECT_EQ(empty.chosenName, "");
  const auto rows = ChooseObjectState::Rows(scene.objects);
  ASSERT_EQ(rows.size(), 3u);
  // The last column is the row's index counted from 0, so C shows 2, whereas the model rows count
  // from 1.
  EXPECT_EQ(rows[0], (std::array<std::string, 3>{"A", "Plot", "0"}));
  EXPECT_EQ(rows[2][2], "2");
}

TEST(ChooseModel, ModelsAreNumberedFromOne) {
  std::vector<CModel3D> models = {LoadModelFixture("document/beam.m3d"),
                                  LoadModelFixture("document/lens.m3d")};
  const auto rows = ChooseModelRows(models);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::array<std::string, 3>{"Beam", "Gaussian beam", "1"}));
  EXPECT_EQ(rows[1][2], "2");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
