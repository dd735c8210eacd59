// A GraphCanvas that records what the graph draws, with a fixed text height.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/viewers/core/graph_canvas.h"

namespace lumavert::testing {

// Keeps the anchor and alignments as they were passed, not the resulting box, which TextBoxes
// works out later.
struct RecordedText {
  std::string text;
  fe::GraphPoint anchor;
  fe::TextHAlign h;
  fe::TextVAlign v;
};

// Add fills this by position, so the order of the members matters. A line, ellipse or rectangle
// has two points, a pixel one, and a polygon as many as it has corners.
struct RecordedShape {
  enum Kind { kLine, kPixel, kPolygon, kEllipse, kRectangle } kind;
  std::vector<fe::GraphPoint> points;  // line ends, corners, or the box's corners
  fe::Rgb pen;
  int width = 1;
  // A copy of the colour, empty when the caller passed null, so it doesn't depend on the caller's
  // pointer after the call.
  std::optional<fe::Rgb> fill;
  bool clipped = false;  // drawn while a clip was set
};

// Text is `textHeight` high, with three quarters above the baseline, and every character six
// tenths of the height wide.
class RecordingGraphCanvas : public fe::GraphCanvas {
 public:
  explicit RecordingGraphCanvas(int textHeight = 16) : textHeight_(textHeight) {}
  int TextHeight(const std::string&) override { return textHeight_; }
  // Places the box from the anchor, with y growing downwards. At height 16, "abcd" is 0.6 * 16 * 4
  // = 38.4 wide: centred on x = 100 it spans 80.8 to 119.2, and with its baseline at y = 50 it
  // spans 38 to 54. Alignments not tested below leave the anchor as the left or top edge.
  fe::GraphRect TextBox(const std::string& text, fe::GraphPoint anchor, fe::TextHAlign h,
                        fe::TextVAlign v) override {
    const double width = 0.6 * textHeight_ * static_cast<double>(text.size());
    const double ascent = 0.75 * textHeight_;
    double left = anchor.x;
    if (h == fe::TextHAlign::kCentre) left -= width / 2;
    if (h == fe::TextHAlign::kRight) left -= width;
    double top = anchor.y;
    // Dividing by 2.0 keeps the half pixel of an odd height.
    if (v == fe::TextVAlign::kCentre) top -= textHeight_ / 2.0;
    if (v == fe::TextVAlign::kBaseline) top -= ascent;
    if (v == fe::TextVAlign::kBottom) top -= textHeight_;
    return {left, top, left + width, top + textHeight_};
  }
  std::optional<fe::GraphRect> Bounds() const override { return bounds; }
  void Text(const std::string& text, fe::GraphPoint anchor, fe::TextHAlign h,
            fe::TextVAlign v) override {
    // Texts go to a list of their own, so their order relative to the shapes and the clip state
    // aren't kept.
    texts.push_back({text, anchor, h, v});
  }
  void Line(fe::GraphPoint from, fe::GraphPoint to, const fe::GraphPen& pen) override {
    Add(RecordedShape::kLine, {from, to}, pen.colour, pen.width, nullptr);
  }
  void Pixel(fe::GraphPoint at, fe::Rgb colour) override {
    Add(RecordedShape::kPixel, {at}, colour, 1, nullptr);
  }
  void Polygon(std::span<const fe::GraphPoint> corners, const fe::GraphPen& pen,
               const fe::Rgb* fill) override {
    // The corners are copied out of the span, which need not outlive the call.
    Add(RecordedShape::kPolygon, {corners.begin(), corners.end()}, pen.colour, pen.width, fill);
  }
  void Ellipse(const fe::GraphRect& box, const fe::GraphPen& pen, const fe::Rgb* fill) override {
    Add(RecordedShape::kEllipse, {{box.left, box.top}, {box.right, box.bottom}}, pen.colour,
        pen.width, fill);
  }
  void Rectangle(const fe::GraphRect& box, const fe::GraphPen& pen, const fe::Rgb* fill) override {
    Add(RecordedShape::kRectangle, {{box.left, box.top}, {box.right, box.bottom}}, pen.colour,
        pen.width, fill);
  }
  // Remembers only whether a clip is set, not its box; null removes it. Shapes already recorded
  // keep their flag.
  void SetClip(const fe::GraphRect* box) override { clip = box != nullptr; }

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
  std::vector<fe::GraphRect> TextBoxes() {
    // Boxes are worked out anew through TextBox, so they follow the same rules the graph saw when
    // it measured its texts.
    std::vector<fe::GraphRect> boxes;
    for (const RecordedText& t : texts) boxes.push_back(TextBox(t.text, t.anchor, t.h, t.v));
    return boxes;
  }

  std::vector<RecordedText> texts;
  // Returned by Bounds; a test sets it before drawing, and it is empty until then.
  std::optional<fe::GraphRect> bounds;
  std::vector<RecordedShape> shapes;
  bool clip = false;

 private:
  void Add(RecordedShape::Kind kind, std::vector<fe::GraphPoint> points, fe::Rgb pen, int width,
           const fe::Rgb* fill) {
    // The clip state is stored with each shape at the moment of drawing, which is what Clipped
    // later selects by.
    shapes.push_back({kind, std::move(points), pen, width,
                      fill ? std::optional<fe::Rgb>(*fill) : std::nullopt, clip});
  }
  int textHeight_;
};

}  // namespace lumavert::testing
