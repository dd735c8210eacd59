// The signal graph's canvas on a QPainter: a widget, a dialog's frame, a printer page or a QImage.
// Text uses the painter's font and pen colour; nothing is antialiased, so lines and markers land
// on whole pixels as the graph computes them.
#pragma once

#include <QColor>
#include <QPainter>

#include "frontend/viewers/core/graph_canvas.h"

namespace lumavert::fe {

QColor ToQColor(Rgb colour);
Rgb ToRgb(const QColor& colour);

class QtGraphCanvas : public GraphCanvas {
 public:
  // `printer`: the painter draws on a printer page.
  explicit QtGraphCanvas(QPainter& painter, bool printer = false);
  ~QtGraphCanvas() override;

  bool IsPrinter() const override { return printer_; }
  int TextHeight(const std::string& text) override;
  GraphRect TextBox(const std::string& text, GraphPoint anchor, TextHAlign h,
                    TextVAlign v) override;
  // The painter's window, where no transformation moves it elsewhere.
  std::optional<GraphRect> Bounds() const override;
  void Text(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v) override;
  void TextOnFill(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v,
                  Rgb fill) override;
  void Line(GraphPoint from, GraphPoint to, const GraphPen& pen) override;
  void Pixel(GraphPoint at, Rgb colour) override;
  void Polygon(std::span<const GraphPoint> corners, const GraphPen& pen, const Rgb* fill) override;
  void Ellipse(const GraphRect& box, const GraphPen& pen, const Rgb* fill) override;
  void Rectangle(const GraphRect& box, const GraphPen& pen, const Rgb* fill) override;
  void SetClip(const GraphRect* box) override;

 private:
  void Use(const GraphPen& pen, const Rgb* fill);
  // Where `text` stands: its box (from the ascent to the descent of the font) and its baseline.
  QRectF Place(const QString& text, GraphPoint anchor, TextHAlign h, TextVAlign v,
               double& baseline) const;
  void DrawText(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v,
                const Rgb* fill);
  QPainter& painter_;
  bool printer_;
  QColor textColour_;
  bool clipped_ = false;
};

}  // namespace lumavert::fe
