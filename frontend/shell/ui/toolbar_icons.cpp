/*
 * Supplies toolbar icons by command id, from the desktop's icon theme where it has a matching one
 * and otherwise from pictures painted in code. ToolbarIcon tries the theme first; DrawnToolbarIcon
 * looks the id up in a table of drawing functions and runs the one found on a transparent pixmap.
 * Small helpers paint recurring shapes such as pages, lenses and gears. Helpers that set the
 * painter's pen or brush do not restore them, so a drawing must set its own again before it paints
 * on, and later shapes cover earlier ones.
 */
#include "frontend/shell/ui/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <map>

#include "common/numbers.h"
#include "frontend/framework/core/command_ids.h"

namespace lumavert::fe {

namespace {

// Pictures are drawn in a 16 × 16 square of logical pixels on a pixmap of twice the size.
constexpr int kSide = 16;
// The pixmap is 16 * 2 = 32 device pixels wide, yet the drawings keep to coordinates from 0 to 16.
// Raising the scale sharpens the pictures without touching them.
constexpr qreal kScale = 2.0;

// These colours are shared between pictures, so changing one shows in several: kRay also colours
// the scissors' handles, the signal curve and a session bullet.
const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kGo(30, 150, 60);
const QColor kBlue(40, 90, 190);
const QColor kGlass(150, 200, 240);
const QColor kRay(220, 30, 30);
const QColor kYellow(255, 220, 0);

using Drawing = std::function<void(QPainter&)>;

// The round cap matters beyond line ends: with it drawPoint paints a round dot as wide as the pen,
// which the printer and session pictures use.
QPen Pen(const QColor& colour, qreal width = 1.0) {
  QPen pen(colour, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// A sheet with its top right corner cut off by 3 units. For x 3, y 1.5, width 10, height 13 the
// cut runs from (10, 1.5) to (13, 4.5), so a page must be wider and taller than 3.
void Page(QPainter& p, const QRectF& r) {
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  QPolygonF page;
  page << r.topLeft() << QPointF(r.right() - 3, r.top()) << QPointF(r.right(), r.top() + 3)
       << r.bottomRight() << r.bottomLeft();
  p.drawPolygon(page);
}

// Lines lie 2 units apart from `top` down: top 6 and count 4 give y = 6, 8, 10 and 12. The caller
// picks the count so that they stay on its page.
void TextLines(QPainter& p, qreal left, qreal right, qreal top, int count) {
  p.setPen(Pen(QColor(90, 90, 90)));
  for (int i = 0; i < count; ++i)
    p.drawLine(QPointF(left, top + 2 * i), QPointF(right, top + 2 * i));
}

void Glyph(QPainter& p, const QString& text, const QRectF& r, const QColor& colour, int pixels) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // The size is in pixels of the 16-unit square, not in points, so the glyph fits its picture
  // whatever the screen's resolution.
  font.setPixelSize(pixels);
  font.setBold(true);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, text);
}

void Lens(QPainter& p, qreal cx, qreal cy, qreal half) {
  p.setPen(Pen(kBlue));
  p.setBrush(kGlass);
  QPainterPath path;
  path.moveTo(cx, cy - half);
  path.quadTo(cx + half * 0.55, cy, cx, cy + half);
  path.quadTo(cx - half * 0.55, cy, cx, cy - half);
  p.drawPath(path);
}

// `s` is the side of the front face, and the depth adds 0.4 * s to the right and upwards. The
// whole cube takes 1.4 * s each way: side 9 at 1.5 ends at 14.1, inside the square.
void Cube(QPainter& p, qreal x, qreal y, qreal s) {
  const qreal d = s * 0.4;
  p.setPen(Pen(kInk));
  p.setBrush(QColor(250, 230, 120));
  p.drawRect(QRectF(x, y + d, s, s));
  p.setBrush(QColor(255, 245, 170));
  p.drawPolygon(QPolygonF(
      {QPointF(x, y + d), QPointF(x + d, y), QPointF(x + s + d, y), QPointF(x + s, y + d)}));
  p.setBrush(QColor(220, 190, 60));
  p.drawPolygon(QPolygonF({QPointF(x + s, y + d), QPointF(x + s + d, y), QPointF(x + s + d, y + s),
                           QPointF(x + s, y + s + d)}));
}

void Gear(QPainter& p, qreal cx, qreal cy, qreal r) {
  p.setPen(Pen(kInk));
  p.setBrush(QColor(170, 170, 170));
  QPolygonF teeth;
  // Sixteen points, pi / 8 apart, make one full turn. Even ones lie on the outer radius and odd
  // ones at 0.72 of it, which gives eight teeth; with r = 5 the radii are 5 and 3.6.
  for (int i = 0; i < 16; ++i) {
    const qreal angle = i * kPi / 8;
    const qreal radius = i % 2 == 0 ? r : r * 0.72;
    teeth << QPointF(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
  }
  p.drawPolygon(teeth);
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(cx, cy), r * 0.3, r * 0.3);
}

// The mark is centred in the lower three quarters of the box, where the triangle is wide enough
// for it. Its pixel size is cut to a whole number: height 13 gives 9, height 9 gives 6.
void WarningTriangle(QPainter& p, const QRectF& r) {
  p.setPen(Pen(QColor(150, 90, 0)));
  p.setBrush(kYellow);
  p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
  Glyph(p, QStringLiteral("!"), r.adjusted(0, r.height() * 0.25, 0, 0), kInk,
        static_cast<int>(r.height() * 0.7));
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
  p.setPen(Pen(colour, 1.3));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const qreal length = std::hypot(d.x(), d.y());
  // Equal end points have no direction, and the division below would be by zero; the head is left
  // out.
  if (length == 0) return;
  const QPointF u = d / length;
  // `n` is `u` turned by a right angle, so the two head strokes end 2.5 back along the shaft and 2
  // to either side. An arrow from (8, 8) to (14.5, 8) has u = (1, 0), n = (0, 1) and strokes
  // ending at (12, 10) and (12, 6).
  const QPointF n(-u.y(), u.x());
  p.drawLine(to, to - 2.5 * u + 2 * n);
  p.drawLine(to, to - 2.5 * u - 2 * n);
}

void Magnifier(QPainter& p, bool plus) {
  p.setPen(Pen(kInk, 1.5));
  p.setBrush(QColor(235, 245, 255));
  p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
  // The handle starts on the rim: at 45 degrees the circle of radius 5 around 6.5 reaches about
  // 10.04 in x and y.
  p.drawLine(QPointF(10, 10), QPointF(15, 15));
  p.setPen(Pen(kInk, 1.3));
  p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
  if (plus) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

// A small square with an arrow at each corner, pointing out of it (Inflate) or into it (Deflate).
void CornerArrows(QPainter& p, bool outward) {
  p.setPen(Pen(kInk));
  p.setBrush(kGlass);
  p.drawRect(outward ? QRectF(5.5, 5.5, 5, 5) : QRectF(6, 6, 4, 4));
  // Each pair holds the point near the square first and the one near the picture's corner second.
  // Outward arrows run first to second, such as (5, 5) to (1, 1), and inward ones the other way.
  const QPointF corners[][2] = {
      {{5, 5}, {1, 1}}, {{11, 11}, {15, 15}}, {{11, 5}, {15, 1}}, {{5, 11}, {1, 15}}};
  for (const auto& corner : corners) {
    if (outward) {
      Arrow(p, corner[0], corner[1], kBlue);
    } else {
      Arrow(p, corner[1], corner[0], kBlue);
    }
  }
}

// The height is fixed from 3 to 13; pen and brush are the caller's, so they must be set first.
void Triangle(QPainter& p, qreal left, qreal right) {
  p.drawPolygon(QPolygonF({QPointF(left, 3), QPointF(right, 8), QPointF(left, 13)}));
}

// The table is built on the first call and kept for the rest of the run, so the reference stays
// valid. A command without an entry here gets no drawn picture. Each id may appear once, as a map
// built from a list drops a repeated key.
const std::map<int, Drawing>& Drawings() {
  static const std::map<int, Drawing> drawings = {
      {kIdFileNew,
       [](QPainter& p) {
         Page(p, QRectF(3, 1.5, 10, 13));
         TextLines(p, 5, 11, 6, 4);
       }},
      {kIdFileOpen,
       [](QPainter& p) {
         p.setPen(Pen(QColor(150, 110, 20)));
         p.setBrush(QColor(240, 200, 90));
         p.drawRect(QRectF(1.5, 4, 12, 9.5));
         p.setBrush(QColor(255, 225, 130));
         // The slanted front is painted after the back and over its lower part, which makes the
         // folder look open.
         p.drawPolygon(
             QPolygonF({QPointF(3.5, 7), QPointF(15, 7), QPointF(13, 13.5), QPointF(1.5, 13.5)}));
       }},
      {kIdFileSave,
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kBlue);
         p.drawRect(QRectF(2, 2, 12, 12));
         p.setBrush(kPaper);
         p.drawRect(QRectF(4.5, 2, 7, 4.5));
         p.setBrush(QColor(200, 200, 200));
         p.drawRect(QRectF(4, 9, 8, 5));
       }},
      {kIdEditCut,
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1.3));
         p.drawLine(QPointF(5, 2), QPointF(10.5, 10));
         p.drawLine(QPointF(11, 2), QPointF(5.5, 10));
         p.setBrush(Qt::NoBrush);
         p.setPen(Pen(kRay, 1.3));
         p.drawEllipse(QPointF(4.5, 12), 2.3, 2.3);
         p.drawEllipse(QPointF(11.5, 12), 2.3, 2.3);
       }},
      {kIdEditCopy,
       [](QPainter& p) {
         Page(p, QRectF(1.5, 1.5, 8, 10));
         // Painted second so that it hides the corner of the first sheet.
         Page(p, QRectF(6.5, 4.5, 8, 10));
         TextLines(p, 8.5, 12.5, 8.5, 3);
       }},
      {kIdEditPaste,
       [](QPainter& p) {
         p.setPen(Pen(QColor(120, 80, 30)));
         p.setBrush(QColor(200, 150, 80));
         p.drawRect(QRectF(2, 2.5, 10, 12));
         p.setBrush(QColor(200, 200, 200));
         p.drawRect(QRectF(4.5, 1.5, 5, 2.5));
         Page(p, QRectF(7, 6, 7.5, 8.5));
       }},
      {kIdFilePrint,
       [](QPainter& p) {
         Page(p, QRectF(4, 1.5, 8, 6));
         p.setPen(Pen(kInk));
         p.setBrush(QColor(190, 190, 190));
         p.drawRect(QRectF(1.5, 6.5, 13, 6));
         Page(p, QRectF(4, 10.5, 8, 4));
         p.setPen(Pen(kGo, 1.5));
         p.drawPoint(QPointF(12.5, 8.5));
       }},
      {kIdLaunchZoom,  // Launch! (ZOOM): run through without stops
       [](QPainter& p) {
         p.setPen(Pen(kGo.darker()));
         p.setBrush(kGo);
         Triangle(p, 1.5, 8.5);
         // Starts at 7.5, one unit before the first triangle's tip at 8.5, so the two overlap like
         // a fast-forward sign.
         Triangle(p, 7.5, 14.5);
       }},
      {kIdLaunchStep,  // Launch! (STEP): one step, then a stop
       [](QPainter& p) {
         p.setPen(Pen(kGo.darker()));
         p.setBrush(kGo);
         Triangle(p, 2, 10);
         p.drawRect(QRectF(11.5, 3, 2.5, 10));
       }},
      {kIdEditParameters,  // Edit parameters: sliders
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1.2));
         for (int i = 0; i < 3; ++i)
           p.drawLine(QPointF(2, 3.5 + 4.5 * i), QPointF(14, 3.5 + 4.5 * i));
         p.setBrush(kBlue);
         p.setPen(Pen(kBlue.darker()));
         // Knob centres along the three rails. Rail i lies at 3.5 + 4.5 * i and its knob is 3.4
         // high from 1.8 + 4.5 * i, so the knob sits centred on the rail.
         const qreal at[] = {5, 11, 8};
         for (int i = 0; i < 3; ++i) p.drawRect(QRectF(at[i] - 1.5, 1.8 + 4.5 * i, 3, 3.4));
       }},
      {kIdDollarCommands,  // $-commands
       [](QPainter& p) {
         Page(p, QRectF(2, 1.5, 12, 13));
         Glyph(p, QStringLiteral("$"), QRectF(2, 1.5, 12, 13), kGo.darker(), 11);
       }},
      {kIdCommandPanel,  // Command Panel: a board of model buttons
       [](QPainter& p) {
         p.setPen(Pen(QColor(130, 110, 0)));
         p.setBrush(kYellow);
         // Buttons are 3.6 wide at a pitch of 4.6, which leaves gaps of 1 and ends the last one at
         // 14.3.
         for (int r = 0; r < 3; ++r)
           for (int c = 0; c < 3; ++c) p.drawRect(QRectF(1.5 + 4.6 * c, 1.5 + 4.6 * r, 3.6, 3.6));
       }},
      {kIdSurfacePanel,  // Surface Panel: surfaces to choose from
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(QColor(235, 235, 235));
         p.drawRect(QRectF(1, 2, 14, 12));
         Lens(p, 5, 8, 5);
         p.setPen(Pen(kBlue, 1.5));
         p.drawLine(QPointF(11, 3.5), QPointF(11, 12.5));
       }},
      {kIdView3D, [](QPainter& p) { Cube(p, 1.5, 1.5, 9); }},  // View3D
      {kIdGeoSys,  // GeoSys: a lens bringing rays to a focus
       [](QPainter& p) {
         Lens(p, 6, 8, 6.5);
         p.setPen(Pen(kRay));
         // Past the lens a ray ends at 8 + (8 - y) * 0.4: from y = 3 it goes to 10, from 13 to 6,
         // and the middle one stays at 8. The outer rays therefore cross the axis near x = 12.8,
         // which is the focus.
         for (const qreal y : {3.0, 8.0, 13.0}) {
           p.drawLine(QPointF(0.5, y), QPointF(6, y));
           p.drawLine(QPointF(6, y), QPointF(15.5, 8 + (8 - y) * 0.4));
         }
       }},
      {kIdBitmap,  // Bitmap: a false-colour map
       [](QPainter& p) {
         const QColor scale[] = {QColor(0, 0, 140),   QColor(0, 120, 255), QColor(0, 220, 160),
                                 QColor(230, 230, 0), QColor(255, 120, 0), QColor(200, 0, 0)};
         p.setPen(Qt::NoPen);
         for (int r = 0; r < 4; ++r) {
           for (int c = 0; c < 4; ++c) {
             // The level falls by one per cell of row or column distance from the peak at row 1,
             // column 2. The peak has 5, the red end of the scale, and row 3, column 0 has 5 - 2 -
             // 2 = 1. The floor at 0 would matter only for a larger grid.
             const int level = 5 - std::abs(r - 1) - std::abs(c - 2);
             p.setBrush(scale[std::max(level, 0)]);
             p.drawRect(QRectF(1.5 + 3.25 * c, 1.5 + 3.25 * r, 3.25, 3.25));
           }
         }
         // The frame comes last and without a brush, or it would be painted over or would cover
         // the cells.
         p.setPen(Pen(kInk));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(1.5, 1.5, 13, 13));
       }},
      {kIdRelief,  // Relief: a surface over a grid
       [](QPainter& p) {
         p.setPen(Pen(QColor(120, 120, 120), 0.8));
         // Each grid line lies 2 further right and 1 higher than the last, which slants the floor
         // into the distance. The hill is painted afterwards and hides what lies behind it.
         for (int i = 0; i < 4; ++i)
           p.drawLine(QPointF(1 + 2 * i, 14.5 - i), QPointF(11 + 2 * i, 14.5 - i));
         p.setPen(Pen(kBlue.darker(), 1.3));
         p.setBrush(kGlass);
         QPainterPath hill;
         hill.moveTo(1, 12);
         hill.cubicTo(5, 12, 6, 2, 8.5, 2);
         hill.cubicTo(11, 2, 12, 11, 15, 10);
         hill.lineTo(15, 12);
         hill.closeSubpath();
         p.drawPath(hill);
       }},
      {kIdSignal,  // Signals: a curve on axes
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.drawLine(QPointF(2, 1.5), QPointF(2, 14));
         p.drawLine(QPointF(2, 14), QPointF(15, 14));
         p.setPen(Pen(kRay, 1.3));
         QPainterPath wave;
         wave.moveTo(2.5, 8);
         // The argument of the sine runs from 0 to 12 * 0.6 = 7.2, a little over one period. y
         // grows downwards, so the minus sign makes the curve rise first, between 3.5 and 12.5.
         // The step 0.5 is exact in binary, so the last point at 14.5 is reached.
         for (qreal x = 2.5; x <= 14.5; x += 0.5)
           wave.lineTo(x, 8 - 4.5 * std::sin((x - 2.5) * 0.6));
         p.setBrush(Qt::NoBrush);
         p.drawPath(wave);
       }},
      {kIdScript,  // Script: a command file
       [](QPainter& p) {
         Page(p, QRectF(2.5, 1.5, 11, 13));
         p.setPen(Pen(kBlue));
         for (int i = 0; i < 5; ++i)
           p.drawLine(QPointF(4.5, 4 + 2 * i), QPointF(i % 2 ? 11 : 8, 4 + 2 * i));
         p.setPen(Pen(kInk));
         for (int i = 0; i < 5; ++i) p.drawPoint(QPointF(9.5, 4 + 2 * i));
       }},
      {kIdSession,  // Session: the coloured log
       [](QPainter& p) {
         Page(p, QRectF(1.5, 1.5, 13, 13));
         // One colour per row; the loop below indexes this array, so its count must not exceed the
         // entries.
         const QColor bullets[] = {kGo, kBlue, kRay, kGo, kBlue};
         for (int i = 0; i < 5; ++i) {
           p.setPen(Pen(bullets[i], 1.6));
           p.drawPoint(QPointF(4, 4 + 2.2 * i));
           p.setPen(Pen(QColor(90, 90, 90)));
           p.drawLine(QPointF(6, 4 + 2.2 * i), QPointF(12, 4 + 2.2 * i));
         }
       }},
      {kIdErrorLogger,
       [](QPainter& p) { WarningTriangle(p, QRectF(1, 1.5, 14, 13)); }},  // Error Logger
      {kIdContextHelp,
       [](QPainter& p) {
         p.setPen(Pen(kBlue.darker()));
         p.setBrush(QColor(220, 235, 255));
         p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
         Glyph(p, QStringLiteral("?"), QRectF(1.5, 1.5, 13, 13), kBlue.darker(), 11);
       }},
      {kIdAppAbout,
       [](QPainter& p) {
         p.setPen(Pen(kBlue.darker()));
         p.setBrush(kBlue);
         p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
         Glyph(p, QStringLiteral("i"), QRectF(1.5, 1.5, 13, 13), kPaper, 11);
       }},
      {kIdCreate,  // Create: a new object
       [](QPainter& p) {
         Cube(p, 1, 5, 7.5);
         p.setPen(Pen(kGo, 2));
         p.drawLine(QPointF(12, 1.5), QPointF(12, 8.5));
         p.drawLine(QPointF(8.5, 5), QPointF(15.5, 5));
       }},
      {kIdReposition,  // Reposition: moves along both axes
       [](QPainter& p) {
         Arrow(p, QPointF(8, 8), QPointF(8, 1.5), kInk);
         Arrow(p, QPointF(8, 8), QPointF(8, 14.5), kInk);
         Arrow(p, QPointF(8, 8), QPointF(1.5, 8), kInk);
         Arrow(p, QPointF(8, 8), QPointF(14.5, 8), kInk);
       }},
      {kIdUseLumavertDimensions,  // Use LUMAVERT dimensions: a ruler
       [](QPainter& p) {
         p.setPen(Pen(QColor(130, 100, 0)));
         p.setBrush(QColor(250, 220, 120));
         p.drawRect(QRectF(0.5, 5, 15, 6));
         p.setPen(Pen(kInk));
         // Ticks at x = 2, 4 and so on to 14; even ones reach down to 8.5 and odd ones only to 7.
         for (int i = 0; i < 7; ++i)
           p.drawLine(QPointF(2 + 2 * i, 5), QPointF(2 + 2 * i, i % 2 ? 7 : 8.5));
       }},
      {kIdScaleUp, [](QPainter& p) { Magnifier(p, true); }},      // Scale Up
      {kIdScaleDown, [](QPainter& p) { Magnifier(p, false); }},   // Scale Down
      {kIdInflate, [](QPainter& p) { CornerArrows(p, true); }},   // Inflate
      {kIdDeflate, [](QPainter& p) { CornerArrows(p, false); }},  // Deflate
      {kIdAlignToTop,                                             // Align To Top
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1.5));
         p.drawLine(QPointF(1, 2), QPointF(15, 2));
         p.setPen(Pen(kInk));
         p.setBrush(kGlass);
         p.drawRect(QRectF(2, 3.5, 4, 10));
         p.drawRect(QRectF(7, 3.5, 4, 6));
         Arrow(p, QPointF(13.5, 13), QPointF(13.5, 4), kBlue);
       }},
      {kIdTraceRays,  // Trace Rays
       [](QPainter& p) {
         Lens(p, 5, 8, 6.5);
         p.setPen(Pen(kRay, 1.2));
         // Ending at 16 - y mirrors each ray about the axis at 8: 2.5 goes to 13.5 and 5.5 to
         // 10.5. All four meet half way, at x = 10.25.
         for (const qreal y : {2.5, 5.5, 10.5, 13.5}) {
           p.drawLine(QPointF(0.5, y), QPointF(5, y));
           p.drawLine(QPointF(5, y), QPointF(15.5, 16 - y));
         }
       }},
      {kIdGeoSysSettings,  // GeoSys settings
       [](QPainter& p) {
         Lens(p, 4.5, 6.5, 5.5);
         // Painted after the lens so that the gear, spanning 5.5 to 15.5, lies on top; the other
         // settings pictures do the same.
         Gear(p, 10.5, 10.5, 5);
       }},
      {kIdView3DSettings,  // View3D settings
       [](QPainter& p) {
         Cube(p, 0.5, 0.5, 7);
         Gear(p, 10.5, 10.5, 5);
       }},
      {kIdLoggerSettings,  // Error Logger settings
       [](QPainter& p) {
         WarningTriangle(p, QRectF(0.5, 0.5, 10, 9));
         Gear(p, 10.5, 10.5, 5);
       }},
  };
  return drawings;
}

}  // namespace

// These are names from the freedesktop icon naming scheme. Other ids give an empty string rather
// than null, which ToolbarIcon takes as having no theme icon.
const char* ThemeIconName(int id) {
  switch (id) {
    case kIdFileNew:
      return "document-new";
    case kIdFileOpen:
      return "document-open";
    case kIdFileSave:
      return "document-save";
    case kIdEditCut:
      return "edit-cut";
    case kIdEditCopy:
      return "edit-copy";
    case kIdEditPaste:
      return "edit-paste";
    case kIdFilePrint:
      return "document-print";
    default:
      return "";
  }
}

QIcon DrawnToolbarIcon(int id) {
  const auto found = Drawings().find(id);
  if (found == Drawings().end()) return {};
  QPixmap pixmap(static_cast<int>(kSide * kScale), static_cast<int>(kSide * kScale));
  // Must be set before the painter opens, as the painter takes its scaling from it; otherwise a
  // picture would fill only the top left quarter.
  pixmap.setDevicePixelRatio(kScale);
  // A new pixmap's content is undefined, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  found->second(painter);
  // The painter has to let go of the pixmap before it is copied into the icon.
  painter.end();
  return QIcon(pixmap);
}

QIcon ToolbarIcon(int id) {
  const QString name = QString::fromLatin1(ThemeIconName(id));
  // The theme is asked first because fromTheme gives an empty icon for a name it lacks. Desktops
  // without a theme get the drawn picture, and an id unknown to both gets an empty icon.
  if (!name.isEmpty() && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return DrawnToolbarIcon(id);
}

}  // namespace lumavert::fe
