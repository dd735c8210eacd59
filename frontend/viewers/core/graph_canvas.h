// The drawing surface of the signal graph: a screen view, a dialog's preview frame, a printer
// page or an image. Coordinates are device pixels as doubles; the graph clips what it draws to its
// plot, so a canvas never sees a coordinate far outside the device. Every call carries its whole
// style; text uses the canvas's own font and text colour.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "frontend/base/core/rgb.h"

namespace lumavert::fe {

struct GraphPoint {
  double x = 0;
  double y = 0;
  bool operator==(const GraphPoint&) const = default;
};

struct GraphRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool operator==(const GraphRect&) const = default;
  bool Contains(GraphPoint p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
};

struct GraphPen {
  Rgb colour;
  int width = 1;
};

// Where a text stands relative to its anchor point.
enum class TextHAlign { kLeft, kCentre, kRight };
enum class TextVAlign { kTop, kCentre, kBaseline, kBottom };

class GraphCanvas {
 public:
  virtual ~GraphCanvas() = default;
  // Whether the canvas is a printer page: the graph then leaves its background to the page.
  virtual bool IsPrinter() const { return false; }
  // The height of one line of `text` in the canvas's font, in pixels.
  virtual int TextHeight(const std::string& text) = 0;
  // The box that `text` takes in the canvas's font when written at `anchor` with these
  // alignments: the graph measures its tick labels with it before writing them.
  virtual GraphRect TextBox(const std::string& text, GraphPoint anchor, TextHAlign h,
                            TextVAlign v) = 0;
  // The part of the device that is seen; text reaching beyond it would be cut. None: no limit
  // is known.
  virtual std::optional<GraphRect> Bounds() const { return std::nullopt; }
  virtual void Text(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v) = 0;
  // The text on a box of its own size filled with `fill`, so that no line drawn before runs
  // through it; a canvas without fills writes the plain text.
  virtual void TextOnFill(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v,
                          Rgb /*fill*/) {
    Text(text, anchor, h, v);
  }
  virtual void Line(GraphPoint from, GraphPoint to, const GraphPen& pen) = 0;
  virtual void Pixel(GraphPoint at, Rgb colour) = 0;
  // A closed polygon: outlined with `pen`, filled with `fill` when one is given.
  virtual void Polygon(std::span<const GraphPoint> corners, const GraphPen& pen,
                       const Rgb* fill) = 0;
  // The ellipse inscribed in `box`.
  virtual void Ellipse(const GraphRect& box, const GraphPen& pen, const Rgb* fill) = 0;
  // The rectangle, outlined with `pen` and filled with `fill` when one is given.
  virtual void Rectangle(const GraphRect& box, const GraphPen& pen, const Rgb* fill) = 0;
  // Limits what follows to `box` (none: the whole device).
  virtual void SetClip(const GraphRect* box) = 0;
};

}  // namespace lumavert::fe
