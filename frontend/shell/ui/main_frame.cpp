/*
 * Builds the main window and routes its commands. The constructor makes the toolbars, status panes
 * and two floating panels, then registers a handler and often an update handler per command id, so
 * menus, toolbar buttons and panel buttons reach the same code. View commands run through
 * OpenViewCommand, which hides panels, opens or activates the view and hands it callbacks into the
 * frame. The command panel is rebuilt only when the active document's model names differ from
 * those it was last built for. Activating another subwindow refreshes the panel and the ray
 * tracer's tooltip, and closing the window first settles any engine runs.
 */
#include "frontend/shell/ui/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "frontend/base/core/app_settings.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/wavelength_model.h"
#include "frontend/document/ui/dollar_commands_dlg.h"
#include "frontend/document/ui/wavelength_dlg.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/view.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/ui/model_icons.h"
#include "frontend/shell/ui/engine_launcher.h"
#include "frontend/shell/ui/log_view.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/toolbar_icons.h"
#include "frontend/viewers/ui/signal_view.h"
#include "frontend/workbench/ui/view3d.h"

namespace lumavert::fe {

namespace {

// Side of a square panel button in pixels; the icon gets 4 less, 31 - 4 = 27, which leaves a
// border of 2 on each side.
constexpr int kPanelButtonSize = 31;

// One toolbar button's command id and its text, which MakeToolBar uses as the action's text. The
// text is read as Latin-1, so keep it to that character set.
struct ButtonLook {
  int id;
  const char* tip;
};

// Tooltips of the toolbar buttons; their pictures are toolbar_icons.h's.
const std::vector<ButtonLook>& ButtonLooks() {
  // Built on the first call and kept until the program ends, so the pointers FindLook returns into
  // it stay valid.
  static const std::vector<ButtonLook> looks = {
      {kIdFileNew, "New"},
      {kIdFileOpen, "Open"},
      {kIdFileSave, "Save"},
      {kIdEditCut, "Cut"},
      {kIdEditCopy, "Copy"},
      {kIdEditPaste, "Paste"},
      {kIdFilePrint, "Print"},
      {kIdLaunchZoom, "Launch! (ZOOM)"},
      {kIdLaunchStep, "Launch! (STEP)"},
      {kIdEditParameters, "Edit parameters"},
      {kIdDollarCommands, "$-commands"},
      {kIdCommandPanel, "Command Panel"},
      {kIdSurfacePanel, "Surface Panel"},
      {kIdView3D, "View3D"},
      {kIdGeoSys, "GeoSys"},
      {kIdBitmap, "Bitmap"},
      {kIdRelief, "Relief"},
      {kIdSignal, "Signals"},
      {kIdScript, "Script"},
      {kIdSession, "Session"},
      {kIdErrorLogger, "Error Logger"},
      {kIdContextHelp, "Help"},
      {kIdAppAbout, "About"},
      {kIdCreate, "Create"},
      {kIdReposition, "Reposition"},
      {kIdUseLumavertDimensions, "Use LUMAVERT dimensions"},
      {kIdScaleUp, "Scale Up"},
      {kIdScaleDown, "Scale Down"},
      {kIdInflate, "Inflate"},
      {kIdDeflate, "Deflate"},
      {kIdAlignToTop, "Align To Top"},
      {kIdTraceRays, "Trace Rays"},
      {kIdGeoSysSettings, "GeoSys settings"},
      {kIdView3DSettings, "View3D settings"},
      {kIdLoggerSettings, "Error Logger settings"},
  };
  return looks;
}

// Linear search by id; null when the id has no entry. MakeToolBar and OnActiveViewChanged use the
// result without a test, so an id placed on a toolbar needs its row in ButtonLooks first.
const ButtonLook* FindLook(int id) {
  for (const ButtonLook& look : ButtonLooks()) {
    if (look.id == id) return &look;
  }
  return nullptr;
}

}  // namespace

// The settings are held by reference and must outlive the frame. The toolbars, panels and launcher
// are created here because handlers and closeEvent use these members without a null test.
CMainFrame::CMainFrame(CDocManager& manager, AppSettings& settings)
    : CMDIFrameWnd(manager), settings_(settings) {
  // A 0 in these lists stands for a separator, so no command on a toolbar may have the id 0.
  mainToolBar_ = MakeToolBar(QStringLiteral("Toolbar"), {kIdFileNew,
                                                         kIdFileOpen,
                                                         kIdFileSave,
                                                         0,
                                                         kIdEditCut,
                                                         kIdEditCopy,
                                                         kIdEditPaste,
                                                         0,
                                                         kIdFilePrint,
                                                         0,
                                                         kIdLaunchZoom,
                                                         kIdLaunchStep,
                                                         kIdEditParameters,
                                                         kIdDollarCommands,
                                                         0,
                                                         kIdCommandPanel,
                                                         kIdSurfacePanel,
                                                         0,
                                                         kIdView3D,
                                                         kIdGeoSys,
                                                         kIdBitmap,
                                                         kIdRelief,
                                                         kIdSignal,
                                                         kIdScript,
                                                         kIdSession,
                                                         kIdErrorLogger,
                                                         0,
                                                         kIdContextHelp,
                                                         kIdAppAbout});
  editBar_ = MakeToolBar(QStringLiteral("Edit Bar"),
                         {kIdCreate, kIdReposition, kIdUseLumavertDimensions, kIdScaleUp,
                          kIdScaleDown, kIdInflate, kIdDeflate, kIdAlignToTop, kIdTraceRays, 0,
                          kIdGeoSysSettings, kIdView3DSettings, kIdLoggerSettings});
  addToolBar(Qt::TopToolBarArea, mainToolBar_);
  addToolBar(Qt::TopToolBarArea, editBar_);

  // Both panes get a fixed width, measured in the status bar's own font, so a change of text does
  // not shift the layout. As permanent widgets they stay visible while pane 0 shows a message
  // through showMessage.
  const QFontMetrics metrics(statusBar()->font());
  pane1_ = new QLabel(this);
  pane1_->setFixedWidth(
      metrics.horizontalAdvance(QStringLiteral("  ????                                     ")));
  pane2_ = new QLabel(this);
  pane2_->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("X: Y:              ")));
  statusBar()->addPermanentWidget(pane1_);
  statusBar()->addPermanentWidget(pane2_);

  commandPanel_ = MakePanel(QStringLiteral("Select LUMAVERT Command"), kIdFirstModelButton,
                            kCommandPanelButtons, kCommandPanelRows, commandButtons_);
  surfacePanel_ = MakePanel(QStringLiteral("Select surface"), kIdFirstSurfaceButton,
                            kSurfacePanelButtons, kSurfacePanelRows, surfaceButtons_);

  for (const ViewCommand& command : ViewCommands()) {
    // The id is copied into the handler because the loop's reference is gone by the time the
    // command runs.
    OnCommand(command.id, [this, id = command.id] { OpenViewCommand(id); });
    OnUpdateCommand(command.id, [this](CCmdUI& ui) { ui.Enable(GetActiveDoc() != nullptr); });
  }
  OnCommand(kIdCommandPanel, [this] { OnCommandPanel(); });
  // This update handler also acts: with no active document it closes both panels, before the check
  // mark is read from the panel's visibility. The command itself is enabled only while a 3D or
  // script view is active.
  OnUpdateCommand(kIdCommandPanel, [this](CCmdUI& ui) {
    const std::string kind = GetActiveViewKind();
    if (GetActiveDoc() == nullptr) HideBothPanels();
    ui.Enable(GetActiveDoc() != nullptr && (kind == kKindView3D || kind == kKindScript));
    ui.SetCheck(commandPanel_->isVisible());
  });
  OnCommand(kIdSurfacePanel, [this] { OnSurfacePanel(); });
  OnUpdateCommand(kIdSurfacePanel, [this](CCmdUI& ui) {
    ui.Enable(GetActiveDoc() != nullptr && GetActiveViewKind() == kKindGeoSys);
    ui.SetCheck(surfacePanel_->isVisible());
  });
  OnCommand(kIdEditBar, [this] { editBar_->setVisible(!editBar_->isVisible()); });
  OnUpdateCommand(kIdEditBar, [this](CCmdUI& ui) { ui.SetCheck(editBar_->isVisible()); });
  // isVisibleTo(this) asks whether the bar would show if the frame did, so the toggle and its
  // check mark follow the bar's own state even while the frame is not on screen.
  OnCommand(kIdViewToolbar, [this] { mainToolBar_->setVisible(!mainToolBar_->isVisibleTo(this)); });
  OnUpdateCommand(kIdViewToolbar,
                  [this](CCmdUI& ui) { ui.SetCheck(mainToolBar_->isVisibleTo(this)); });
  OnCommand(kIdWavelength, [this] { OnWavelength(); });
  AddSettingsCommands();
  launcher_ = new CEngineLauncher(*this, settings_);
  OnCommand(kIdLaunchZoom, [this] { launcher_->Launch(kLaunchZoom); });
  OnCommand(kIdLaunchStep, [this] { launcher_->Launch(kLaunchStep); });
  OnCommand(kIdLaunchSettings, [this] { launcher_->OnSettings(); });
  OnCommand(kIdEditParameters, [this] {
    if (CLumavertGUIDoc* document = GetActiveDoc()) document->EditObject(nullptr);
  });
  OnUpdateCommand(kIdEditParameters, [this](CCmdUI& ui) { ui.Enable(GetActiveDoc() != nullptr); });
  OnCommand(kIdDollarCommands, [this] {
    if (CLumavertGUIDoc* document = GetActiveDoc()) RunDollarCommands(*document, nullptr);
  });
  OnUpdateCommand(kIdDollarCommands, [this](CCmdUI& ui) { ui.Enable(GetActiveDoc() != nullptr); });
  for (int id : {kIdHelpFinder, kIdHelp, kIdContextHelp, kIdDefaultHelp}) {
    OnCommand(id, [] { ShowMessageBox(kHelpNotAvailable); });
  }
  // Connected last, since OnActiveViewChanged reads the panels and the ray tracer's action made
  // above.
  connect(GetMdiArea(), &QMdiArea::subWindowActivated, this, [this] { OnActiveViewChanged(); });
}

// Turns a list of ids into a toolbar owned by the frame. Buttons are command actions, so they run
// through the handlers registered for their ids. The ray tracer's action is remembered on the way,
// because its tooltip changes later with the active view.
QToolBar* CMainFrame::MakeToolBar(const QString& title, const std::vector<int>& ids) {
  auto* bar = new QToolBar(title, this);
  bar->setObjectName(title);
  bar->setIconSize(QSize(16, 16));
  for (int id : ids) {
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    const ButtonLook* look = FindLook(id);
    QAction* action = MakeCommandAction(QString::fromLatin1(look->tip), id, bar);
    action->setIcon(ToolbarIcon(id));
    bar->addAction(action);
    if (id == kIdTraceRays) traceRaysAction_ = action;
  }
  RegisterToolBar(bar);
  return bar;
}

// Makes a hidden floating panel with `count` buttons and appends them to `buttons` in id order.
// That vector must be empty on entry: PanelButton finds a button by its id's distance from
// `firstId`, so position i has to hold the button of id firstId + i.
QDockWidget* CMainFrame::MakePanel(const QString& title, int firstId, int count, int rows,
                                   std::vector<QToolButton*>& buttons) {
  auto* panel = new QDockWidget(title, this);
  panel->setObjectName(title);
  panel->setAllowedAreas(Qt::NoDockWidgetArea);
  panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                     QDockWidget::DockWidgetFloatable);
  // A floating panel is a window of its own, which the desktop may not count as active while
  // the pointer rests on a button: its buttons' tooltips (the models' names) show all the same.
  panel->setAttribute(Qt::WA_AlwaysShowToolTips);
  auto* grid = new QWidget(panel);
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  const int columns = PanelColumns(count, rows);
  for (int i = 0; i < count; ++i) {
    auto* button = new QToolButton(grid);
    button->setFixedSize(kPanelButtonSize, kPanelButtonSize);
    button->setIconSize(QSize(kPanelButtonSize - 4, kPanelButtonSize - 4));
    button->setAutoRaise(false);
    connect(button, &QToolButton::clicked, this, [this, id = firstId + i] { ExecuteCommand(id); });
    // Fills the grid row by row: with 6 columns, button 8 goes to row 8 / 6 = 1, column 8 % 6 = 2.
    layout->addWidget(button, i / columns, i % columns);
    buttons.push_back(button);
  }
  panel->setWidget(grid);
  // The dock widget is first handed to the main window and then floated; since no dock area is
  // allowed, the user cannot dock it. It stays hidden until its command shows it.
  addDockWidget(Qt::TopDockWidgetArea, panel);
  panel->setFloating(true);
  panel->move(100, 100);
  panel->hide();
  return panel;
}

// Closes the gaps that hidden buttons leave. With buttons 0, 2 and 3 shown in 2 columns, they land
// in cells (0,0), (0,1) and (1,0). Only the layout changes; `buttons` keeps its order, on which
// the lookup by id depends. Call it after the buttons' visibility has been set.
void CMainFrame::ArrangePanel(const std::vector<QToolButton*>& buttons, int rows) {
  if (buttons.empty()) return;
  auto* layout = dynamic_cast<QGridLayout*>(buttons.front()->parentWidget()->layout());
  if (layout == nullptr) return;
  int shown = 0;
  // isHidden tells whether the button itself was hidden. isVisible would be false for every button
  // while the panel is closed, and the command panel is laid out before it is shown.
  for (QToolButton* button : buttons) shown += button->isHidden() ? 0 : 1;
  const int columns = PanelColumns(shown, rows);
  int index = 0;
  for (QToolButton* button : buttons) {
    // Taken out of the grid, a button still belongs to the panel's widget, so a hidden one can be
    // put back by a later call.
    layout->removeWidget(button);
    if (button->isHidden()) continue;
    layout->addWidget(button, index / columns, index % columns);
    ++index;
  }
}

// Reverses the numbering of MakePanel: kIdFirstModelButton + 3 gives commandButtons_[3]. The upper
// bounds are exclusive, and an id outside both ranges gives null.
QToolButton* CMainFrame::PanelButton(int id) const {
  if (id >= kIdFirstModelButton && id < kIdFirstModelButton + kCommandPanelButtons) {
    return commandButtons_[static_cast<std::size_t>(id - kIdFirstModelButton)];
  }
  if (id >= kIdFirstSurfaceButton && id < kIdFirstSurfaceButton + kSurfacePanelButtons) {
    return surfaceButtons_[static_cast<std::size_t>(id - kIdFirstSurfaceButton)];
  }
  return nullptr;
}

CLumavertGUIDoc* CMainFrame::GetActiveDoc() const {
  return dynamic_cast<CLumavertGUIDoc*>(GetActiveDocument());
}

// Nothing changes, not even the panels, when the id is no view command, its kind is not registered
// or no document is active. The panels are hidden before the view opens.
CView* CMainFrame::OpenViewCommand(int id) {
  const ViewCommand* command = FindViewCommand(id);
  CDocTemplate* kind = command != nullptr ? GetDocManager().GetTemplate(command->kind) : nullptr;
  if (kind == nullptr || GetActiveDoc() == nullptr) return nullptr;
  if (command->hidesCommandPanel) ShowCommandPanel(false);
  if (command->hidesSurfacePanel) ShowSurfacePanel(false);
  // The system view has its own choice of window, since several may be open on different systems;
  // the existing one for the current system is preferred. ConnectGeoSysView then sets up only a
  // view that was just made.
  CView* view = id == kIdGeoSys ? OpenGeoSysView(*kind) : OpenView(*kind, true);
  if (id == kIdGeoSys) ConnectGeoSysView(view);
  // The callbacks given to the views capture the frame, so they may be called only while it
  // exists. A failed cast, also of a null view, simply skips the wiring.
  if (auto* log = dynamic_cast<CLogView*>(view)) log->hidePanels = [this] { HideBothPanels(); };
  if (auto* signalView = dynamic_cast<CSignalView*>(view)) {
    signalView->setStatusText = [this](const std::string& text, int pane) {
      SetStatusText(text, pane);
    };
  }
  ConnectResultView(view, id);
  return view;
}

// Pane 0 is the message area, 1 and 2 are the labels, and another number is ignored. The error
// count comes from the active document, whichever view sent the text, and is 0 without one.
void CMainFrame::SetStatusText(const std::string& text, int pane) {
  const CLumavertGUIDoc* document = GetActiveDoc();
  const int errors = document != nullptr ? document->errorCount : 0;
  const QString shown = QString::fromStdString(StatusPaneText(text, pane, errors));
  if (pane == 0) {
    statusBar()->showMessage(shown);
  } else if (QLabel* label = StatusPane(pane)) {
    label->setText(shown);
    label->setToolTip(QString::fromStdString(StatusPaneToolTip(pane, errors)));
  }
}

void CMainFrame::ShowCommandPanel(bool show) { commandPanel_->setVisible(show); }

void CMainFrame::ShowSurfacePanel(bool show) { surfacePanel_->setVisible(show); }

void CMainFrame::HideBothPanels() {
  ShowCommandPanel(false);
  ShowSurfacePanel(false);
}

// Fills the buttons from two parallel lists: name i and model i belong to button i, so `models`
// needs an entry for each name shown. Visibility is set first because ArrangePanel counts the
// buttons not hidden. `source` is moved into the member only after its names have been read.
void CMainFrame::BuildCommandPanel(CommandPanelSource source, const std::vector<CModel3D>& models) {
  WaitCursor wait;
  const int count = static_cast<int>(source.modelNames.size());
  for (int i = 0; i < kCommandPanelButtons; ++i) {
    QToolButton* button = commandButtons_[static_cast<std::size_t>(i)];
    button->setVisible(CommandButtonVisible(i, count));
    if (!CommandButtonVisible(i, count)) continue;
    const QString name = QString::fromStdString(source.modelNames[static_cast<std::size_t>(i)]);
    BuildModelIcons(i, models[static_cast<std::size_t>(i)]);
    button->setToolTip(name);
  }
  ArrangePanel(commandButtons_, kCommandPanelRows);
  commandPanelSource_ = std::move(source);
  commandPanelBuilt_ = true;
  commandPanel_->adjustSize();
}

// Draws at the button's icon width, 27 pixels. An index that yields no button is logged and leaves
// the panel unchanged.
void CMainFrame::BuildModelIcons(int index, const CModel3D& model) {
  QToolButton* button = PanelButton(kIdFirstModelButton + index);
  if (button == nullptr) {
    LogMessage(kLogError, "ImageList is null!");
    return;
  }
  button->setIcon(QIcon(RenderLabelledModelIcon(model, button->iconSize().width())));
}

// Toggles the panel. On opening, the buttons are brought up to date before the panel appears;
// without a document it stays closed.
void CMainFrame::OnCommandPanel() {
  if (commandPanel_->isVisible()) {
    ShowCommandPanel(false);
    return;
  }
  CLumavertGUIDoc* document = GetActiveDoc();
  if (document == nullptr) return;
  BuildCommandPanelIfChanged(*document);
  ShowCommandPanel(true);
}

// The model names in library order decide whether the icons are drawn again. The built flag is
// needed for the first call: an empty library could equal the initial empty source, and the
// buttons would then never be set up.
void CMainFrame::BuildCommandPanelIfChanged(CLumavertGUIDoc& document) {
  CommandPanelSource source;
  for (const CModel3D& model : document.GetLibrary().Models()) {
    source.modelNames.push_back(model.GetName());
  }
  if (!commandPanelBuilt_ || !(source == commandPanelSource_)) {
    BuildCommandPanel(std::move(source), document.GetLibrary().Models());
  }
}

// Runs at each subwindow activation, including the one without a window after the last view has
// closed. Leaving the workbench puts back the tooltip from ButtonLooks.
void CMainFrame::OnActiveViewChanged() {
  // The workbench names the ray tracer's button in its own words.
  if (traceRaysAction_ != nullptr) {
    const auto* workbench = dynamic_cast<const CView3D*>(GetActiveView());
    traceRaysAction_->setToolTip(workbench != nullptr
                                     ? QString::fromStdString(workbench->ToolTipText(kIdTraceRays))
                                     : QString::fromLatin1(FindLook(kIdTraceRays)->tip));
  }
  CLumavertGUIDoc* document = GetActiveDoc();
  if (document == nullptr) {
    HideBothPanels();
    return;
  }
  // A document with another library shows its own models in a panel that is open.
  if (commandPanel_->isVisible()) BuildCommandPanelIfChanged(*document);
}

// The user is asked about running engines first, and a refusal keeps the window open. The runs are
// ended only after the base class has accepted the close, so a close called off there leaves them
// going.
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!launcher_->ConfirmQuit()) {
    event->ignore();
    return;
  }
  CMDIFrameWnd::closeEvent(event);
  if (event->isAccepted()) launcher_->KillAll();
}

void CMainFrame::OnWavelength() {
  CLumavertGUIDoc* document = GetActiveDoc();
  // Written as a negated comparison so that a zero, a negative and a not-a-number wavelength all
  // end the command here.
  if (document == nullptr || !(document->wavelength > 0)) return;
  // The views' edits reach the objects in the units they were typed in before the lengths are
  // normalised anew.
  if (!document->CommitViewEdits()) return;
  // The dialog works on a separate model, so Cancel leaves the document's wavelength and the
  // settings as they were. The view edits committed above remain.
  WavelengthModel model;
  model.Open(document->wavelength, document->unit);
  CWavelengthDlg dialog(model, QString::fromUtf8(CLumavertGUIDoc::kNewWavelengthPrompt), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The document and the settings keep the value in the unit the user chose, while SetWavelength
  // receives the length in millimetres. Value and unit are stored before that call. The settings
  // are written at once, so the new wavelength is kept even if the document is never saved.
  document->wavelength = model.value;
  document->unit = model.unit;
  document->SetWavelength(model.millimetres);
  settings_.wavelength = model.value;
  settings_.wavelengthUnit = model.unit;
  settings_.WriteSettings();
  document->SetModifiedFlag(true);
}

}  // namespace lumavert::fe
