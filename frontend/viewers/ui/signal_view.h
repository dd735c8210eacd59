// CSignalView: the engine's SIGNALS.DAT of the document's folder as curves of the signal graph,
// one per signal against its record index at first. Its context menu opens the signal data,
// display options and curve dialogs and saves or loads display configurations; the mouse position
// shows in world coordinates in the status bar; the graph prints with the file's path above it.
#pragma once

#include <QPrinter>
#include <functional>
#include <string>

#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/file_choice.h"
#include "frontend/framework/ui/view.h"
#include "frontend/viewers/core/signal_display.h"

class QMenu;

namespace lumavert::fe {

class CSignalView : public CView {
 public:
  CSignalView();

  void OnInitialUpdate() override;
  QString GetFrameTitle() const override;

  int LoadSignalFile(const std::string& path);
  void CreateDefaultCurves();
  void RefreshCurves() { display_.RefreshCurves(); }

  void OnFileOpen();
  void OnSignals();
  void OnDisplayOptions();
  void OnCurves();
  void OnReposition();
  void OnSaveConfiguration();
  void OnLoadConfiguration();
  void OnPrint();
  void OnPrintPreview();

  // Draws the view as on a printer page: the signal file's path in grey, the graph below it.
  void PrintPage(QPrinter& printer);
  // The context menu, its items sending the view's commands.
  QMenu* ContextMenu();

  SignalDisplay& display() { return display_; }
  // The document's folder: where the result files are and the file dialogs start.
  QString Folder() const;

  // Sets a status bar pane's text; set by the main frame, else pane 0 goes to the window's
  // status bar.
  std::function<void(const std::string& text, int pane)> setStatusText;
  FileChooser chooseFile = ShowFileDialog;
  // Runs a dialog; tests replace it to answer the dialogs they open.
  std::function<int(QDialog&)> runDialog;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void SetStatus(const std::string& text, int pane);
  // The margin around the graph: one line of text and 5 pixels.
  int Margin(const QFontMetrics& metrics) const;

  SignalDisplay display_;
  QMenu* menu_ = nullptr;
};

}  // namespace lumavert::fe
