#include "frontend/scene/ui/qt_mesh_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <vector>

#include "frontend/scene/core/mesh_drawing.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_canvas.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::RecordingCanvas;

// Even-odd test of the pixel centre (x + 0.5, y + 0.5) against a closed polygon.
bool Inside(const std::vector<ScreenPoint>& polygon, int x, int y) {
  const double px = x + 0.5;
  const double py = y + 0.5;
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const ScreenPoint& a = polygon[i];
    const ScreenPoint& b = polygon[j];
    if ((a.y > py) == (b.y > py)) continue;
    const double cross = a.x + (py - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
    if (px < cross) inside = !inside;
  }
  return inside;
}

TEST(QtMeshCanvas, LensMatchesTheRecordedPolygonsInItsFlatColours) {
  testing::EnsureApplication();
  // A convex lens of radius 60 turned towards the viewer, so its facets have some size.
  CMesh lens;
  ASSERT_TRUE(lens.CreateMesh(16, 12, 1));
  lens.ConvexLens(60.0, 30.0);
  lens.RotateAxis(20.0, 30.0, 0.0);
  CMesh* object = &lens;
  ProjectMesh(*object, 1.0);
  const CMesh::ScreenRect r = object->GetScreenRect();
  object->Translate(CVertex(20 - r.left, 20 - r.top, 0));
  ProjectMesh(*object, 1.0);
  const CMesh::ScreenRect box = object->GetScreenRect();

  RecordingCanvas recorder;
  DrawMesh(recorder, *object, false);
  ASSERT_FALSE(recorder.calls.empty());

  QImage image(box.right + 20, box.bottom + 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    QtMeshCanvas canvas(painter);
    DrawMesh(canvas, *object, false);
  }

  // The expected colour of each pixel from the recorded polygons in order (a copy paints, the
  // mask pen ANDs), and a signature of the polygons covering it; pixels whose neighbours are
  // covered otherwise lie near an edge, where outlines and rounding differ, and are left out.
  const int w = image.width();
  const int h = image.height();
  std::vector<QRgb> expected(static_cast<size_t>(w * h), qRgb(255, 255, 255));
  std::vector<std::uint64_t> signature(static_cast<size_t>(w * h), 0);
  for (size_t c = 0; c < recorder.calls.size(); ++c) {
    const RecordingCanvas::Call& call = recorder.calls[c];
    if (!call.brush.filled) continue;
    const QRgb colour =
        qRgb(call.brush.colour.red, call.brush.colour.green, call.brush.colour.blue);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!Inside(call.points, x, y)) continue;
        const size_t i = static_cast<size_t>(y * w + x);
        expected[i] = call.op == RasterOp::kCopy ? colour : ((expected[i] & colour) | 0xFF000000u);
        signature[i] = signature[i] * 1000003u + c + 1;
      }
    }
  }
  int compared = 0;
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x) {
      const size_t i = static_cast<size_t>(y * w + x);
      if (signature[i] == 0) continue;
      bool uniform = true;
      for (int dy = -2; dy <= 2 && uniform; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          uniform &= signature[static_cast<size_t>((y + dy) * w + x + dx)] == signature[i];
        }
      }
      if (!uniform) continue;
      ASSERT_EQ(image.pixel(x, y), expected[i]) << "pixel " << x << "," << y;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100) << recorder.calls.size() << " calls, image " << w << "x" << h;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
