/*
 * Drives a parameter grid over models parsed from text and checks both what the grid shows and
 * what reaches the model. An edit runs in pairs: BeginEdit fills a ParamGridEditor, then EndEdit
 * or EndComboEdit commits the text, and the tests read the result back from the model. One fixture
 * shows the model's own lines; the other puts $-lines in front of them, so model row numbers shift
 * by the number of $-lines. The tables vary units, coupled parameters, labels, editor kinds and
 * drag targets, and the Tab tests chain several edits through TabWalk.
 */
#include "frontend/scene/core/param_grid_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/base/core/number_text.h"
#include "frontend/scene/core/model3d.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;
using testing::LogCapture;
using testing::MessageBoxCapture;
using testing::ParseModelText;

// A plot window and a mesh: lengths, the coupled parameters, a label, a string and a choice.
const char* kWindowModel =
    "mm Window \"Plot window\"\n"
    "lk PLOT,WIND\n"
    "lc \"Plot window,Window\"\n"
    "leng Xmin -0.025\nleng Xmax 0.025\nleng Ymin -0.025\nleng Ymax 0.025\n"
    "int NMAX 128\nint NMAY 128\nleng LMAX 1.28\nleng LMAY 1.28\n"
    "leng FL 1.5\ndouble NA 0.25\nstring TITLE intensity\nfile NAME BEAM\n"
    "enum KIND Gauss,Flat G,F\nenum ONE Only O\n"
    "roc FL\n"
    "dgrp 1 MAIN\n"
    "dlin X \"Xmin,Xmax\" Xmin Xmax\n"
    "dlin Y \"Ymin,Ymax\" Ymin Ymax\n"
    "dlin N \"NMAX,NMAY\" NMAX NMAY\n"
    "dlin L \"LMAX,LMAY\" LMAX LMAY\n"
    "dlin F \"Focal length\" FL\n"
    "dlin A \"Aperture, kind, one\" NA KIND ONE\n"
    "dlin T \"Title, file\" TITLE NAME\n";

// Chosen for round results: 1 mm is 2000 wavelengths, so the model's FL of 1.5 mm is 3000.
constexpr double kWavelength = 0.0005;  // millimetres

// Gives each test a fresh model and grid. SetModel already builds the rows, so Fill is called just
// in tests that change the model behind the grid's back.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = ParseModelText(kWindowModel);
    model.wavelength = kWavelength;
    grid.SetModel(&model, kWavelength, nullptr);
  }

  // Gives -1 for an unknown key. Some tests index Rows() with the result directly, so the key must
  // be one of the dlin keys in kWindowModel.
  int RowOf(const std::string& lineKey) const {
    for (int i = 0; i < grid.GetRowCount(); ++i) {
      if (grid.Rows()[static_cast<size_t>(i)].lineKey == lineKey) return i;
    }
    return -1;
  }

  // Opens the cell, types `text` over it and commits.
  void Type(const std::string& lineKey, int column, const std::string& text) {
    // BeginEdit returns 2 for an editor in a model row and 1 in a $-line row. A failed ASSERT
    // leaves just this helper, and the calling test runs on. The result of EndEdit is dropped, so
    // tests of refused text must look at the model or the message boxes.
    ParamGridEditor editor;
    ASSERT_EQ(grid.BeginEdit(RowOf(lineKey), column, false, editor), 2) << lineKey;
    ASSERT_EQ(editor.kind, ParamGridEditor::kEditBox);
    grid.EndEdit(text);
  }

  std::string Shown(const std::string& lineKey, int column) const {
    return grid.DisplayText(RowOf(lineKey), column);
  }

  // Declared before the grid, which is given its address, so that the grid is destroyed first.
  CModel3D model;
  ParamGridModel grid;
};

// The nine rows are the two keys of the lk line plus seven dlin lines. The lc text is split at its
// comma, one prompt for each key. Line X holds two lengths and has both bits set; line A holds a
// real and two choices and has none.
TEST_F(GridTest, RowsAreTheKeyLinesThenEveryLineOfTheActiveGroups) {
  ASSERT_EQ(grid.GetRowCount(), 9);
  const ParamGridRow& key = grid.Rows()[0];
  EXPECT_EQ(key.cells[0], "Plot window");
  EXPECT_EQ(key.cells[1], "PLOT");
  EXPECT_TRUE(key.IsReadOnly());
  EXPECT_EQ(grid.Rows()[1].cells[1], "WIND");
  EXPECT_EQ(grid.Rows()[1].cells[0], "Window");
  EXPECT_EQ(grid.Rows()[2].cells[0], "Xmin,Xmax");
  EXPECT_EQ(grid.Rows()[2].bits, 0b11);
  EXPECT_EQ(grid.Rows()[RowOf("A")].bits, 0);
  EXPECT_EQ(grid.unitChoiceHidden, 0);
  ParamGridEditor editor;
  // A key row refuses the edit in two ways that callers can test: the result is 0 and the editor
  // kind is kNone.
  EXPECT_EQ(grid.BeginEdit(0, 1, false, editor), 0);
  EXPECT_EQ(editor.kind, ParamGridEditor::kNone);
}

// What the stored FL of 1.5 mm looks like in one display unit.
struct LengthShown {
  const char* name;
  const char* unit;
  const char* shown;
};

// GoogleTest finds this by overload and prints the case name; without it a failing case would be
// shown as raw bytes of the struct.
void PrintTo(const LengthShown& c, std::ostream* out) { *out << c.name; }

class LengthDisplay : public GridTest, public ::testing::WithParamInterface<LengthShown> {};

// SetUnit changes the texts without refilling by hand, and it also writes the unit back into the
// model.
TEST_P(LengthDisplay, ALengthOf1_5mmInTheDisplayUnit) {
  grid.SetUnit(GetParam().unit);
  EXPECT_EQ(Shown("F", 1), GetParam().shown);
  EXPECT_EQ(model.unit, GetParam().unit);
  // Texts other than lengths are shown as they are.
  EXPECT_EQ(Shown("A", 1), "0.25");
}

// A converted length has six significant digits, so 1500000 nm turns into 1.5E+06. In wavelengths,
// 1.5 / 0.0005 = 3000 is shown with no unit in brackets.
INSTANTIATE_TEST_SUITE_P(Units, LengthDisplay,
                         ::testing::Values(LengthShown{"Millimetres", "mm", "1.5 [mm]"},
                                           LengthShown{"Micrometres", "um", "1500 [um]"},
                                           LengthShown{"Nanometres", "nm", "1.5E+06 [nm]"},
                                           LengthShown{"Wavelengths", "lambda", "3000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text typed while a given unit is on display, and the parameter string it must leave in the
// model.
struct TypedLength {
  const char* name;
  const char* unit;
  const char* typed;
  const char* stored;  // millimetres
};

void PrintTo(const TypedLength& c, std::ostream* out) { *out << c.name; }

class LengthEntry : public GridTest, public ::testing::WithParamInterface<TypedLength> {};

// The model keeps millimetres whatever the display unit is. A unit typed after the number wins
// over the display unit; a bare number is taken in the display unit.
TEST_P(LengthEntry, TypedTextIsStoredInMillimetres) {
  grid.SetUnit(GetParam().unit);
  Type("F", 1, GetParam().typed);
  EXPECT_EQ(model.GetParameterString("FL"), GetParam().stored);
}

// With um on display, "2mm" stores 2 but "2" stores 0.002. With lambda, 3000 * 0.0005 = 1.5. Typed
// digits are not cut to the six used for display: 1234.56789 um is stored as 1.23456789.
INSTANTIATE_TEST_SUITE_P(
    Texts, LengthEntry,
    ::testing::Values(TypedLength{"MillimetresWhileShowingMicrometres", "um", "2mm", "2"},
                      TypedLength{"BareNumberInTheDisplayUnit", "um", "2", "0.002"},
                      TypedLength{"NanometresWhileShowingMillimetres", "mm", "250nm", "0.00025"},
                      TypedLength{"WavelengthsAsDisplayUnit", "lambda", "3000", "1.5"},
                      TypedLength{"EveryDigitKept", "um", "1234.56789", "1.23456789"}),
    [](const auto& info) { return std::string(info.param.name); });

// The converted text is shorter than the stored value, so committing it unread would turn
// 1.23456789 into 1.23457. The test opens and closes the cell in um to show that this does not
// happen.
TEST_F(GridTest, ALengthSurvivesAUnitChangeAndACellLeftUnchanged) {
  Type("F", 1, "1.23456789");
  grid.SetUnit("um");
  EXPECT_EQ(Shown("F", 1), "1234.57 [um]");
  ParamGridEditor editor;
  ASSERT_EQ(grid.BeginEdit(RowOf("F"), 1, false, editor), 2);
  // The editor gets the number without the "[um]" that the cell shows.
  EXPECT_EQ(editor.text, "1234.57");
  EXPECT_EQ(editor.mode, kNumEditRealEntry);
  // Text equal to what the editor opened with counts as no change: EndEdit returns false and the
  // model keeps all its digits.
  EXPECT_FALSE(grid.EndEdit(editor.text));
  grid.SetUnit("mm");
  EXPECT_NEAR(model.FindParameter("FL")->doubleValue, 1.23456789, 1e-12);
  EXPECT_EQ(Shown("F", 1), "1.23456789 [mm]");
  // Set by the first Type, since FL stands on the model's roc line; the unit changes and the
  // unchanged cell do not clear it.
  EXPECT_EQ(grid.rebuildFlag, 1);
}

// One edit and the parameter strings expected after it. The map also lists parameters that must
// keep their old value, which shows where a coupling stops.
struct Coupling {
  const char* name;
  const char* line;
  int column;
  const char* typed;
  std::map<std::string, std::string> expected;
};

void PrintTo(const Coupling& c, std::ostream* out) { *out << c.name; }

class CoupledParameters : public GridTest, public ::testing::WithParamInterface<Coupling> {};

TEST_P(CoupledParameters, EditedParameterAndItsPartners) {
  Type(GetParam().line, GetParam().column, GetParam().typed);
  for (const auto& [name, text] : GetParam().expected) {
    EXPECT_EQ(model.GetParameterString(name), text) << name;
  }
}

// Coupling runs one way. Typing 3 into Xmin copies it to Ymin and puts -3 into Xmax and Ymax,
// while the same text in Ymin changes Ymin alone. NMAX and LMAX likewise set NMAY and LMAY, but
// NMAY edited by itself leaves NMAX at 128.
INSTANTIATE_TEST_SUITE_P(
    Table, CoupledParameters,
    ::testing::Values(
        Coupling{"XminSetsTheWindow",
                 "X",
                 1,
                 "3",
                 {{"Xmin", "3"}, {"Ymin", "3"}, {"Xmax", "-3"}, {"Ymax", "-3"}}},
        Coupling{"YminAlone",
                 "Y",
                 1,
                 "3",
                 {{"Ymin", "3"}, {"Xmin", "-0.025"}, {"Xmax", "0.025"}, {"Ymax", "0.025"}}},
        Coupling{"NmaxSetsNmay", "N", 1, "256", {{"NMAX", "256"}, {"NMAY", "256"}}},
        Coupling{"NmayAlone", "N", 2, "64", {{"NMAX", "128"}, {"NMAY", "64"}}},
        Coupling{"LmaxSetsLmay", "L", 1, "2", {{"LMAX", "2"}, {"LMAY", "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The edit is made in row X and read in row Y, with no Fill between: the commit itself must
// refresh the partner cells.
TEST_F(GridTest, CoupledValuesShowAtOnce) {
  Type("X", 1, "3");
  EXPECT_EQ(Shown("Y", 1), "3 [mm]");
  EXPECT_EQ(Shown("Y", 2), "-3 [mm]");
}

// A text typed into the label column and the label the line must then have; -1 stands for no
// label.
struct LabelEntry {
  const char* name;
  const char* typed;
  int label;
};

void PrintTo(const LabelEntry& c, std::ostream* out) { *out << c.name; }

class LabelColumn : public GridTest, public ::testing::WithParamInterface<LabelEntry> {};

TEST_P(LabelColumn, LabelFromTheHashColumn) {
  model.FindGroup("MAIN")->FindLine("F")->label = 33;
  // The label was written straight into the model line, so the grid has to be refilled before its
  // editor can open with 33.
  grid.Fill();
  ParamGridEditor editor;
  ASSERT_EQ(grid.BeginEdit(RowOf("F"), ParamGridModel::kLabelColumn, false, editor), 2);
  EXPECT_EQ(editor.text, "33");
  EXPECT_EQ(editor.mode, kNumEditInteger);
  grid.EndEdit(GetParam().typed);
  EXPECT_EQ(model.FindGroup("MAIN")->FindLine("F")->label, GetParam().label);
}

// Each case starts from 33, so a refused text shows up as 33 unchanged. Of these numbers 42 is
// taken, while 7 and 100, with one and three digits, are not.
INSTANTIATE_TEST_SUITE_P(Texts, LabelColumn,
                         ::testing::Values(LabelEntry{"ClearedRemovesIt", "", -1},
                                           LabelEntry{"SevenLeavesIt", "7", 33},
                                           LabelEntry{"HundredLeavesIt", "100", 33},
                                           LabelEntry{"TwoDigitsSetIt", "42", 42}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cell and the editor it must open. The mode counts for edit boxes alone; the 0 in the other
// cases is never compared.
struct CellKind {
  const char* name;
  const char* line;
  int column;
  ParamGridEditor::Kind kind;
  int mode;
};

void PrintTo(const CellKind& c, std::ostream* out) { *out << c.name; }

class CellEditors : public GridTest, public ::testing::WithParamInterface<CellKind> {};

TEST_P(CellEditors, EachKindOpensItsEditor) {
  ParamGridEditor editor;
  const int opened = grid.BeginEdit(RowOf(GetParam().line), GetParam().column, false, editor);
  EXPECT_EQ(editor.kind, GetParam().kind);
  // The return value and the editor kind must agree, so a caller may test either one.
  EXPECT_EQ(opened, GetParam().kind == ParamGridEditor::kNone ? 0 : 2);
  if (editor.kind == ParamGridEditor::kEditBox) {
    EXPECT_EQ(editor.mode, GetParam().mode);
  }
}

// A choice opens a drop-down when there is something to choose: KIND has two options, ONE has a
// single option and opens nothing. Line F has just one parameter, so its column 2 is empty. A
// length opens in another mode than a plain real.
INSTANTIATE_TEST_SUITE_P(
    Table, CellEditors,
    ::testing::Values(CellKind{"Integer", "N", 1, ParamGridEditor::kEditBox, kNumEditInteger},
                      CellKind{"Real", "A", 1, ParamGridEditor::kEditBox, kNumEditReal},
                      CellKind{"Length", "F", 1, ParamGridEditor::kEditBox, kNumEditRealEntry},
                      CellKind{"Text", "T", 1, ParamGridEditor::kEditBox, kNumEditAny},
                      CellKind{"FileName", "T", 2, ParamGridEditor::kEditBox, kNumEditShortName},
                      CellKind{"Choice", "A", 2, ParamGridEditor::kDropDown, 0},
                      CellKind{"SingleChoice", "A", 3, ParamGridEditor::kNone, 0},
                      CellKind{"NoParameter", "F", 2, ParamGridEditor::kNone, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridTest, TheDropDownListsTheOptionsAndCommitsTheChoice) {
  ParamGridEditor editor;
  ASSERT_EQ(grid.BeginEdit(RowOf("A"), 2, false, editor), 2);
  EXPECT_EQ(editor.options, (std::vector<std::string>{"Gauss", "Flat"}));
  EXPECT_EQ(editor.selected, 0);
  // The refused call must leave the drop-down open, because the next line still commits through
  // it.
  EXPECT_FALSE(grid.EndEdit("Flat"));  // not an edit box
  EXPECT_TRUE(grid.EndComboEdit("Flat"));
  EXPECT_EQ(model.GetParameterString("KIND"), "Flat");
  EXPECT_FALSE(grid.IsEditing());
}

// Both the string and the file parameter refuse a blank inside the text, with one message box
// each. The capture has to exist before the first Type to collect them. The last edit shows that a
// refusal does not block the cell for later input.
TEST_F(GridTest, ATextWithBlanksIsRefusedNamingIt) {
  MessageBoxCapture boxes;
  Type("T", 1, "two words");
  Type("T", 2, "A B");
  EXPECT_EQ(model.GetParameterString("TITLE"), "intensity");
  EXPECT_EQ(model.GetParameterString("NAME"), "BEAM");
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_NE(boxes.texts[0].find("\"two words\""), std::string::npos) << boxes.texts[0];
  EXPECT_EQ(Shown("T", 1), "intensity");
  Type("T", 1, "focus");
  EXPECT_EQ(model.GetParameterString("TITLE"), "focus");
}

// NA is not on the model's roc line, so changing it leaves the flag at 0. FL is on it, but
// reopening the cell and committing the same text is no change; the flag is set once the value
// really goes from 1.5 to 2.
TEST_F(GridTest, OnlyAChangedRebuildParameterSetsTheRebuildFlag) {
  Type("A", 1, "0.5");
  EXPECT_EQ(grid.rebuildFlag, 0);
  ParamGridEditor editor;
  grid.BeginEdit(RowOf("F"), 1, false, editor);
  grid.EndEdit(editor.text);
  EXPECT_EQ(grid.rebuildFlag, 0);
  Type("F", 1, "2");
  EXPECT_EQ(grid.rebuildFlag, 1);
}

TEST_F(GridTest, AMissingParameterIsLoggedAndItsCellStaysEmpty) {
  LogCapture log;
  // The line now names a parameter that the model does not define. The log capture above is
  // already active, because the message is written while the grid fills.
  model.FindGroup("MAIN")->FindLine("F")->AddParameter("GHOST", "1");
  grid.Fill();
  EXPECT_EQ(Shown("F", 2), "");
  ParamGridEditor editor;
  EXPECT_EQ(grid.BeginEdit(RowOf("F"), 2, false, editor), 0);
  const std::vector<std::string> lines = log.Messages();
  ASSERT_FALSE(lines.empty());
  // Taking the last message also shows that displaying the cell and trying to open it add no other
  // message afterwards.
  EXPECT_NE(lines.back().find("ERROR InitDlgData: Can't find variable: GHOST"), std::string::npos)
      << lines.back();
}

// TabWalk starts from the cell edited last, opens the next cell that has an editor and returns its
// position. Each step is therefore closed with EndEdit(editor.text), which changes nothing, before
// the next walk.
TEST_F(GridTest, TabWalksTheValueCellsAndStopsAtTheEnd) {
  ParamGridEditor editor;
  ASSERT_EQ(grid.BeginEdit(RowOf("X"), 1, false, editor), 2);
  grid.EndEdit(editor.text);
  // Xmin, then Xmax; the third cell of the row holds nothing, so the walk goes on to Ymin.
  EXPECT_EQ(grid.TabWalk(false, editor), (ParamGridModel::Cell{RowOf("X"), 2}));
  grid.EndEdit(editor.text);
  EXPECT_EQ(grid.TabWalk(false, editor), (ParamGridModel::Cell{RowOf("Y"), 1}));
  grid.EndEdit(editor.text);
  // With true the walk goes backwards, and it passes over the empty third cell of row X in this
  // direction too.
  EXPECT_EQ(grid.TabWalk(true, editor), (ParamGridModel::Cell{RowOf("X"), 2}));
  grid.EndEdit(editor.text);
  // From the focal length (one value) the next five cells hold the aperture's three cells;
  // the first opening one is NA.
  ASSERT_EQ(grid.BeginEdit(RowOf("F"), 1, false, editor), 2);
  grid.EndEdit(editor.text);
  EXPECT_EQ(grid.TabWalk(false, editor), (ParamGridModel::Cell{RowOf("A"), 1}));
  grid.EndEdit(editor.text);
  // The last value cell of the last row.
  ASSERT_EQ(grid.BeginEdit(RowOf("T"), 2, false, editor), 2);
  grid.EndEdit(editor.text);
  // An empty Cell reports that nothing was found: after the file name there is one more empty cell
  // and then no further row.
  EXPECT_EQ(grid.TabWalk(false, editor), ParamGridModel::Cell{});
  EXPECT_FALSE(grid.IsEditing());
}

TEST_F(GridTest, TabSkipsAtMostSixCells) {
  // From the focal length: its two empty cells, then the aperture line whose three cells hold
  // choices of one option each (nothing opens), then the title as the sixth cell.
  for (const char* name : {"NA", "KIND"}) {
    // Turns NA and KIND into choices with a single option, which open no editor. ONE is one
    // already, so the whole aperture line is closed to the walk once the grid is refilled.
    model.FindParameter(name)->kind = kEnumParameter;
    model.FindParameter(name)->SetChoices("One", "");
  }
  grid.Fill();
  ParamGridEditor editor;
  ASSERT_EQ(grid.BeginEdit(RowOf("F"), 1, false, editor), 2);
  grid.EndEdit(editor.text);
  EXPECT_EQ(grid.TabWalk(false, editor), (ParamGridModel::Cell{RowOf("T"), 1}));
  // The walk left the title open; it is closed without a commit before the parameter's kind is
  // changed.
  grid.CancelEdit();
  // With the title closed too, the file name would be the seventh cell: nothing opens.
  model.FindParameter("TITLE")->kind = kEnumParameter;
  model.FindParameter("TITLE")->SetChoices("intensity", "");
  grid.Fill();
  ASSERT_EQ(grid.BeginEdit(RowOf("F"), 1, false, editor), 2);
  grid.EndEdit(editor.text);
  EXPECT_EQ(grid.TabWalk(false, editor), ParamGridModel::Cell{});
}

// Committing the count changes the structure of the model as well as a value: typing 2 makes the
// grid grow from three rows to five, with one row for each surface.
TEST(GridPostProcess, ACountTypedIntoTheGridAddsTheGroupRows) {
  CModel3D model = LoadModelFixture("blocks/system.m3d");
  ParamGridModel grid;
  grid.SetModel(&model, kWavelength, nullptr);
  ASSERT_EQ(grid.GetRowCount(), 3);  // key, sub-key, count
  ParamGridEditor editor;
  ASSERT_EQ(grid.BeginEdit(2, 1, false, editor), 2);
  EXPECT_TRUE(grid.EndEdit("2"));
  std::vector<std::string> prompts;
  for (const ParamGridRow& row : grid.Rows()) prompts.push_back(row.cells[0]);
  EXPECT_EQ(prompts,
            (std::vector<std::string>{"Geometric optics", "System", "Number of surfaces",
                                      "Surface 01 radius, kind", "Surface 02 radius, kind"}));
  // Of "radius, kind" just the first value is a length, so the lowest bit alone is set.
  EXPECT_EQ(grid.Rows()[3].bits, 0b01);
}

// $-line mode over three $-lines of a model, labelled 21, 22 and 23.
class DollarGridTest : public ::testing::Test {
 protected:
  // The labels 21 to 23 serve as names for the three lines, so a test can follow their order
  // through inserts, removals and moves. Dollar mode is on before SetModel, so the first fill
  // already contains them.
  void SetUp() override {
    model = ParseModelText(kWindowModel);
    int label = 21;
    for (const char* text : {"$INCREMENT#12,ITEM1...BY: 0.5", "$MULTIPLY#13,ITEM2....BY: 2",
                             "$JUMP#14_IF#15,ITEM1.EQ.: 3"}) {
      model.DollarLines().AddFromText(text).ownLabel = label++;
    }
    grid.SetDollarMode(true);
    grid.SetModel(&model, kWavelength, nullptr);
  }

  // The lines in model order, each named by its label. A newly inserted line shows up as 0.
  std::vector<int> Labels() const {
    std::vector<int> labels;
    for (const DollarCommand& command : model.DollarLines().Commands()) {
      labels.push_back(command.ownLabel);
    }
    return labels;
  }

  CModel3D model;
  ParamGridModel grid;
};

// Columns 2 and 3 of a $-line are buttons: BeginEdit acts at once and returns 0, as no editor
// opens. The last $-line has a blank in place of "Remove!", and the same call there deletes
// nothing. Since both calls return 0, the lines themselves have to be checked.
TEST_F(DollarGridTest, DollarLinesComeFirstAndTheLastHasNoRemove) {
  ASSERT_EQ(grid.GetRowCount(), 3 + 9);
  EXPECT_EQ(grid.GetDollarLineCount(), 3);
  const ParamGridRow& first = grid.Rows()[0];
  EXPECT_TRUE(first.IsDollarLine());
  EXPECT_EQ(first.cells[0], "$INCREMENT#12,ITEM1...BY:");
  EXPECT_EQ(first.cells[1], " 0.5 ");
  EXPECT_EQ(first.cells[2], "Insert!");
  EXPECT_EQ(first.cells[3], "Remove!");
  EXPECT_EQ(first.cells[4], "21");
  EXPECT_EQ(grid.Rows()[2].cells[3], " ");
  EXPECT_EQ(grid.Rows()[3].cells[1], "PLOT");
  ParamGridEditor editor;
  EXPECT_EQ(grid.BeginEdit(2, 3, false, editor), 0);
  EXPECT_EQ(model.DollarLines().GetSize(), 3);
  EXPECT_EQ(grid.BeginEdit(1, 3, false, editor), 0);
  EXPECT_EQ(Labels(), (std::vector<int>{21, 23}));
}

// With Ctrl, row 1 gets the new line after it: 21, 22, 0, 23. Without, row 0 gets it in front. A
// new line has label 0 and type kDollarNone until it is edited.
TEST_F(DollarGridTest, InsertGoesBeforeTheRowOrAfterItWithCtrl) {
  ParamGridEditor editor;
  EXPECT_EQ(grid.BeginEdit(1, 2, true, editor), 0);
  EXPECT_EQ(Labels(), (std::vector<int>{21, 22, 0, 23}));
  EXPECT_EQ(grid.BeginEdit(0, 2, false, editor), 0);
  EXPECT_EQ(Labels(), (std::vector<int>{0, 21, 22, 0, 23}));
  EXPECT_EQ(model.DollarLines().GetAt(0)->type, kDollarNone);
  EXPECT_EQ(grid.GetDollarLineCount(), 5);
}

// The source and target are grid rows as they stand before the move; labels is the order expected
// afterwards.
struct DollarMove {
  const char* name;
  int source;
  int target;
  bool moved;
  std::vector<int> labels;
};

void PrintTo(const DollarMove& c, std::ostream* out) { *out << c.name; }

class DollarDrag : public DollarGridTest, public ::testing::WithParamInterface<DollarMove> {};

TEST_P(DollarDrag, DroppedLineGoesBeforeTheTargetRow) {
  EXPECT_EQ(grid.MoveDollarLine(GetParam().source, GetParam().target), GetParam().moved);
  EXPECT_EQ(Labels(), GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DollarDrag,
    ::testing::Values(DollarMove{"FirstOntoThirdRow", 0, 2, true, {22, 21, 23}},
                      DollarMove{"FirstAfterTheLast", 0, 3, true, {22, 23, 21}},
                      DollarMove{"LastOntoFirstRow", 2, 0, true, {23, 21, 22}},
                      DollarMove{"OntoItself", 1, 1, false, {21, 22, 23}},
                      DollarMove{"IntoTheModelRows", 0, 4, false, {21, 22, 23}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DollarGridTest, ReenteredLineKeepsItsLabelAndReadsLengthsInTheDocumentsWavelength) {
  ParamGridEditor editor;
  ASSERT_EQ(grid.BeginEdit(0, 0, false, editor), 1);
  // Column 0 opens the whole line, the command of cell 0 joined with the value of cell 1, while
  // column 1 edits the value alone.
  EXPECT_EQ(editor.text, "$INCREMENT#12,ITEM1...BY: 0.5 ");
  EXPECT_EQ(editor.mode, kNumEditAny);
  // The text is read without its leading $ and in lower case. It replaces type, label, item and
  // value, but the line's own label stays 21. The 1 mm becomes 1 / 0.0005 = 2000 wavelengths.
  EXPECT_TRUE(grid.EndEdit("multiply#17,item3....by: 1mm"));
  const DollarCommand& line = *model.DollarLines().GetAt(0);
  EXPECT_EQ(line.type, kDollarMultiply);
  EXPECT_EQ(line.firstLabel, 17);
  EXPECT_EQ(line.firstItem, 3);
  EXPECT_EQ(line.ownLabel, 21);
  EXPECT_DOUBLE_EQ(line.value, 1.0 / kWavelength);

  ASSERT_EQ(grid.BeginEdit(1, 1, false, editor), 1);
  EXPECT_TRUE(grid.EndEdit("4"));
  EXPECT_DOUBLE_EQ(model.DollarLines().GetAt(1)->value, 4.0);
  ASSERT_EQ(grid.BeginEdit(1, ParamGridModel::kLabelColumn, false, editor), 1);
  // Clearing the label stores -1, which the grid shows as an empty cell.
  EXPECT_TRUE(grid.EndEdit(""));
  EXPECT_EQ(model.DollarLines().GetAt(1)->ownLabel, -1);
  EXPECT_EQ(grid.Rows()[1].cells[4], "");
}

// The third argument of SetModel supplies the $-lines when there is no model. The single line is
// also the last one, so it offers no Remove. With neither model nor lines the grid is empty.
TEST(DollarGridGlobal, WithoutAModelOnlyTheGivenLinesShow) {
  DollarCommandArray lines;
  lines.AddFromText("$#");
  ParamGridModel grid;
  grid.SetDollarMode(true);
  grid.SetModel(nullptr, kWavelength, &lines);
  ASSERT_EQ(grid.GetRowCount(), 1);
  EXPECT_EQ(grid.Rows()[0].cells[3], " ");
  ParamGridModel empty;
  empty.SetDollarMode(true);
  empty.SetModel(nullptr, kWavelength, nullptr);
  EXPECT_EQ(empty.GetRowCount(), 0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
