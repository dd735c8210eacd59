// The system view's rays, ZY section, printing, clipboard and context menu. The rules are in the
// geometry core (ray_hits_graph, zy_measurement, system_clipboard, system_context_menu and the
// display's printing and section steps); these members carry them out on the widgets.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/print_command.h"
#include "frontend/scene/ui/qt_mesh_canvas.h"
#include "frontend/workbench/core/ray_hits_graph.h"
#include "frontend/workbench/core/surface_editing.h"
#include "frontend/workbench/core/system_clipboard.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "frontend/workbench/ui/initial_rays_dlg.h"
#include "frontend/workbench/ui/measuring_line_overlay.h"
#include "frontend/workbench/ui/ray_hits_dlg.h"

namespace lumavert::fe {
namespace {

// The axes are told from a surface by their model key, not by the object's name. Copy and its
// enable rule share this test, so that the two agree.
bool IsAxes(const CMesh& object) { return object.GetModel().GetKey() == "AXIS"; }

}  // namespace

// The dialog is made on first use and then kept, so its "Change by" values last as long as the
// view. It holds addresses into this view's display and object list, not copies, and both are
// handed over on each call before Create fills the table.
void CGeoSysView::OnRayTracer() {
  if (raysDialog_ == nullptr) {
    raysDialog_ = new CInitialRaysDlg(this);
    // The hook is looked up when the dialog asks, so one set after the dialog was made still
    // counts. Without a hook the answer is null, which the dialog takes as no active document
    // window.
    raysDialog_->mainFrame = [this] { return hooks.mainFrame ? hooks.mainFrame() : nullptr; };
  }
  raysDialog_->SetRays(&display_.initialRays);
  raysDialog_->GetTracer().objects = &sync_.objects;
  raysDialog_->Create(Canvas());
}

// Nothing is traced unless both flags are set, and that holds for the command registered on this
// method as well. An existing dialog is pointed at the current rays and objects, but none is made
// here.
void CGeoSysView::TraceRays() {
  if (!display_.rayTracing || !display_.autoTrace) return;
  if (raysDialog_ != nullptr) {
    raysDialog_->SetRays(&display_.initialRays);
    raysDialog_->GetTracer().objects = &sync_.objects;
  }
  display_.TraceRays();
  Repaint();
  SelectObject(GetSelectedObject());
}

// Only a dialog that is already open is refreshed. Without the first test ViewHits would open one
// by itself, as it makes and shows the dialog when there is none.
void CGeoSysView::RefreshHitsDialog() {
  if (hitsDialog_ == nullptr || !hitsDialog_->IsCreated()) return;
  // With a selection whose name contains "Coordi" the dialog keeps showing the surface it had.
  if (display_.selection.find("Coordi") != std::string::npos) return;
  ViewHits();
}

// The hits are collected under the selected object's name, and the graph, the surface name and the
// hits are all in place before the dialog is refreshed or opened, so that it never shows one
// surface's name over another's hits.
void CGeoSysView::ViewHits() {
  CMesh* selected = GetSelectedObject();
  if (selected == nullptr) return;
  if (hitsDialog_ == nullptr) hitsDialog_ = new CRayHitsDlg(this);
  std::vector<const CRay*> hits;
  CollectHits(display_.initialRays, selected->objectName, hits);
  FillRayHitsGraph(hitsDialog_->GetGraph(), hits, ReadHitsAperture(selected->GetModel()));
  hitsDialog_->surfaceName = selected->objectName;
  hitsDialog_->SetHits(hits);
  if (hitsDialog_->IsCreated()) {
    hitsDialog_->Refresh();
  } else {
    hitsDialog_->Create();
  }
}

void CGeoSysView::OnViewZYSection() {
  // A line measured in one picture means nothing in the other, so the measurement and its overlay
  // are cleared whichever way the switch goes.
  measurement_ = ZYMeasurement();
  measuringLine_->SetLine({});
  display_.SetZYSection(!display_.zySection);
  // The section in real sizes, or the surfaces again, would otherwise open wherever the other
  // picture's scale leaves them.
  OnFitToScreen();
}

// Works only in the section and with nothing selected. The mouse point is relative to the
// viewport, so the scroll position, the drawing's origin and the scale are all needed to turn it
// into a place in the section.
void CGeoSysView::TrackZYSection(QPoint point, bool ctrlHeld) {
  if (!display_.zySection || GetSelectedObject() != nullptr) return;
  const ScreenPoint mouse{point.x(), point.y()};
  const ZYPoint at =
      ZYPointAt(mouse, ScrollPosition(), {display_.tracer.originX, display_.tracer.originY},
                display_.distanceScale);
  ShowStatus(measurement_.Track(mouse, at, ctrlHeld), 1);
  // The ends are read after Track, so that the overlay shows the line as this mouse event left it.
  const ScreenPoint from = measurement_.lineStart;
  const ScreenPoint to = measurement_.lineEnd;
  measuringLine_->SetLine(QLine(from.x, from.y, to.x, to.y));
}

// The page is drawn by the same display_ that draws the screen, so everything between
// BeginPrinting and EndPrinting must run through, and Repaint comes after EndPrinting. The early
// return for a painter that cannot start lies before BeginPrinting and leaves nothing to undo.
void CGeoSysView::Print(QPrinter& printer) {
  QPainter painter(&printer);
  if (!painter.isActive()) return;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // A line one pixel wide on the screen is a hair on a printer of many more dots per inch.
  const int pixelsPerScreenPixel =
      std::max(1, qRound(static_cast<double>(printer.resolution()) / Canvas()->logicalDpiX()));
  // With a printer of 600 dots per inch and a screen of 96 the ratio 6.25 rounds to 6. The lower
  // bound of 1 keeps a very coarse printer from giving 0.
  display_.BeginPrinting(page.width(), page.height(), pixelsPerScreenPixel);
  const ScreenPoint offset = display_.PageOffset(page.width(), page.height());
  // The shift applies to the drawing alone; after restore the caption is placed from the page's
  // own corner again.
  painter.save();
  painter.translate(offset.x, offset.y);
  QtMeshCanvas canvas(painter);
  // The test answers true for every rectangle, so that no part is left out as lying outside a
  // visible region.
  display_.Draw(canvas, [](const ScreenRect&) { return true; });
  painter.restore();
  const CLumavertGUIDoc* document = Document();
  const std::string caption = PrintCaption(document != nullptr ? document->GetPathOrTitle() : "",
                                           sync_.systemName, sync_.systemFile);
  painter.setPen(Qt::black);
  // The caption's band grows with the printer's font, so that a fine printer does not cut it.
  const int captionHeight = std::max(100, painter.fontMetrics().height());
  painter.drawText(QRect(0, 0, page.width(), captionHeight), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::fromStdString(caption));
  painter.end();
  display_.EndPrinting();
  Repaint();
}

// Pending edits are committed before the page is drawn, and printing goes on whatever
// CommitPendingEdits answers.
void CGeoSysView::OnPrint(bool preview) {
  CommitPendingEdits();
  if (hooks.hideBothPanels) hooks.hideBothPanels();
  RunPrintCommand(this, preview, [this](QPrinter& printer) { Print(printer); });
  // The end of a preview hides both panels as well.
  if (preview && hooks.hideBothPanels) hooks.hideBothPanels();
}

// Cut comes through here too, by way of the command. The checks match the enable rule, so a direct
// call cannot copy the axes either.
void CGeoSysView::OnEditCopy() {
  CMesh* object = GetSelectedObject();
  if (object == nullptr || IsAxes(*object)) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) {
    LogMessage(kLogError, "Cannot open the Clipboard");
    return;
  }
  clipboard->setText(QString::fromStdString(SurfaceClipboardText(*object)));
  ShowStatus(object->objectName + " posted to clipboard.", 0);
}

void CGeoSysView::OnPaste() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) {
    LogMessage(kLogError, "Cannot open the Clipboard");
    return;
  }
  std::vector<std::string> lines = SurfacePasteLines(clipboard->text().toStdString());
  if (lines.empty()) return;
  // The new surfaces come back as names and each is looked up again below; a name that finds no
  // object is passed over.
  const std::vector<std::string> names =
      BuildPastedSurfaces(sync_, std::move(lines), GetSelectedObject());
  SelectObject(nullptr);
  Reposition();
  CMesh* last = nullptr;
  for (const std::string& name : names) {
    // Set inside the loop, so that a paste which built nothing does not mark the system as
    // changed.
    sync_.modified = true;
    CMesh* object = sync_.FindObject(name);
    if (object == nullptr) continue;
    // The surfaces are placed one at a time, each before the next is looked at, so a later one
    // finds its neighbours where they were just put.
    PlaceBetweenNeighbours(sync_.objects, sync_.objects.IndexOf(object), translationStep);
    Reposition();
    last = object;
  }
  // The last surface found ends up selected. If none was found, last is null and the selection
  // stays cleared.
  SelectObject(last);
}

void CGeoSysView::OnRButtonUp(QPoint globalPosition) {
  QMenu menu(this);
  for (const ContextMenuItem& item :
       SystemContextMenu(display_.selection, display_.rayTracing, display_.zySection)) {
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(item.text));
    action->setEnabled(item.enabled);
    // The id is copied into the handler because the handlers run during exec, when the loop's item
    // no longer exists.
    connect(action, &QAction::triggered, this, [this, id = item.id] { OnCmdMsg(id); });
  }
  menu.exec(globalPosition);
}

// Two commands open the same rays dialog and follow the same enable rule, the ray tracing flag.
void CGeoSysView::RegisterRayCommands() {
  const auto whileTracing = [this](CCmdUI& ui) { ui.Enable(display_.rayTracing); };
  OnCommand(kIdRayTracer, [this] { OnRayTracer(); });
  OnUpdateCommand(kIdRayTracer, whileTracing);
  OnCommand(kIdInitialRays, [this] { OnRayTracer(); });
  OnUpdateCommand(kIdInitialRays, whileTracing);
  OnCommand(kIdTraceRays, [this] { TraceRays(); });
  OnCommand(kIdViewHits, [this] { ViewHits(); });
  OnCommand(kIdViewZYSection, [this] { OnViewZYSection(); });
  OnUpdateCommand(kIdViewZYSection, [this](CCmdUI& ui) { ui.SetCheck(display_.zySection); });
  OnCommand(kIdEditCopy, [this] { OnEditCopy(); });
  OnUpdateCommand(kIdEditCopy, [this](CCmdUI& ui) {
    const CMesh* selected = GetSelectedObject();
    ui.Enable(selected != nullptr && !IsAxes(*selected));
  });
  OnCommand(kIdEditPaste, [this] { OnPaste(); });
  // Any text enables Paste. Whether it holds surface lines is settled in OnPaste, which changes
  // nothing when it finds none.
  OnUpdateCommand(kIdEditPaste, [](CCmdUI& ui) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    ui.Enable(clipboard != nullptr && !clipboard->text().isEmpty());
  });
  OnCommand(kIdFilePrint, [this] { OnPrint(false); });
  OnCommand(kIdFilePrintPreview, [this] { OnPrint(true); });
}

}  // namespace lumavert::fe
