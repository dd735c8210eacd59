/*
 * Shows a document's scene in a scroll area and turns mouse, key and command input into calls on a
 * Workbench, which is made anew when the view's document changes. Area hands its events to the
 * view; a paint goes through Render into an image, and Repaint merely asks for a later paint.
 * Mouse points are viewport pixels, so the scroll position is passed along with them or subtracted
 * from scene places. Commands registered in the constructor act on the document. Fitting waits in
 * fitPending_ until a paint finds a viewport with a size, and scroll sizes are taken after
 * drawing.
 */
#include "frontend/workbench/ui/view3d.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QScrollBar>
#include <QVBoxLayout>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/object_paste.h"
#include "frontend/framework/ui/print_command.h"
#include "frontend/scene/ui/qt_mesh_canvas.h"
#include "frontend/workbench/ui/scroll_area_sizes.h"

namespace lumavert::fe {

// The scroll area whose viewport shows the scene; events go back to the view.
class CView3D::Area : public QAbstractScrollArea {
 public:
  explicit Area(CView3D& view) : QAbstractScrollArea(&view), view_(view) {
    // Moves must arrive with no button held, as MouseMove also keeps the position and object texts
    // of the status bar up to date.
    viewport()->setMouseTracking(true);
    viewport()->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Only now has the viewport its size in the laid-out frame.
    view_.FitIfPending();
    // The scene is drawn off screen at the viewport's size and then copied over in one step; the
    // image needs no scroll offset because Render applies it.
    QImage image(viewport()->size(), QImage::Format_RGB32);
    view_.Render(image);
    QPainter(viewport()).drawImage(0, 0, image);
  }
  void mousePressEvent(QMouseEvent* event) override { view_.MousePress(event); }
  void mouseMoveEvent(QMouseEvent* event) override { view_.MouseMove(event); }
  void mouseReleaseEvent(QMouseEvent* event) override { view_.MouseRelease(event); }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // Sent as a command, so a double click takes the same path as any other source of
    // kIdEditParameters.
    if (event->button() == Qt::LeftButton) view_.OnCmdMsg(kIdEditParameters);
    if (event->button() == Qt::RightButton) view_.RightDoubleClick(event);
  }
  void keyPressEvent(QKeyEvent* event) override { view_.KeyPress(event); }
  void keyReleaseEvent(QKeyEvent* event) override { view_.KeyRelease(event); }
  void scrollContentsBy(int, int) override { viewport()->update(); }
  // Tab and Shift+Tab cycle the selection instead of moving the focus.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  CView3D& view_;
};

// The rubber band's initializer uses area_, so area_ must be declared before rubberBand_ in the
// class. As a child of the viewport, the band is placed in viewport pixels.
CView3D::CView3D()
    : area_(new Area(*this)),
      rubberBand_(new QRubberBand(QRubberBand::Rectangle, area_->viewport())) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area_);
  setFocusProxy(area_);
  RegisterCommands();
}

CView3D::~CView3D() = default;

QWidget* CView3D::Canvas() const { return area_->viewport(); }

// Null both without a document and with one of another type, so callers test the result.
CLumavertGUIDoc* CView3D::Document() const { return dynamic_cast<CLumavertGUIDoc*>(GetDocument()); }

// Brings the workbench in line with the view's document. The same document keeps its workbench and
// the state in it; another one replaces it, and no document leaves workbench_ null. After this
// call a workbench that is not null thus means that Document() is not null either, which Print and
// the registered commands rely on.
void CView3D::EnsureWorkbench() {
  CLumavertGUIDoc* document = Document();
  if (document == workbenchDocument_) return;
  workbenchDocument_ = document;
  workbench_.reset(document != nullptr
                       ? new Workbench(document->GetObjects(), document->currentObject)
                       : nullptr);
}

QString CView3D::GetFrameTitle() const {
  const CLumavertGUIDoc* document = Document();
  if (document == nullptr) return QStringLiteral("View3D");
  return QStringLiteral("View3D of ") + QString::fromStdString(document->GetPathOrTitle());
}

void CView3D::OnInitialUpdate() {
  EnsureWorkbench();
  // A range of 0 to 0 also forces the bar's value to 0, so no old scroll position is carried into
  // the first picture.
  area_->horizontalScrollBar()->setRange(0, 0);
  area_->verticalScrollBar()->setRange(0, 0);
  RefreshFrameTitle();
  // The scene is fitted to the window when the window is first drawn.
  fitPending_ = true;
  Repaint();
}

void CView3D::FitIfPending() {
  // With an empty viewport the request stays pending and the next paint tries again.
  if (!fitPending_ || area_->viewport()->size().isEmpty()) return;
  // Cleared before fitting: OnFitToScreen asks for another paint, which would otherwise fit again
  // and ask for one more, without end.
  fitPending_ = false;
  OnFitToScreen();
}

void CView3D::OnFitToScreen() {
  EnsureWorkbench();
  if (workbench_ == nullptr) return;
  const QSize size = area_->viewport()->size();
  workbench_->FitToScreen(size.width(), size.height());
  // The fitted scene lies in the client area: the view shows it from the top left.
  UpdateScrollSizes();
  area_->horizontalScrollBar()->setValue(0);
  area_->verticalScrollBar()->setValue(0);
  Repaint();
}

void CView3D::OnActivateView() {
  if (hooks.hideSurfacePanel) hooks.hideSurfacePanel();
  RefreshFrameTitle();
  EnsureWorkbench();
  if (workbench_ != nullptr) ShowStatus(workbench_->SelectionText(), 1);
}

void CView3D::OnUpdate(DocumentView*, long, void*) {
  EnsureWorkbench();
  RefreshFrameTitle();
  // The check itself waits for Render, since the objects' screen places are known once they have
  // been drawn.
  reachCheckPending_ = true;
  Repaint();
}

// Schedules a paint instead of drawing at once, so several calls in a row cost little; the
// selection text in pane 1 is renewed immediately.
void CView3D::Repaint() {
  area_->viewport()->update();
  if (workbench_ != nullptr) ShowStatus(workbench_->SelectionText(), 1);
}

ScreenPoint CView3D::ScrollPosition() const {
  return {area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value()};
}

void CView3D::ShowStatus(const std::string& text, int pane) {
  if (statusText) statusText(text, pane);
}

// Draws the part of the scene at the scroll position into the image, then renews the scroll bars
// from what was drawn. Without a workbench the image is left white.
void CView3D::Render(QImage& image) {
  image.fill(Qt::white);
  EnsureWorkbench();
  if (workbench_ == nullptr) return;
  const ScreenPoint scroll = ScrollPosition();
  QPainter painter(&image);
  // Scene places move back by the scroll position: with the bar at 200, a point at x 500 lands at
  // x 300 of the image.
  painter.translate(-scroll.x, -scroll.y);
  QtMeshCanvas canvas(painter);
  const QRect visibleArea(scroll.x, scroll.y, image.width(), image.height());
  workbench_->Draw(canvas, [&](const ScreenRect& r) {
    // QRect includes both corner points, so the far edges lose one pixel: left 10 and right 20
    // cover the pixels 10 to 19.
    return visibleArea.intersects(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
  });
  painter.end();
  UpdateScrollSizes();
  // Drawn, the objects have their screen places: a scene moved out of the bars' reach by the
  // change (blocks pasted in front of the first object) is fitted again at the next paint.
  if (reachCheckPending_) {
    // Cleared whatever the outcome, so one document update leads to at most one new fit, even if
    // the picture is still out of reach afterwards.
    reachCheckPending_ = false;
    if (PictureOutOfReach(workbench_->SceneBounds())) {
      fitPending_ = true;
      area_->viewport()->update();
    }
  }
}

// Borrows the screen's workbench for the page, so everything changed for printing has to be put
// back before the next paint.
void CView3D::Print(QPrinter& printer) {
  EnsureWorkbench();
  if (workbench_ == nullptr) return;
  QPainter painter(&printer);
  // The painter is inactive when printing could not be started. Leaving here, before
  // BeginPrinting, means there is nothing to put back.
  if (!painter.isActive()) return;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  workbench_->BeginPrinting(page.width(), page.height());
  const CVertex shift = workbench_->CentreForPrint(page.width(), page.height());
  QtMeshCanvas canvas(painter);
  // On paper the scroll position plays no part, so each rectangle counts as visible.
  workbench_->Draw(canvas, [](const ScreenRect&) { return true; });
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 0, page.width(), 100), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::fromStdString(Document()->GetPathOrTitle()));
  painter.end();
  // Undone in the reverse order of the setup: first the centring, with the shift it returned, then
  // the printing state. A new early return between BeginPrinting and here would leave the screen
  // with the page's layout.
  workbench_->RestoreAfterPrint(shift);
  workbench_->EndPrinting();
  Repaint();
}

void CView3D::Paste() {
  CLumavertGUIDoc* document = Document();
  const QString text = QGuiApplication::clipboard()->text();
  if (document == nullptr || text.isEmpty()) return;
  PasteObjects(*document, text.toStdString(), this);
  Repaint();
}

void CView3D::UpdateScrollSizes() {
  if (workbench_ == nullptr) return;
  ApplyScrollSizes(*area_, workbench_->ComputeScrollSizes(), workbench_->SceneBounds());
}

void CView3D::MousePress(QMouseEvent* event) {
  EnsureWorkbench();
  if (workbench_ == nullptr || event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // A press that starts no drag ends here, without a rubber band or a repaint.
  if (!workbench_->LeftDown({p.x(), p.y()}, ScrollPosition())) return;
  const ScreenRect r = workbench_->dragRect;
  const ScreenPoint scroll = ScrollPosition();
  // dragRect is in scene places and the band in viewport pixels: a left edge of 250 with the bar
  // at 200 puts the band at 50.
  rubberBand_->setGeometry(QRect(QPoint(r.left - scroll.x, r.top - scroll.y),
                                 QPoint(r.right - scroll.x, r.bottom - scroll.y)));
  rubberBand_->show();
  Repaint();
}

void CView3D::MouseMove(QMouseEvent* event) {
  if (workbench_ == nullptr) return;
  const QPoint p = event->position().toPoint();
  if (workbench_->dragging) {
    // Taken before DragTo, which moves lastPoint. The band follows that change and not the pointer
    // itself: from (100,80) to (104,77) it moves by (4,-3), keeping it in step with the
    // workbench's own record of the drag.
    const ScreenPoint last = workbench_->lastPoint;
    workbench_->DragTo({p.x(), p.y()});
    rubberBand_->move(rubberBand_->pos() +
                      QPoint(workbench_->lastPoint.x - last.x, workbench_->lastPoint.y - last.y));
    return;
  }
  ShowStatus(workbench_->PositionText({p.x(), p.y()}, ScrollPosition()), 2);
  ShowStatus(workbench_->ObjectText({p.x(), p.y()}, ScrollPosition()), 0);
}

void CView3D::MouseRelease(QMouseEvent* event) {
  if (workbench_ == nullptr || event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // Hidden on any left release, whether or not a drag was started; LeftUp gets the point in both
  // cases and the Ctrl state with it.
  rubberBand_->hide();
  workbench_->LeftUp({p.x(), p.y()}, ScrollPosition(),
                     (event->modifiers() & Qt::ControlModifier) != 0);
  Repaint();
}

void CView3D::RightDoubleClick(QMouseEvent* event) {
  EnsureWorkbench();
  if (workbench_ == nullptr) return;
  const QPoint p = event->position().toPoint();
  const CMesh* before = workbench_->Current();
  CMesh* object = workbench_->RightDoubleClick({p.x(), p.y()}, ScrollPosition());
  // Compared with the object current before the call, so a double click that leaves it unchanged
  // causes no repaint. The hook below still runs for an unchanged object.
  if (object != before) Repaint();
  if (object == nullptr || !hooks.showObjectBlock) return;
  hooks.showObjectBlock(object->GetModel().GetKey(), workbench_->KeyOccurrence(*object));
}

std::string CView3D::ToolTipText(int id) const {
  CLumavertGUIDoc* document = Document();
  // Stands in for the library's models when there is no document, so the tool tip is still looked
  // up by id.
  static const std::vector<CModel3D> kNoModels;
  return Workbench::ToolTipText(id,
                                document != nullptr ? document->GetLibrary().Models() : kNoModels);
}

namespace {

WorkbenchKey ToWorkbenchKey(int key) {
  switch (key) {
    case Qt::Key_Left:
      return WorkbenchKey::kLeft;
    case Qt::Key_Right:
      return WorkbenchKey::kRight;
    case Qt::Key_Up:
      return WorkbenchKey::kUp;
    case Qt::Key_Down:
      return WorkbenchKey::kDown;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. Both become kTab, and KeyPress passes the
    // direction on as the Shift state.
    case Qt::Key_Backtab:
      return WorkbenchKey::kTab;
    case Qt::Key_Delete:
      return WorkbenchKey::kDelete;
    case Qt::Key_D:
      return WorkbenchKey::kD;
    case Qt::Key_I:
      return WorkbenchKey::kI;
    case Qt::Key_R:
      return WorkbenchKey::kR;
    default:
      return WorkbenchKey::kOther;
  }
}

}  // namespace

void CView3D::KeyPress(QKeyEvent* event) {
  EnsureWorkbench();
  if (workbench_ == nullptr) return;
  // Set before KeyDown, which receives the key alone. It also comes before the return for kOther,
  // so that pressing Shift or Ctrl by itself still reaches the workbench.
  workbench_->SetModifiers(
      (event->modifiers() & Qt::ShiftModifier) != 0 || event->key() == Qt::Key_Backtab,
      (event->modifiers() & Qt::ControlModifier) != 0);
  const WorkbenchKey key = ToWorkbenchKey(event->key());
  if (key == WorkbenchKey::kOther) return;
  ApplyCommand(workbench_->KeyDown(key));
  Repaint();
}

void CView3D::KeyRelease(QKeyEvent* event) {
  if (workbench_ == nullptr) return;
  workbench_->SetModifiers((event->modifiers() & Qt::ShiftModifier) != 0,
                           (event->modifiers() & Qt::ControlModifier) != 0);
}

// Carries out what a key asked for through the command ids, so a key and a menu entry with the
// same id run the same handler.
void CView3D::ApplyCommand(WorkbenchCommand command) {
  switch (command) {
    case WorkbenchCommand::kCut:
      OnCmdMsg(kIdEditCut);
      break;
    case WorkbenchCommand::kInflate:
      OnCmdMsg(kIdInflate);
      break;
    case WorkbenchCommand::kDeflate:
      OnCmdMsg(kIdDeflate);
      break;
    case WorkbenchCommand::kReposition:
      OnCmdMsg(kIdReposition);
      break;
    case WorkbenchCommand::kNone:
      break;
  }
}

void CView3D::Zoom(double factor) {
  EnsureWorkbench();
  if (workbench_ == nullptr) return;
  const std::string text = workbench_->Zoom(factor);
  Repaint();
  // Shown after the repaint and in pane 0; the next mouse move without a drag writes its object
  // text over it.
  if (!text.empty()) ShowStatus(text, 0);
}

void CView3D::OnCreate() {
  CLumavertGUIDoc* document = Document();
  if (document == nullptr || !hooks.chooseModel) return;
  const std::string name = hooks.chooseModel(document->GetLibrary().Models());
  // An empty name means that no model was chosen, and the document stays as it is.
  if (name.empty()) return;
  // The new object lands behind the current one and becomes the current object.
  document->BuildObjectFromModel(name, 0);
  Repaint();
}

void CView3D::OnDollarCommands() {
  CLumavertGUIDoc* document = Document();
  if (document == nullptr || !hooks.dollarCommands) return;
  hooks.dollarCommands(*document);
  Repaint();
}

void CView3D::RegisterCommands() {
  // Wraps an action so that it runs with a workbench matching the document, and not at all without
  // one, and is followed by a repaint. The returned handler holds its own copy of the action,
  // because it is called long after RegisterCommands has returned.
  const auto withDocument = [this](std::function<void(CLumavertGUIDoc&, Workbench&)> action) {
    return [this, action] {
      EnsureWorkbench();
      if (workbench_ == nullptr) return;
      action(*Document(), *workbench_);
      Repaint();
    };
  };
  const auto needsCurrent = [this](CCmdUI& ui) {
    // The document is looked up at each update, so the state follows a change of document or
    // current object.
    const CLumavertGUIDoc* document = Document();
    ui.Enable(document != nullptr && document->currentObject != nullptr);
  };
  OnCommand(kIdEditCut, withDocument([](CLumavertGUIDoc& d, Workbench&) { d.DeleteObject(0); }));
  OnUpdateCommand(kIdEditCut, needsCurrent);
  OnCommand(kIdEditCopy, withDocument([](CLumavertGUIDoc& d, Workbench&) {
              d.CopyObjectToClipboard(d.currentObject);
            }));
  OnUpdateCommand(kIdEditCopy, needsCurrent);
  OnCommand(kIdReposition,
            withDocument([](CLumavertGUIDoc& d, Workbench&) { d.GetObjects().ArrangeObjects(); }));
  OnCommand(kIdInflate, [this] { Zoom(Workbench::kInflateFactor); });
  OnCommand(kIdDeflate, [this] { Zoom(Workbench::kDeflateFactor); });
  OnCommand(kIdFitToScreen, [this] { OnFitToScreen(); });
  OnCommand(kIdAlignToTop,
            withDocument([](CLumavertGUIDoc& d, Workbench&) { d.GetObjects().AlignToTopLeft(); }));
  OnCommand(kIdNormalSize, withDocument([](CLumavertGUIDoc&, Workbench& w) { w.NormalSize(); }));
  OnCommand(kIdEditPaste, [this] { Paste(); });
  OnUpdateCommand(kIdEditPaste,
                  [](CCmdUI& ui) { ui.Enable(!QGuiApplication::clipboard()->text().isEmpty()); });
  OnCommand(kIdFilePrint, [this] {
    QPrinter printer;
    ApplyPrintSetup(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) Print(printer);
  });
  OnCommand(kIdFilePrintPreview, [this] {
    QPrinter printer;
    ApplyPrintSetup(printer);
    QPrintPreviewDialog dialog(&printer, this);
    // The preview may ask for its pages more than once while it is open, for example after a
    // change of page layout; this works because Print puts the workbench back after each run.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { Print(*target); });
    dialog.exec();
    if (hooks.hideBothPanels) hooks.hideBothPanels();
  });
  // The model buttons of the command panel: button i builds the library's model i behind the
  // current object.
  OnCommandRange(kIdFirstModelButton, kIdLastModelButton, [this](int id) {
    CLumavertGUIDoc* document = Document();
    if (document == nullptr) return;
    EnsureWorkbench();
    // The id gives the index by its distance from the first button: kIdFirstModelButton + 2 is
    // model 2. It is stored before building, so the button shows as checked even when no object
    // results. The workbench exists here because the document does.
    workbench_->modelButtonIndex = id - kIdFirstModelButton;
    // A null result, when nothing was built, leaves the current object as it was.
    if (CMesh* object = document->BuildObjectFromModelIndex(workbench_->modelButtonIndex, 0)) {
      document->currentObject = object;
    }
    Repaint();
  });
  OnUpdateCommandRange(kIdFirstModelButton, kIdLastModelButton, [this](CCmdUI& ui) {
    // At most one button of the range is checked, the one whose index was stored last; without a
    // workbench none is.
    ui.SetCheck(workbench_ != nullptr &&
                ui.id == kIdFirstModelButton + workbench_->modelButtonIndex);
  });
  OnCommand(kIdEditParameters,
            withDocument([](CLumavertGUIDoc& d, Workbench&) { d.EditObject(nullptr); }));
  const auto needsDocument = [this](CCmdUI& ui) { ui.Enable(Document() != nullptr); };
  OnCommand(kIdCreate, [this] { OnCreate(); });
  OnUpdateCommand(kIdCreate, needsDocument);
  OnCommand(kIdDollarCommands, [this] { OnDollarCommands(); });
  OnUpdateCommand(kIdDollarCommands, needsDocument);
}

}  // namespace lumavert::fe
