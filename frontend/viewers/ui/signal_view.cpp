/*
 * Shows the graph of a signal file in a window and offers the commands to load signals, edit
 * curves and options, store or load a configuration, and print. The state lives in display_, which
 * holds the signal map and the graph: handlers change it and then call update(), and paintEvent
 * draws from it. Menu entries, the context menu and the framework reach the same handlers through
 * command ids. Dialogs run through runDialog and chooseFile, which can be replaced.
 */
#include "frontend/viewers/ui/signal_view.h"

#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QStatusBar>
#include <filesystem>

#include "frontend/base/core/c_locale.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/print_command.h"
#include "frontend/viewers/ui/display_options_dlg.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"
#include "frontend/viewers/ui/select_curve_dlg.h"
#include "frontend/viewers/ui/signal_data_dlg.h"

namespace lumavert::fe {

namespace {

// Shared by saving and loading a configuration, so both offer the same file types.
const QStringList kIniFilters = {QStringLiteral("Ini files *.ini (*.ini)"),
                                 QStringLiteral("All files *.* (*)")};

}  // namespace

CSignalView::CSignalView() {
  // Without tracking, mouse moves arrive only while a button is held, and the position in the
  // status bar would not follow the pointer.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setMinimumSize(QSize(200, 150));
  runDialog = [](QDialog& dialog) { return dialog.exec(); };
  OnCommand(kIdFileOpen, [this] { OnFileOpen(); });
  OnCommand(kIdSignalData, [this] { OnSignals(); });
  OnCommand(kIdDisplayOptions, [this] { OnDisplayOptions(); });
  OnCommand(kIdCurves, [this] { OnCurves(); });
  OnCommand(kIdSaveConfiguration, [this] { OnSaveConfiguration(); });
  OnCommand(kIdLoadConfiguration, [this] { OnLoadConfiguration(); });
  OnCommand(kIdReposition, [this] { OnReposition(); });
  OnCommand(kIdFilePrint, [this] { OnPrint(); });
  // Direct printing uses the same print setup as OnPrint but skips the dialog.
  OnCommand(kIdFilePrintDirect, [this] {
    QPrinter printer;
    ApplyPrintSetup(printer);
    PrintPage(printer);
  });
  OnCommand(kIdFilePrintPreview, [this] { OnPrintPreview(); });
  // These framework commands have no use in this view and are kept disabled.
  for (const int id : {kIdFileNew, kIdFileSave, kIdFileSaveAs, kIdFileClose, kIdWavelength}) {
    OnUpdateCommand(id, [](CCmdUI& ui) { ui.Enable(false); });
  }
}

// The folder of the document, used as the starting folder of the file dialogs: "/data/run1/a.x"
// gives "/data/run1". It is empty without a document or for one that has no path yet.
QString CSignalView::Folder() const {
  const CDocument* document = GetDocument();
  if (document == nullptr || document->GetPathName().empty()) return QString();
  return QString::fromStdString(
      std::filesystem::path(document->GetPathName()).parent_path().string());
}

void CSignalView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // An untitled document has no folder and so no SIGNALS.DAT: the view starts empty.
  const QString folder = Folder();
  if (!folder.isEmpty()) LoadSignalFile(SignalsFileOfFolder(folder.toStdString()));
  // Runs after the loading, in the same order as in OnFileOpen, and also when no file was loaded.
  CreateDefaultCurves();
}

QString CSignalView::GetFrameTitle() const {
  const std::string title = display_.GetTitle();
  return title.empty() ? CView::GetFrameTitle() : QString::fromStdString(title);
}

// Passes on the result of the load. The frame title can come from display_, so it is refreshed
// whenever the result is not 0.
int CSignalView::LoadSignalFile(const std::string& path) {
  const int loaded = display_.LoadSignalFile(path);
  if (loaded != 0) RefreshFrameTitle();
  return loaded;
}

void CSignalView::CreateDefaultCurves() {
  display_.CreateDefaultCurves();
  update();
}

// The sample text has capitals and descenders, so its height covers a full text line. A height of
// 14 gives a margin of 19, and a 400 x 300 view then draws its graph from (19, 19) to (381, 281).
int CSignalView::Margin(const QFontMetrics& metrics) const {
  return metrics.boundingRect(QStringLiteral("ABgy")).height() + 5;
}

void CSignalView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setPen(Qt::black);
  QtGraphCanvas canvas(painter);
  const int m = Margin(painter.fontMetrics());
  display_.graph.Draw(canvas, m, m, width() - m, height() - m);
}

// Prints one page: the signal file's path in grey in a strip of height m at the top, and the graph
// below it. With m = 40 on a page of 2000 x 3000 pixels the graph runs from (40, 80) to (1960,
// 2960). If the printer cannot be started, nothing is drawn.
void CSignalView::PrintPage(QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const int w = page.width(), h = page.height();
  // Same rule as Margin, but measured with the printer's metrics, since the page is laid out in
  // printer pixels and screen metrics would give a wrong height.
  const int m =
      QFontMetrics(painter.font(), &printer).boundingRect(QStringLiteral("ABgy")).height() + 5;
  painter.setPen(QColor(128, 128, 128));
  painter.drawText(QRect(0, 0, w, m), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(display_.signalFile));
  painter.setPen(Qt::black);
  QtGraphCanvas canvas(painter, true);
  display_.graph.Draw(canvas, m, 2 * m, w - m, h - m);
  painter.end();
}

void CSignalView::OnPrint() {
  QPrinter printer;
  // The setup is applied before the dialog opens, so the dialog starts from it; the user's choices
  // then go into the same printer object.
  ApplyPrintSetup(printer);
  QPrintDialog dialog(&printer, this);
  if (runDialog(dialog) == QDialog::Accepted) PrintPage(printer);
}

void CSignalView::OnPrintPreview() {
  QPrinter printer;
  ApplyPrintSetup(printer);
  QPrintPreviewDialog dialog(&printer, this);
  // The preview asks for the page whenever it has to lay it out, possibly several times, so
  // PrintPage must not change the view. The connection has to be in place before the dialog runs.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* target) { PrintPage(*target); });
  runDialog(dialog);
}

void CSignalView::SetStatus(const std::string& text, int pane) {
  if (setStatusText) {
    setStatusText(text, pane);
    return;
  }
  auto* main = qobject_cast<QMainWindow*>(window());
  // Without setStatusText only pane 0 has a place to go, the main window's status bar; text for
  // other panes, such as the pixel position in pane 2, is dropped. The cast gives null when the
  // view is not inside a QMainWindow.
  if (pane == 0 && main != nullptr) main->statusBar()->showMessage(QString::fromStdString(text));
}

void CSignalView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  SetStatus(FormatC("%d,%d", at.x(), at.y()), 2);
  // Uses the same widget pixels in which paintEvent places the graph.
  SetStatus(display_.PositionText(at.x(), at.y()), 0);
  CView::mouseMoveEvent(event);
}

// Built on first use and then kept as a child of the view. It has to outlive contextMenuEvent,
// because popup() returns while the menu is still open.
QMenu* CSignalView::ContextMenu() {
  if (menu_ != nullptr) return menu_;
  menu_ = new QMenu(this);
  const auto item = [this](const char* text, int id) {
    // The id is captured by value, as the action is triggered long after this helper has returned.
    menu_->addAction(QString::fromLatin1(text), this, [this, id] { OnCmdMsg(id); });
  };
  item("Signals ...", kIdSignalData);
  item("Display Options ...", kIdDisplayOptions);
  item("Curves ...", kIdCurves);
  menu_->addSeparator();
  item("Save configuration", kIdSaveConfiguration);
  item("Load configuration", kIdLoadConfiguration);
  return menu_;
}

void CSignalView::contextMenuEvent(QContextMenuEvent* event) {
  ContextMenu()->popup(event->globalPos());
}

void CSignalView::OnFileOpen() {
  const QString path = chooseFile(
      this, {QStringLiteral("Load SIGNAL.DAT file"),
             {QStringLiteral("signal file *.dat (*.dat)"), QStringLiteral("All files *.* (*)")},
             QString(),
             Folder(),
             QString(),
             false});
  if (path.isEmpty()) return;
  LoadSignalFile(path.toStdString());
  CreateDefaultCurves();
}

void CSignalView::OnSignals() {
  // The dialog works on the map itself, so its changes stand however it is closed. That is why the
  // result is ignored and the curves are refreshed each time.
  CSignalDataDlg dialog(display_.map, this);
  runDialog(dialog);
  RefreshCurves();
  update();
}

void CSignalView::OnDisplayOptions() {
  // The dialog edits a set of options taken from the graph, and they are written back only when it
  // is accepted.
  CDisplayOptionsDlg dialog(DisplayOptions::FromGraph(display_.graph), this);
  if (runDialog(dialog) != QDialog::Accepted) return;
  dialog.options().ApplyTo(display_.graph);
  display_.FitWindow();
  update();
}

void CSignalView::OnCurves() {
  // This dialog gets the graph and the map themselves, so there is no result to apply. Handing
  // over chooseFile makes a replaced file chooser serve there as well.
  CSelectCurveDlg dialog(&display_.graph, &display_.map, Folder(), this);
  dialog.chooseFile = chooseFile;
  runDialog(dialog);
  display_.FitWindow();
  update();
}

void CSignalView::OnReposition() {
  RefreshCurves();
  update();
}

void CSignalView::OnSaveConfiguration() {
  const QString path =
      chooseFile(this, {QStringLiteral("Store display configuration to file"), kIniFilters,
                        QStringLiteral("ini"), Folder(), QString(), true});
  if (path.isEmpty()) return;
  display_.SaveConfiguration(path.toStdString());
}

void CSignalView::OnLoadConfiguration() {
  const QString path =
      chooseFile(this, {QStringLiteral("Load display configuration from file"), kIniFilters,
                        QStringLiteral("ini"), Folder(), QString(), false});
  if (path.isEmpty()) return;
  display_.LoadConfiguration(path.toStdString());
  update();
}

}  // namespace lumavert::fe
