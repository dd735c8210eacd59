/*
 * Shows a relief in a scroll area and turns menu commands, keys and mouse drags into calls on a
 * single CRelief, which holds the matrix, mesh, angles, zoom and colours. Handlers change the
 * model and then call Refresh, which resizes the inner canvas to the relief and asks for a
 * repaint; the repaint comes back through PaintCanvas. File and settings dialogs go through
 * replaceable function members, and a cancelled one leaves the relief as it was. Loading fills the
 * table only, so a mesh must be built after it.
 */
#include "frontend/viewers/ui/relief_view.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "frontend/base/core/wait_cursor.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/ui/qt_mesh_canvas.h"
#include "frontend/viewers/core/bitmap_file.h"
#include "frontend/viewers/ui/relief_dialogs.h"
#include "frontend/viewers/ui/result_view_support.h"

namespace lumavert::fe {

namespace {

QColor Colour(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// QRect takes a width and a height, so the edges are subtracted: left 10 and right 50 give a width
// of 40.
QRect ToQRect(const CMesh::ScreenRect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The widget inside the scroll area: paints the relief and hands the mouse to the view.
class ReliefCanvas : public QWidget {
 public:
  explicit ReliefCanvas(CReliefView& view) : view_(view) {
    // Qt no longer erases the widget before a paint, so PaintCanvas must fill the whole area
    // before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The canvas and the scroll area refuse focus so that the arrow keys reach the view's
    // keyPressEvent.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    view_.PaintCanvas(painter, rect());
  }
  void mousePressEvent(QMouseEvent* event) override { view_.CanvasMousePress(event); }
  void mouseMoveEvent(QMouseEvent* event) override { view_.CanvasMouseMove(event); }
  void mouseReleaseEvent(QMouseEvent* event) override { view_.CanvasMouseRelease(event); }

 private:
  CReliefView& view_;
};

}  // namespace

CReliefView::CReliefView() : scroll_(new QScrollArea(this)), canvas_(new ReliefCanvas(*this)) {
  setFocusPolicy(Qt::StrongFocus);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidget(canvas_);
  // Refresh sets the canvas size itself; a resizable widget would be stretched by the scroll area
  // instead.
  scroll_->setWidgetResizable(false);
  canvas_->resize(100, 100);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);

  // An empty string means cancelled, and a run with nobody to ask gives the same answer, so
  // callers need one test.
  askOpenFile = [this](const QString& folder) {
    if (NoUserToAsk()) return QString();
    return QFileDialog::getOpenFileName(this, QStringLiteral("Load data file"), folder,
                                        QStringLiteral("data rows file (*.dat);;All files (*)"));
  };
  askSaveFile = [this](const QString& folder) {
    return AskSaveFileName(this, QStringLiteral("Save relief as BMP."),
                           QStringLiteral("BMP files (*.bmp);;All files (*)"),
                           QStringLiteral("bmp"), folder);
  };
  askDialog = [](QDialog& dialog) { return !NoUserToAsk() && dialog.exec() == QDialog::Accepted; };

  OnCommand(kIdFileOpen, [this] { OnFileOpen(); });
  OnCommand(kIdInflate, [this] {
    relief_.Inflate();
    Refresh();
  });
  OnCommand(kIdDeflate, [this] {
    relief_.Deflate();
    Refresh();
  });
  OnCommand(kIdFitToScreen, [this] { OnFitToScreen(); });
  OnCommand(kIdAlignToTop, [this] { OnAlignToTop(); });
  OnCommand(kIdOrientation, [this] { OnOrientation(); });
  OnCommand(kIdHeight, [this] { OnHeight(); });
  OnCommand(kIdZoom, [this] { OnZoom(); });
  OnCommand(kIdReliefColors, [this] { OnColors(); });
  OnCommand(kIdSaveAsBmp, [this] { OnSaveAsBmp(); });
  OnCommand(kIdFilePrint,
            [this] { RunPrintCommand(this, false, [this](QPrinter& p) { Print(p); }); });
  OnCommand(kIdFilePrintPreview,
            [this] { RunPrintCommand(this, true, [this](QPrinter& p) { Print(p); }); });
  // These four stay enabled whatever the state of the relief, even before a matrix is loaded.
  for (int id : {kIdInflate, kIdDeflate, kIdFitToScreen, kIdAlignToTop}) {
    OnUpdateCommand(id, [](CCmdUI& ui) { ui.Enable(true); });
  }
  for (int id : kResultViewDisabledCommands) {
    OnUpdateCommand(id, [](CCmdUI& ui) { ui.Enable(false); });
  }
}

QString CReliefView::GetFrameTitle() const {
  return relief_.path.empty()
             ? QStringLiteral("ReliefView: ???")
             : QStringLiteral("3D Relief from ") + QString::fromStdString(relief_.path);
}

void CReliefView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // Arms the file dialog that the next paint opens, unless a matrix is loaded successfully before
  // then.
  firstDraw_ = true;
  Refresh();
}

void CReliefView::resizeEvent(QResizeEvent* event) {
  CView::resizeEvent(event);
  Refresh();
}

void CReliefView::OnActivateView() {
  // The main frame may not have set the function, and calling an empty std::function throws.
  if (hidePanels) hidePanels();
}

QString CReliefView::DialogFolder() const { return ResultViewFolder(GetDocument()); }

void CReliefView::Refresh() {
  // The drawing covers the window at least, so the background fills it all.
  const ReliefScrollSize size = relief_.ScrollSize();
  const QSize window = scroll_->viewport()->size();
  // The largest of relief, 100 and window wins on each axis: in a window 800 wide, a relief of 300
  // gets a canvas of 800, and one of 1200 gets 1200 and can be scrolled.
  canvas_->resize(std::max({size.width, 100, window.width()}),
                  std::max({size.height, 100, window.height()}));
  // Needed besides the resize, because a canvas that keeps its size would not be repainted by it.
  canvas_->update();
}

// --- Loading -------------------------------------------------------------------------------------

int CReliefView::LoadMatrixFile(const std::string& path) {
  const int result = relief_.LoadMatrixFile(path);
  // Only a successful load calls off the file dialog of the first paint; after a failed one the
  // flag stays as it was.
  if (result == 0) firstDraw_ = false;
  RefreshFrameTitle();
  return result;
}

void CReliefView::BuildReliefMesh(const CDoubleTable* table, int height) {
  relief_.BuildReliefMesh(table, height);
  Refresh();
}

void CReliefView::OnFileOpen() {
  const QString path = askOpenFile(DialogFolder());
  if (path.isEmpty()) return;
  // The load leaves the mesh alone, so it is built here, from the view's own table and at the
  // default height.
  if (LoadMatrixFile(path.toStdString()) == 0) BuildReliefMesh(nullptr, 0);
}

// --- Drawing -------------------------------------------------------------------------------------

void CReliefView::PaintCanvas(QPainter& painter, const QRect& area) {
  // The order matters: background first, then the relief, then the drag outline, which inverts
  // what is already there.
  painter.fillRect(area, Colour(relief_.background));
  QtMeshCanvas canvas(painter);
  relief_.Draw(canvas);
  if (dragging_) {
    // The outline inverts what it crosses, so it shows on every colour.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(dragRect_);
  }
  if (firstDraw_) {
    // Cleared before the dialog opens, so repaints behind the open dialog do not ask for a second
    // one.
    firstDraw_ = false;
    // The zero timer puts the dialog off until the event loop runs again; a modal dialog here
    // would start its own loop with the painter still active. With the view as context, the call
    // is dropped if the view goes first.
    QTimer::singleShot(0, this, [this] { OnFileOpen(); });
  }
}

QImage CReliefView::Render(QSize size) {
  // This format keeps each pixel in 32 bits, which SaveAsBmp relies on when it reads the pixels as
  // unsigned ints.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Colour(relief_.background));
  QPainter painter(&image);
  QtMeshCanvas canvas(painter);
  relief_.Draw(canvas);
  return image;
}

void CReliefView::OnSaveAsBmp() {
  const QString path = askSaveFile(DialogFolder());
  if (!path.isEmpty()) SaveAsBmp(path);
}

void CReliefView::SaveAsBmp(const QString& path) {
  WaitCursor wait;
  const CRelief::PictureFrame frame = relief_.PictureFrameOf();
  // Moves the real mesh so that the frame's corner falls on the image's origin, then moves it back
  // after rendering. With left 40 and top 25 the shifts are (-40, -25) and (40, 25); without the
  // second one the view's relief would end up displaced.
  relief_.mesh.Translate(CVertex(-frame.left, -frame.top, 0.0));
  const QImage image = Render(QSize(frame.width, frame.height));
  relief_.mesh.Translate(CVertex(frame.left, frame.top, 0.0));
  // The stride is passed in pixels, not bytes, hence the division by the four bytes of a pixel.
  WriteBitmapFile(PictureFromRgb32(reinterpret_cast<const unsigned int*>(image.constBits()),
                                   image.width(), image.height(),
                                   static_cast<int>(image.bytesPerLine() / 4), ScreenBitCount()),
                  path.toStdString());
  Refresh();
}

void CReliefView::Print(QPrinter& printer) {
  QPainter painter(&printer);
  // The painter stays inactive when the printer cannot be started, and then nothing is drawn.
  if (!painter.isActive()) return;
  // Only the size of the printable area is used: painting starts at its corner, so its offset from
  // the paper's edge must not be added.
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  // A copy is fitted to the page, so the view's relief keeps its size and place.
  CRelief copy = relief_;
  // QRect's right and bottom are the last pixels inside, so one is added to get the edge: a page
  // 1000 wide has right() 999 and edge 1000.
  copy.FitToWindow(page.left(), page.top(), page.right() + 1, page.bottom() + 1);
  painter.fillRect(page, Colour(copy.background));
  QtMeshCanvas canvas(painter);
  copy.Draw(canvas);
}

// --- Keys and mouse ------------------------------------------------------------------------------

void CReliefView::keyPressEvent(QKeyEvent* event) {
  ReliefKey key = ReliefKey::kOther;
  switch (event->key()) {
    case Qt::Key_Left:
      key = ReliefKey::kLeft;
      break;
    case Qt::Key_Right:
      key = ReliefKey::kRight;
      break;
    case Qt::Key_Up:
      key = ReliefKey::kUp;
      break;
    case Qt::Key_Down:
      key = ReliefKey::kDown;
      break;
    default:
      break;
  }
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // The relief decides whether it uses the key. One it turns down goes to the base class, so other
  // handling of it still works.
  if (relief_.KeyRotate(key, modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier)) {
    Refresh();
    return;
  }
  CView::keyPressEvent(event);
}

void CReliefView::CanvasMousePress(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return;
  if (event->button() != Qt::LeftButton) return;
  // dragStart_ stays put and gives the total distance on release, while dragLast_ follows the
  // mouse and gives the outline's next step.
  dragStart_ = dragLast_ = event->position().toPoint();
  dragging_ = true;
  dragRect_ = ToQRect(relief_.ScreenRect());
  canvas_->update();
}

void CReliefView::CanvasMouseMove(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint point = event->position().toPoint();
  // Just the outline moves during the drag. Pressed at (100, 80) and moved to (110, 85) and (130,
  // 90), it shifts by (10, 5) and (20, 5); the release then moves the relief once, by (30, 10).
  dragRect_.translate(point - dragLast_);
  dragLast_ = point;
  canvas_->update();
}

void CReliefView::CanvasMouseRelease(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    // The menu is deleted when this block ends; exec returns only after it has closed.
    std::unique_ptr<QMenu> menu(BuildContextMenu(this));
    menu->exec(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  relief_.MoveRelief(point.x() - dragStart_.x(), point.y() - dragStart_.y(), 0.0);
  Refresh();
}

QMenu* CReliefView::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const std::pair<const char*, int> items[] = {{"Orientation", kIdOrientation},
                                               {"Height", kIdHeight},
                                               {"Zoom", kIdZoom},
                                               {"Colors", kIdReliefColors},
                                               {"Save as BMP", kIdSaveAsBmp}};
  for (const auto& [text, id] : items) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    // The id is copied into the handler, since the items array is gone when the action fires.
    // OnCmdMsg then leads to the handlers registered in the constructor.
    connect(action, &QAction::triggered, this, [this, id = id] { OnCmdMsg(id); });
  }
  return menu;
}

// --- Commands ------------------------------------------------------------------------------------

void CReliefView::OnFitToScreen() {
  const QRect client = scroll_->viewport()->rect();
  // Leaves a margin of 5 percent on each side: a window 800 wide gives 40, so the relief is fitted
  // between 40 and 760. Under 20 pixels the integer division gives no margin.
  const int dx = client.width() * 5 / 100;
  const int dy = client.height() * 5 / 100;
  relief_.FitToWindow(client.left() + dx, client.top() + dy, client.left() + client.width() - dx,
                      client.top() + client.height() - dy);
  Refresh();
}

void CReliefView::OnAlignToTop() {
  const CMesh::ScreenRect rect = relief_.ScreenRect();
  // Moving by the negated corner brings it to (0, 0): a left of 35 and a top of -10 give a move of
  // (-35, 10).
  relief_.MoveRelief(-rect.left, -rect.top, 0.0);
  Refresh();
}

void CReliefView::OnOrientation() {
  CReliefRotationDlg dialog(this);
  dialog.x = relief_.angleX;
  dialog.y = relief_.angleY;
  dialog.z = relief_.angleZ;
  // The model is written only after this test, so Cancel keeps the old angles.
  if (!askDialog(dialog)) return;
  relief_.Rotate(dialog.x, dialog.y, dialog.z);
  Refresh();
}

void CReliefView::OnHeight() {
  CReliefHeightDlg dialog(this);
  dialog.height = relief_.height;
  if (!askDialog(dialog)) return;
  // A new height means a new mesh from the view's table; BuildReliefMesh also refreshes the view.
  BuildReliefMesh(nullptr, dialog.height);
}

void CReliefView::OnZoom() {
  CZoomDlg dialog(this);
  dialog.zoom = relief_.zoom;
  // The range is checked again because zoom is a public field and askDialog can be replaced: 0 is
  // refused, 0.001 passes.
  if (!askDialog(dialog) || !CZoomDlg::Accepts(dialog.zoom)) return;
  relief_.SetZoom(dialog.zoom);
  Refresh();
}

void CReliefView::OnColors() {
  CReliefColorsDlg dialog(this);
  dialog.background = relief_.background;
  dialog.relief = relief_.reliefColour;
  if (!askDialog(dialog)) return;
  relief_.SetColours(dialog.background, dialog.relief);
  Refresh();
}

}  // namespace lumavert::fe
