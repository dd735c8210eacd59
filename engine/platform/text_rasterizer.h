// Text on the graphics raster, the one part of drawing that needs a font engine. The raster itself
// (palette, pixels, lines, screen dumps) is plain C++; the glyphs are drawn by a rasterizer that
// lives in a module of its own, built with QtGui and opened at run time when the first text is
// measured or drawn (runtime_modules.h), so that a run that draws no text loads no GUI library.
//
// These are the types both sides share. They hold no library types, so that the module is
// reached through this interface alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// A text at its place: the upper-left corner of its first character cell at (x, y), turned
// counter-clockwise about it by `rotation` tenths of a degree, in `family`, an installed font
// family, with the rest of `font`.
struct TextPlacement {
  const FontChoice& font;
  const std::string& family;
  int x = 0, y = 0;
  int rotation = 0;
  std::string_view text;
};

// One byte a pixel, row after row, `width` bytes a row.
struct RasterPixels {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
};

// What a drawing covered: the character cells and every pixel inked, and the advance along the
// text's direction.
struct DrawnTextExtent {
  TextBox box;
  int advance = 0;
};

class TextRasterizer {
 public:
  // Whether an installed font family has this name.
  virtual bool HasFamily(std::string_view family) = 0;
  // A box sure to hold what the text would cover: its cells and the glyph bounds the font's
  // metrics give, which may reach a pixel past the ink.
  virtual TextBox Measure(const TextPlacement& text) = 0;
  // Sets every pixel of `raster` the glyphs ink to `index`, without antialiasing.
  virtual DrawnTextExtent Draw(const TextPlacement& text, RasterPixels raster,
                               std::uint8_t index) = 0;

 protected:
  ~TextRasterizer() = default;  // the module keeps its rasterizer for the life of the process
};

}  // namespace lumavert
