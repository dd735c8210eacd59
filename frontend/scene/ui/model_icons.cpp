#include "frontend/scene/ui/model_icons.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "frontend/base/core/error_logger.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/ui/qt_mesh_canvas.h"

namespace lumavert::fe {

double CentreMeshInSquare(CMesh& mesh) {
  ProjectMesh(mesh, 1.0);
  const double width = mesh.boundsMax.x - mesh.boundsMin.x;
  const double height = mesh.boundsMax.y - mesh.boundsMin.y;
  double edge = std::max(width, height);
  if (!(edge > 0)) edge = 1;
  mesh.Translate(
      CVertex((edge - width) / 2 - mesh.boundsMin.x, (edge - height) / 2 - mesh.boundsMin.y, 0.0));
  ProjectMesh(mesh, 1.0);
  return edge;
}

QPixmap RenderModelIcon(const CModel3D& model, int size) {
  QImage icon(size, size, QImage::Format_RGB32);
  if (icon.isNull()) {
    LogMessage(kLogError, "bitmap create failed");
    return {};
  }
  icon.fill(QColor(255, 255, 0));

  CMesh mesh;
  mesh.model = std::make_unique<CModel3D>(model);
  mesh.model->BuildModel(&mesh);
  mesh.RotateMesh(mesh.iconRotation, 0);
  // Both sides are drawn: a model without an icon rotation of its own may show its back, and an
  // icon of culled facets would stay empty.
  mesh.flags &= ~MeshFlag::Hide;
  const double edge = CentreMeshInSquare(mesh);
  // The square is drawn at the icon's size rather than at scale 1 and shrunk: the models are a few
  // units across, and a copy shrunk from so few pixels would show nothing but blocks.
  ProjectMesh(mesh, (size - 1) / edge);
  QPainter painter;
  if (!painter.begin(&icon)) {
    LogMessage(kLogError, "memDC 1 failed");
    return QPixmap::fromImage(icon);
  }
  QtMeshCanvas canvas(painter);
  DrawMesh(canvas, mesh, false);
  painter.end();
  return QPixmap::fromImage(icon);
}

ModelButtonLabel ModelButtonLabelOf(const std::string& keyString) {
  const std::size_t comma = keyString.find(',');
  if (comma == std::string::npos) return {keyString, ""};
  return {keyString.substr(0, comma), keyString.substr(comma + 1)};
}

namespace {

// One word on a light band: in the size at which a key of four average letters fills the band,
// so that the keys look alike, and smaller only for a word too wide for that.
void DrawIconWord(QPainter& painter, const QString& word, const QRect& band) {
  if (word.isEmpty()) return;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  int pixels = band.height();
  for (; pixels > 5; --pixels) {
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(QStringLiteral("MEAS")) <= band.width() &&
        metrics.horizontalAdvance(word) <= band.width()) {
      break;
    }
  }
  font.setPixelSize(pixels);
  painter.setFont(font);
  painter.fillRect(band, QColor(255, 255, 255, 190));
  painter.setPen(QColor(20, 20, 20));
  painter.drawText(band, Qt::AlignCenter, word);
}

}  // namespace

QPixmap RenderLabelledModelIcon(const CModel3D& model, int size) {
  QPixmap icon = RenderModelIcon(model, size);
  if (icon.isNull()) return icon;
  const ModelButtonLabel label = ModelButtonLabelOf(model.GetKeyString());
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const int band = size * 2 / 5;
  DrawIconWord(painter, QString::fromStdString(label.key), QRect(0, size - band, size, band));
  DrawIconWord(painter, QString::fromStdString(label.subkey), QRect(0, 0, size, band));
  return icon;
}

}  // namespace lumavert::fe
