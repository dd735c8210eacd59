// CEngineLauncher: the main frame's engine runs. Launch starts LUMAVERT on the active document's
// working subdirectory in Step or Zoom mode (after the document's save question) and follows the
// run in place of the engine's windows: the status bar names the folder, the output goes into the
// document's run view, and at the end a box and a log line give the exit status, after which the
// session list of the run's SESSION.DAT is opened or brought forward. OnSettings runs the launch
// settings dialog. The plan of a launch is BuildLaunchPlan's (frontend/shell/core/engine_launch.h).
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/shell/core/engine_launch.h"

namespace lumavert::fe {

class AppSettings;
class CDocument;
class CLaunchSettingsDlg;
class CLumavertGUIDoc;
class CMainFrame;
class CRunView;

class CEngineLauncher : public QObject {
 public:
  CEngineLauncher(CMainFrame& frame, AppSettings& settings);
  ~CEngineLauncher() override;

  // 1 when the engine started (and is running or ended with status 0), else 0.
  int Launch(int mode);
  void OnSettings();

  // The folders in which an engine started here is still running.
  std::vector<std::string> RunningFolders() const;
  // Before the front end quits: with runs going on, asks whether to end them; true when the quit
  // may go on.
  bool ConfirmQuit();
  // Ends every run at once (the front end is quitting).
  void KillAll();

  // Where LUMAVERT is looked for when the settings name no other; the program's folder unless set.
  std::string frontEndFolder;
  // A Yes/No question; a message box unless replaced (tests).
  std::function<bool(const std::string&)> askYesNo;
  // Runs the launch settings dialog; true for OK. The dialog's own exec unless replaced (tests).
  std::function<bool(CLaunchSettingsDlg&)> runDialog;
  // Told when a run ended, after its box (tests wait on it).
  std::function<void(const std::string& folder, int code)> onRunEnded;

 private:
  struct Run {
    QProcess* process = nullptr;
    CDocument* document = nullptr;
    QPointer<CRunView> view;
    std::string folder;
    std::string tail;  // the end of the run's output, for the report it may end with
  };

  CRunView* OpenRunView(CDocument& document);
  void Append(Run& run, const QByteArray& bytes);
  void Finished(const std::string& key, int code, QProcess::ExitStatus status);
  bool DocumentIsOpen(const CDocument* document) const;
  void ShowSessionList(CDocument& document);

  CMainFrame& frame_;
  AppSettings& settings_;
  std::map<std::string, Run> runs_;  // by run folder
};

}  // namespace lumavert::fe
