// The text rasterizer module: texts on the graphics raster drawn with QtGui, glyph by glyph into
// an ARGB image without antialiasing, then every pixel at least half covered set to the text's
// palette index. It starts an off-screen Qt GUI application when the process has none, so that it
// works without a display. Loaded by the engine at run time (runtime_modules.h); it links nothing
// of the engine, only the types of text_rasterizer.h.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <clocale>

#include "engine/platform/text_rasterizer.h"

namespace lumavert {
namespace {

// Makes sure a Qt GUI application exists (on the "offscreen" platform when none does).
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

TextBox BoxOf(const QRect& rect) {
  if (rect.isEmpty()) return {};
  return {rect.left(), rect.top(), rect.right(), rect.bottom()};
}

// A text at its place: its font, its transform from text to raster coordinates, and its boxes
// in raster pixels.
struct TextLayout {
  QFont font;
  QString text;
  QTransform place;
  int advance = 0;
  int ascent = 0;
  QRect cell;   // the character cells along the text's direction
  QRect ink;    // a rectangle sure to hold every pixel the glyphs ink
  QRect tight;  // the glyphs' own bounds, in text coordinates

  explicit TextLayout(const TextPlacement& placed) {
    font = QFont(QString::fromStdString(placed.family));
    font.setPixelSize(placed.font.height);
    font.setItalic(placed.font.italic);
    font.setBold(placed.font.bold);
    font.setUnderline(placed.font.underline);
    font.setFixedPitch(placed.font.fixedPitch);
    font.setStyleStrategy(QFont::NoAntialias);
    text = QString::fromLatin1(placed.text.data(), static_cast<qsizetype>(placed.text.size()));
    const QFontMetrics metrics(font);
    advance = metrics.horizontalAdvance(text);
    ascent = metrics.ascent();
    // Qt turns clockwise on a y-down raster; the engine's rotation is counter-clockwise.
    place.translate(placed.x, placed.y);
    place.rotate(-placed.rotation / 10.0);
    cell = place.mapRect(QRect(0, 0, advance, metrics.height()));
    tight = metrics.boundingRect(text).translated(0, ascent);
    const QRect room(0, 0, advance + metrics.maxWidth(), metrics.height());
    ink = place.mapRect(room | tight).adjusted(-1, -1, 1, 1);
  }
};

class QtTextRasterizer final : public TextRasterizer {
 public:
  QtTextRasterizer() { EnsureGuiApplication(); }

  bool HasFamily(std::string_view family) override {
    return QFontDatabase::families().contains(
        QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())));
  }

  TextBox Measure(const TextPlacement& text) override {
    const TextLayout layout(text);
    return BoxOf(layout.cell | layout.place.mapRect(layout.tight));
  }

  DrawnTextExtent Draw(const TextPlacement& text, RasterPixels raster,
                       std::uint8_t index) override {
    const TextLayout layout(text);
    QRect box = layout.cell;
    const QRect ink = layout.ink.intersected(QRect(0, 0, raster.width, raster.height));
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
        std::uint8_t* target = raster.pixels + static_cast<std::size_t>(ink.y() + j) * raster.width;
        for (int i = 0; i < glyphs.width(); ++i) {
          if (qAlpha(row[i]) < 128) continue;
          target[ink.x() + i] = index;
          box |= QRect(ink.x() + i, ink.y() + j, 1, 1);
        }
      }
    }
    return {BoxOf(box), layout.advance};
  }
};

}  // namespace
}  // namespace lumavert

// The module's entry point, looked up by name (runtime_modules.h); one rasterizer a process.
extern "C" __attribute__((visibility("default"))) lumavert::TextRasterizer*
LumavertTextRasterizerV1() {
  // Never destroyed, as the GUI application it made is not.
  static auto* rasterizer = new lumavert::QtTextRasterizer;
  return rasterizer;
}
