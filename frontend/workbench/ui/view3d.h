// CView3D: the 3D workbench - the document's objects drawn as meshes in a scroll area, with the
// selection, dragging, keys and commands of the workbench. The rules live in Workbench (geometry
// core); this widget forwards events, paints through QtMeshCanvas into a QImage backing store
// (the mask-pen raster operation needs a raster device) and shows status texts.
#pragma once

#include <QImage>
#include <QPrinter>
#include <QRubberBand>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/view.h"
#include "frontend/workbench/core/workbench.h"

namespace lumavert::fe {

class CLumavertGUIDoc;
class CModel3D;

// What the workbench asks of the main window and the shell's dialogs, which live above this
// library; the application fills them in, tests script them.
struct View3DHooks {
  // The choose-model dialog over the library's models: the chosen model's name after OK, empty
  // when cancelled or when no row was chosen.
  std::function<std::string(std::vector<CModel3D>& models)> chooseModel;
  // The $-commands dialog on the document, modal.
  std::function<void(CLumavertGUIDoc& document)> dollarCommands;
  // Opens the script view and selects the `occurrence`-th line (from 1) holding `key`.
  std::function<void(const std::string& key, int occurrence)> showObjectBlock;
  // Hides the main window's surface panel.
  std::function<void()> hideSurfacePanel;
  // Hides the command panel and the surface panel, as every view does after a print preview.
  std::function<void()> hideBothPanels;
};

class CView3D : public CView {
 public:
  CView3D();
  ~CView3D() override;

  void OnInitialUpdate() override;
  void OnActivateView() override;
  void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
  QString GetFrameTitle() const override;

  // Where the status texts go: pane 0 the message pane, pane 1 the selection, pane 2 the
  // position.
  std::function<void(const std::string& text, int pane)> statusText;
  View3DHooks hooks;

  // The tooltip of command `id`: "Trace rays" for the ray tracer's button, the name of the
  // library model of a model button, else empty; at most 79 characters.
  std::string ToolTipText(int id) const;

  QWidget* Canvas() const;
  // The workbench rules over the document's objects; none without a document.
  Workbench* GetWorkbench() { return workbench_.get(); }
  CLumavertGUIDoc* Document() const;

  // Paints the scene into `image` as the viewport shows it at the scroll position.
  void Render(QImage& image);
  // Prints the scene fitted to the page and centred, with the document's path above it; the
  // objects and the drawing scale are as before afterwards.
  void Print(QPrinter& printer);
  // Builds the objects of the clipboard's text behind the current object.
  void Paste();
  // Fits the scene into the viewport and shows it from the top left.
  void OnFitToScreen();
  // The fit a new view owes its window, once the viewport has a size.
  void FitIfPending();
  bool FitPending() const { return fitPending_; }

 private:
  class Area;
  friend class Area;

  void EnsureWorkbench();
  void Repaint();
  void UpdateScrollSizes();
  void ShowStatus(const std::string& text, int pane);
  ScreenPoint ScrollPosition() const;
  void MousePress(QMouseEvent* event);
  void MouseMove(QMouseEvent* event);
  void MouseRelease(QMouseEvent* event);
  void RightDoubleClick(QMouseEvent* event);
  void KeyPress(QKeyEvent* event);
  void KeyRelease(QKeyEvent* event);
  void ApplyCommand(WorkbenchCommand command);
  void Zoom(double factor);
  void OnCreate();
  void OnDollarCommands();
  void RegisterCommands();

  Area* area_;
  QRubberBand* rubberBand_;
  std::unique_ptr<Workbench> workbench_;
  CLumavertGUIDoc* workbenchDocument_ = nullptr;
  bool fitPending_ = false;
  // The document changed: once drawn, a scene that no scroll bar reaches whole is fitted again.
  bool reachCheckPending_ = false;
};

}  // namespace lumavert::fe
