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
// The raster is plain memory; texts are drawn by the text rasterizer (text_rasterizer.h), a
// module built with QtGui that is loaded with the first text, and that starts an off-screen Qt
// application when the process has none, so that it works without a display. Without that
// module texts are left out, and a picture that lost a text is not dumped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/text_rasterizer.h"

namespace lumavert {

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

class GraphicsCanvas {
 public:
  GraphicsCanvas(int width, int height);
  GraphicsCanvas(const GraphicsCanvas&) = delete;
  GraphicsCanvas& operator=(const GraphicsCanvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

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
  // into place; false, with any older file untouched, when that fails or when a text of the
  // picture could not be drawn.
  bool SaveBmp(const std::string& path, int x0, int y0, int x1, int y1) const;

  // For a backend that shows the raster: its palette indices row after row, `width()` a row,
  // and a count that changes whenever a pixel or the palette does.
  std::span<const std::uint8_t> Pixels() const { return pixels_; }
  std::uint64_t Revision() const { return revision_; }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  void Put(int x, int y, int index) {
    if (Inside(x, y))
      pixels_[static_cast<std::size_t>(y) * width_ + x] = static_cast<std::uint8_t>(index);
  }
  int Nearest(std::int32_t rgb) const;
  TextPlacement Placed(const std::string& family, std::string_view text) const;

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::array<std::int32_t, 256> palette_{};
  std::uint64_t revision_ = 1;  // a new raster is a picture a backend has not shown yet
  int background_ = 0;
  int text_ = 255;
  int color_ = 255;
  int x_ = 0;
  int y_ = 0;
  int rotation_ = 0;  // tenths of a degree
  FontChoice font_;
  std::vector<DrawnText> drawn_;
  bool textLost_ = false;  // a text since the last Clear could not be drawn
};

}  // namespace lumavert
