/*
 * Plots the hits of one surface and answers the mouse over the plot. The frame draws the dialog's
 * graph and passes its mouse events to the dialog, which turns pixels into the graph's own
 * coordinates, fills the fields from the stored hits and keeps the drag state. A left press starts
 * a drag, moves stretch the rubber band, and the release zooms or, when already zoomed, undoes the
 * zoom. Title, range and ticks change in Refresh, so it must run after the curves change.
 */
#include "frontend/workbench/ui/ray_hits_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/scene/core/ray.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"

namespace lumavert::fe {

RayHitsGraphFrame::RayHitsGraphFrame(CRayHitsDlg& dialog, QWidget* parent)
    : QFrame(parent), dialog_(dialog) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Without tracking, moves would arrive only while a button is held, and the readout would stand
  // still otherwise.
  setMouseTracking(true);
  setMinimumSize(QSize(345, 345));
}

void RayHitsGraphFrame::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  QtGraphCanvas canvas(painter);
  const QRect inside = contentsRect().adjusted(1, 1, -2, -2);
  dialog_.GetGraph().Draw(canvas, inside.left(), inside.top(), inside.right(), inside.bottom());
}

void RayHitsGraphFrame::mouseMoveEvent(QMouseEvent* event) {
  dialog_.OnMouseMove(event->position().toPoint());
}

void RayHitsGraphFrame::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dialog_.OnLButtonDown(event->position().toPoint());
}

void RayHitsGraphFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dialog_.OnLButtonUp(event->position().toPoint());
}

CRayHitsDlg::CRayHitsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Ray Hits on Surface"));
  // The view gives the curves; the graph's sample curve is no hit.
  graph_.RemoveAllCurves();
  frame_ = new RayHitsGraphFrame(*this, this);
  rubber_ = new QRubberBand(QRubberBand::Rectangle, frame_);
  for (QLineEdit*& f : fields_) {
    f = new QLineEdit(this);
    f->setReadOnly(true);
    f->setAlignment(Qt::AlignCenter);
    f->setFixedWidth(130);
    f->setFocusPolicy(Qt::NoFocus);
  }

  auto* values = new QGridLayout;
  int row = 0;
  const auto heading = [&](const char* text) {
    values->addWidget(new QLabel(QString::fromLatin1(text), this), row++, 0, 1, 2);
  };
  const auto add = [&](const char* label, RayHitsField which) {
    values->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0, Qt::AlignRight);
    // The row advances here and not at the label, so that label and field share one row.
    values->addWidget(fields_[which], row++, 1);
  };
  heading("Nearest Ray to Cursor");
  add("X", kHitRayX);
  add("Y", kHitRayY);
  add("Z", kHitRayZ);
  add("Theta", kHitRayTheta);
  add("Phi", kHitRayPhi);
  heading("Position on Surface");
  add("X", kHitSurfaceX);
  add("Y", kHitSurfaceY);
  heading("Cursor position:");
  add("X", kHitCursorX);
  add("Y", kHitCursorY);

  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* right = new QVBoxLayout;
  right->addLayout(values);
  right->addStretch();
  right->addWidget(close, 0, Qt::AlignHCenter);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(frame_, 1);
  layout->addLayout(right);
}

void CRayHitsDlg::Create() {
  Refresh();
  show();
  raise();
  activateWindow();
}

void CRayHitsDlg::Refresh() {
  // -1 stands for a graph without a curve, as opposed to a curve with 0 points.
  const int points = graph_.GetCurveCount() > 0 ? graph_.GetCurve(0)->GetPointCount() : -1;
  setWindowTitle(QString::fromStdString(RayHitsTitle(surfaceName, points)));
  // Curve 1 and on outline the aperture (FillRayHitsGraph).
  graph_.AutoRange(HasSymmetricHitRange(surfaceName, graph_.GetCurveCount() > 1) ? 1 : 0);
  graph_.AutoTicksX();
  graph_.AutoTicksY();
  frame_->update();
}

// Replaces the stored hits but redraws nothing; the fields follow at the next mouse move over the
// frame.
void CRayHitsDlg::SetHits(const std::vector<const CRay*>& rays) { hits_ = HitsOf(rays); }

const RayHit* CRayHitsDlg::FindNearestHit(double x, double y) const {
  // The qualified name picks the free function; the bare name would find this member.
  return lumavert::fe::FindNearestHit(hits_, x, y);
}

// Outside the frame the cursor values stay at the last position inside, while the band still
// follows the pointer. A drag released outside therefore zooms to that last inside position.
void CRayHitsDlg::OnMouseMove(QPoint point) {
  if (frame_->rect().contains(point)) {
    cursorX_ = graph_.PixelToWorldX(point.x());
    cursorY_ = graph_.PixelToWorldY(point.y());
    const RayHitsTexts texts = RayHitsReadout(hits_, cursorX_, cursorY_);
    for (size_t i = 0; i < fields_.size(); ++i)
      fields_[i]->setText(QString::fromStdString(texts[i]));
  }
  // A drag up or left would give a negative size; normalized, one from (200,150) to (120,90)
  // starts at (120,90).
  if (dragging_) rubber_->setGeometry(QRect(dragStartPixel_, point).normalized());
}

void CRayHitsDlg::OnLButtonDown(QPoint point) {
  if (graph_.IsZoomed()) return;
  dragStartX_ = cursorX_;
  dragStartY_ = cursorY_;
  dragStartPixel_ = point;
  dragging_ = true;
  rubber_->setGeometry(QRect(point, QSize()));
  rubber_->show();
}

void CRayHitsDlg::OnLButtonUp(QPoint /*point*/) {
  // Tested before the drag, so the release that sets a zoom cannot undo it as well.
  if (graph_.IsZoomed()) {
    graph_.UndoZoom();
  } else if (dragging_) {
    rubber_->hide();
    dragging_ = false;
    // A click without a drag gives an empty window, which the graph refuses.
    graph_.SetWorldWindow(dragStartX_, cursorX_, dragStartY_, cursorY_);
  }
  frame_->update();
}

}  // namespace lumavert::fe
