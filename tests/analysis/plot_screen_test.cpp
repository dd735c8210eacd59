/*
 * Checks how a grid of samples becomes palette entries, panel pixels and captions on the plot
 * screen. The first tests call the arithmetic directly: LegendImageValue blends neighbouring
 * samples for one pixel, and LegendColorIndex turns a value into an entry of the color ramp. The
 * later ones draw on the canvas of a scripted terminal and read pixels, palette and texts back
 * from it. They share one order of calls: attach the console, set the layout, build the palettes,
 * set the window limits, then prepare the window before drawing a legend.
 */
#include "engine/analysis/plot_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/screen_layout.h"
#include "engine/platform/console.h"
#include "engine/platform/graphics_canvas.h"
#include "tests/support/case_names.h"
#include "tests/support/engine_modules.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// `entry` is the expected palette index: 1 to 235 along the ramp, or 0, black, for a value that
// has no place on the scale.
struct ColorCase {
  float value, vmin, vmax;
  int entry;
};

class LegendColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(LegendColorTest, EntryOnTheRamp) {
  const ColorCase c = GetParam();
  EXPECT_EQ(LegendColorIndex(c.value, c.vmin, c.vmax), c.entry);
}

// The ramp puts a value at 1 + 234 (value - vmin) / (vmax - vmin), so 0.5 in 0..1 gives 1 + 117 =
// 118. A scale without width would divide by zero: its single value gets entry 1 and other values
// get black. NaN must end up black too, although it compares neither below vmin nor above vmax.
INSTANTIATE_TEST_SUITE_P(Values, LegendColorTest,
                         ::testing::Values(ColorCase{0, 0, 1, 1}, ColorCase{1, 0, 1, 235},
                                           ColorCase{0.5f, 0, 1, 118}, ColorCase{-4, -4, 0, 1},
                                           ColorCase{1.5f, 0, 1, 0},   // above: black
                                           ColorCase{-0.1f, 0, 1, 0},  // below: black
                                           ColorCase{0, 0, 0, 1},
                                           ColorCase{0.5f, 0, 0, 0},  // no width
                                           ColorCase{0.5f, 1, 0, 0},  // reversed: black
                                           ColorCase{std::nanf(""), 0, 1, 0}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.param.value, "in",
                                                                info.param.vmin, info.param.vmax);
                         });

TEST(LegendImage, LowEdgesAreHeldAtTheFirstSampleNotWrapped) {
  // With 150 samples on 300 pixels, pixel k stands at sample k / 2, which makes the expected
  // blends easy to work out by hand.
  const int n = 150, p = 300;
  RealArray a;
  a.Allocate(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = float(i) + 1000.0f * float(j);
  // Pixels 0 and 1 stand at 0 and 0.5, before the first sample, and are held at sample 1. Pixel 2
  // is the first to meet it exactly.
  EXPECT_EQ(LegendImageValue(a, n, p, 0, 2), a(1, 1));
  EXPECT_EQ(LegendImageValue(a, n, p, 1, 2), a(1, 1));
  EXPECT_EQ(LegendImageValue(a, n, p, 2, 2), a(1, 1));
  // Pixel 3 stands at 1.5, halfway between samples 1 and 2. In the other direction pixel 2 is on
  // sample 1, so only one pair is blended.
  EXPECT_FLOAT_EQ(LegendImageValue(a, n, p, 3, 2), 0.5f * (a(1, 1) + a(2, 1)));
  EXPECT_FLOAT_EQ(LegendImageValue(a, n, p, 2, 5), 0.5f * (a(1, 2) + a(1, 3)));
  // The top right corner blends the last two samples, never the first.
  EXPECT_FLOAT_EQ(LegendImageValue(a, n, p, p - 1, p - 1), 0.5f * (a(149, 149) + a(150, 150)));
}

// A plateau at the scale's top, as a mask draws it, with one sample at the bottom: no pixel of
// any panel size blends its way off the scale.
TEST(LegendImage, PlateauAtTheScaleEndsStaysOnTheScale) {
  // Weights that should add up to 1 can round a blend of equal values to just above them. That
  // would put the pixel over vmax and paint a black dot into the plateau, so several values are
  // tried, among them some that a float holds only approximately.
  for (const float top : {1.0f, 0.7f, 3.3e-5f, 123.456f}) {
    const int n = 101;
    RealArray a;
    a.Allocate(n, n);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) a(i, j) = top;
    // Gives the scale its lower end, 0, and makes the pixels near this corner blend between both
    // ends.
    a(n, n) = 0;
    for (const int p : {233, 308, 606}) {
      for (int r = 0; r < p; ++r) {
        for (int k = 0; k < p; ++k) {
          const float v = LegendImageValue(a, n, p, k, r);
          ASSERT_NE(LegendColorIndex(v, 0, top), 0) << top << " " << p << ": " << k << "," << r;
          ASSERT_LE(v, top);
        }
      }
    }
  }
}

// A 1024 x 768 frame with both palettes built and a window of 20 by 10, ready for
// PrepareGraphicsWindow.
struct ScreenFixture : ::testing::Test {
  void SetUp() override {
    context.io.console = &terminal.console;
    SetScreenLayout(context.graphic, 1024, 768);
    BuildPalettes(context.graphic);
    context.graphic.XMIN = -10;
    context.graphic.XMAX = 10;
    context.graphic.YMIN = -5;
    context.graphic.YMAX = 5;
  }
  GraphicsCanvas& Canvas() { return terminal.console.Graphics(); }

  // Declared before the context, which keeps a pointer to this terminal's console, so that it is
  // destroyed after it.
  testing::ScriptedTerminal terminal{""};
  EngineContext context;
};

TEST_F(ScreenFixture, PanelsSitSideBySideAndTheDumpCoversAllThree) {
  const GRAPHIC& g = context.graphic;
  ASSERT_EQ(g.PLOTSIZE, 308);
  const PixelRectangle third = PanelRectangle(g, 3);
  // The third panel starts two panel widths to the right of the first, at 691, and ends at 1000.
  // That is 310 columns: 308 of image and one of border on each side.
  EXPECT_EQ(third.x0, 75 + 2 * 308);
  EXPECT_EQ(third.x1, 75 + 3 * 308 + 1);
  EXPECT_EQ(third.y0, 21);
  const PixelRectangle dump = ScreenDumpRectangle(g);
  EXPECT_EQ(dump.x1, 1022);  // three panels would reach 1024: held inside the frame
  EXPECT_EQ(dump.y1, 308 + 50 + 150);
}

TEST_F(ScreenFixture, PreparedWindowIsWhiteWithTheChosenRamp) {
  PrepareGraphicsWindow(context, 'G');
  EXPECT_EQ(Canvas().Pixel(500, 500), 255);
  EXPECT_EQ(Canvas().PaletteEntry(255), 0xFFFFFF);
  EXPECT_EQ(Canvas().PaletteEntry(0), 0);
  // Entries 1 to 235 carry the ramp, while 0 stays black for borders and text and 255 white for
  // the background.
  for (int i = 1; i <= 235; ++i) EXPECT_EQ(Canvas().PaletteEntry(i), context.graphic.GRAYPAL[i]);
  PrepareGraphicsWindow(context, 'X');  // keeps the palette
  EXPECT_EQ(Canvas().PaletteEntry(100), context.graphic.GRAYPAL[100]);
  // Has to come after the 'X' check, which can only show that the gray ramp was kept while that
  // ramp is still loaded.
  PrepareGraphicsWindow(context, 'C');
  EXPECT_EQ(Canvas().PaletteEntry(100), context.graphic.COLORPAL[100]);
}

TEST_F(ScreenFixture, PanelImageRunsUpwardsAndRightWithCaptionsBelow) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const int n = 20;
  RealArray a;
  a.Allocate(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = float(j);  // rises upwards
  // Sets the palette and clears the canvas to white, so the black pixels counted further down can
  // only come from the legend.
  PrepareGraphicsWindow(context, 'C');
  DrawColorLegend(context, 2, a, n, 'C', "IXmin=  0.1000E+01", "IXmax=  0.2000E+02", 1, 20);
  const PixelRectangle panel = PanelRectangle(context.graphic, 2);
  EXPECT_EQ(Canvas().Pixel(panel.x0, panel.y0), 0);  // border
  EXPECT_EQ(Canvas().Pixel(panel.x1, panel.y1), 0);
  EXPECT_EQ(Canvas().Pixel(panel.x0 + 1, panel.y1 - 1), 1);    // bottom row: minimum
  // The top image row is pixel 307 of 308, at sample 307 * 20 / 308 = 19.94. On the scale 1..20
  // that is 1 + 234 * 18.94 / 19 = 234.2, so the last entry, 235, is not reached.
  EXPECT_EQ(Canvas().Pixel(panel.x1 - 1, panel.y0 + 1), 234);  // top row: 19.94 of 20
  EXPECT_EQ(Canvas().Pixel(panel.x0 + 150, panel.y1 - 1), 1);  // same along x
  // Something black is written in the caption band, and nothing left of panel 2's frame but
  // its axis captions.
  int dark = 0;
  // Counts black pixels in a band of 50 rows below the panel. The exact shape of the letters is
  // left open; more than 50 pixels is enough to tell text from a stray dot.
  for (int y = panel.y1 + 55; y < panel.y1 + 105; ++y)
    for (int x = panel.x0; x <= panel.x1; ++x) dark += Canvas().Pixel(x, y) == 0;
  EXPECT_GT(dark, 50);
  EXPECT_EQ(context.plot.CAPTION, "Rainbow Colors: Blue = Minimum, Red = Maximum");
  // CAPTION lives in the context and not in the call: with the letter 'Q' the text stored by the
  // 'C' call has to remain.
  DrawColorLegend(context, 1, a, n, 'Q', "", "", 1, 20);
  EXPECT_EQ(context.plot.CAPTION, "Rainbow Colors: Blue = Minimum, Red = Maximum");
}

// The array is left at zero and both limits are 0, the case of a component that is dark
// everywhere. It must show as the bottom of the scale, not as black.
TEST_F(ScreenFixture, ConstantPanelIsEntryOneThroughout) {
  RealArray a;
  a.Allocate(5, 5);
  PrepareGraphicsWindow(context, 'C');
  DrawColorLegend(context, 1, a, 5, 'C', "", "", 0, 0);
  const PixelRectangle panel = PanelRectangle(context.graphic, 1);
  // Starts one pixel inside the border, which is black, and takes a coarse grid of pixels instead
  // of all of them.
  for (int y = panel.y0 + 1; y < panel.y1; y += 37)
    for (int x = panel.x0 + 1; x < panel.x1; x += 41) EXPECT_EQ(Canvas().Pixel(x, y), 1);
}

// --- Every screen layout keeps its texts apart and inside the dump. ---

struct LayoutCase {
  int width, height;  // the frame
  int panels;
  char color;
};

// Builds names such as Frame1024x768_Panels3_C, as googletest accepts only letters, digits and
// underscores.
std::string LayoutName(const ::testing::TestParamInfo<LayoutCase>& info) {
  const LayoutCase& c = info.param;
  return "Frame" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_Panels" +
         std::to_string(c.panels) + "_" + c.color;
}

class ScreenLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Limits of both signs with the widest figures, and the longest titles of the plot types.
TEST_P(ScreenLayoutTest, TextsNeitherOverlapNorLeaveTheDump) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const LayoutCase c = GetParam();
  testing::ScriptedTerminal terminal{"", false, {c.width, c.height}};
  EngineContext context;
  context.io.console = &terminal.console;
  SetScreenLayout(context.graphic, c.width, c.height);
  BuildPalettes(context.graphic);
  context.graphic.XMIN = -50;
  context.graphic.XMAX = -0.0012345f;
  context.graphic.YMIN = -8.888888e-38f;
  context.graphic.YMAX = 3.402823e38f;
  RealArray a;
  a.Allocate(10, 10);
  const char* titles[3][2] = {{"IXmin= -0.1234E+02", "IXmax=  0.8888E+38"},
                              {"PYmin=-179.999985", "PYmax= 180.000000"},
                              {"RTmin= -89.999992", "ELmax=  45.000000"}};
  PrepareGraphicsWindow(context, c.color);
  for (int k = 1; k <= c.panels; ++k) {
    DrawColorLegend(context, k, a, 10, c.color, titles[k - 1][0], titles[k - 1][1], 0, 1);
  }

  // Each panel writes the scale caption at the same place: one text.
  std::vector<DrawnText> texts;
  // Keeps one copy of each text drawn twice with the same words at the same corner. Otherwise the
  // repeated scale caption would count as overlapping itself.
  for (const DrawnText& text : terminal.console.Graphics().DrawnTexts()) {
    const bool again = std::any_of(texts.begin(), texts.end(), [&](const DrawnText& seen) {
      return seen.text == text.text && seen.box.left == text.box.left &&
             seen.box.top == text.box.top;
    });
    if (!again) texts.push_back(text);
  }
  // Eight texts for each panel and the one shared caption: 9, 17 or 25. A text that was not drawn
  // would pass the overlap checks unnoticed, so the number is checked first.
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(8 * c.panels + 1));
  const PixelRectangle dump = ScreenDumpRectangle(context.graphic);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TextBox& box = texts[i].box;
    EXPECT_GE(box.left, dump.x0) << texts[i].text;
    EXPECT_GE(box.top, dump.y0) << texts[i].text;
    EXPECT_LE(box.right, dump.x1) << texts[i].text;
    EXPECT_LE(box.bottom, dump.y1) << texts[i].text;
    // Still read at a glance: at least 10 pixels across the line of text.
    EXPECT_GE(std::min(box.Width(), box.Height()), 10) << texts[i].text;
    // Starting at i + 1 compares each pair once and no text with itself.
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      EXPECT_FALSE(Overlap(box, texts[j].box)) << texts[i].text << " | " << texts[j].text;
    }
  }
}

// Fourteen cases: four frames with one to three panels in color, and two frames in gray with three
// panels. Each must give a different LayoutName, because googletest refuses duplicate names within
// a suite.
std::vector<LayoutCase> Layouts() {
  std::vector<LayoutCase> cases;
  const std::pair<int, int> frames[] = {{1024, 768},
                                        {kSmallestFrame.width, kSmallestFrame.height},
                                        {kSmallestFrame.width, 1200},
                                        {1920, 1080}};
  for (const auto& [width, height] : frames) {
    for (int panels = 1; panels <= 3; ++panels) cases.push_back({width, height, panels, 'C'});
  }
  cases.push_back({1024, 768, 3, 'G'});
  cases.push_back({kSmallestFrame.width, kSmallestFrame.height, 3, 'G'});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Frames, ScreenLayoutTest, ::testing::ValuesIn(Layouts()), LayoutName);

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
