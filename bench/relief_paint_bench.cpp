// The relief view's repaint of a 148 × 148 relief (about 43,000 facets) into a 1024 × 768 image,
// beside painting the same polygons, already projected, sorted and shaded, with QPainter alone.
// A repaint that only moves the drag outline projects and sorts nothing again, so it should cost
// little more than the painting itself.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "frontend/scene/ui/qt_mesh_canvas.h"
#include "frontend/viewers/core/relief.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"

namespace lumavert::fe {
namespace {

QGuiApplication& Application() {
  static int argc = 3;
  static char name[] = "bench";
  static char option[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  static QGuiApplication application(argc, argv);
  return application;
}

// A Gaussian of 148 × 148 samples as a relief fitted to the image and drawn once, so that its
// planes and depth order are current.
CRelief MakeRelief() {
  CDoubleTable table;
  table.SetSize(kReliefMaxPoints, kReliefMaxPoints);
  for (int i = 0; i < kReliefMaxPoints; ++i) {
    for (int j = 0; j < kReliefMaxPoints; ++j) {
      const double x = (j - 74) / 20.0, y = (i - 74) / 20.0;
      table.SetAt(i, j, std::exp(-x * x - y * y));
    }
  }
  CRelief relief;
  relief.BuildReliefMesh(&table, 0);
  relief.FitToWindow(0, 0, 1024, 768);
  QImage image(1024, 768, QImage::Format_RGB32);
  QPainter painter(&image);
  QtMeshCanvas canvas(painter);
  relief.Draw(canvas);
  return relief;
}

// Records the polygons a drawing paints, to paint them again with QPainter alone.
class PolygonRecorder : public MeshCanvas {
 public:
  struct Shape {
    QPolygon polygon;
    QColor pen;
    bool hasPen;
    QColor brush;
  };
  void Polygon(std::span<const ScreenPoint> points, const CanvasPen& pen, const CanvasBrush& brush,
               RasterOp) override {
    QPolygon polygon;
    for (const ScreenPoint& p : points) polygon << QPoint(p.x, p.y);
    shapes.push_back({polygon, ToQColor(pen.colour), pen.visible, ToQColor(brush.colour)});
  }
  void Line(ScreenPoint, ScreenPoint, const CanvasPen&) override {}
  std::vector<Shape> shapes;
};

void BM_ReliefRepaint(benchmark::State& state) {
  Application();
  CRelief relief = MakeRelief();
  QImage image(1024, 768, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    QtMeshCanvas canvas(painter);
    relief.Draw(canvas);
  }
  state.counters["facets"] = relief.mesh.FacetCount();
}
BENCHMARK(BM_ReliefRepaint)->Unit(benchmark::kMillisecond);

void BM_SortedPolygonsWithQPainterAlone(benchmark::State& state) {
  Application();
  CRelief relief = MakeRelief();
  PolygonRecorder recorder;
  relief.Draw(recorder);
  QImage image(1024, 768, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const PolygonRecorder::Shape& shape : recorder.shapes) {
      painter.setPen(shape.hasPen ? QPen(shape.pen) : QPen(Qt::NoPen));
      painter.setBrush(shape.brush);
      painter.drawPolygon(shape.polygon);
    }
  }
  state.counters["polygons"] = static_cast<double>(recorder.shapes.size());
}
BENCHMARK(BM_SortedPolygonsWithQPainterAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumavert::fe
