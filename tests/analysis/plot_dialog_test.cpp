// The "Plotting Routine" dialog's field links and its reading of the fields on OK.
#include <gtest/gtest.h>

#include "engine/analysis/plot_distribution.h"
#include "engine/resources/dialog_templates.h"
#include "tests/support/case_names.h"
#include "tests/support/command_file_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

namespace c = plot_settings;

// A dialog without a terminal: the User... calls stand for typing and clicking, and one handler,
// OnPlotSettingsChange, serves all the listed controls, told by id which one changed. DLGLINK
// starts true because the window fields follow XMIN only while it holds.
struct PlotDialogTest : ::testing::Test {
  PlotDialogTest() : dialog(PlotSettingsTemplate()) {
    context.dialog.DLGLINK = true;
    for (int id : {c::kTypeList, c::kScaleField, c::kScaleSpin, c::kXmin, c::kXmax, c::kYmin,
                   c::kYmax, c::kPlotZ, c::kColorList}) {
      dialog.SetCallback(id, [this](Dialog& d, int control, ChangeReason reason) {
        OnPlotSettingsChange(context, d, control, reason);
      });
    }
    dialog.SetEntries(c::kTypeList,
                      {"Intensity", "Log(intensity)", "Phase", "Polarization", "Ray distribution"});
    dialog.SetInteger(c::kTypeList, 1);
  }
  // Declared before the dialog so that it is destroyed after it; the dialog's callbacks refer to
  // this context.
  EngineContext context;
  Dialog dialog;
};

// XMIN is copied to YMIN and goes negated into both upper fields. Typing YMAX ends that, so the
// later -1 in XMIN must leave XMAX at the 12.5 of the first round and YMAX at the typed 3.
TEST_F(PlotDialogTest, XminFillsTheOtherWindowFieldsUntilOneIsTyped) {
  ASSERT_TRUE(dialog.UserEditText(c::kXmin, "-12.5"));
  EXPECT_EQ(dialog.GetText(c::kYmin), "-12.5");
  EXPECT_EQ(dialog.GetText(c::kXmax), "12.5");
  EXPECT_EQ(dialog.GetText(c::kYmax), "12.5");

  ASSERT_TRUE(dialog.UserEditText(c::kYmax, "3"));
  ASSERT_TRUE(dialog.UserEditText(c::kXmin, "-1"));
  EXPECT_EQ(dialog.GetText(c::kXmax), "12.5");  // the link is broken for this showing
  EXPECT_EQ(dialog.GetText(c::kYmax), "3");
}

struct Negation {
  const char* text;
  const char* negated;
};

class NegationTest : public ::testing::TestWithParam<Negation> {};

// The negation works on the text of the field, not on a parsed number, so it also has an answer
// for half-typed input: an empty field gives a lone minus sign. Blanks are dropped, also between
// sign and digits, and a leading plus is replaced, so "+4" gives "-4" and not "-+4".
TEST_P(NegationTest, NegatedText) {
  EXPECT_EQ(NegatedFieldText(GetParam().text), GetParam().negated);
}

INSTANTIATE_TEST_SUITE_P(Texts, NegationTest,
                         ::testing::Values(Negation{"-12.5", "12.5"}, Negation{"  - 3", "3"},
                                           Negation{"+4", "-4"}, Negation{"7.25  ", "-7.25"},
                                           Negation{"", "-"}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.index, info.param.text);
                         });

TEST_F(PlotDialogTest, ScaleControlsFollowTheTypeAndEachOther) {
  ASSERT_TRUE(dialog.UserSelect(c::kTypeList, 2));
  EXPECT_TRUE(dialog.IsEnabled(c::kScaleField));
  EXPECT_TRUE(dialog.IsEnabled(c::kScaleSpin));
  // The link runs both ways. The spin position is written to the field with four decimals; a typed
  // scale moves the spin to the nearest whole number, 7.6 to 8.
  ASSERT_TRUE(dialog.UserSetPosition(c::kScaleSpin, 5));
  EXPECT_EQ(dialog.GetText(c::kScaleField), "5.0000");
  ASSERT_TRUE(dialog.UserEditText(c::kScaleField, "7.6"));
  EXPECT_EQ(dialog.GetInteger(c::kScaleSpin), 8);
  ASSERT_TRUE(dialog.UserEditText(c::kScaleField, "-2"));  // not above 0: counts as 1
  EXPECT_EQ(dialog.GetInteger(c::kScaleSpin), 1);
  ASSERT_TRUE(dialog.UserEditText(c::kScaleField, "abc"));  // unreadable: counts as 4
  EXPECT_EQ(dialog.GetInteger(c::kScaleSpin), 4);
  EXPECT_EQ(dialog.GetText(c::kScaleField), "abc");  // the text stays as typed
  ASSERT_TRUE(dialog.UserSelect(c::kTypeList, 3));
  EXPECT_FALSE(dialog.IsEnabled(c::kScaleField));
  EXPECT_FALSE(dialog.IsEnabled(c::kScaleLabel));
}

// The box has three states by type: checked and locked for 5, cleared and free for 3, cleared and
// locked for 4. Going from 5 to 3 also shows that the forced check mark does not linger.
TEST_F(PlotDialogTest, ZBoxFollowsTheTypeAndTheBeam) {
  ASSERT_TRUE(dialog.UserSelect(c::kTypeList, 5));
  EXPECT_TRUE(dialog.GetLogical(c::kPlotZ));
  EXPECT_FALSE(dialog.IsEnabled(c::kPlotZ));
  ASSERT_TRUE(dialog.UserSelect(c::kTypeList, 3));
  EXPECT_FALSE(dialog.GetLogical(c::kPlotZ));
  EXPECT_TRUE(dialog.IsEnabled(c::kPlotZ));
  ASSERT_TRUE(dialog.UserSelect(c::kTypeList, 4));
  EXPECT_FALSE(dialog.GetLogical(c::kPlotZ));
  EXPECT_FALSE(dialog.IsEnabled(c::kPlotZ));
  // Setting the flag changes nothing on the dialog by itself; the next choice of a type runs the
  // handler that reads it. Type 1 then has the box checked and locked.
  context.beamst.AZON = true;
  ASSERT_TRUE(dialog.UserSelect(c::kTypeList, 1));
  EXPECT_TRUE(dialog.GetLogical(c::kPlotZ));
  EXPECT_FALSE(dialog.IsEnabled(c::kPlotZ));
}

// Whole showings of the dialog, answered through the terminal's form lines.
struct ShownDialog {
  // What the user types, one line per entry: a control's number, an equals sign and its new value,
  // then OK. A blank line alone accepts the dialog as shown.
  std::string keys;
  int type;
  float scale;
  char color;
  char zcomp;
  float xmin, xmax, ymin, ymax;
  std::vector<std::string> warnings;
};

// A window that may reach from -xl to xl and from -yl to yl.
PlotWindowLimits SymmetricLimits(float xl, float yl) {
  return {{-xl, xl, 0.5f}, {-yl, yl, 0.5f}, xl, yl};
}

class ShowDialogTest : public ::testing::TestWithParam<ShownDialog> {};

TEST_P(ShowDialogTest, AcceptedValues) {
  const ShownDialog& want = GetParam();
  CommandFileContext run("", RunMode::kInteractive, want.keys);
  EngineContext& context = run.context;
  context.plot = {1, 4.0f, 'C', 'N'};
  // The starting window lies just inside the tighter limit of 10, so fields left alone pass
  // without a warning, while an edge that was replaced by a limit reads 10 or 20 and cannot be
  // taken for the old value.
  context.graphic.XMIN = context.graphic.YMIN = -9.99f;
  context.graphic.XMAX = context.graphic.YMAX = 9.99f;
  ASSERT_EQ(ShowPlotSettingsDialog(context, SymmetricLimits(10.0f, 20.0f)), 0);
  EXPECT_EQ(context.plot.PLOTTYPE, want.type);
  EXPECT_EQ(context.plot.SCALE, want.scale);
  EXPECT_EQ(context.plot.PLOTCOLOR, want.color);
  EXPECT_EQ(context.plot.ZCOMP, want.zcomp);
  EXPECT_EQ(context.graphic.XMIN, want.xmin);
  EXPECT_EQ(context.graphic.XMAX, want.xmax);
  EXPECT_EQ(context.graphic.YMIN, want.ymin);
  EXPECT_EQ(context.graphic.YMAX, want.ymax);
  const std::string screen = run.terminal.Screen();
  for (const std::string& warning : want.warnings)
    EXPECT_NE(screen.find(warning), std::string::npos) << warning << "\n" << screen;
  // The warnings are looked up one by one, so a showing that expects none needs this check that no
  // bound was reported at all.
  if (want.warnings.empty()) {
    EXPECT_EQ(screen.find("out of bounds"), std::string::npos);
  }
}

// A refused value is reported and replaced, and the dialog still returns 0. In the second showing
// a scale of -25 ends as 10. In the third, -15 for XMIN spreads through the link to -15 and 15 on
// both axes: X is cut to its limits of -10 and 10 with two warnings, while Y, which may reach 20,
// keeps -15 and 15. In the last, the unreadable zz makes YMAX its upper limit of 20, and XMAX
// takes the typed 4.
INSTANTIATE_TEST_SUITE_P(
    Showings, ShowDialogTest,
    ::testing::Values(ShownDialog{"\n", 1, 4.0f, 'C', 'N', -9.99f, 9.99f, -9.99f, 9.99f, {}},
                      ShownDialog{"1017=2\n1080=-25\n1018=2\n1016=1\nOK\n\n",
                                  2,
                                  10.0f,
                                  'G',
                                  'Y',
                                  -9.99f,
                                  9.99f,
                                  -9.99f,
                                  9.99f,
                                  {"SCALE is out of bounds"}},
                      ShownDialog{"1014=-15\nOK\n\n\n\n",
                                  1,
                                  4.0f,
                                  'C',
                                  'N',
                                  -10.0f,
                                  10.0f,
                                  -15.0f,
                                  15.0f,
                                  {"XMIN is out of bounds", "XMAX is out of bounds"}},
                      ShownDialog{"1012=zz\n1015=4\nOK\n\n",
                                  1,
                                  4.0f,
                                  'C',
                                  'N',
                                  -9.99f,
                                  4.0f,
                                  -9.99f,
                                  20.0f,
                                  {"YMAX is out of bounds"}}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, "keys", info.param.keys);
    });

// On an even mesh -LMAX/2 is its first node and +LMAX/2 lies one cell beyond its last: a window
// of +-LMAX/2, typed a rounding wider, is refused on the upper edges only, which become the last
// node; the lower edges become the first node without a word.
TEST(PlotDialogMeshExtent, HalfLmaxIsOutOfBoundsOnTheUpperEdgesOnly) {
  // Only XMIN is typed; the link supplies -32.0001 for YMIN and 32.0001 for the upper edges. With
  // cells of 64 / 128 = 0.5 the upper edges overshoot the last node, 31.5, by a full cell and draw
  // warnings. The lower ones miss the first node by 0.0001 only, which is tolerated, yet the
  // stored value must be exactly -32.
  CommandFileContext run("", RunMode::kInteractive, "1014=-32.0001\nOK\n\n\n");
  EngineContext& context = run.context;
  context.plot = {1, 4.0f, 'C', 'N'};
  MESH mesh;
  mesh.Set(128, 128, 64.0f, 64.0f);  // nodes -32 .. 31.5
  ASSERT_EQ(ShowPlotSettingsDialog(context, PlotLimitsOf(mesh)), 0);
  EXPECT_EQ(context.graphic.XMIN, -32.0f);
  EXPECT_EQ(context.graphic.YMIN, -32.0f);
  EXPECT_EQ(context.graphic.XMAX, 31.5f);
  EXPECT_EQ(context.graphic.YMAX, 31.5f);
  const std::string screen = run.terminal.Screen();
  EXPECT_NE(screen.find("XMAX is out of bounds"), std::string::npos) << screen;
  EXPECT_NE(screen.find("YMAX is out of bounds"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("XMIN is out of bounds"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("YMIN is out of bounds"), std::string::npos) << screen;
}

// Cancel returns 1, where an accepted dialog returns 0. The two save lines belong to the plot that
// is now not drawn, so they must be consumed here; left in the command file, they would be the
// next thing the menu reads in place of its own Option line.
TEST(PlotDialogCancel, StepModeDropsTheSaveLinesOfThePlot) {
  CommandFileContext run(KeyLine("Save data files (Y/N)", "Y") + KeyLine("File identifier", "3") +
                             KeyLine("Option", "QUIT"),
                         RunMode::kStep, "Cancel\n");
  EXPECT_EQ(ShowPlotSettingsDialog(run.context, SymmetricLimits(10.0f, 10.0f)), 1);
  EXPECT_EQ(run.context.io.files->commands->RecordNumber(), 2);  // QUIT is left to the menu
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
