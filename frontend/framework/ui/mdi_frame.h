// CMDIFrameWnd: the main window of the front end - a QMainWindow whose centre is a QMdiArea of
// child frames, one per view. It
//   - creates child frames for documents and opens or activates views of a kind (OpenView);
//   - routes every command along the chain active view -> its document -> this frame -> the
//     application (CommandChain), and asks the same chain for the items' states: menus when they
//     are about to show, toolbars when a child is activated and every 250 ms;
//   - shows one of its menu sets: the no-document set while no child frame is open, the document
//     set otherwise (SetMenuResource, kMenuNoDocument / kMenuDocument);
//   - expands the recent-file item (kIdFileMruFirst) into one item per recent file, each showing
//     its full path;
//   - opens files dropped on it; asks canClose before it closes;
//   - gives the keyboard back, after every modal dialog, to the widget that had it before
//     (ModalFocusKeeper), or to the active view.
// Commands it handles itself: Close, Save, Save As of the active document, New Window, Cascade,
// Tile, Status Bar and Exit.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/framework/core/command_routing.h"
#include "frontend/framework/ui/menu_resource.h"

class QMenu;
class QMimeData;
class QToolBar;

namespace lumavert::fe {

class CChildFrame;
class CDocManager;
class CDocTemplate;
class CDocument;
class CView;
class ModalFocusKeeper;

class CMDIFrameWnd : public QMainWindow, public CCmdTarget {
 public:
  static constexpr int kToolbarUpdateMs = 250;

  explicit CMDIFrameWnd(CDocManager& manager, QWidget* parent = nullptr);
  ~CMDIFrameWnd() override;

  // --- Frames and views ------------------------------------------------------------------------
  // A new child frame with a new view of `kind` on `document`, shown and active.
  CChildFrame* CreateChildFrame(CDocTemplate& kind, CDocument& document);
  // The view of `kind` on `document` (the active document when null): with activateExisting the
  // first such view is activated (newViewFlag 0), else or without one a new frame is made
  // (newViewFlag 1). None without a document or when the kind makes no views.
  CView* OpenView(CDocTemplate& kind, bool activateExisting, CDocument* document = nullptr);
  // Activates a frame of `document`: the active one when it shows that document, else its first.
  void ActivateDocument(CDocument& document);
  // Takes a frame out of the MDI area before it is destroyed.
  void DetachChildFrame(CChildFrame& frame);
  CChildFrame* GetActiveFrame() const;
  CView* GetActiveView() const;
  CDocument* GetActiveDocument() const;
  // The kind of the active frame's view; empty without one.
  std::string GetActiveViewKind() const;
  QMdiArea* GetMdiArea() const { return mdiArea_; }
  CDocManager& GetDocManager() const { return manager_; }
  int newViewFlag = 0;

  // --- Commands --------------------------------------------------------------------------------
  std::vector<CCmdTarget*> CommandChain() const;
  // Runs command `id` along the chain; false when nothing handles it.
  bool ExecuteCommand(int id);
  CCmdUI QueryCommand(int id) const;
  // An action that sends `id` when triggered and takes its state from the chain.
  QAction* MakeCommandAction(const QString& text, int id, QObject* parent);
  // Lets the update timer keep the bar's command actions in state.
  void RegisterToolBar(QToolBar* bar);
  // Brings every registered toolbar's actions, and the menu items with shortcuts, into state now.
  void UpdateToolBars();

  // --- Menus -----------------------------------------------------------------------------------
  void SetMenuResource(int menuId, const MenuResource& menus);
  // Shows the set `menuId` (nothing when it is not defined).
  void UseMenu(int menuId);
  int GetCurrentMenuId() const { return currentMenu_; }
  // Picks the set by whether a child frame is open.
  void UpdateMenuSet();
  // The command action with `id` in the current menu set; none.
  QAction* FindMenuAction(int id) const;
  // Brings the items of `menu` (and the recent-file list in it) into state, as before it shows.
  void UpdateMenu(QMenu* menu);
  // The Window menu's list of the open child windows after its commands: choosing one activates
  // it; the active one is checked.
  void UpdateWindowList(QMenu* menu);
  // The enable state of the menu items that have a shortcut: a shortcut acts while its menu is
  // closed, so it must follow the active view as the toolbars do.
  void UpdateShortcutItems();

  // Opens the local files among the dropped data, one after the other.
  void OpenDroppedFiles(const QMimeData& data);

  CCmdTarget* application = nullptr;  // the tail of the command chain
  std::function<std::vector<std::string>()> recentFiles;
  std::function<void(const std::string&)> onFileDropped;
  std::function<bool()> canClose;  // asked before the window closes (save questions)

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QMenu* BuildMenu(const MenuItem& item, QWidget* parent);
  void UpdateRecentFiles(QMenu* menu, QAction* placeholder);
  void OpenNewWindow();

  CDocManager& manager_;
  QMdiArea* mdiArea_;
  QTimer toolbarTimer_;
  std::map<int, std::vector<QMenu*>> menuSets_;
  int currentMenu_ = 0;
  std::vector<QToolBar*> toolBars_;
  std::map<const CChildFrame*, CDocTemplate*> frameKinds_;
  ModalFocusKeeper* modalFocus_ = nullptr;
};

}  // namespace lumavert::fe
