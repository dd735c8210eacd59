// A GraphCanvas that records what the graph draws, with a fixed text height.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/viewers/core/graph_canvas.h"

namespace lumavert::fe::testing_support {

struct RecordedText {
  std::string text;
  GraphPoint anchor;
  TextHAlign h;
  TextVAlign v;
};

struct RecordedShape {
  enum Kind { kLine, kPixel, kPolygon, kEllipse, kRectangle } kind;
  std::vector<GraphPoint> points;  // line ends, corners, or the box's corners
  Rgb pen;
  int width = 1;
  std::optional<Rgb> fill;
  bool clipped = false;  // drawn while a clip was set
};

// Text is `textHeight` high, with three quarters above the baseline, and every character six
// tenths of the height wide.
class RecordingGraphCanvas : public GraphCanvas {
 public:
  explicit RecordingGraphCanvas(int textHeight = 16) : textHeight_(textHeight) {}
  int TextHeight(const std::string&) override { return textHeight_; }
  GraphRect TextBox(const std::string& text, GraphPoint anchor, TextHAlign h,
                    TextVAlign v) override {
    const double width = 0.6 * textHeight_ * static_cast<double>(text.size());
    const double ascent = 0.75 * textHeight_;
    double left = anchor.x;
    if (h == TextHAlign::kCentre) left -= width / 2;
    if (h == TextHAlign::kRight) left -= width;
    double top = anchor.y;
    if (v == TextVAlign::kCentre) top -= textHeight_ / 2.0;
    if (v == TextVAlign::kBaseline) top -= ascent;
    if (v == TextVAlign::kBottom) top -= textHeight_;
    return {left, top, left + width, top + textHeight_};
  }
  std::optional<GraphRect> Bounds() const override { return bounds; }
  void Text(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v) override {
    texts.push_back({text, anchor, h, v});
  }
  void Line(GraphPoint from, GraphPoint to, const GraphPen& pen) override {
    Add(RecordedShape::kLine, {from, to}, pen.colour, pen.width, nullptr);
  }
  void Pixel(GraphPoint at, Rgb colour) override {
    Add(RecordedShape::kPixel, {at}, colour, 1, nullptr);
  }
  void Polygon(std::span<const GraphPoint> corners, const GraphPen& pen, const Rgb* fill) override {
    Add(RecordedShape::kPolygon, {corners.begin(), corners.end()}, pen.colour, pen.width, fill);
  }
  void Ellipse(const GraphRect& box, const GraphPen& pen, const Rgb* fill) override {
    Add(RecordedShape::kEllipse, {{box.left, box.top}, {box.right, box.bottom}}, pen.colour,
        pen.width, fill);
  }
  void Rectangle(const GraphRect& box, const GraphPen& pen, const Rgb* fill) override {
    Add(RecordedShape::kRectangle, {{box.left, box.top}, {box.right, box.bottom}}, pen.colour,
        pen.width, fill);
  }
  void SetClip(const GraphRect* box) override { clip = box != nullptr; }

  // The shapes drawn while the clip was set: the curves.
  std::vector<RecordedShape> Clipped(RecordedShape::Kind kind) const {
    std::vector<RecordedShape> found;
    for (const RecordedShape& s : shapes) {
      if (s.clipped && s.kind == kind) found.push_back(s);
    }
    return found;
  }
  std::vector<std::string> TextsOnly() const {
    std::vector<std::string> all;
    for (const RecordedText& t : texts) all.push_back(t.text);
    return all;
  }

  // The boxes of the texts written, in the order written.
  std::vector<GraphRect> TextBoxes() {
    std::vector<GraphRect> boxes;
    for (const RecordedText& t : texts) boxes.push_back(TextBox(t.text, t.anchor, t.h, t.v));
    return boxes;
  }

  std::vector<RecordedText> texts;
  std::optional<GraphRect> bounds;
  std::vector<RecordedShape> shapes;
  bool clip = false;

 private:
  void Add(RecordedShape::Kind kind, std::vector<GraphPoint> points, Rgb pen, int width,
           const Rgb* fill) {
    shapes.push_back({kind, std::move(points), pen, width,
                      fill ? std::optional<Rgb>(*fill) : std::nullopt, clip});
  }
  int textHeight_;
};

}  // namespace lumavert::fe::testing_support
