// The raster of the "Graphics Window": one byte per pixel, each a palette index, with a
// 256-entry palette of RGB values written 0x00BBGGRR (red in the low byte), as the engine's
// palettes are built. Everything drawn is a palette entry: lines and text are drawn without
// antialiasing, and saved rectangles are 8-bit palette BMP files.
//
// Pixel (0, 0) is the upper-left corner, x runs right and y down. Text is drawn from the current
// position, which is the upper-left corner of the text's first character cell; a rotation in
// tenths of a degree turns the text counter-clockwise about that point, so 900 runs upwards.
//
// Fonts are chosen by option strings: t'family' (the family, mapped to an installed one), hN
// (height in pixels), wN (character width), p or f (proportional or fixed pitch), i (italic),
// e (bold), u (underline); other letters (b best fit, v vector, r raster, nN) are accepted and
// change nothing here.
//
// The canvas draws through QtGui, and starts an off-screen Qt application when the process
// has none, so that it works without a display.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace lumavert {

struct FontChoice {
  std::string family;  // as asked for, before mapping
  int height = 16;
  int width = 0;  // 0: the font's own width
  bool fixedPitch = false;
  bool italic = false;
  bool bold = false;
  bool underline = false;
};

// The pixels a text covers, corners included, in raster pixels and not clipped to the raster:
// its character cells along its direction (advance by ascent plus descent) and every pixel
// its glyphs ink. Empty for an empty text.
struct TextBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left || bottom < top; }
  int Width() const { return Empty() ? 0 : right - left + 1; }
  int Height() const { return Empty() ? 0 : bottom - top + 1; }
};

// Whether two boxes share a pixel.
bool Overlap(const TextBox& a, const TextBox& b);

// A text drawn on the raster and the box it covered.
struct DrawnText {
  std::string text;
  TextBox box;
};

// Parses a font option string; empty when it is malformed (an unterminated name, a letter that
// needs a number without one, or an unknown letter).
std::optional<FontChoice> ParseFontOptions(std::string_view options);

// The installed family used for a requested one (Arial, Helvetica -> a sans serif; Times ->
// a serif; Courier -> a monospace).
std::string InstalledFamilyFor(const FontChoice& font);

// Makes sure a Qt GUI application exists (on the "offscreen" platform when none does).
void EnsureGuiApplication();

class GraphicsCanvas {
 public:
  GraphicsCanvas(int width, int height);
  ~GraphicsCanvas();
  GraphicsCanvas(const GraphicsCanvas&) = delete;
  GraphicsCanvas& operator=(const GraphicsCanvas&) = delete;

  int width() const;
  int height() const;

  // Palette entries as 0x00BBGGRR.
  void SetPalette(const std::array<std::int32_t, 256>& palette);
  void SetPaletteEntry(int index, std::int32_t rgb);
  std::int32_t PaletteEntry(int index) const;

  void SetBackgroundIndex(int index);
  void SetTextIndex(int index);
  void SetColorIndex(int index);  // the drawing colour of pixels, lines and rectangles
  // The drawing colour by RGB: the nearest palette entry (the lowest index among equals).
  void SetColorRgb(std::int32_t rgb);
  // Text drawn by RGB, as plot captions are; the nearest palette entry as well.
  void SetTextRgb(std::int32_t rgb);
  int ColorIndex() const;
  int TextIndex() const;

  void Clear();  // the whole raster in the background colour; forgets the texts drawn

  // Drawing; anything outside the raster is clipped.
  void SetPixel(int x, int y);
  int Pixel(int x, int y) const;  // -1 outside the raster
  void DrawLine(int x0, int y0, int x1, int y1);
  void DrawRectangleBorder(int x0, int y0, int x1, int y1);
  void FillRectangle(int x0, int y0, int x1, int y1);

  void MoveTo(int x, int y);
  int CurrentX() const;
  int CurrentY() const;
  bool SelectFont(std::string_view options);  // false, keeping the last font, when malformed
  void SetTextRotation(int tenthsOfDegree);
  // Draws text in the text colour at the current position; the position moves to the end of
  // the text along its direction. The box it covered is returned and kept with the texts drawn
  // since the last Clear.
  TextBox DrawText(std::string_view text);
  // A box sure to hold what `text` would cover if it were drawn now: its cells and the glyph
  // bounds the font's metrics give, which may reach a pixel past the ink. Draws nothing.
  TextBox MeasureText(std::string_view text) const;
  const std::vector<DrawnText>& DrawnTexts() const;

  // Writes the rectangle with corners (x0, y0) and (x1, y1), both included and clipped to the
  // raster, as an 8-bit palette BMP. The file is written under a temporary name and renamed
  // into place; false, with any older file untouched, when that fails.
  bool SaveBmp(const std::string& path, int x0, int y0, int x1, int y1) const;

 private:
  friend const QImage& CanvasRaster(const GraphicsCanvas& canvas);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The raster itself, an 8-bit indexed image, for a backend that shows it on screen. Copies of it
// share its pixels until the canvas draws again, so a copy taken between drawings is a stable
// picture another thread may read.
const QImage& CanvasRaster(const GraphicsCanvas& canvas);

}  // namespace lumavert
