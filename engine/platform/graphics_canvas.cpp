#include "engine/platform/graphics_canvas.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>
#include <vector>

// Fontconfig (and, on a desktop, D-Bus) keep a few allocations of their own for the life of the
// process; in sanitizer builds they are not the engine's leaks. The hook is read only by
// LeakSanitizer.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus-1\n";
}

namespace lumavert {
namespace {

constexpr int kPaletteSize = 256;

int Red(std::int32_t rgb) { return rgb & 0xFF; }
int Green(std::int32_t rgb) { return (rgb >> 8) & 0xFF; }
int Blue(std::int32_t rgb) { return (rgb >> 16) & 0xFF; }

int ClampIndex(int index) { return std::clamp(index, 0, kPaletteSize - 1); }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Reads the digits after an option letter; empty when there are none.
std::optional<int> ReadNumber(std::string_view options, std::size_t& at) {
  int value = 0;
  std::size_t digits = 0;
  while (at < options.size() && std::isdigit(static_cast<unsigned char>(options[at]))) {
    if (value > 9999) return std::nullopt;
    value = value * 10 + (options[at++] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// A text placed at the current position: its font, its transform from text to raster
// coordinates, and its boxes in raster pixels.
struct TextLayout {
  QFont font;
  QString text;
  QTransform place;
  int advance = 0;
  int ascent = 0;
  QRect cell;   // the character cells along the text's direction
  QRect ink;    // a rectangle sure to hold every pixel the glyphs ink
  QRect tight;  // the glyphs' own bounds, in text coordinates
};

TextBox BoxOf(const QRect& rect) {
  if (rect.isEmpty()) return {};
  return {rect.left(), rect.top(), rect.right(), rect.bottom()};
}

void PutLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool Overlap(const TextBox& a, const TextBox& b) {
  if (a.Empty() || b.Empty()) return false;
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::optional<FontChoice> ParseFontOptions(std::string_view options) {
  FontChoice font;
  std::size_t at = 0;
  while (at < options.size()) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(options[at++])));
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

void EnsureGuiApplication();

std::string InstalledFamilyFor(const FontChoice& font) {
  const std::string family = Lower(font.family);
  const auto has = [&family](const char* word) { return family.find(word) != std::string::npos; };
  if (font.fixedPitch || has("courier") || has("mono") || has("fixed")) return "DejaVu Sans Mono";
  if (has("times") || has("roman") || has("serif") || has("georgia")) return "DejaVu Serif";
  // The plot captions were laid out for Arial's narrow figures; the condensed face keeps the
  // E13.6 limits and their captions apart, where DejaVu Sans makes them touch.
  static const bool condensed =
      (EnsureGuiApplication(), true) &&
      QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Condensed"));
  return condensed ? "DejaVu Sans Condensed" : "DejaVu Sans";
}

void EnsureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  // Kept for the life of the process: Qt holds on to argc and argv.
  static int argc = 3;
  static char name[] = "LUMAVERT";
  static char platformOption[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, platformOption, platform, nullptr};
  // Qt's note about a missing runtime folder means nothing to an off-screen raster.
  static const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& where, const QString& message) {
        if (message.startsWith(QStringLiteral("QStandardPaths:"))) return;
        if (previous != nullptr) previous(type, where, message);
      });
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
  // Qt adopts the user's locale for the whole process; numbers must stay in the C locale.
  std::setlocale(LC_ALL, "C");
}

struct GraphicsCanvas::Impl {
  QImage raster;
  std::array<std::int32_t, kPaletteSize> palette{};
  int background = 0;
  int text = 255;
  int color = 255;
  int x = 0;
  int y = 0;
  int rotation = 0;  // tenths of a degree
  FontChoice font;
  std::vector<DrawnText> drawn;

  TextLayout Layout(std::string_view text) const {
    TextLayout layout;
    layout.font = QFont(QString::fromStdString(InstalledFamilyFor(font)));
    layout.font.setPixelSize(font.height);
    layout.font.setItalic(font.italic);
    layout.font.setBold(font.bold);
    layout.font.setUnderline(font.underline);
    layout.font.setFixedPitch(font.fixedPitch);
    layout.font.setStyleStrategy(QFont::NoAntialias);
    layout.text = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(layout.font);
    layout.advance = metrics.horizontalAdvance(layout.text);
    layout.ascent = metrics.ascent();
    // Qt turns clockwise on a y-down raster; the engine's rotation is counter-clockwise.
    layout.place.translate(x, y);
    layout.place.rotate(-rotation / 10.0);
    layout.cell = layout.place.mapRect(QRect(0, 0, layout.advance, metrics.height()));
    layout.tight = metrics.boundingRect(layout.text).translated(0, layout.ascent);
    const QRect room(0, 0, layout.advance + metrics.maxWidth(), metrics.height());
    layout.ink = layout.place.mapRect(room | layout.tight).adjusted(-1, -1, 1, 1);
    return layout;
  }

  bool Inside(int px, int py) const {
    return px >= 0 && py >= 0 && px < raster.width() && py < raster.height();
  }
  void Put(int px, int py, int index) {
    if (Inside(px, py)) raster.scanLine(py)[px] = static_cast<uchar>(index);
  }
  void SyncColorTable() {
    QList<QRgb> table;
    for (std::int32_t entry : palette) table.push_back(qRgb(Red(entry), Green(entry), Blue(entry)));
    raster.setColorTable(table);
  }
  int Nearest(std::int32_t rgb) const {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < kPaletteSize; ++i) {
      const long dr = Red(palette[i]) - Red(rgb);
      const long dg = Green(palette[i]) - Green(rgb);
      const long db = Blue(palette[i]) - Blue(rgb);
      const long distance = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
    return best;
  }
};

GraphicsCanvas::GraphicsCanvas(int width, int height) : impl_(std::make_unique<Impl>()) {
  EnsureGuiApplication();
  impl_->raster = QImage(std::max(1, width), std::max(1, height), QImage::Format_Indexed8);
  // White on black until a plot prepares the window: entry 255 white, the rest black.
  impl_->palette[255] = 0xFFFFFF;
  impl_->SyncColorTable();
  impl_->raster.fill(0);
  impl_->font = *ParseFontOptions("t'Arial'h16p");
}

GraphicsCanvas::~GraphicsCanvas() = default;

int GraphicsCanvas::width() const { return impl_->raster.width(); }
int GraphicsCanvas::height() const { return impl_->raster.height(); }

void GraphicsCanvas::SetPalette(const std::array<std::int32_t, 256>& palette) {
  impl_->palette = palette;
  impl_->SyncColorTable();
}

void GraphicsCanvas::SetPaletteEntry(int index, std::int32_t rgb) {
  if (index < 0 || index >= kPaletteSize) return;
  impl_->palette[index] = rgb & 0xFFFFFF;
  impl_->SyncColorTable();
}

std::int32_t GraphicsCanvas::PaletteEntry(int index) const {
  return impl_->palette[ClampIndex(index)];
}

void GraphicsCanvas::SetBackgroundIndex(int index) { impl_->background = ClampIndex(index); }
void GraphicsCanvas::SetTextIndex(int index) { impl_->text = ClampIndex(index); }
void GraphicsCanvas::SetColorIndex(int index) { impl_->color = ClampIndex(index); }
void GraphicsCanvas::SetColorRgb(std::int32_t rgb) { impl_->color = impl_->Nearest(rgb); }
void GraphicsCanvas::SetTextRgb(std::int32_t rgb) { impl_->text = impl_->Nearest(rgb); }
int GraphicsCanvas::ColorIndex() const { return impl_->color; }
int GraphicsCanvas::TextIndex() const { return impl_->text; }

void GraphicsCanvas::Clear() {
  impl_->raster.fill(static_cast<uint>(impl_->background));
  impl_->drawn.clear();
}

void GraphicsCanvas::SetPixel(int x, int y) { impl_->Put(x, y, impl_->color); }

int GraphicsCanvas::Pixel(int x, int y) const {
  return impl_->Inside(x, y) ? impl_->raster.constScanLine(y)[x] : -1;
}

void GraphicsCanvas::DrawLine(int x0, int y0, int x1, int y1) {
  // Bresenham, so every pixel of the line is exactly the drawing colour.
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    impl_->Put(x0, y0, impl_->color);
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
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) impl_->Put(x, y, impl_->color);
  }
}

void GraphicsCanvas::MoveTo(int x, int y) {
  impl_->x = x;
  impl_->y = y;
}

int GraphicsCanvas::CurrentX() const { return impl_->x; }
int GraphicsCanvas::CurrentY() const { return impl_->y; }

bool GraphicsCanvas::SelectFont(std::string_view options) {
  const std::optional<FontChoice> font = ParseFontOptions(options);
  if (!font) return false;
  impl_->font = *font;
  return true;
}

void GraphicsCanvas::SetTextRotation(int tenthsOfDegree) { impl_->rotation = tenthsOfDegree; }

TextBox GraphicsCanvas::DrawText(std::string_view text) {
  if (text.empty()) return {};
  const TextLayout layout = impl_->Layout(text);
  QRect box = layout.cell;
  const QRect ink = layout.ink.intersected(impl_->raster.rect());
  if (!ink.isEmpty()) {
    QImage glyphs(ink.size(), QImage::Format_ARGB32_Premultiplied);
    glyphs.fill(Qt::transparent);
    {
      QPainter painter(&glyphs);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setRenderHint(QPainter::TextAntialiasing, false);
      painter.translate(-ink.x(), -ink.y());
      painter.setTransform(layout.place, true);
      painter.setFont(layout.font);
      painter.setPen(Qt::black);
      painter.drawText(0, layout.ascent, layout.text);
    }
    for (int j = 0; j < glyphs.height(); ++j) {
      const auto* row = reinterpret_cast<const QRgb*>(glyphs.constScanLine(j));
      for (int i = 0; i < glyphs.width(); ++i) {
        if (qAlpha(row[i]) < 128) continue;
        impl_->Put(ink.x() + i, ink.y() + j, impl_->text);
        box |= QRect(ink.x() + i, ink.y() + j, 1, 1);
      }
    }
  }
  const double radians = impl_->rotation / 10.0 * std::numbers::pi / 180.0;
  impl_->x += static_cast<int>(std::lround(layout.advance * std::cos(radians)));
  impl_->y -= static_cast<int>(std::lround(layout.advance * std::sin(radians)));
  const TextBox drawn = BoxOf(box);
  impl_->drawn.push_back({std::string(text), drawn});
  return drawn;
}

TextBox GraphicsCanvas::MeasureText(std::string_view text) const {
  if (text.empty()) return {};
  const TextLayout layout = impl_->Layout(text);
  return BoxOf(layout.cell | layout.place.mapRect(layout.tight));
}

const std::vector<DrawnText>& GraphicsCanvas::DrawnTexts() const { return impl_->drawn; }

const QImage& CanvasRaster(const GraphicsCanvas& canvas) { return canvas.impl_->raster; }

bool GraphicsCanvas::SaveBmp(const std::string& path, int x0, int y0, int x1, int y1) const {
  const int left = std::max(0, std::min(x0, x1));
  const int top = std::max(0, std::min(y0, y1));
  const int right = std::min(width() - 1, std::max(x0, x1));
  const int bottom = std::min(height() - 1, std::max(y0, y1));
  if (left > right || top > bottom) return false;
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  const int stride = (w + 3) / 4 * 4;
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
  for (std::int32_t entry : impl_->palette) {
    bytes.push_back(static_cast<char>(Blue(entry)));
    bytes.push_back(static_cast<char>(Green(entry)));
    bytes.push_back(static_cast<char>(Red(entry)));
    bytes.push_back(0);
  }
  for (int y = bottom; y >= top; --y) {
    const uchar* row = impl_->raster.constScanLine(y) + left;
    bytes.insert(bytes.end(), row, row + w);
    bytes.insert(bytes.end(), static_cast<std::size_t>(stride - w), 0);
  }

  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
