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

class RecordingGraphCanvas : public GraphCanvas {
 public:
  explicit RecordingGraphCanvas(int textHeight = 16) : textHeight_(textHeight) {}
  int TextHeight(const std::string&) override { return textHeight_; }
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

  std::vector<RecordedText> texts;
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
