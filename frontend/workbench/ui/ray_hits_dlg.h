// "Ray Hits on Surface": where the traced rays met one surface of the system, plotted in the
// surface's own x and y by the viewers' graph, with the cursor's position in those coordinates
// and the values of the hit nearest to it in nine read-only fields. Dragging over the graph zooms
// into the dragged rectangle (shown as a rubber band); the next click undoes the zoom.
//
// A modeless dialog owned by the system view, which fills its surface name, hits and graph curves
// and then refreshes and shows it; Close hides it until the view shows it again. The rules are in
// the geometry core (ray_hits.h).
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPoint>
#include <QRubberBand>
#include <array>
#include <string>
#include <vector>

#include "frontend/scene/core/ray_hits.h"
#include "frontend/viewers/core/graph.h"

namespace lumavert::fe {

class CRayHitsDlg;

// The frame the graph is drawn in; its mouse events go to the dialog in the frame's coordinates,
// which are the graph's pixels.
class RayHitsGraphFrame : public QFrame {
 public:
  RayHitsGraphFrame(CRayHitsDlg& dialog, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CRayHitsDlg& dialog_;
};

class CRayHitsDlg : public QDialog {
 public:
  explicit CRayHitsDlg(QWidget* parent = nullptr);

  // Refreshes the title and range and shows the dialog.
  void Create();
  // Whether the dialog is on the screen (Close hides it).
  bool IsCreated() const { return isVisible(); }

  // The title "Surface: " + name (with the number of hit points when the graph has a curve), and
  // the graph's range fitted to the curves, symmetric about the origin for a destination.
  void Refresh();
  // Keeps the values of the rays that start on the surface; the rays themselves may go.
  void SetHits(const std::vector<const CRay*>& rays);
  const std::vector<RayHit>& GetHits() const { return hits_; }
  const RayHit* FindNearestHit(double x, double y) const;
  CGraph& GetGraph() { return graph_; }

  // Mouse events over the graph, at a point of the graph frame.
  void OnMouseMove(QPoint point);
  void OnLButtonDown(QPoint point);
  void OnLButtonUp(QPoint point);

  RayHitsGraphFrame* graphFrame() const { return frame_; }
  QLineEdit* field(RayHitsField which) const { return fields_[which]; }
  const QRubberBand* rubberBand() const { return rubber_; }
  bool IsDragging() const { return dragging_; }
  double GetCursorX() const { return cursorX_; }

  std::string surfaceName;

 private:
  CGraph graph_;
  std::vector<RayHit> hits_;
  double cursorX_ = 0.0;
  double cursorY_ = 0.0;
  double dragStartX_ = 0.0;
  double dragStartY_ = 0.0;
  QPoint dragStartPixel_;
  bool dragging_ = false;
  RayHitsGraphFrame* frame_;
  QRubberBand* rubber_;
  std::array<QLineEdit*, kRayHitsFieldCount> fields_{};
};

}  // namespace lumavert::fe
