#include "frontend/workbench/ui/geosys_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/rgb.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/scene/ui/qt_mesh_canvas.h"
#include "frontend/workbench/core/workbench.h"
#include "frontend/workbench/ui/initial_rays_dlg.h"
#include "frontend/workbench/ui/measuring_line_overlay.h"
#include "frontend/workbench/ui/scroll_area_sizes.h"

namespace lumavert::fe {
namespace {

// The frame's small icon: a biconvex lens on the axis with a ray through it.
QIcon SystemIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QColor(0, 0, 160));
  painter.setBrush(QColor(170, 200, 255));
  QPainterPath lens;
  lens.moveTo(8, 2);
  lens.quadTo(12, 8, 8, 14);
  lens.quadTo(4, 8, 8, 2);
  painter.drawPath(lens);
  painter.setPen(Qt::red);
  painter.drawLine(0, 5, 8, 5);
  painter.drawLine(8, 5, 15, 11);
  painter.end();
  return QIcon(pixmap);
}

Rgb FromColourRef(int colour) {
  return Rgb{static_cast<std::uint8_t>(colour & 0xFF),
             static_cast<std::uint8_t>((colour >> 8) & 0xFF),
             static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

int ToColourRef(const Rgb& rgb) { return rgb.red | (rgb.green << 8) | (rgb.blue << 16); }

}  // namespace

// The scroll area whose viewport shows the system.
class CGeoSysView::Area : public QAbstractScrollArea {
 public:
  explicit Area(CGeoSysView& view) : QAbstractScrollArea(&view), view_(view) {
    viewport()->setMouseTracking(true);
    viewport()->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Only now has the viewport its size in the laid-out frame.
    view_.FitIfPending();
    QImage image(viewport()->size(), QImage::Format_RGB32);
    view_.Render(image);
    QPainter(viewport()).drawImage(0, 0, image);
  }
  void scrollContentsBy(int, int) override { viewport()->update(); }
  // Keys and mouse are the surface editing's (geosys_view_surfaces.cpp).
  void keyPressEvent(QKeyEvent* event) override { view_.KeyPress(event); }
  void keyReleaseEvent(QKeyEvent* event) override { view_.KeyRelease(event); }
  void mousePressEvent(QMouseEvent* event) override { view_.MousePress(event); }
  void mouseMoveEvent(QMouseEvent* event) override { view_.MouseMove(event); }
  void mouseReleaseEvent(QMouseEvent* event) override { view_.MouseRelease(event); }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) view_.OnEditParameters();
  }
  // Tab and Shift+Tab cycle the selection instead of moving the focus.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  CGeoSysView& view_;
};

CGeoSysView::CGeoSysView(const std::string& surfaceModelDirectory)
    : area_(new Area(*this)),
      dragBand_(new QRubberBand(QRubberBand::Rectangle, area_->viewport())) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area_);
  setFocusProxy(area_);
  measuringLine_ = new MeasuringLineOverlay(area_->viewport());
  // The surfaces are drawn in their own sizes from the start: schematic sizes do not grow with
  // the distance scale, so a fitted system would show its surfaces far too small across the
  // axis and its rays bending in empty space. "Use LUMAVERT dimensions" still turns them off.
  display_.realDimensions = true;
  sync_.LoadLibrary(surfaceModelDirectory);
  RegisterCommands();
  RegisterFileCommands();
  RegisterRayCommands();
  RegisterSurfaceCommands();
}

CGeoSysView::~CGeoSysView() = default;

CLumavertGUIDoc* CGeoSysView::Document() const {
  return dynamic_cast<CLumavertGUIDoc*>(GetDocument());
}

QAbstractScrollArea* CGeoSysView::ScrollArea() const { return area_; }

QWidget* CGeoSysView::Canvas() const { return area_->viewport(); }

QString CGeoSysView::GetFrameTitle() const {
  const CLumavertGUIDoc* document = Document();
  return QString::fromStdString(
      SystemViewTitle(sync_.TitleText(), sync_.geopObject != nullptr || sync_.ShowsLostSystem(),
                      document != nullptr ? document->GetPathOrTitle() : std::string()));
}

void CGeoSysView::OnInitialUpdate() {
  if (CLumavertGUIDoc* document = Document()) sync_.commandFile.wavelength = document->wavelengthMm;
  UpdateTitle();
  if (CChildFrame* frame = GetParentFrame()) frame->setWindowIcon(SystemIcon());
  AlignToTop();
  area_->horizontalScrollBar()->setRange(0, 100);
  area_->verticalScrollBar()->setRange(0, 100);
  // The system is fitted to the window when the window is first drawn, with its surfaces bound.
  fitPending_ = true;
}

void CGeoSysView::FitIfPending() {
  const QSize client = area_->viewport()->size();
  if (!fitPending_ || client.isEmpty()) return;
  fitPending_ = false;
  OnFitToScreen();
}

void CGeoSysView::OnActivateView() {
  active_ = true;
  if (hooks.hideCommandPanel) hooks.hideCommandPanel();
  CLumavertGUIDoc* document = Document();
  const bool changed = document != nullptr && document->GetRevision() != revisionAtDeactivation_;
  if (changed && !sync_.systemName.empty() && rebindPending_) {
    if (sync_.RebindByName(document->GetObjects())) {
      LogMessage(kLogInfo, "UpdateGeopk from GeoSysView activation !");
      rebindPending_ = false;
      Reposition();
    }
  }
  // The script or a dialog may have changed the system since this view last wrote it: the view
  // shows that copy now, so that nothing older goes back when it is left.
  KeepInStep(false);
  UpdateTitle();
  ShowSelectionStatus();
}

void CGeoSysView::OnDeactivateView() {
  // A view whose frame was closed has left its document, whose objects may be gone already: it
  // wrote its surfaces back before it closed.
  if (!active_ || GetDocument() == nullptr) return;
  active_ = false;
  rebindPending_ = true;
  if (raysDialog_ != nullptr) raysDialog_->hide();
  if (!sync_.systemName.empty()) {
    // The view left may be another document's than the one now active: the lines of the
    // hand-over carry this view's document's number.
    std::optional<LoggingForDocument> logging;
    if (CLumavertGUIDoc* document = Document()) logging.emplace(*document);
    LogMessage(kLogInfo, "UpdateGeosys from GeoSysView deactivation !");
    UpdateGeosys();
  }
  // Taken after the write-back, so that the view's own change does not count as the document's.
  if (CLumavertGUIDoc* document = Document()) revisionAtDeactivation_ = document->GetRevision();
}

void CGeoSysView::OnUpdate(DocumentView*, long, void*) { Repaint(); }

bool CGeoSysView::CommitPendingEdits() {
  // An inactive view handed its edits over when it was left; the hand-over writes only what the
  // view changed since, and asks where the system changed elsewhere too. Cancel there stops
  // what asked for the hand-over.
  if (GetDocument() == nullptr) return true;
  handOverCancelled_ = false;
  UpdateGeosys();
  return !handOverCancelled_;
}

void CGeoSysView::ApplySettings(const GeoSysSettingsFields& fields) {
  angularStep = fields.angularStep;
  translationStep = fields.translationStep;
  display_.distanceScale = fields.distanceScale;
  display_.rayTracing = fields.rayTracer;
  display_.autoTrace = fields.autoTrace;
  display_.rayColour = FromColourRef(fields.rayColour);
}

void CGeoSysView::SetGeoSysObject(CMesh* object) {
  sync_.SetGeoSysObject(object);
  UpdateTitle();
  Repaint();
}

GeoSystemDocumentHooks CGeoSysView::DocumentHooksForSync() {
  CLumavertGUIDoc* document = Document();
  GeoSystemDocumentHooks documentHooks;
  documentHooks.markModified = [document] {
    if (document != nullptr) document->SetModifiedFlag(true);
  };
  documentHooks.rebuildMesh = [](CMesh& object) { CLumavertGUIDoc::RebuildObjectMesh(object); };
  documentHooks.keepViewsCopy = [this](const std::string& question) -> std::optional<bool> {
    switch (AskYesNoCancel(question)) {
      case PromptAnswer::kYes:
        return true;
      case PromptAnswer::kNo:
        return false;
      case PromptAnswer::kCancel:
        break;
    }
    handOverCancelled_ = true;
    return std::nullopt;
  };
  return documentHooks;
}

bool CGeoSysView::KeepInStep(bool handOver) {
  CLumavertGUIDoc* document = Document();
  if (sync_.systemName.empty() || sync_.geopObject == nullptr) return false;
  // The object may have been removed or replaced since: the view binds to it again by name, and
  // forgets a system that is gone.
  if (document != nullptr && !sync_.RebindByName(document->GetObjects())) {
    UpdateTitle();
    return false;
  }
  const SystemSyncStep step = sync_.Synchronise(DocumentHooksForSync(), handOver);
  if (step == SystemSyncStep::kNone) return false;
  if (step == SystemSyncStep::kWriteBack) {
    if (document != nullptr) document->UpdateAllViews(this);
    Repaint();
    return true;
  }
  // The surfaces were built again from the object, or one of the two copies was chosen.
  if (document != nullptr && step == SystemSyncStep::kAskWhichToKeep) {
    document->UpdateAllViews(this);
  }
  Reposition();
  return true;
}

void CGeoSysView::UpdateGeosys() {
  if (KeepInStep(true)) return;
  Repaint();
}

void CGeoSysView::Reposition() {
  display_.Reposition();
  RefreshHitsDialog();
  Repaint();
}

void CGeoSysView::UpdateTitle() { RefreshFrameTitle(); }

CMesh* CGeoSysView::GetSelectedObject() const { return display_.Selected(); }

void CGeoSysView::SelectObject(CMesh* object) {
  display_.selection = object != nullptr ? object->objectName : std::string();
  RefreshHitsDialog();
  Repaint();
}

void CGeoSysView::ShowStatus(const std::string& text, int pane) {
  if (hooks.statusText) hooks.statusText(text, pane);
}

void CGeoSysView::ShowZoom(const std::string& text) {
  Repaint();
  if (!text.empty()) ShowStatus(text, 0);
}

void CGeoSysView::Repaint() {
  area_->viewport()->update();
  ShowSelectionStatus();
}

void CGeoSysView::ShowSelectionStatus() {
  // Only the active view speaks for the status bar: another view's name would stay there.
  if (!active_) return;
  if (const std::optional<std::string> text = display_.SelectionPaneText()) ShowStatus(*text, 1);
}

ScreenPoint CGeoSysView::ScrollPosition() const {
  return {area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value()};
}

void CGeoSysView::Render(QImage& image) {
  image.fill(Qt::white);
  const ScreenPoint scroll = ScrollPosition();
  {
    WaitCursor wait;
    QPainter painter(&image);
    painter.translate(-scroll.x, -scroll.y);
    QtMeshCanvas canvas(painter);
    const QRect visibleArea(scroll.x, scroll.y, image.width(), image.height());
    display_.Draw(canvas, [&](const ScreenRect& r) {
      return visibleArea.intersects(
          QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    });
  }
  UpdateScrollSizes();
}

void CGeoSysView::UpdateScrollSizes() {
  ApplyScrollSizes(*area_, display_.ComputeScrollSizes(), display_.PictureBounds());
}

void CGeoSysView::OnGeoSysSettings() {
  if (!hooks.editSettings) return;
  GeoSysSettingsFields fields;
  fields.angularStep = angularStep;
  fields.translationStep = translationStep;
  fields.distanceScale = display_.distanceScale;
  fields.rayTracer = display_.rayTracing;
  fields.autoTrace = display_.autoTrace;
  fields.rayColour = ToColourRef(display_.rayColour);
  // The folder is the application's; the view keeps the library it loaded.
  if (!hooks.editSettings(fields)) return;
  ApplySettings(fields);
  Repaint();
}

// A scale the user chose before the window was first drawn is kept: the opening fit is dropped.
void CGeoSysView::OnInflate() {
  fitPending_ = false;
  ShowZoom(display_.Zoom(GeoSystemDisplay::kInflateFactor));
}

void CGeoSysView::OnDeflate() {
  fitPending_ = false;
  ShowZoom(display_.Zoom(GeoSystemDisplay::kDeflateFactor));
}

void CGeoSysView::OnScaleUp() {
  fitPending_ = false;
  display_.ScaleDistance(GeoSystemDisplay::kInflateFactor);
  Repaint();
}

void CGeoSysView::OnScaleDown() {
  fitPending_ = false;
  display_.ScaleDistance(GeoSystemDisplay::kDeflateFactor);
  Repaint();
}

void CGeoSysView::OnUseLumavertDimensions() {
  fitPending_ = false;
  display_.UseLumavertDimensions();
  Repaint();
}

void CGeoSysView::AlignToTop() {
  display_.AlignToTop();
  Repaint();
}

void CGeoSysView::OnFitToScreen() {
  fitPending_ = false;
  const QSize client = area_->viewport()->size();
  display_.FitToScreen(client.width(), client.height());
  // The fitted picture starts at the top left: the view shows it from there.
  UpdateScrollSizes();
  area_->horizontalScrollBar()->setValue(0);
  area_->verticalScrollBar()->setValue(0);
  RefreshHitsDialog();
  Repaint();
}

void CGeoSysView::RegisterCommands() {
  OnCommand(kIdReposition, [this] { Reposition(); });
  OnCommand(kIdInflate, [this] { OnInflate(); });
  OnCommand(kIdDeflate, [this] { OnDeflate(); });
  OnCommand(kIdFitToScreen, [this] { OnFitToScreen(); });
  OnCommand(kIdAlignToTop, [this] { AlignToTop(); });
  OnCommand(kIdScaleUp, [this] { OnScaleUp(); });
  OnCommand(kIdScaleDown, [this] { OnScaleDown(); });
  OnCommand(kIdUseLumavertDimensions, [this] { OnUseLumavertDimensions(); });
  OnUpdateCommand(kIdUseLumavertDimensions, [this](CCmdUI& ui) {
    ui.SetCheck(display_.realDimensions);
    ui.Enable(!display_.zySection);
  });
  OnCommand(kIdGeoSysSettings, [this] { OnGeoSysSettings(); });
  OnCommand(kIdGeoSysOptions, [this] { OnGeoSysSettings(); });
}

}  // namespace lumavert::fe
