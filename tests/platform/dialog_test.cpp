/*
 * Drives a dialog as a user would, by feeding typed lines to a scripted terminal, then checks the
 * values left in the dialog, the callbacks that ran, the text on the screen and the button that
 * closed it. The fixture fills one Initial Settings dialog, and Run plays a script against it and
 * keeps the terminal for reading the screen afterwards. Other tests need no terminal: they check
 * misuse of a dialog, the reading of whole numbers from field text, and the pairing of fields with
 * the label texts near them.
 */
#include "engine/platform/dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "engine/platform/dialog_form.h"
#include "engine/resources/dialog_templates.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

namespace ids = initial_settings;
using testing::ScriptedTerminal;

// A dialog with a callback that follows the mode list: recording is offered for the first
// entry only, as the options' own callbacks do with controls that stop making sense.
class InitialSettingsFormTest : public ::testing::Test {
 protected:
  // Each test starts from the first mode, NDIM 256, a spin at 101 within 1 to 150 and the command
  // file ticked. The callbacks capture this, so what they record lands in the fixture's own calls.
  InitialSettingsFormTest() : dialog(InitialSettingsTemplate()) {
    dialog.SetEntries(ids::kNdimList, {"   128", "   256", "   512", "  1024"});
    dialog.SetText(ids::kNdimList, "   256");
    dialog.SetText(ids::kNdspField, "   101");
    dialog.SetRange(ids::kNdspSpin, 1, 150);
    dialog.SetInteger(ids::kNdspSpin, 101);
    dialog.SetInteger(ids::kModeList, 1);
    dialog.SetLogical(ids::kCreateCommandFile, true);
    // Choosing entry 3 makes the comparison false, so the check box is disabled and cleared in one
    // go. Going back to entry 1 enables and ticks it again, even if the user had cleared it
    // before.
    dialog.SetCallback(ids::kModeList, [this](Dialog& d, int control, ChangeReason reason) {
      calls.push_back({control, reason});
      const bool interactive = d.GetInteger(ids::kModeList) == 1;
      d.SetEnabled(ids::kCreateCommandFile, interactive);
      d.SetLogical(ids::kCreateCommandFile, interactive);
    });
    // Keeps the text field in step with the spin. The dereference relies on the spin holding a
    // number, which the constructor sets before this callback is registered.
    dialog.SetCallback(ids::kNdspSpin, [this](Dialog& d, int control, ChangeReason reason) {
      calls.push_back({control, reason});
      d.SetText(ids::kNdspField, std::to_string(*d.GetInteger(ids::kNdspSpin)));
    });
  }

  // Returns the id of the button that closed the form. Each call replaces the terminal, so the
  // screen text of an earlier run is gone after the next one.
  int Run(const std::string& keys, DialogShowing showing = DialogShowing::kFirst) {
    terminal = std::make_unique<ScriptedTerminal>(keys);
    return terminal->console.RunDialog(dialog, showing);
  }

  Dialog dialog;
  // Control id and reason of each callback run, in the order they ran.
  std::vector<std::pair<int, ChangeReason>> calls;
  // Null until Run is called; it outlives the run so that a test can read Screen() afterwards.
  std::unique_ptr<ScriptedTerminal> terminal;
};

// The script picks mode 3, tries to toggle 1007, then confirms with an empty line. The callback
// must run before the second line is read, or 1007 would still accept it. A single recorded call
// shows that the refused line triggered nothing.
TEST_F(InitialSettingsFormTest, CallbackDisablesAControlThatTheFormThenRefuses) {
  EXPECT_EQ(Run("1006=3\n1007\n\n"), ids::kOk);
  EXPECT_EQ(*dialog.GetInteger(ids::kModeList), 3);
  EXPECT_FALSE(dialog.IsEnabled(ids::kCreateCommandFile));
  EXPECT_FALSE(dialog.GetLogical(ids::kCreateCommandFile));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(ids::kModeList, ChangeReason::kSelectionChanged));
  const std::string screen = terminal->Screen();
  EXPECT_NE(screen.find("1007: [ ] Create COMMAND.DAT  (disabled)"), std::string::npos);
  EXPECT_NE(screen.find("Control 1007 is disabled"), std::string::npos);
}

// With no input the form closes at once, but what it drew stays on the screen. Values appear with
// their padding, so NDIM shows as "[   256]".
TEST_F(InitialSettingsFormTest, FormShowsEveryControlOfTheTemplate) {
  Run("");
  const std::string screen = terminal->Screen();
  for (const char* text :
       {"==== Initial Settings ====", "1000 NDIM: [   256]", "1001 NDSP: [   101]",
        "1090: spin 101 (1 to 150)", "1004: [ ] Enable Ray Tracing", "-- Mode of Operation --",
        "1006: <Interactive>", "3=Zoom through COMMAND.DAT", "1007: [x] Create COMMAND.DAT",
        "2: Cancel", "1: OK (RETURN)"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text;
  }
}

// One script and the id of the button expected to close the form: 1 is OK, 2 is Cancel.
struct FormCase {
  const char* name;
  const char* keys;
  DialogShowing showing;
  int closedBy;
};

class FormCloseTest : public InitialSettingsFormTest,
                      public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormCloseTest, ClosesWithTheButtonPressed) {
  EXPECT_EQ(Run(GetParam().keys, GetParam().showing), GetParam().closedBy);
}

// Running out of input counts as OK on a first showing but as Cancel on a repeated one, so a
// script that ends early cannot reopen the form forever. A refused line leaves the form open, so
// the last case closes only at the end of input.
INSTANTIATE_TEST_SUITE_P(
    Closing, FormCloseTest,
    ::testing::Values(FormCase{"EmptyLineIsDefault", "\n", DialogShowing::kFirst, 1},
                      FormCase{"CancelByLabel", "cancel\n", DialogShowing::kFirst, 2},
                      FormCase{"ButtonById", "2\n", DialogShowing::kFirst, 2},
                      FormCase{"EndOfInputConfirms", "", DialogShowing::kFirst, 1},
                      FormCase{"EndOfInputCancelsARepeat", "", DialogShowing::kAgain, 2},
                      FormCase{"RefusedLinesThenEnd", "9999=1\nfoo\n1004=maybe\n",
                               DialogShowing::kFirst, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// 300 is not among the list's entries, so the combo keeps it as typed text and still reads it as a
// number. A bare "1004" toggles the box, which starts unticked.
TEST_F(InitialSettingsFormTest, ValuesTypedIntoTheFormReachTheOption) {
  EXPECT_EQ(Run("1000=300\n1004\n1090=999\nOK\n"), ids::kOk);
  EXPECT_EQ(dialog.GetText(ids::kNdimList), "300");
  EXPECT_EQ(*dialog.GetInteger(ids::kNdimList), 300);
  EXPECT_TRUE(dialog.GetLogical(ids::kEnableRayTracing));
  EXPECT_EQ(*dialog.GetInteger(ids::kNdspSpin), 150);  // clamped to the spin range
  EXPECT_EQ(dialog.GetText(ids::kNdspField), "150");   // by the spin's callback
}

// Typing "512" matches the entry "   512" despite its padding, and the dialog then holds the
// entry's own spelling, blanks included. The match is reported as a selection.
TEST_F(InitialSettingsFormTest, ComboEntryTextSelectsTheEntry) {
  dialog.SetCallback(ids::kNdimList, [this](Dialog&, int control, ChangeReason reason) {
    calls.push_back({control, reason});
  });
  Run("1000=512\n\n");
  EXPECT_EQ(dialog.GetText(ids::kNdimList), "   512");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].second, ChangeReason::kSelectionChanged);
}

// Callbacks answer the user's input, not the program's setters. Code that sets the mode itself
// must therefore also update the controls that depend on it.
TEST_F(InitialSettingsFormTest, SettingValuesCallsNoCallback) {
  dialog.SetInteger(ids::kModeList, 2);
  dialog.SetInteger(ids::kNdspSpin, 5);
  EXPECT_TRUE(calls.empty());
}

// An unknown id or a control of the wrong kind throws, whereas selecting an entry that does not
// exist returns false and leaves the selection at 0.
TEST(DialogTest, MisuseIsReportedAsAFault) {
  Dialog dialog(InitialSettingsTemplate());
  EXPECT_THROW(dialog.SetText(4711, "x"), DialogError);
  EXPECT_THROW(dialog.SetLogical(ids::kNdspField, true), DialogError);
  EXPECT_THROW(dialog.GetInteger(ids::kOk), DialogError);
  EXPECT_FALSE(dialog.UserSelect(ids::kModeList, 4));  // no fourth entry
  EXPECT_EQ(*dialog.GetInteger(ids::kModeList), 0);
}

struct NumberCase {
  const char* text;
  std::optional<int> value;
};

class WholeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberTest, ReadsFieldText) {
  EXPECT_EQ(ReadWholeNumber(GetParam().text), GetParam().value) << GetParam().text;
}

// Blanks around the number and a leading sign are accepted; an empty text, a blank between digits
// or trailing letters give no value. 99999999999 is too large for an int and gives no value
// either, rather than a wrapped one.
INSTANTIATE_TEST_SUITE_P(Fields, WholeNumberTest,
                         ::testing::Values(NumberCase{"  1024", 1024}, NumberCase{"150 ", 150},
                                           NumberCase{"+7", 7}, NumberCase{"-3", -3},
                                           NumberCase{"", std::nullopt},
                                           NumberCase{"12x", std::nullopt},
                                           NumberCase{"1 2", std::nullopt},
                                           NumberCase{"99999999999", std::nullopt}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The form lists each field with the static text a window shows beside it, found by position
// (left, above or below the field), so that "1014" reads as Xmin.
struct LabelCase {
  std::string name;
  // A function rather than a template object, so the template is first asked for inside the test
  // body.
  const DialogTemplate& (*dialogTemplate)();
  int field;
  std::string label;
};

class FieldLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(FieldLabels, ArePairedByPosition) {
  const DialogTemplate& t = GetParam().dialogTemplate();
  // Maps a field's id to the index of its label in the template's controls.
  const std::map<int, std::size_t> pairs = PairFieldLabels(t);
  const auto found = pairs.find(GetParam().field);
  ASSERT_NE(found, pairs.end());
  EXPECT_EQ(t.controls[found->second].label, GetParam().label);

  Dialog dialog(t);
  std::ostringstream form;
  RenderDialogForm(dialog, form);
  // For Xmin the form must hold "  1014 Xmin:", and the label must not appear a second time as an
  // indented line of its own.
  EXPECT_NE(form.str().find("  " + std::to_string(GetParam().field) + " " + GetParam().label + ":"),
            std::string::npos)
      << form.str();
  EXPECT_EQ(form.str().find("        " + GetParam().label + "\n"), std::string::npos)
      << "the label has no line of its own\n"
      << form.str();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FieldLabels,
    ::testing::Values(
        LabelCase{"PlotXminBelow", PlotSettingsTemplate, plot_settings::kXmin, "Xmin"},
        LabelCase{"PlotXmaxBelow", PlotSettingsTemplate, plot_settings::kXmax, "Xmax"},
        LabelCase{"PlotYminLeft", PlotSettingsTemplate, plot_settings::kYmin, "Ymin"},
        LabelCase{"PlotYmaxLeft", PlotSettingsTemplate, plot_settings::kYmax, "Ymax"},
        LabelCase{"PlotScaleBelow", PlotSettingsTemplate, plot_settings::kScaleField, "Scale"},
        LabelCase{"MeshNmay", MeshParametersTemplate, mesh_parameters::kNmay, "Nmay"},
        LabelCase{"MeshLmax", MeshParametersTemplate, mesh_parameters::kLmax, "Lmax"},
        LabelCase{"SettingsNdimAbove", InitialSettingsTemplate, ids::kNdimList, "NDIM"},
        LabelCase{"SettingsNdspAbove", InitialSettingsTemplate, ids::kNdspField, "NDSP"}),
    [](const auto& info) { return info.param.name; });

// A field with no label is absent from the map, so callers must look it up before using an index.
TEST(FieldLabelsTest, AFieldWithoutANearbyTextHasNone) {
  const std::map<int, std::size_t> pairs = PairFieldLabels(PlotSettingsTemplate());
  EXPECT_EQ(pairs.count(plot_settings::kTypeList), 0u);
  EXPECT_EQ(pairs.count(plot_settings::kColorList), 0u);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
