// CLumavertGUIApp: the front end's application object. It runs the start-up sequence (profile,
// configuration, title, log file, view kinds, main window, splash, show), holds every setting in
// memory (AppSettings), makes the documents, switches the configuration between 77 and 79 (taking
// effect at the next start) and shows the About box.
//
// For the parts built on it:
//   - view kinds are registered under the names below; only kKindView3D makes documents (File New
//     and File Open), the others open further views on the active document through
//     CMDIFrameWnd::OpenView. AddViewKind adds or replaces a kind's view factory;
//   - makeMainFrame lets the main frame class be another CMDIFrameWnd (it gets the menu sets);
//   - runSplash is the splash screen, skipped with --no-splash;
//   - documents reach the user through DocumentHooks (GetDocumentHooks: the dialogs, the
//     clipboard and the status bar), tests replace them with SetDocumentHooks.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/base/core/app_settings.h"
#include "frontend/document/core/document_hooks.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/win_app.h"

namespace lumavert::fe {

struct StartOptions {
  bool noSplash = false;
  // Where the profile is; the user's default INI file when empty.
  QString settingsFile;
  // The folders the defaults are made from; the user's data folder and the program's folder when
  // not given.
  std::optional<SettingsFolders> folders;
};

// --no-splash is the one option; file names and anything else open nothing.
StartOptions ParseStartOptions(const QStringList& arguments);

// The parameter editor on `model` (a copy the caller owns) of the object `objectName`, modal.
EditParametersResult RunParameterEditor(CModel3D& model, const std::string& objectName,
                                        double wavelengthMm, QWidget* parent);

// The document hooks of the desktop: the wavelength dialog, a Yes/No box, the clipboard and the
// main frame's status bar, the parameter editor and the choose-object dialog.
class QtDocumentHooks : public DocumentHooks {
 public:
  bool AskWavelength(WavelengthModel& model, const std::string& prompt) override;
  bool AskYesNo(const std::string& text) override;
  EditParametersResult EditParameters(CModel3D& model, const std::string& objectName,
                                      const std::string& wavelengthLabel,
                                      double wavelengthMm) override;
  ChooseObjectResult ChooseObject(CObjectList& objects, const std::string& title) override;
  void CopyToClipboard(const std::string& text) override;
  void SetStatusText(const std::string& text, int pane) override;

  QWidget* parent = nullptr;
  QString title;
};

class CLumavertGUIApp : public CWinApp {
 public:
  CLumavertGUIApp();
  ~CLumavertGUIApp() override;

  // The start-up sequence; false ends the program.
  bool InitInstance(const StartOptions& options);
  // Stores the configuration (and, after a switch, the old launch section), closes everything and
  // returns `exitCode`.
  int ExitInstance(int exitCode);

  AppSettings& GetSettings() { return *settings_; }
  // "LumavertGUI(79)"
  std::string GetAppName() const { return settings_->GetAppName(); }
  // The stored path of recent file `index`; empty outside the list.
  std::string GetRecentFileName(int index) const;

  void OnConfiguration77();
  void OnConfiguration79();
  void OnAppAbout();

  // Adds the view kind `kind`, or replaces the view factory of a kind that exists. The kind
  // kKindView3D also makes the documents.
  CDocTemplate* AddViewKind(const std::string& kind, CDocTemplate::ViewFactory makeView);
  void SetDocumentHooks(DocumentHooks* hooks) { hooks_ = hooks != nullptr ? hooks : &qtHooks_; }

  std::function<std::unique_ptr<CMDIFrameWnd>(CDocManager&)> makeMainFrame;
  std::function<void()> runSplash;

 protected:
  void OnRecentFilesChanged() override;

 private:
  void SwitchConfiguration(int target, const std::string& itemText);
  void InstallMessageHandlers();

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<AppSettings> settings_;
  QtDocumentHooks qtHooks_;
  DocumentHooks* hooks_ = &qtHooks_;
};

}  // namespace lumavert::fe
