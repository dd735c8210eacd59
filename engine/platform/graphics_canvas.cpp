/*
 * Draws lines, rectangles and text into an array of palette indices and writes parts of it out as
 * BMP files. A colour given as RGB becomes an index when it is set, so a later palette change
 * recolours pixels already drawn. Lines and fills go through Put, which clips them; Clear and the
 * text rasterizer work on the pixel array directly. Text uses the font, rotation, position and
 * text colour last set, so those calls come before DrawText or MeasureText. A text lost for lack
 * of a rasterizer makes SaveBmp refuse until the next Clear.
 */
#include "engine/platform/graphics_canvas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/numbers.h"
#include "common/text.h"
#include "engine/platform/runtime_modules.h"

// Fontconfig (and, on a desktop, D-Bus), loaded with the text module, keep a few allocations of
// their own for the life of the process; in sanitizer builds they are not the engine's leaks. The
// hook is read only by LeakSanitizer.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus-1\n";
}

namespace lumavert {
namespace {

constexpr int kPaletteSize = 256;

int Red(std::int32_t rgb) { return rgb & 0xFF; }
int Green(std::int32_t rgb) { return (rgb >> 8) & 0xFF; }
int Blue(std::int32_t rgb) { return (rgb >> 16) & 0xFF; }

// Pulls an index to 0 or 255, so the members that store one can be cast to a byte or used to index
// palette_ without another check.
int ClampIndex(int index) { return std::clamp(index, 0, kPaletteSize - 1); }

// Reads the digits after an option letter; empty when there are none.
std::optional<int> ReadNumber(std::string_view options, std::size_t& at) {
  int value = 0;
  std::size_t digits = 0;
  while (at < options.size() && std::isdigit(static_cast<unsigned char>(options[at]))) {
    // Tested before a further digit is added, so the largest result is 99999 and the int cannot
    // overflow: "12345" is accepted, "123456" fails.
    if (value > 9999) return std::nullopt;
    value = value * 10 + (options[at++] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// Shifts instead of copying memory, so the bytes come out lowest first whatever the host's byte
// order: 1078 (0x436) in 4 bytes is 36 04 00 00.
void PutLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool Overlap(const TextBox& a, const TextBox& b) {
  if (a.Empty() || b.Empty()) return false;
  // Edges belong to the box, hence <=: a box ending at column 10 overlaps one starting at 10, but
  // not one starting at 11.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Applies the letters from left to right to a fresh FontChoice, so the later of two conflicting
// options wins: "pf" ends as fixed pitch.
std::optional<FontChoice> ParseFontOptions(std::string_view options) {
  FontChoice font;
  std::size_t at = 0;
  while (at < options.size()) {
    const char letter = LowerAscii(options[at++]);
    switch (letter) {
      case 't': {
        if (at >= options.size() || options[at] != '\'') return std::nullopt;
        const std::size_t close = options.find('\'', at + 1);
        if (close == std::string_view::npos) return std::nullopt;
        font.family = std::string(options.substr(at + 1, close - at - 1));
        at = close + 1;
        break;
      }
      case 'h':
      case 'w':
      case 'n': {
        // The number after n is read and dropped, but it must be there: a bare "n" fails like a
        // bare "h" or "w".
        const std::optional<int> number = ReadNumber(options, at);
        if (!number) return std::nullopt;
        if (letter == 'h') font.height = std::max(1, *number);
        if (letter == 'w') font.width = *number;
        break;
      }
      case 'p':
        font.fixedPitch = false;
        break;
      case 'f':
        font.fixedPitch = true;
        break;
      case 'i':
        font.italic = true;
        break;
      case 'e':
        font.bold = true;
        break;
      case 'u':
        font.underline = true;
        break;
      case 'b':
      case 'v':
      case 'r':
      case ' ':
        break;
      default:
        return std::nullopt;
    }
  }
  return font;
}

std::string InstalledFamilyFor(const FontChoice& font) {
  const std::string family = LowerCase(font.family);
  const auto has = [&family](const char* word) { return family.find(word) != std::string::npos; };
  // Fixed pitch is tested before the serif names, so t'Times'f gives the monospaced face. Names
  // match by substring, in any letter case.
  if (font.fixedPitch || has("courier") || has("mono") || has("fixed")) return "DejaVu Sans Mono";
  if (has("times") || has("roman") || has("serif") || has("georgia")) return "DejaVu Serif";
  // The plot captions were laid out for Arial's narrow figures; the condensed face keeps the
  // E13.6 limits and their captions apart, where DejaVu Sans makes them touch.
  static const bool condensed = [] {
    // Looked up once per process and then kept. DrawText and MeasureText get here only after they
    // have found a rasterizer.
    TextRasterizer* rasterizer = LoadedTextRasterizer();
    return rasterizer != nullptr && rasterizer->HasFamily("DejaVu Sans Condensed");
  }();
  return condensed ? "DejaVu Sans Condensed" : "DejaVu Sans";
}

// Sizes below 1 become 1, so there is at least one pixel. The pixel array is sized from width_ and
// height_, which must therefore stay declared before pixels_.
GraphicsCanvas::GraphicsCanvas(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * height_, 0),
      font_(*ParseFontOptions("t'Arial'h16p")) {
  // White on black until a plot prepares the window: entry 255 white, the rest black.
  palette_[255] = 0xFFFFFF;
}

void GraphicsCanvas::SetPalette(const std::array<std::int32_t, 256>& palette) {
  palette_ = palette;
  // The pixels keep their indices but now look different, so a backend has to show the raster
  // again.
  ++revision_;
}

void GraphicsCanvas::SetPaletteEntry(int index, std::int32_t rgb) {
  // An index out of range is ignored here, not clamped, since clamping would overwrite entry 0 or
  // 255.
  if (index < 0 || index >= kPaletteSize) return;
  palette_[index] = rgb & 0xFFFFFF;
  ++revision_;
}

std::int32_t GraphicsCanvas::PaletteEntry(int index) const { return palette_[ClampIndex(index)]; }

void GraphicsCanvas::SetBackgroundIndex(int index) { background_ = ClampIndex(index); }
void GraphicsCanvas::SetTextIndex(int index) { text_ = ClampIndex(index); }
void GraphicsCanvas::SetColorIndex(int index) { color_ = ClampIndex(index); }
void GraphicsCanvas::SetColorRgb(std::int32_t rgb) { color_ = Nearest(rgb); }
void GraphicsCanvas::SetTextRgb(std::int32_t rgb) { text_ = Nearest(rgb); }
int GraphicsCanvas::ColorIndex() const { return color_; }
int GraphicsCanvas::TextIndex() const { return text_; }

// Compares squared distances in RGB against the palette as it is now. With the constructor's
// palette, pure red is 65025 from black and 130050 from white, so it becomes index 0.
int GraphicsCanvas::Nearest(std::int32_t rgb) const {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < kPaletteSize; ++i) {
    const long dr = Red(palette_[i]) - Red(rgb);
    const long dg = Green(palette_[i]) - Green(rgb);
    const long db = Blue(palette_[i]) - Blue(rgb);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void GraphicsCanvas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), static_cast<std::uint8_t>(background_));
  drawn_.clear();
  // The raster no longer lacks a text, so SaveBmp may write it again.
  textLost_ = false;
  ++revision_;
}

void GraphicsCanvas::SetPixel(int x, int y) {
  Put(x, y, color_);
  ++revision_;
}

int GraphicsCanvas::Pixel(int x, int y) const {
  return Inside(x, y) ? pixels_[static_cast<std::size_t>(y) * width_ + x] : -1;
}

// Clipping is per pixel, so the loop walks the whole line even where it lies outside the raster.
// From (0,0) to (3,1) it sets (0,0), (1,0), (2,1) and (3,1).
void GraphicsCanvas::DrawLine(int x0, int y0, int x1, int y1) {
  ++revision_;
  // Bresenham, so every pixel of the line is exactly the drawing colour.
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    Put(x0, y0, color_);
    // Tested after Put, so the end point is drawn too and a line of zero length sets one pixel.
    if (x0 == x1 && y0 == y1) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void GraphicsCanvas::DrawRectangleBorder(int x0, int y0, int x1, int y1) {
  DrawLine(x0, y0, x1, y0);
  DrawLine(x1, y0, x1, y1);
  DrawLine(x1, y1, x0, y1);
  DrawLine(x0, y1, x0, y0);
}

void GraphicsCanvas::FillRectangle(int x0, int y0, int x1, int y1) {
  ++revision_;
  // The corners may come in either order and both edges are filled: x from 2 to 4 paints three
  // columns.
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Put(x, y, color_);
  }
}

void GraphicsCanvas::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

int GraphicsCanvas::CurrentX() const { return x_; }
int GraphicsCanvas::CurrentY() const { return y_; }

bool GraphicsCanvas::SelectFont(std::string_view options) {
  const std::optional<FontChoice> font = ParseFontOptions(options);
  if (!font) return false;
  // Replaces the whole choice: an option not named goes back to its FontChoice default, so "h20"
  // after "t'Courier'f" drops both the family and the fixed pitch.
  font_ = *font;
  return true;
}

void GraphicsCanvas::SetTextRotation(int tenthsOfDegree) { rotation_ = tenthsOfDegree; }

// Gives DrawText and MeasureText the same description of a text, so a measured box applies to the
// text drawn next with the same settings.
TextPlacement GraphicsCanvas::Placed(const std::string& family, std::string_view text) const {
  return {.font = font_, .family = family, .x = x_, .y = y_, .rotation = rotation_, .text = text};
}

TextBox GraphicsCanvas::DrawText(std::string_view text) {
  if (text.empty()) return {};
  TextRasterizer* rasterizer = LoadedTextRasterizer();
  if (rasterizer == nullptr) {
    // The text is still listed in drawn_, with a default box, while the position and the revision
    // stay as they were.
    textLost_ = true;
    drawn_.push_back({std::string(text), {}});
    return {};
  }
  ++revision_;
  const std::string family = InstalledFamilyFor(font_);
  const DrawnTextExtent drawn = rasterizer->Draw(
      Placed(family, text), {pixels_.data(), width_, height_}, static_cast<std::uint8_t>(text_));
  // The advance is split along the text's direction; y is reduced because it grows downwards. An
  // advance of 50 at rotation 900 leaves x alone and takes 50 from y.
  const double radians = DegreesToRadians(rotation_ / 10.0);
  x_ += static_cast<int>(std::lround(drawn.advance * std::cos(radians)));
  y_ -= static_cast<int>(std::lround(drawn.advance * std::sin(radians)));
  drawn_.push_back({std::string(text), drawn.box});
  return drawn.box;
}

TextBox GraphicsCanvas::MeasureText(std::string_view text) const {
  if (text.empty()) return {};
  TextRasterizer* rasterizer = LoadedTextRasterizer();
  // Measuring loses no text, so textLost_ is not set here.
  if (rasterizer == nullptr) return {};
  const std::string family = InstalledFamilyFor(font_);
  return rasterizer->Measure(Placed(family, text));
}

const std::vector<DrawnText>& GraphicsCanvas::DrawnTexts() const { return drawn_; }

bool GraphicsCanvas::SaveBmp(const std::string& path, int x0, int y0, int x1, int y1) const {
  if (textLost_) return false;
  const int left = std::max(0, std::min(x0, x1));
  const int top = std::max(0, std::min(y0, y1));
  const int right = std::min(width() - 1, std::max(x0, x1));
  const int bottom = std::min(height() - 1, std::max(y0, y1));
  // A rectangle wholly outside the raster ends up with crossed edges after clipping, and no file
  // is written.
  if (left > right || top > bottom) return false;
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 8 bytes.
  const int stride = (w + 3) / 4 * 4;
  // File header, info header and palette make 1078 bytes, which is also the offset of the first
  // pixel row written below.
  const std::uint32_t headerBytes = 14 + 40 + 4 * kPaletteSize;
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(stride) * h;

  std::vector<char> bytes;
  bytes.reserve(headerBytes + imageBytes);
  bytes.push_back('B');
  bytes.push_back('M');
  PutLittleEndian(bytes, headerBytes + imageBytes, 4);
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, headerBytes, 4);
  PutLittleEndian(bytes, 40, 4);
  PutLittleEndian(bytes, static_cast<std::uint32_t>(w), 4);
  PutLittleEndian(bytes, static_cast<std::uint32_t>(h), 4);  // positive: rows bottom-up
  PutLittleEndian(bytes, 1, 2);
  PutLittleEndian(bytes, 8, 2);
  PutLittleEndian(bytes, 0, 4);  // no compression
  PutLittleEndian(bytes, imageBytes, 4);
  PutLittleEndian(bytes, 2835, 4);  // 72 dots per inch
  PutLittleEndian(bytes, 2835, 4);
  PutLittleEndian(bytes, kPaletteSize, 4);
  PutLittleEndian(bytes, 0, 4);
  // BMP palette entries are stored blue, green, red and a zero byte, the reverse of the byte order
  // in palette_.
  for (std::int32_t entry : palette_) {
    bytes.push_back(static_cast<char>(Blue(entry)));
    bytes.push_back(static_cast<char>(Green(entry)));
    bytes.push_back(static_cast<char>(Red(entry)));
    bytes.push_back(0);
  }
  // Starts at the bottom row to agree with the positive height; going down from the top would turn
  // the picture upside down.
  for (int y = bottom; y >= top; --y) {
    const std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_ + left;
    bytes.insert(bytes.end(), row, row + w);
    bytes.insert(bytes.end(), static_cast<std::size_t>(stride - w), 0);
  }

  // The temporary file lies beside the target, so the rename stays within one directory and an
  // older file is kept until the new one is complete.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, so the test below also catches a late write error, as well
    // as a failed open.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

}  // namespace lumavert
