/*
 * Runs the main window: it hosts the child frames, swaps menu sets and carries commands from menus
 * and toolbars to their handlers. An action holds just a command id; when triggered, or when its
 * state is refreshed, the id goes along a chain of targets built afresh from the active view.
 * Menus refresh as they open, toolbars and shortcut items on a timer and on window activation.
 * frameKinds_ remembers which template made each frame, and its entries must go before or with the
 * frame. The document manager asks for frames here and detaches them again when a document closes.
 */
#include "frontend/framework/ui/mdi_frame.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "frontend/framework/core/child_frame_placement.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/core/window_menu.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/framework/ui/doc_manager.h"
#include "frontend/framework/ui/modal_focus.h"
#include "frontend/framework/ui/print_command.h"
#include "frontend/framework/ui/view.h"

namespace lumavert::fe {
namespace {

// Tags on the actions tell the update code what each one is: bound to a command, a generated
// recent file, or part of the generated window list.
constexpr const char* kCommandProperty = "lumavertCommand";
constexpr const char* kRecentProperty = "lumavertRecent";
constexpr const char* kWindowListProperty = "lumavertWindowList";

// An action without the property, such as a separator or a submenu title, yields 0, which the
// callers treat as no command.
int CommandOf(const QAction* action) { return action->property(kCommandProperty).toInt(); }

}  // namespace

CMDIFrameWnd::CMDIFrameWnd(CDocManager& manager, QWidget* parent)
    : QMainWindow(parent), manager_(manager), mdiArea_(new QMdiArea(this)) {
  setCentralWidget(mdiArea_);
  setAcceptDrops(true);
  statusBar();
  manager_.SetFrame(this);
  // The signal's window argument is ignored; GetActiveView works out the current view, which is
  // null once no window is left.
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] {
    UpdateMenuSet();
    UpdateToolBars();
    if (CView* view = GetActiveView()) view->OnActivateView();
  });
  connect(&toolbarTimer_, &QTimer::timeout, this, &CMDIFrameWnd::UpdateToolBars);
  toolbarTimer_.start(kToolbarUpdateMs);
  // After a modal dialog the keys go where they went before it; with no widget focused then, to
  // the active view.
  modalFocus_ = new ModalFocusKeeper(
      [this]() -> QWidget* {
        CView* view = GetActiveView();
        if (view == nullptr) return nullptr;
        return view->focusWidget() != nullptr ? view->focusWidget() : view;
      },
      this);

  OnCommand(kIdFileClose, [this] {
    if (CDocument* document = GetActiveDocument()) manager_.CloseDocument(*document);
  });
  OnCommand(kIdFileSave, [this] {
    if (CDocument* document = GetActiveDocument()) document->DoFileSave();
  });
  OnCommand(kIdFileSaveAs, [this] {
    if (CDocument* document = GetActiveDocument()) document->DoSave("");
  });
  // These six commands share one rule: without an active document they are disabled.
  for (int id :
       {kIdFileClose, kIdFileSave, kIdFileSaveAs, kIdWindowNew, kIdWindowCascade, kIdWindowTile}) {
    OnUpdateCommand(id, [this](CCmdUI& ui) { ui.Enable(GetActiveDocument() != nullptr); });
  }
  OnCommand(kIdWindowNew, [this] { OpenNewWindow(); });
  OnCommand(kIdWindowCascade, [this] { mdiArea_->cascadeSubWindows(); });
  OnCommand(kIdWindowTile, [this] { mdiArea_->tileSubWindows(); });
  OnCommand(kIdViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
  // isVisibleTo gives the bar's own setting even while the main window is not shown, when
  // isVisible would be false.
  OnUpdateCommand(kIdViewStatusBar,
                  [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisibleTo(this)); });
  // Goes through closeEvent, so canClose has its say here as well.
  OnCommand(kIdAppExit, [this] { close(); });
  OnCommand(kIdFilePrintSetup, [this] { RunPrintSetup(this); });
}

CMDIFrameWnd::~CMDIFrameWnd() {
  toolbarTimer_.stop();
  // Dialogs closed from here on find no frame to give the focus back to.
  delete modalFocus_;
  modalFocus_ = nullptr;
  // A child frame still waiting for its deferred deletion leaves the area while QWidget deletes
  // the children, and the area then names another active window: no longer this frame's concern.
  disconnect(mdiArea_, nullptr, this, nullptr);
  // Children outlive this class's members while QWidget deletes them; their destroyed signals
  // must not reach the lists below any more.
  for (QToolBar* bar : toolBars_) disconnect(bar, nullptr, this, nullptr);
  toolBars_.clear();
  // The manager must still know this frame here: Destroy calls DetachChildFrame, which uses the
  // area, the menu sets and the menu bar, all of them still alive. Only then is the pointer
  // withdrawn.
  manager_.CloseAllDocuments();
  manager_.SetFrame(nullptr);
  // What remains are frames that CloseView left to deferred deletion without detaching them; their
  // destroyed signal would otherwise reach a map that no longer exists.
  for (const auto& [frame, kind] : frameKinds_) disconnect(frame, nullptr, this, nullptr);
  frameKinds_.clear();
}

// Gives up before the document is touched if the kind makes no view. The view becomes a child of
// its frame and the frame a child of the area, so Qt's parent chain owns both.
CChildFrame* CMDIFrameWnd::CreateChildFrame(CDocTemplate& kind, CDocument& document) {
  CView* view = kind.CreateView();
  if (view == nullptr) return nullptr;
  document.AddView(view);
  auto* frame = new CChildFrame(view, manager_);
  frameKinds_[frame] = &kind;
  // Covers frames that go without DetachChildFrame. The pointer serves only as a key, since the
  // frame is already being destroyed.
  connect(frame, &QObject::destroyed, this, [this, frame] { frameKinds_.erase(frame); });
  // Like the MDI frames of other desktops: a new child takes two thirds of the area, placed by
  // the area as it is shown, and then kept inside the area. A hidden area has not been laid out:
  // its size is no bound yet.
  const QSize area = mdiArea_->isVisible() ? mdiArea_->viewport()->size() : QSize();
  const FrameRect size = ChildFrameSize(area.width(), area.height());
  frame->resize(size.width, size.height);
  mdiArea_->addSubWindow(frame);
  // Runs after AddView and after the frame has its size and place in the area, but before it is
  // shown.
  view->OnInitialUpdate();
  frame->show();
  // Read only after show, because the area chooses the position of a new window when it appears.
  const QRect placed = frame->geometry();
  const FrameRect fitted = FitChildFrame({placed.x(), placed.y(), placed.width(), placed.height()},
                                         area.width(), area.height());
  frame->setGeometry(fitted.x, fitted.y, fitted.width, fitted.height);
  mdiArea_->setActiveSubWindow(frame);
  UpdateMenuSet();
  return frame;
}

// newViewFlag tells the caller what happened: 0 when an existing window was activated, 1 when one
// was made. A null result leaves the flag as it was, so check the result first.
CView* CMDIFrameWnd::OpenView(CDocTemplate& kind, bool activateExisting, CDocument* document) {
  if (document == nullptr) document = GetActiveDocument();
  if (document == nullptr) return nullptr;
  if (activateExisting) {
    for (DocumentView* each : document->GetViews()) {
      auto* view = dynamic_cast<CView*>(each);
      CChildFrame* frame = view != nullptr ? view->GetParentFrame() : nullptr;
      if (frame == nullptr) continue;
      const auto found = frameKinds_.find(frame);
      // Kinds are compared by template address, not by name. A document shown by kinds A and B
      // reuses B's window when asked for B, but gets a new one for a third kind.
      if (found == frameKinds_.end() || found->second != &kind) continue;
      mdiArea_->setActiveSubWindow(frame);
      newViewFlag = 0;
      return view;
    }
  }
  CChildFrame* frame = CreateChildFrame(kind, *document);
  if (frame == nullptr) return nullptr;
  newViewFlag = 1;
  return frame->GetView();
}

void CMDIFrameWnd::ActivateDocument(CDocument& document) {
  // A window of the document that is active already stays so; else its first window.
  CChildFrame* target = nullptr;
  if (CView* active = GetActiveView(); active != nullptr && active->GetDocument() == &document) {
    target = GetActiveFrame();
  }
  for (DocumentView* each : document.GetViews()) {
    if (target != nullptr) break;
    auto* view = dynamic_cast<CView*>(each);
    target = view != nullptr ? view->GetParentFrame() : nullptr;
  }
  if (target == nullptr) return;
  // Activating alone would leave a minimized window as an icon, so it is restored first.
  if (target->isMinimized()) target->showNormal();
  mdiArea_->setActiveSubWindow(target);
  target->raise();
}

// Takes a frame out of the window's bookkeeping but does not delete it; that stays with the
// caller.
void CMDIFrameWnd::DetachChildFrame(CChildFrame& frame) {
  frameKinds_.erase(&frame);
  mdiArea_->removeSubWindow(&frame);
  // removeSubWindow leaves the frame without a parent, so it is hidden to keep it from standing as
  // a window of its own until it is deleted.
  frame.hide();
  // After the removal, so that losing the last window brings back the menus for no document.
  UpdateMenuSet();
}

CChildFrame* CMDIFrameWnd::GetActiveFrame() const {
  QMdiSubWindow* active = mdiArea_->activeSubWindow();
  if (active == nullptr) {
    // Without focus (offscreen, another application active) the area names no active window;
    // the top one is the one the user works in.
    const QList<QMdiSubWindow*> frames = mdiArea_->subWindowList(QMdiArea::StackingOrder);
    if (!frames.isEmpty()) active = frames.back();
  }
  return dynamic_cast<CChildFrame*>(active);
}

CView* CMDIFrameWnd::GetActiveView() const {
  CChildFrame* frame = GetActiveFrame();
  return frame != nullptr ? frame->GetView() : nullptr;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const {
  CView* view = GetActiveView();
  return view != nullptr ? view->GetDocument() : nullptr;
}

// The order is view, document, frame, application. With no window open the first two entries are
// null. The const_cast is needed because the chain holds non-const targets while queries are
// const.
std::vector<CCmdTarget*> CMDIFrameWnd::CommandChain() const {
  CView* view = GetActiveView();
  CDocument* document = view != nullptr ? view->GetDocument() : nullptr;
  return {view, document, const_cast<CMDIFrameWnd*>(this), application};
}

bool CMDIFrameWnd::ExecuteCommand(int id) { return RouteCommand(CommandChain(), id); }

CCmdUI CMDIFrameWnd::QueryCommand(int id) const { return RouteUpdate(CommandChain(), id); }

// Binds the action to an id and not to a handler: the target is looked up at the moment of the
// click, so one action serves whichever window is active then.
QAction* CMDIFrameWnd::MakeCommandAction(const QString& text, int id, QObject* parent) {
  auto* action = new QAction(text, parent);
  action->setProperty(kCommandProperty, id);
  connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
  return action;
}

// The bar is not owned here; its destroyed signal takes the pointer off the list before
// UpdateToolBars could use it again.
void CMDIFrameWnd::RegisterToolBar(QToolBar* bar) {
  toolBars_.push_back(bar);
  connect(bar, &QObject::destroyed, this, [this, bar] { std::erase(toolBars_, bar); });
}

// A shortcut fires without its menu being opened, so aboutToShow cannot keep these items current,
// and a disabled action ignores its keys. findChildren descends into submenus, whose menus are
// children of the menu above.
void CMDIFrameWnd::UpdateShortcutItems() {
  const auto found = menuSets_.find(currentMenu_);
  if (found == menuSets_.end()) return;
  for (QMenu* menu : found->second) {
    for (QAction* action : menu->findChildren<QAction*>()) {
      const int id = CommandOf(action);
      if (id == 0 || action->shortcut().isEmpty()) continue;
      action->setEnabled(QueryCommand(id).enabled);
    }
  }
}

void CMDIFrameWnd::UpdateToolBars() {
  UpdateShortcutItems();
  for (QToolBar* bar : toolBars_) {
    if (bar->isHidden()) continue;
    for (QAction* action : bar->actions()) {
      const int id = CommandOf(action);
      if (id == 0) continue;
      const CCmdUI ui = QueryCommand(id);
      action->setEnabled(ui.enabled);
      // setChecked does not emit triggered, so refreshing the state runs no command.
      if (action->isCheckable()) action->setChecked(ui.checked);
    }
  }
}

void CMDIFrameWnd::SetMenuResource(int menuId, const MenuResource& menus) {
  std::vector<QMenu*>& set = menuSets_[menuId];
  // Deferred, so that a menu still handling an event lives until control is back in the event
  // loop.
  for (QMenu* menu : set) menu->deleteLater();
  set.clear();
  for (const MenuItem& item : menus) set.push_back(BuildMenu(item, this));
  if (currentMenu_ == menuId) {
    // Without this reset UseMenu would find the same id in use and return, leaving the old menus
    // on the bar.
    currentMenu_ = 0;
    UseMenu(menuId);
  }
}

// Calls itself for submenus. An entry with items becomes a submenu, one with neither items nor
// text a separator, any other a command.
QMenu* CMDIFrameWnd::BuildMenu(const MenuItem& item, QWidget* parent) {
  auto* menu = new QMenu(QString::fromStdString(item.text), parent);
  for (const MenuItem& entry : item.items) {
    if (!entry.items.empty()) {
      menu->addMenu(BuildMenu(entry, menu));
    } else if (entry.text.empty()) {
      menu->addSeparator();
    } else {
      const QString text = QString::fromStdString(entry.text);
      // Text after a tab is the shortcut: "&Save\tCtrl+S" has its tab at 5 and splits into "&Save"
      // and "Ctrl+S". Without a tab the index is -1, for which left returns the whole text.
      const qsizetype tab = text.indexOf(QLatin1Char('\t'));
      QAction* action = MakeCommandAction(text.left(tab), entry.id, menu);
      if (tab >= 0) action->setShortcut(QKeySequence(text.mid(tab + 1)));
      menu->addAction(action);
    }
  }
  // Connected at each level, so a submenu refreshes when it opens itself.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
  return menu;
}

void CMDIFrameWnd::UseMenu(int menuId) {
  const auto found = menuSets_.find(menuId);
  if (found == menuSets_.end() || currentMenu_ == menuId) return;
  // Clearing takes the menus off the bar without deleting them; they are children of the main
  // window and can be put back later.
  menuBar()->clear();
  for (QMenu* menu : found->second) menuBar()->addMenu(menu);
  currentMenu_ = menuId;
}

void CMDIFrameWnd::UpdateMenuSet() {
  UseMenu(mdiArea_->subWindowList().isEmpty() ? kMenuNoDocument : kMenuDocument);
}

// Searches just the set now on the bar, submenus included, and returns the first match.
QAction* CMDIFrameWnd::FindMenuAction(int id) const {
  const auto found = menuSets_.find(currentMenu_);
  if (found == menuSets_.end()) return nullptr;
  for (QMenu* menu : found->second) {
    for (QAction* action : menu->findChildren<QAction*>()) {
      if (CommandOf(action) == id) return action;
    }
  }
  return nullptr;
}

void CMDIFrameWnd::UpdateMenu(QMenu* menu) {
  bool windowMenu = false;
  // actions() returns a copy, so the recent files can be rebuilt inside the loop.
  for (QAction* action : menu->actions()) {
    const int id = CommandOf(action);
    if (action->property(kWindowListProperty).toBool()) continue;
    windowMenu = windowMenu || id == kIdWindowNew;
    // The first generated recent file carries the same id as the placeholder; only the property
    // tells the two apart.
    if (id == kIdFileMruFirst && !action->property(kRecentProperty).toBool()) {
      UpdateRecentFiles(menu, action);
      continue;
    }
    if (id == 0 || action->property(kRecentProperty).toBool()) continue;
    const CCmdUI ui = QueryCommand(id);
    action->setEnabled(ui.enabled);
    // Once checkable, an item stays so. This has to come before setChecked, which has no effect on
    // an item that is not checkable.
    action->setCheckable(ui.checked || action->isCheckable());
    action->setChecked(ui.checked);
    if (ui.hasText) action->setText(QString::fromStdString(ui.text));
  }
  // Left until after the loop; the menu holding the new-window command is the one that gets the
  // window list.
  if (windowMenu) UpdateWindowList(menu);
}

void CMDIFrameWnd::UpdateWindowList(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (!action->property(kWindowListProperty).toBool()) continue;
    menu->removeAction(action);
    action->deleteLater();
  }
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  if (windows.isEmpty()) return;
  std::vector<std::string> titles;
  for (QMdiSubWindow* window : windows) titles.push_back(window->windowTitle().toStdString());
  const std::vector<WindowMenuEntry> entries =
      WindowMenuEntries(titles, static_cast<int>(windows.indexOf(GetActiveFrame())));
  QAction* separator = menu->addSeparator();
  // The separator is tagged too, so the next rebuild removes it with the entries.
  separator->setProperty(kWindowListProperty, true);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    QAction* action = menu->addAction(QString::fromStdString(entries[i].text));
    action->setProperty(kWindowListProperty, true);
    action->setCheckable(true);
    action->setChecked(entries[i].checked);
    QMdiSubWindow* window = windows[static_cast<qsizetype>(i)];
    // The window may be gone by the time the item is clicked; QPointer is null then and the click
    // does nothing.
    connect(action, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
      if (window != nullptr) mdiArea_->setActiveSubWindow(window);
    });
  }
}

void CMDIFrameWnd::UpdateRecentFiles(QMenu* menu, QAction* placeholder) {
  for (QAction* action : menu->actions()) {
    if (action->property(kRecentProperty).toBool()) {
      menu->removeAction(action);
      action->deleteLater();
    }
  }
  const std::vector<std::string> paths = recentFiles ? recentFiles() : std::vector<std::string>{};
  int index = 0;
  for (const std::string& path : paths) {
    // Ids count up from kIdFileMruFirst, the third path getting that plus 2. The list ends at the
    // first empty path or when the id range is used up.
    if (path.empty() || kIdFileMruFirst + index > kIdFileMruLast) break;
    QAction* action =
        MakeCommandAction(QString::fromStdString(path), kIdFileMruFirst + index, menu);
    action->setProperty(kRecentProperty, true);
    // Inserting before the placeholder each time keeps the paths in their given order.
    menu->insertAction(placeholder, action);
    ++index;
  }
  // The placeholder stands for an empty list.
  placeholder->setVisible(index == 0);
  placeholder->setEnabled(false);
}

// Opens a second window of the active frame's kind on the same document; passing false stops
// OpenView from just activating the one already there.
void CMDIFrameWnd::OpenNewWindow() {
  CChildFrame* frame = GetActiveFrame();
  if (frame == nullptr) return;
  const auto found = frameKinds_.find(frame);
  CDocument* document = frame->GetView()->GetDocument();
  if (found == frameKinds_.end() || document == nullptr) return;
  OpenView(*found->second, false, document);
}

void CMDIFrameWnd::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMDIFrameWnd::dropEvent(QDropEvent* event) {
  OpenDroppedFiles(*event->mimeData());
  event->acceptProposedAction();
}

void CMDIFrameWnd::OpenDroppedFiles(const QMimeData& data) {
  for (const QUrl& url : data.urls()) {
    // Anything that is not a local file is passed over, while the rest of the drop still opens.
    if (url.isLocalFile() && onFileDropped) onFileDropped(url.toLocalFile().toStdString());
  }
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event) {
  // With no canClose set the window closes without a question.
  if (canClose && !canClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

std::string CMDIFrameWnd::GetActiveViewKind() const {
  // With no active frame the lookup uses a null key, which is never stored, and the result is an
  // empty name.
  const auto found = frameKinds_.find(GetActiveFrame());
  return found != frameKinds_.end() ? found->second->GetKind() : std::string();
}

}  // namespace lumavert::fe
