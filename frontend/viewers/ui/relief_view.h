// CReliefView: a matrix as a 3-D relief drawn with the geometry workbench's mesh machinery (the
// model is CRelief in the viewers' core). Ctrl + arrows turn it, dragging moves it, the Edit
// menu's Inflate, Deflate, Fit To Screen and Align To Top resize and place it, and the context
// menu sets orientation, height, zoom and colours and saves a .bmp rendering. The drawing sits
// in a scroll area sized by the relief's bounds.
#pragma once

#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <functional>
#include <string>

#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/view.h"
#include "frontend/viewers/core/relief.h"

class QPrinter;

namespace lumavert::fe {

class CReliefRotationDlg;
class CReliefHeightDlg;
class CZoomDlg;
class CReliefColorsDlg;

class CReliefView : public CView {
 public:
  CReliefView();

  void OnInitialUpdate() override;
  void OnActivateView() override;
  QString GetFrameTitle() const override;

  // Reads a matrix file into the view's table; 0 on success (see CRelief::LoadMatrixFile).
  int LoadMatrixFile(const std::string& path);
  // Builds the relief from `table` (the view's own when none) at `height` (0: 100).
  void BuildReliefMesh(const CDoubleTable* table, int height);
  void SaveAsBmp(const QString& path);
  // Renders the relief as it is into an image of `size` filled with the background.
  QImage Render(QSize size);
  void Print(QPrinter& printer);
  QMenu* BuildContextMenu(QWidget* parent);

  CRelief& Relief() { return relief_; }
  QWidget* Canvas() const { return canvas_; }

  // Set by the main frame.
  std::function<void()> hidePanels;

  // The dialogs; tests replace them.
  std::function<QString(const QString& folder)> askOpenFile;
  std::function<QString(const QString& folder)> askSaveFile;
  std::function<bool(QDialog& dialog)> askDialog;

  // For the drawing widget.
  void PaintCanvas(QPainter& painter, const QRect& area);
  void CanvasMousePress(QMouseEvent* event);
  void CanvasMouseMove(QMouseEvent* event);
  void CanvasMouseRelease(QMouseEvent* event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnFileOpen();
  void OnFitToScreen();
  void OnAlignToTop();
  void OnOrientation();
  void OnHeight();
  void OnZoom();
  void OnColors();
  void OnSaveAsBmp();
  // Repaints and sizes the drawing to the relief's scroll size.
  void Refresh();
  QString DialogFolder() const;

  CRelief relief_;
  QScrollArea* scroll_;
  QWidget* canvas_;
  bool dragging_ = false;
  QPoint dragStart_;
  QPoint dragLast_;
  QRect dragRect_;
  bool firstDraw_ = true;
};

}  // namespace lumavert::fe
