/*
 * Starts the front end, ties the document code to Qt dialogs and shuts everything down again.
 * InitInstance builds in a fixed order: the store, the settings on it, the message handlers, the
 * log file, the view kinds and at last the main frame, on which the hooks and the logger then
 * rely. ExitInstance goes the other way: it closes the frame, takes the handlers back and writes
 * the settings. Documents reach the user through QtDocumentHooks, whose dialogs and status texts
 * use `parent`, so it is set when the frame exists and cleared after it closes.
 */
#include "frontend/shell/ui/lumavert_gui_app.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <filesystem>

#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/settings_dialog_fields.h"
#include "frontend/base/ui/qsettings_store.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/ui/choose_object_dlg.h"
#include "frontend/document/ui/wavelength_dlg.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/qt_prompts.h"
#include "frontend/scene/ui/edit_parameters_dlg.h"
#include "frontend/shell/core/shipped_models.h"
#include "frontend/shell/ui/about_dlg.h"
#include "frontend/shell/ui/log_view.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/menu_resources.h"
#include "frontend/shell/ui/run_view.h"
#include "frontend/shell/ui/script_view.h"
#include "frontend/shell/ui/workbench_hooks.h"
#include "frontend/viewers/ui/bitmap_view.h"
#include "frontend/viewers/ui/relief_view.h"
#include "frontend/viewers/ui/session_list_view.h"
#include "frontend/viewers/ui/signal_view.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "frontend/workbench/ui/view3d.h"

namespace lumavert::fe {
namespace {

// GenericDataLocation carries no application name, so one is added: on Linux usually
// ~/.local/share/LumavertGUI. The second folder is the program's own.
SettingsFolders UserFolders() {
  return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
              "/LumavertGUI",
          QCoreApplication::applicationDirPath().toStdString()};
}

}  // namespace

StartOptions ParseStartOptions(const QStringList& arguments) {
  StartOptions options;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QStringLiteral("--no-splash")) options.noSplash = true;
  }
  return options;
}

bool QtDocumentHooks::AskWavelength(WavelengthModel& model, const std::string& prompt) {
  CWavelengthDlg dialog(model, QString::fromStdString(prompt), parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtDocumentHooks::AskYesNo(const std::string& text) {
  return QMessageBox::question(parent, title, MessageBoxText(text),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

// `rebuild` needs both OK and the dialog's flag: a flag raised before Cancel still gives false.
EditParametersResult RunParameterEditor(CModel3D& model, const std::string& objectName,
                                        double wavelengthMm, QWidget* parent) {
  CEditParametersDlg dialog(parent);
  dialog.Open(&model, objectName, wavelengthMm);
  EditParametersResult result;
  result.accepted = dialog.exec() == QDialog::Accepted;
  result.rebuild = result.accepted && dialog.GetRebuildFlag() != 0;
  return result;
}

EditParametersResult QtDocumentHooks::EditParameters(CModel3D& model, const std::string& objectName,
                                                     const std::string& /*wavelengthLabel*/,
                                                     double wavelengthMm) {
  return RunParameterEditor(model, objectName, wavelengthMm, parent);
}

// The result of exec is not looked at: name and order flag are read from `state`, so a changed
// order can be reported whichever way the dialog was closed.
ChooseObjectResult QtDocumentHooks::ChooseObject(CObjectList& objects, const std::string& title) {
  ChooseObjectState state;
  state.title = title;
  CChooseObjectDlg dialog(objects, state, parent);
  dialog.exec();
  return {state.chosenName, state.orderChanged};
}

void QtDocumentHooks::CopyToClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

// A main frame gets the text for any pane, another QMainWindow for pane 0 alone. With no parent
// both casts give null and the text is dropped.
void QtDocumentHooks::SetStatusText(const std::string& text, int pane) {
  if (auto* frame = dynamic_cast<CMainFrame*>(parent)) {
    frame->SetStatusText(text, pane);
  } else if (auto* window = dynamic_cast<QMainWindow*>(parent); window != nullptr && pane == 0) {
    window->statusBar()->showMessage(QString::fromStdString(text));
  }
}

// settings_ is still null here; the handlers read it when they run, so no configuration command
// may arrive before InitInstance has made it.
CLumavertGUIApp::CLumavertGUIApp() {
  // The script view's note on wavelengths is shown once in a run.
  CScriptView::ArmNote();
  OnCommand(kIdConfiguration77, [this] { OnConfiguration77(); });
  OnCommand(kIdConfiguration79, [this] { OnConfiguration79(); });
  // The marks follow the configuration in use, not the one chosen for the next start.
  OnUpdateCommand(kIdConfiguration77,
                  [this](CCmdUI& ui) { ui.SetCheck(settings_->configuration == 77); });
  OnUpdateCommand(kIdConfiguration79,
                  [this](CCmdUI& ui) { ui.SetCheck(settings_->configuration == 79); });
  OnCommand(kIdAppAbout, [this] { OnAppAbout(); });
}

// The source given to the logger captures `this`, so it is taken back here too, in case
// ExitInstance did not run.
CLumavertGUIApp::~CLumavertGUIApp() {
  CloseMainFrame();
  GetErrorLogger().SetActiveDocumentSource({});
}

bool CLumavertGUIApp::InitInstance(const StartOptions& options) {
  store_ = std::make_unique<QSettingsStore>(
      options.settingsFile.isEmpty() ? QSettingsStore::DefaultPath() : options.settingsFile);
  settings_ = std::make_unique<AppSettings>(*store_, options.folders.value_or(UserFolders()));
  GetRecentFiles().Assign(settings_->ReadRecentFiles());
  settings_->ReadAll();
  const QString appName = QString::fromStdString(GetAppName());
  qtHooks_.title = appName;
  GetQtPrompts().title = appName;
  InstallMessageHandlers();
  StartLogFile(*settings_);
  FillMissingModelFolders(*settings_);

  AddViewKind(kKindView3D, [this] {
    auto* view = new CView3D;
    // The factories run later, when a view is opened, and the main frame does not exist yet: hence
    // the lambda that looks it up at each call instead of a pointer.
    ConnectWorkbench(*view, [this] { return dynamic_cast<CMainFrame*>(GetMainFrame()); });
    return view;
  });
  AddViewKind(kKindGeoSys, [this] {
    auto* view = new CGeoSysView(settings_->surfaceModelDirectory);
    ConnectGeoSysView(*view, [this] { return dynamic_cast<CMainFrame*>(GetMainFrame()); });
    return view;
  });
  AddViewKind(kKindLog, [] { return new CLogView; });
  AddViewKind(kKindScript, [] { return new CScriptView; });
  AddViewKind(kKindSession, [] { return new CSessionListView; });
  AddViewKind(kKindRun, [] { return new CRunView; });
  AddViewKind(kKindSignal, [] { return new CSignalView; });
  AddViewKind(kKindBitmap, [] { return new CBitmapView; });
  AddViewKind(kKindRelief, [] { return new CReliefView; });

  std::unique_ptr<CMDIFrameWnd> frame =
      makeMainFrame ? makeMainFrame(GetDocManager())
                    : std::make_unique<CMainFrame>(GetDocManager(), *settings_);
  if (frame == nullptr) return false;
  frame->SetMenuResource(kMenuNoDocument, NoDocumentMenu());
  frame->SetMenuResource(kMenuDocument, DocumentMenu());
  frame->UpdateMenuSet();
  SetMainFrame(std::move(frame));
  qtHooks_.parent = GetMainFrame();
  // Asked anew at each call, so the logger follows the active document; it gets null without a
  // frame or when that document is no LogDocument.
  GetErrorLogger().SetActiveDocumentSource([this]() -> LogDocument* {
    CMDIFrameWnd* main = GetMainFrame();
    return main != nullptr ? dynamic_cast<LogDocument*>(main->GetActiveDocument()) : nullptr;
  });

  if (!options.noSplash && runSplash) runSplash();
  GetMainFrame()->setWindowTitle(appName);
  GetMainFrame()->resize(1024, 720);
  GetMainFrame()->show();
  return true;
}

void CLumavertGUIApp::InstallMessageHandlers() {
  // The handlers outlive no application: ExitInstance takes them back.
  auto box = [title = QString::fromStdString(GetAppName())](const std::string& text) {
    // The window active at that moment is the parent, so the box comes up over an open dialog and
    // not behind it.
    QMessageBox::information(QApplication::activeWindow(), title, MessageBoxText(text));
  };
  SetMessageBoxHandler(box);
  SetTitledMessageBoxHandler([](const std::string& title, const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), QString::fromStdString(title),
                             MessageBoxText(text));
  });
  GetErrorLogger().SetMessageHandler(box);
}

// The frame closes first, while the message handlers still work, since closing may have something
// to tell the user. settings_ is null when InitInstance never ran, and nothing is written then.
int CLumavertGUIApp::ExitInstance(int exitCode) {
  CloseMainFrame();
  qtHooks_.parent = nullptr;
  GetErrorLogger().SetActiveDocumentSource({});
  GetErrorLogger().SetMessageHandler({});
  SetMessageBoxHandler({});
  SetTitledMessageBoxHandler({});
  if (settings_ != nullptr) {
    settings_->WriteRecentFiles(GetRecentFiles().Entries());
    settings_->WriteOnExit();
  }
  return exitCode;
}

std::string CLumavertGUIApp::GetRecentFileName(int index) const {
  return const_cast<CLumavertGUIApp*>(this)->GetRecentFiles().Get(index);
}

// Saved at each change and not just at exit, so the list survives a run that never reaches
// ExitInstance.
void CLumavertGUIApp::OnRecentFilesChanged() {
  if (settings_ != nullptr) settings_->WriteRecentFiles(GetRecentFiles().Entries());
}

void CLumavertGUIApp::OnConfiguration77() { SwitchConfiguration(77, "LUMAVERT 7.7"); }

void CLumavertGUIApp::OnConfiguration79() { SwitchConfiguration(79, "LUMAVERT 7.9"); }

// Running 77 and choosing 79 sets nextConfiguration to 79 while `configuration` stays 77, so the
// menu mark does not move; choosing the one in use does nothing.
void CLumavertGUIApp::SwitchConfiguration(int target, const std::string& itemText) {
  if (settings_->configuration == target) return;
  ShowMessageBox("LumavertGUI configures for " + itemText +
                 "\nIt will be automatically closed now.\nAt the next LumavertGUI start the new "
                 "configuration\nwill be valid");
  settings_->nextConfiguration = target;
  // The ordinary close follows: documents are asked about, and the user may still cancel.
  if (CMDIFrameWnd* frame = GetMainFrame()) {
    // Queued, so the close starts after this menu command has returned; with `frame` as the
    // context, the call is dropped if the frame is destroyed before.
    QMetaObject::invokeMethod(
        frame, [frame] { frame->close(); }, Qt::QueuedConnection);
  }
}

void CLumavertGUIApp::OnAppAbout() {
  CAboutDlg dialog(settings_->configuration, GetMainFrame());
  dialog.exec();
}

// Only the View3D kind gets a document factory; the others hand an empty one to their template.
// For a kind already registered the new view factory replaces the old and the template keeps its
// own document factory.
CDocTemplate* CLumavertGUIApp::AddViewKind(const std::string& kind,
                                           CDocTemplate::ViewFactory makeView) {
  CDocManager& manager = GetDocManager();
  CDocTemplate::DocumentFactory makeDocument;
  if (kind == kKindView3D) {
    makeDocument = [this]() -> std::unique_ptr<CDocument> {
      return std::make_unique<CLumavertGUIDoc>(*settings_, *hooks_);
    };
  }
  if (CDocTemplate* existing = manager.GetTemplate(kind)) {
    existing->SetViewFactory(std::move(makeView));
    return existing;
  }
  return manager.AddTemplate(
      std::make_unique<CDocTemplate>(kind, std::move(makeView), std::move(makeDocument)));
}

}  // namespace lumavert::fe
