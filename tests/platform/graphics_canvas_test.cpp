/*
 * Draws on small in-memory canvases and checks the result in two ways: by reading pixels back from
 * the canvas, and by saving a BMP and comparing what a picture reader finds in it. The text tests
 * share a fixture that gives each of them a fresh canvas with the current position in the middle,
 * so that one set of checks serves four directions through sign factors. They are skipped when a
 * module that text needs is missing. The last tests cover box overlap and font option strings and
 * need no canvas.
 */
#include "engine/platform/graphics_canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/engine_modules.h"
#include "tests/support/picture_readers.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

std::array<std::int32_t, 256> RampPalette() {
  std::array<std::int32_t, 256> palette{};
  // Colours are packed with red in the low byte, then green, then blue. Entry 200 is red 200,
  // green 255 - 200 = 55 and blue 1400 % 256 = 120. The three ramps differ, so a swap of channels
  // in the saved file would show.
  for (int i = 0; i < 256; ++i) palette[i] = i + 256 * (255 - i) + 65536 * ((i * 7) % 256);
  return palette;
}

TEST(GraphicsCanvasTest, SavedBmpReadsBackPixelByPixel) {
  GraphicsCanvas canvas(64, 48);
  canvas.SetPalette(RampPalette());
  canvas.SetBackgroundIndex(3);
  canvas.Clear();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; x += 3) {
      // Only every third column is painted and the others keep background 3. The y * 11 term makes
      // neighbouring rows differ, so rows stored in the wrong order would fail the comparison
      // below.
      canvas.SetColorIndex((x * 5 + y * 11) % 256);
      canvas.SetPixel(x, y);
    }
  }
  canvas.SetColorIndex(200);
  canvas.DrawRectangleBorder(5, 6, 40, 30);
  canvas.DrawLine(0, 47, 63, 0);

  testing::TempDir dir;
  // An odd width, so every row carries padding bytes.
  const int x0 = 2, y0 = 4, x1 = 38, y1 = 40;
  const std::string path = (dir / "DUMP.BMP").string();
  ASSERT_TRUE(canvas.SaveBmp(path, x0, y0, x1, y1));
  // The temporary name beside the target must be gone once saving has succeeded.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  const std::optional<testing::PalettePicture> image = testing::PillowPalettePicture(path);
  // Without a picture the test ends here, and the header bytes further down are not checked
  // either.
  if (!image) return;
  // Both corners belong to the saved area: 38 - 2 + 1 = 37 columns, which a BMP pads to 40 bytes a
  // row.
  ASSERT_EQ(image->width, x1 - x0 + 1);
  ASSERT_EQ(image->height, y1 - y0 + 1);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      ASSERT_EQ(image->Index(x, y), canvas.Pixel(x0 + x, y0 + y)) << x << "," << y;
    }
  }
  ASSERT_EQ(image->Entries(), 256);
  for (int i = 0; i < 256; ++i) {
    const std::int32_t entry = canvas.PaletteEntry(i);
    ASSERT_EQ(image->Red(i) + 256 * image->Green(i) + 65536 * image->Blue(i), entry) << i;
  }

  std::ifstream file(path, std::ios::binary);
  // Thirty bytes reach just past the bit count at offset 28. The zeros make a short read fail the
  // checks instead of comparing stray values.
  char header[30] = {};
  file.read(header, sizeof header);
  EXPECT_EQ(header[0], 'B');
  EXPECT_EQ(header[1], 'M');
  EXPECT_EQ(header[28], 8);  // bits per pixel
}

TEST(GraphicsCanvasTest, SaveFailureLeavesNothingBehind) {
  GraphicsCanvas canvas(16, 16);
  testing::TempDir dir;
  // The folder "missing" is never created, so the file cannot be opened for writing.
  const std::string path = (dir / "missing" / "X.BMP").string();
  EXPECT_FALSE(canvas.SaveBmp(path, 0, 0, 15, 15));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_FALSE(canvas.SaveBmp((dir / "Y.BMP").string(), 100, 100, 200, 200));  // off the raster
}

TEST(GraphicsCanvasTest, DrawingOutsideTheRasterIsClipped) {
  GraphicsCanvas canvas(20, 10);
  canvas.SetColorIndex(9);
  // Both ends lie outside the 20 columns, yet the part between them must still reach columns 0 and
  // 19.
  canvas.DrawLine(-50, 5, 100, 5);
  canvas.SetPixel(20, 0);
  EXPECT_EQ(canvas.Pixel(0, 5), 9);
  EXPECT_EQ(canvas.Pixel(19, 5), 9);
  // Outside the raster Pixel gives -1, which no palette index from 0 to 255 can be mistaken for.
  EXPECT_EQ(canvas.Pixel(20, 0), -1);
}

TEST(GraphicsCanvasTest, RgbColoursTakeTheNearestEntry) {
  GraphicsCanvas canvas(8, 8);
  canvas.SetPaletteEntry(0, 0x000000);
  canvas.SetPaletteEntry(255, 0xFFFFFF);
  // Red is the low byte, so this entry is 15 away from the 0x0000FF asked for below, while black
  // and white are both much further off.
  canvas.SetPaletteEntry(17, 0x0000F0);  // nearly pure red
  canvas.SetColorRgb(0x0000FF);
  EXPECT_EQ(canvas.ColorIndex(), 17);
  canvas.SetTextRgb(0x000000);
  EXPECT_EQ(canvas.TextIndex(), 0);
}

// A text direction in tenths of a degree with the side its ink falls on. The tests tell horizontal
// from vertical text by tenths % 1800, so they hold for multiples of 900 only.
struct RotationCase {
  int tenths;
  int xSign;  // where the ink lies from the current position: +1 right/below, -1 left/above
  int ySign;
};

constexpr int kX = 150, kY = 150;

// A white 300 x 300 canvas writing black italic text of the parameter's direction from the
// middle.
class RotatedTextTest : public ::testing::TestWithParam<RotationCase> {
 protected:
  // Clear follows SetBackgroundIndex so that the raster is filled with 255, which the tests take
  // as blank. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    canvas.SetPaletteEntry(255, 0xFFFFFF);
    canvas.SetBackgroundIndex(255);
    canvas.Clear();
    canvas.SetTextIndex(0);
    ASSERT_TRUE(canvas.SelectFont("t'Arial'h18pi"));
    canvas.SetTextRotation(GetParam().tenths);
    canvas.MoveTo(kX, kY);
  }

  GraphicsCanvas canvas{300, 300};
};

TEST_P(RotatedTextTest, InkLandsInTheQuadrantOfTheDirection) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const RotationCase& c = GetParam();
  // Ink may stray two pixels to the wrong side of the position: with xSign -1, x may be at most
  // 152.
  constexpr int kSlack = 2;
  canvas.DrawText("HHHHHH");

  int inked = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      const int index = canvas.Pixel(x, y);
      ASSERT_TRUE(index == 0 || index == 255);  // no antialiasing shades
      if (index != 0) continue;
      ++inked;
      EXPECT_GE((x - kX) * c.xSign, -kSlack) << x << "," << y;
      EXPECT_GE((y - kY) * c.ySign, -kSlack) << x << "," << y;
    }
  }
  // With no ink at all the quadrant checks above would pass without testing anything.
  EXPECT_GT(inked, 50);
  // The position moved along the text's direction.
  const int movedX = canvas.CurrentX() - kX;
  const int movedY = canvas.CurrentY() - kY;
  // One of the two products is switched off by its condition. For 900 only movedY * -1 counts, so
  // the position must have moved up by more than 40 pixels.
  EXPECT_GT(movedX * c.xSign * (c.tenths % 1800 == 0) + movedY * c.ySign * (c.tenths % 1800 != 0),
            40);
}

// 0: right and down from the point; 900 (upwards): right and up; 1800: left and up;
// 2700 (downwards): left and down.
INSTANTIATE_TEST_SUITE_P(Rotations, RotatedTextTest,
                         ::testing::Values(RotationCase{0, 1, 1}, RotationCase{900, 1, -1},
                                           RotationCase{1800, -1, -1}, RotationCase{2700, -1, 1}),
                         [](const auto& info) {
                           return "Tenths" + std::to_string(info.param.tenths);
                         });

// The box of a text holds every pixel it inked, measuring gives that box or a pixel more
// without drawing, and the canvas keeps the texts drawn until it is cleared.
TEST_P(RotatedTextTest, BoxHoldsTheInkAndMeasuringAgrees) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  const RotationCase& c = GetParam();
  // Measuring comes first, from the same position as the drawing. If it moved the position, the
  // two boxes would not agree.
  const TextBox measured = canvas.MeasureText("Xg(-0.5E+02)");
  EXPECT_EQ(canvas.Pixel(kX, kY), 255);  // nothing drawn
  const TextBox drawn = canvas.DrawText("Xg(-0.5E+02)");
  // Measuring may be a pixel generous, never short.
  EXPECT_LE(measured.left, drawn.left);
  EXPECT_LE(measured.top, drawn.top);
  EXPECT_GE(measured.right, drawn.right);
  EXPECT_GE(measured.bottom, drawn.bottom);
  // One extra pixel on each of the four sides adds 2 to the width and 2 to the height, hence 4.
  EXPECT_LE(measured.Width() + measured.Height(), drawn.Width() + drawn.Height() + 4);
  // Along its direction the box is as long as the text's advance, across it one line high.
  const int along = c.tenths % 1800 == 0 ? drawn.Width() : drawn.Height();
  const int across = c.tenths % 1800 == 0 ? drawn.Height() : drawn.Width();
  EXPECT_GT(along, 80);
  EXPECT_GE(across, 18);
  EXPECT_LE(across, 26);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (canvas.Pixel(x, y) != 0) continue;
      EXPECT_TRUE(x >= drawn.left && x <= drawn.right && y >= drawn.top && y <= drawn.bottom)
          << x << "," << y;
    }
  }
  // One entry, not two: the measured text is not recorded as drawn.
  ASSERT_EQ(canvas.DrawnTexts().size(), 1u);
  EXPECT_EQ(canvas.DrawnTexts()[0].text, "Xg(-0.5E+02)");
  canvas.Clear();
  EXPECT_TRUE(canvas.DrawnTexts().empty());
}

TEST(TextBoxTest, BoxesOverlapWhenTheyShareAPixel) {
  const TextBox a{0, 0, 9, 9};
  // Right and bottom edges belong to the box, so these two share exactly the pixel (9,9), while a
  // box starting at 10 shares none.
  EXPECT_TRUE(Overlap(a, {9, 9, 20, 20}));
  EXPECT_FALSE(Overlap(a, {10, 0, 20, 9}));
  EXPECT_FALSE(Overlap(a, {0, 10, 9, 20}));
  EXPECT_FALSE(Overlap(a, {}));  // empty
}

// An option string and what parsing must give. When valid is false the remaining fields are not
// looked at.
struct FontCase {
  const char* options;
  bool valid;
  int height;
  bool italic;
  bool fixedPitch;
  const char* installed;
};

class FontOptionsTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontOptionsTest, ParsesOptionStrings) {
  const FontCase& c = GetParam();
  const std::optional<FontChoice> font = ParseFontOptions(c.options);
  ASSERT_EQ(font.has_value(), c.valid) << c.options;
  if (!font) return;
  EXPECT_EQ(font->height, c.height);
  EXPECT_EQ(font->italic, c.italic);
  EXPECT_EQ(font->fixedPitch, c.fixedPitch);
  // Sans families take the condensed face where it is installed.
  const std::string family = InstalledFamilyFor(*font);
  EXPECT_TRUE(family == c.installed || family == std::string(c.installed) + " Condensed") << family;
}

// The refused strings each break in one place: a family name without its closing quote, h without
// a number, h followed by a letter, and an unknown letter after options that are good by
// themselves. One bad part refuses the whole string.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontOptionsTest,
    ::testing::Values(FontCase{"t'Arial'h18pi", true, 18, true, false, "DejaVu Sans"},
                      FontCase{"t'Arial'h20p", true, 20, false, false, "DejaVu Sans"},
                      FontCase{"t'Courier New'h12w8f", true, 12, false, true, "DejaVu Sans Mono"},
                      FontCase{"t'Times New Roman'h14eb", true, 14, false, false, "DejaVu Serif"},
                      FontCase{"t'Arial", false, 0, false, false, ""},
                      FontCase{"h", false, 0, false, false, ""},
                      FontCase{"hz", false, 0, false, false, ""},
                      FontCase{"t'Arial'h18z", false, 0, false, false, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
