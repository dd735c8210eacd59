/*
 * Draws a list of plots as indexed images, either in a grid or singly, and turns mouse and menu
 * input into changes of that list. An index of -1 for the shown plot means the grid; a second
 * index remembers the plot under the last right click, and menu commands act on it. Drawing stores
 * in each plot the rectangle it occupies, and the mouse code depends on those rectangles to find
 * plots and cells. Screen and printer share the same drawing path. Menu entries, dialogs and the
 * main frame are reached through command ids and replaceable callbacks, so the actions also work
 * without a user.
 */
#include "frontend/viewers/ui/bitmap_view.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <cmath>
#include <memory>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/ui/qt_mesh_canvas.h"
#include "frontend/viewers/core/bitmap_file.h"
#include "frontend/viewers/core/bitmap_view_rules.h"
#include "frontend/viewers/ui/combine_dlg.h"
#include "frontend/viewers/ui/result_view_support.h"

namespace lumavert::fe {

namespace {

constexpr double kPrintFlatRange = 1e-100;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QRect ToQRect(const PlotRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The right and bottom edges of a PlotRect lie one past the last pixel, whereas QRect::right() and
// bottom() give the last pixel itself. So they are built from the size: a QRect at 10, 20 of 100
// by 50 becomes right 110 and bottom 70, not 109 and 69.
PlotRect ToPlotRect(const QRect& r) {
  return PlotRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The height of a line of text in the painter's font, as measured on "XXXXXX".
int TextHeight(const QPainter& painter) {
  return painter.fontMetrics().boundingRect(QStringLiteral("XXXXXX")).height();
}

ScreenPoint ToScreen(QPoint p) { return ScreenPoint{p.x(), p.y()}; }

}  // namespace

CBitmapView::CBitmapView() {
  // Without tracking, Qt sends move events only while a button is held, and the status bar could
  // not follow the free pointer.
  setMouseTracking(true);
  // Qt then no longer clears the background, so paintEvent has to fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  setFont(font);
  askOpenFiles = [this](const QString& folder) {
    // With nobody to answer, an empty list is returned, which OnFileOpen treats like a cancelled
    // dialog.
    if (NoUserToAsk()) return QStringList();
    return QFileDialog::getOpenFileNames(this, QStringLiteral("Load data file"), folder,
                                         QStringLiteral("data file (*.dat);;All files (*)"));
  };
  askSaveFile = [this](const QString& title, const QString& filter, const QString& suffix,
                       const QString& folder) {
    return AskSaveFileName(this, title, filter, suffix, folder);
  };
  askCombine = [](CCombineDlg& dialog) {
    return !NoUserToAsk() && dialog.exec() == QDialog::Accepted;
  };

  // The context menu's entries send these same ids, so each action has one handler whichever way
  // it is started.
  OnCommand(kIdFileOpen, [this] { OnFileOpen(); });
  OnCommand(kIdProfiles, [this] { OnProfiles(); });
  OnCommand(kIdInvert, [this] { OnInvert(); });
  OnCommand(kIdColors, [this] { OnColors(); });
  OnCommand(kIdShowmode, [this] { OnShowmode(); });
  OnCommand(kIdRemove, [this] { OnRemove(); });
  OnCommand(kIdCombine, [this] { OnCombine(); });
  OnCommand(kIdShowAs3D, [this] { OnShowAs3D(); });
  OnCommand(kIdSaveProfile, [this] { OnSaveProfile(); });
  OnCommand(kIdSaveData, [this] { OnSaveData(); });
  OnCommand(kIdSavePicture, [this] { OnSavePicture(); });
  OnCommand(kIdFilePrint,
            [this] { RunPrintCommand(this, false, [this](QPrinter& p) { Print(p); }); });
  OnCommand(kIdFilePrintPreview,
            [this] { RunPrintCommand(this, true, [this](QPrinter& p) { Print(p); }); });
  // The commands in this list get an update handler that keeps them greyed while this view handles
  // them.
  for (int id : kResultViewDisabledCommands) {
    OnUpdateCommand(id, [](CCmdUI& ui) { ui.Enable(false); });
  }
}

QString CBitmapView::GetFrameTitle() const {
  const CDocument* document = GetDocument();
  return QStringLiteral("Bitmaps of ") +
         (document != nullptr ? Q(document->GetTitle()) : QString());
}

void CBitmapView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // Arms the file dialog that paintEvent opens when the first paint finds no plots.
  firstDraw_ = true;
}

void CBitmapView::OnActivateView() {
  if (hidePanels) hidePanels();
}

std::string CBitmapView::DocumentFolder() const {
  const auto* document = dynamic_cast<const CLumavertGUIDoc*>(GetDocument());
  // An untitled document has no path, so there is no folder to look in; dialogs use DialogFolder
  // instead.
  if (document == nullptr || document->GetPathName().empty()) return {};
  return document->GetDirectoryOfPath("");
}

QString CBitmapView::DialogFolder() const { return ResultViewFolder(GetDocument()); }

// Pane 0 takes the text for the cell under the pointer, pane 1 the measured distance. Without a
// callback the text is dropped.
void CBitmapView::Status(const std::string& text, int pane) const {
  if (setStatusText) setStatusText(text, pane);
}

// --- Loading -------------------------------------------------------------------------------------

void CBitmapView::LoadObjectPlots(const std::string& objectName) {
  if (objectName == lastObject_) return;
  lastObject_ = objectName;
  auto* document = dynamic_cast<CLumavertGUIDoc*>(GetDocument());
  if (document == nullptr) return;
  const CMesh* object = document->GetObjects().FindMesh(objectName);
  if (object == nullptr) return;
  LoadObjectPlotFiles(plots_, *object, DocumentFolder());
  update();
}

void CBitmapView::OnFileOpen() {
  const QStringList paths = askOpenFiles(DialogFolder());
  if (!paths.isEmpty()) LoadFiles(paths);
}

void CBitmapView::LoadFiles(const QStringList& paths) {
  std::vector<std::string> files;
  for (const QString& path : paths) files.push_back(path.toStdString());
  std::vector<SkippedPlotFile> skipped;
  // The plot count is read once, before the first file is added, so the positions are worked out
  // against the list as it was.
  for (const auto& [path, index] : OpenedFileOrder(files, plots_.GetCount())) {
    const std::string name = QFileInfo(Q(path)).fileName().toStdString();
    // Plots are told apart by file name without folder. With a/IX01.dat shown, b/IX01.dat is
    // skipped, and so is the second of two equal names within one selection, as the list is
    // searched anew for each file.
    if (const CBitmapPlot* shown = plots_.FindByName(name)) {
      skipped.push_back({path, shown->path});
      continue;
    }
    CBitmapPlot* plot = plots_.AddPlot(path, index);
    if (plot == nullptr) continue;
    // The name must be set here for later FindByName calls to recognise the plot.
    plot->name = name;
    plot->BuildBitmap();
  }
  update();
  // One message for the whole selection, shown after the loop so that it does not interrupt the
  // loading.
  if (!skipped.empty()) ShowMessageBox(SkippedPlotFilesMessage(skipped));
}

// --- Drawing -------------------------------------------------------------------------------------

QImage CBitmapView::PlotImage(const CBitmapPlot& plot, bool printing) const {
  std::vector<std::uint8_t> printed;
  // Points at the plot's own screen pixels or, for printing, at the local vector, which is
  // declared outside the if so that it lives until the copy below.
  const std::vector<std::uint8_t>* pixels = &plot.Pixels();
  if (printing) {
    printed = ScaleTablePixels(plot.table, plot.invert, kPrintFlatRange).pixels;
    pixels = &printed;
  }
  // Each pixel byte is an index into the colour table, so switching the palette needs no other
  // pixel format.
  QImage image(plot.ImageWidth(), plot.ImageHeight(), QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (const Rgb& entry : plot.Palette())
    colours.push_back(qRgb(entry.red, entry.green, entry.blue));
  image.setColorTable(colours);
  for (int row = 0; row < plot.ImageHeight(); ++row) {
    // Copied row by row because QImage pads each line to a multiple of four bytes while the source
    // is packed. At width 101, row 2 starts at byte 202 in the source but at byte 208 in the
    // image.
    std::copy_n(pixels->data() + static_cast<std::size_t>(row) * plot.ImageWidth(),
                plot.ImageWidth(), image.scanLine(row));
  }
  return image;
}

int CBitmapView::DrawPlot(QPainter& painter, CBitmapPlot& plot, const PlotRect& box,
                          int labelBottom, bool printing, bool single) {
  // Stored in the plot, not just used here: the profiles, the frame, the colour bar and the mouse
  // code all work from this rectangle, so it must be set before they run.
  plot.drawn = FitImage(box, plot.ImageWidth(), plot.ImageHeight());
  const QRect drawn = ToQRect(plot.drawn);
  // Stretched without smoothing: one cell is one block of a single colour.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(drawn, PlotImage(plot, printing));

  painter.setPen(Qt::black);
  // The strip below the image. QRect's bottom is the last pixel, hence the +1, which equals
  // plot.drawn.bottom: with that at 300 and labelBottom at 315 the strip starts at 300 and is 15
  // high.
  const QRect labels(drawn.left(), drawn.bottom() + 1, drawn.width(),
                     labelBottom - plot.drawn.bottom);
  const QString name = Q(plot.name);
  const int lineHeight = painter.fontMetrics().boundingRect(name).height();
  painter.drawText(labels, Qt::AlignCenter | Qt::TextSingleLine, name);
  // Without world coordinates there are no axis limits to print, so the plot gets its name only.
  if (!plot.HasWorldCoordinates()) return lineHeight;
  painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   Q(FormatC(" %g", plot.xmin)));
  painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   Q(FormatC("%g ", plot.xmax)));
  // The Y limits are written on top of the image, so their colour depends on the palette: red on
  // grey, otherwise white on the single plot and black in the grid.
  const QColor yColour = plot.grey ? Qt::red : (single ? Qt::white : Qt::black);
  painter.setPen(yColour);
  painter.drawText(drawn, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   Q(FormatC(" %g", plot.ymax)));
  painter.drawText(drawn, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                   Q(FormatC(" %g", plot.ymin)));
  painter.setPen(Qt::black);
  return lineHeight;
}

void CBitmapView::DrawAllPlots(QPainter& painter, const QRect& area, bool printing) {
  const int count = plots_.GetCount();
  if (count == 0) return;
  const int t = TextHeight(painter);
  const PlotGrid grid = PlotGridShape(count);
  // Whole-pixel cells: an area 1000 wide with 3 columns gives cells of 333, and the pixel left
  // over stays white at the right edge.
  const int cellWidth = area.width() / grid.columns;
  const int cellHeight = area.height() / grid.rows;
  for (int k = 0; k < count; ++k) {
    CBitmapPlot& plot = *plots_.GetAt(k);
    if (!plot.HasBitmap()) return;
    // Plots fill the grid row by row: with 3 columns, plot 4 lands in column 1 of row 1, both
    // counted from 0.
    const int left = area.x() + (k % grid.columns) * cellWidth;
    const int top = area.y() + (k / grid.columns) * cellHeight;
    // One text line is kept free at the foot of the cell for the labels; adding t back in the call
    // below gives the cell's bottom edge.
    const PlotRect box{left, top, left + cellWidth, top + cellHeight - t};
    DrawPlot(painter, plot, box, box.bottom + t, printing, false);
    QtMeshCanvas canvas(painter);
    // The profile size follows the drawn image, a quarter of width plus height: 75 for an image of
    // 200 by 100. It must come after DrawPlot, which sets that rectangle.
    plot.DrawProfiles(canvas, (plot.drawn.Width() + plot.drawn.Height()) / 4, -1, -1);
  }
}

void CBitmapView::DrawSinglePlot(QPainter& painter, const QRect& area, bool printing) {
  CBitmapPlot* plot = plots_.GetAt(shown_);
  if (plot == nullptr || !plot->HasBitmap()) return;
  const int t = TextHeight(painter);
  PlotRect box = ToPlotRect(area);
  box.bottom -= t;
  const int lineHeight = DrawPlot(painter, *plot, box, box.bottom + t, printing, true);
  QtMeshCanvas canvas(painter);
  plot->DrawProfiles(canvas, (plot->drawn.Width() + plot->drawn.Height()) / 4, -1, -1);
  const PlotRect& d = plot->drawn;
  // The first corner is repeated at the end so that the line closes.
  const std::vector<ScreenPoint> frame{
      {d.left, d.top}, {d.right, d.top}, {d.right, d.bottom}, {d.left, d.bottom}, {d.left, d.top}};
  canvas.Polyline(frame, CanvasPen{true, Rgb{0, 0, 0}, 1, PenStyle::kSolid});
  DrawColourBarAndScale(painter, *plot, area, lineHeight);
}

// Uses the strip right of the image for the bar, its ticks and their values. The layout is in
// units of the name's line height, so it scales with the printer font.
void CBitmapView::DrawColourBarAndScale(QPainter& painter, const CBitmapPlot& plot,
                                        const QRect& area, int lineHeight) {
  const PlotRect& d = plot.drawn;
  const int space = area.x() + area.width() - d.right;
  // Too little height or too narrow a strip means no bar at all, and a zero line height would give
  // it no width.
  if (d.Height() < 100 || space < 100 || lineHeight == 0) return;
  const int half = lineHeight / 2;
  // For an image ending at x 600 in an area ending at 800, space is 200 and the bar starts at 620.
  // With a line height of 16 it is 16 wide and ends at 636.
  const int barLeft = d.right + space / 10;
  // Inset by half a line at both ends, so the values at the top and bottom marks do not stick out
  // beyond the image.
  const int barTop = d.top + half;
  const int barRight = barLeft + lineHeight;
  const int barBottom = d.bottom - half;
  QtMeshCanvas canvas(painter);
  plot.DrawColourBar(canvas, barLeft, barTop, barRight, barBottom);
  painter.setPen(Qt::black);
  const int tick = lineHeight / 3;
  for (const ColourBarMark& mark :
       ColourBarMarks(barTop, barBottom, lineHeight, plot.Maximum(), plot.Minimum())) {
    painter.drawLine(barRight, mark.y, barRight + tick, mark.y);
    // Centred on the mark: half a line above it and one line high.
    const QRect text(barRight + tick, mark.y - half, 20 * lineHeight, lineHeight);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     Q(FormatC(" %G", mark.value)));
  }
}

void CBitmapView::Draw(QPainter& painter, const QRect& area, bool printing) {
  if (shown_ >= 0) {
    DrawSinglePlot(painter, area, printing);
  } else {
    DrawAllPlots(painter, area, printing);
  }
}

void CBitmapView::paintEvent(QPaintEvent*) {
  // The whole view is painted afresh each time, so the previous rubber line needs no erasing.
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  Draw(painter, rect(), false);
  if (measuring_) {
    // The rubber line inverts what it crosses, so it shows on every colour.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.drawLine(measureStart_, measureLast_);
  }
  // Only the first paint may offer the dialog; a list emptied later must not bring it up again.
  if (firstDraw_ && plots_.GetCount() == 0) {
    firstDraw_ = false;
    // Deferred to the event loop because a modal dialog must not run inside a paint event. With
    // this as context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] { OnFileOpen(); });
  }
  firstDraw_ = false;
}

void CBitmapView::Print(QPrinter& printer) {
  QPainter painter(&printer);
  // The painter stays inactive when the printer could not be started; nothing has been changed by
  // then.
  if (!painter.isActive()) return;
  QFont font = this->font();
  // A sixth of an inch, that is 12 points: 100 pixels at 600 dpi. The lower bound of 12 applies
  // below 72 dpi.
  font.setPixelSize(std::max(12, printer.resolution() / 6));
  painter.setFont(font);
  // The page has its own drawn rectangles; the screen's are put back for the mouse.
  std::vector<PlotRect> onScreen;
  for (int k = 0; k < plots_.GetCount(); ++k) onScreen.push_back(plots_.GetAt(k)->drawn);
  // Only the size of the printable area is used, placed at the origin, because the painter's
  // origin on the page is already its top left corner.
  Draw(painter,
       QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()),
       true);
  for (int k = 0; k < plots_.GetCount(); ++k) plots_.GetAt(k)->drawn = onScreen[k];
}

// --- Mouse ---------------------------------------------------------------------------------------

CBitmapPlot* CBitmapView::PlotAt(QPoint point) const {
  // A single shown plot is returned even when the point lies outside its image, so callers still
  // have to check the cell.
  if (shown_ >= 0) return plots_.GetAt(shown_);
  return plots_.FindPlotAt(ToScreen(point));
}

void CBitmapView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const CBitmapPlot* plot = PlotAt(point);
  const PlotCell cell = plot ? plot->PointToCell(ToScreen(point)) : PlotCell{};
  // Leaving the table clears the readout and ends a measurement; coming back with the button held
  // does not resume it.
  if (plot == nullptr || !plot->CellInTable(cell)) {
    Status(" ", 0);
    measuring_ = false;
    return;
  }
  double x = 0.0;
  double y = 0.0;
  // x and y count only when this succeeds. A plot without world coordinates still shows its values
  // but cannot be measured.
  if (plot->PixelToWorld(cell.row, cell.column, x, y)) {
    if (measuring_) {
      measureLast_ = point;
      // The straight distance in world units from the start of the drag: offsets of 3 and 4 give
      // 5.
      distance_ = std::hypot(x - startX_, y - startY_);
      Status(MeasureText(distance_), 1);
      update();
    }
  } else {
    measuring_ = false;
  }
  Status(PlotStatusText(*plot, cell), 0);
}

void CBitmapView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  CBitmapPlot* plot = PlotAt(point);
  if (event->button() == Qt::RightButton) {
    // Only remembers the plot; the menu opens on release. A click beside the plots stores -1, and
    // then no menu appears.
    menuPlot_ = plot ? plots_.IndexOf(plot) : -1;
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // Start and end are the same point at first, so the rubber line has no length until the mouse
  // moves.
  measureLast_ = point;
  measuring_ = false;
  if (plot == nullptr) return;
  const PlotCell cell = plot->PointToCell(ToScreen(point));
  // Writes the world position of the start point straight into the members that mouseMoveEvent
  // subtracts.
  if (!plot->CellInTable(cell) || !plot->PixelToWorld(cell.row, cell.column, startX_, startY_)) {
    return;
  }
  measureStart_ = point;
  measuring_ = true;
  Status(MeasureText(0.0), 1);
  update();
}

void CBitmapView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    if (MenuPlotOrNull() == nullptr) return;
    // The view is the menu's parent, but the menu is deleted here after use; otherwise each right
    // click would leave one behind until the view goes.
    std::unique_ptr<QMenu> menu(BuildContextMenu(this));
    menu->exec(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  measuring_ = false;
  // Both a plain click and the end of a drag move the point through which the profiles run.
  if (CBitmapPlot* plot = PlotAt(point)) plot->profilePoint = plot->PointToCell(ToScreen(point));
  update();
}

// The caller owns the result unless the parent deletes it first. Without a menu plot the entries
// are returned in their plain state.
QMenu* CBitmapView::BuildContextMenu(QWidget* parent) {
  const CBitmapPlot* plot = MenuPlotOrNull();
  auto* menu = new QMenu(parent);
  auto add = [this, menu](const QString& text, int id) {
    QAction* action = menu->addAction(text);
    // Goes through the command ids rather than calling handlers directly, so the menu and the main
    // frame reach the same code.
    connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    return action;
  };
  QAction* profiles = add(QStringLiteral("Profiles"), kIdProfiles);
  QAction* invert = add(QStringLiteral("Invert"), kIdInvert);
  QAction* colors = add(QStringLiteral("Colors"), kIdColors);
  QAction* showmode = add(QStringLiteral("Show only this"), kIdShowmode);
  add(QStringLiteral("Combine ..."), kIdCombine);
  add(QStringLiteral("Show as 3D"), kIdShowAs3D);
  menu->addSeparator();
  QAction* saveProfile = add(QStringLiteral("Save profile ..."), kIdSaveProfile);
  add(QStringLiteral("Save data ..."), kIdSaveData);
  add(QStringLiteral("Save picture ..."), kIdSavePicture);
  menu->addSeparator();
  QAction* remove = add(QStringLiteral("Remove"), kIdRemove);
  if (plot == nullptr) return menu;
  profiles->setCheckable(true);
  profiles->setChecked(plot->profiles);
  // Matches OnSaveProfile, which does nothing while the profiles are off.
  saveProfile->setEnabled(plot->profiles);
  invert->setCheckable(true);
  invert->setChecked(plot->invert);
  // The entry names the palette it would switch to, not the present one.
  colors->setText(plot->grey ? QStringLiteral("Colors") : QStringLiteral("Greyscaled"));
  remove->setEnabled(shown_ < 0);
  if (shown_ >= 0) showmode->setText(QStringLiteral("Show all"));
  return menu;
}

// --- Menu commands -------------------------------------------------------------------------------

void CBitmapView::OnProfiles() {
  // Profiles are drawn over the image, so unlike inverting this needs no new bitmap.
  if (CBitmapPlot* plot = MenuPlotOrNull()) plot->profiles = !plot->profiles;
  update();
}

void CBitmapView::OnInvert() {
  if (CBitmapPlot* plot = MenuPlotOrNull()) {
    plot->invert = !plot->invert;
    // The stored pixels depend on the flag, so they are rebuilt before the repaint.
    plot->BuildBitmap();
  }
  update();
}

void CBitmapView::OnColors() {
  if (CBitmapPlot* plot = MenuPlotOrNull()) {
    plot->grey = !plot->grey;
    plot->BuildBitmap();
  }
  update();
}

void CBitmapView::OnShowmode() {
  // A toggle: from one plot back to the grid, or from the grid to the menu plot. With menuPlot_ at
  // 3 the view shows plot 3; without a valid menu plot it stays with the grid.
  shown_ = shown_ >= 0 ? -1 : (MenuPlotOrNull() ? menuPlot_ : -1);
  update();
}

void CBitmapView::OnRemove() {
  // Removing is for the grid only: with one plot shown the indices would shift under it.
  if (shown_ >= 0) return;
  if (CBitmapPlot* plot = MenuPlotOrNull()) plots_.Remove(plot);
  // The remaining plots move up, so the old index could now mean a different plot.
  menuPlot_ = -1;
  update();
}

void CBitmapView::OnCombine() {
  CCombineDlg dialog(this);
  // The dialog starts from the last entries and gives them back only when accepted, so cancelling
  // changes nothing.
  dialog.destination = Q(destination);
  dialog.formula = Q(formula);
  dialog.help = QStringLiteral(
      "Create a new or overwrite an existing bitmap\n"
      "Use the bitmap file names as parameters in the formula.\n"
      "Case sensitive: e.g. 'IX01.dat + IY01.dat'");
  if (!askCombine(dialog)) return;
  destination = dialog.destination.toStdString();
  formula = dialog.formula.toStdString();
  Combine();
}

void CBitmapView::Combine() {
  const CombineOutcome outcome = CombinePlots(plots_, formula, destination);
  if (!outcome.message.empty()) ShowMessageBox(outcome.message);
  update();
}

void CBitmapView::OnShowAs3D() {
  const CBitmapPlot* plot = TargetPlot();
  if (plot == nullptr) return;
  // A plot with no file behind it hands over its table; otherwise the relief gets the path of the
  // file.
  if (plot->path.empty()) {
    if (openReliefTable) openReliefTable(plot->table);
  } else if (openReliefFile) {
    openReliefFile(plot->path);
  }
}

QString CBitmapView::AskSave(const QString& title, const QString& filter, const QString& suffix) {
  return askSaveFile(title, filter, suffix, DialogFolder());
}

void CBitmapView::OnSaveProfile() {
  const CBitmapPlot* plot = TargetPlot();
  // Checked before the dialog opens, so the user is not asked for a name that would go unused.
  if (plot == nullptr || !plot->profiles) return;
  const QString path =
      AskSave(QStringLiteral("Save profile data as ASCII table."),
              QStringLiteral("ASCII file (*.txt);;All files (*)"), QStringLiteral("txt"));
  if (!path.isEmpty()) SaveProfile(path);
}

void CBitmapView::SaveProfile(const QString& path) {
  // The target is looked up again because this can be called directly, without the dialog step. It
  // is the shown plot, or the menu plot in the grid.
  if (const CBitmapPlot* plot = TargetPlot()) plot->WriteProfile(path.toStdString(), -1, -1);
}

void CBitmapView::OnSaveData() {
  if (TargetPlot() == nullptr) return;
  const QString path =
      AskSave(QStringLiteral("Save plot as DAT."),
              QStringLiteral("DAT files (*.dat);;All files (*)"), QStringLiteral("dat"));
  if (!path.isEmpty()) SaveData(path);
}

void CBitmapView::SaveData(const QString& path) {
  // Saves the table of numbers, so palette and inversion have no effect on the file.
  if (const CBitmapPlot* plot = TargetPlot()) WritePlotData(plot->table, path.toStdString());
}

void CBitmapView::OnSavePicture() {
  if (TargetPlot() == nullptr) return;
  const QString path =
      AskSave(QStringLiteral("Save plot as BMP."),
              QStringLiteral("BMP files (*.bmp);;All files (*)"), QStringLiteral("bmp"));
  if (!path.isEmpty()) SavePicture(path);
  update();
}

void CBitmapView::SavePicture(const QString& path) {
  const CBitmapPlot* plot = TargetPlot();
  // The picture is made from the bitmap, so a plot that has none writes no file.
  if (plot != nullptr && plot->HasBitmap()) {
    WriteBitmapFile(PlotPicture(*plot, ScreenBitCount()), path.toStdString());
  }
}

}  // namespace lumavert::fe
