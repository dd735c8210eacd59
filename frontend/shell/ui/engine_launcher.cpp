/*
 * Runs the engine as child processes and follows them through Qt signals until they end. Launch
 * has a plan built from the settings and the active document, starts the process and enters it in
 * runs_ under its run folder, then returns while the engine works on. From there Append passes
 * output to the run view and to a short tail, and Finished removes the entry, reports the end from
 * that tail and shows the session list. The signal handlers hold the folder, not the Run, and look
 * it up anew, so a signal for a removed run does nothing.
 */
#include "frontend/shell/ui/engine_launcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcessEnvironment>

#include "frontend/base/core/app_settings.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/ui/doc_manager.h"
#include "frontend/framework/ui/qt_prompts.h"
#include "frontend/shell/ui/launch_settings_dlg.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/run_view.h"
#include "frontend/viewers/ui/session_list_view.h"

namespace lumavert::fe {

namespace {

// KillAll waits this long for each run in turn: three engines that will not end hold it up for as
// much as 15 seconds.
constexpr int kKillWaitMs = 5000;
constexpr std::size_t kTailBytes = 4096;  // far more than the engine's last line

// Filled by position: the order must stay that of LaunchDocumentFields, since nothing else tells
// the two sizes apart.
LaunchDocumentFields FieldsOf(const CLumavertGUIDoc& document) {
  return {document.workingSubdirectory, document.enginePath, document.largestMeshSize,
          document.displaySize, document.raysFlag};
}

}  // namespace

CEngineLauncher::CEngineLauncher(CMainFrame& frame, AppSettings& settings)
    : QObject(&frame), frame_(frame), settings_(settings) {
  frontEndFolder = QCoreApplication::applicationDirPath().toStdString();
  askYesNo = [this](const std::string& text) {
    return QMessageBox::question(&frame_, frame_.windowTitle(), MessageBoxText(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
}

CEngineLauncher::~CEngineLauncher() { KillAll(); }

int CEngineLauncher::Launch(int mode) {
  CLumavertGUIDoc* document = frame_.GetActiveDoc();
  if (document != nullptr && !document->SaveModified()) return 0;
  // The run reads COMMAND.DAT of the document's folder, which is not this document's file.
  if (document != nullptr && !document->GetPathName().empty() &&
      !EngineReadsCommandFile(document->GetPathName()) &&
      !askYesNo(OtherCommandFileNote(document->GetPathName()) + "\nLaunch all the same?")) {
    return 0;
  }
  // `fields` is declared here so that the pointer to it lasts through the call below; without a
  // document the plan gets null instead of empty fields.
  const LaunchDocumentFields fields =
      document != nullptr ? FieldsOf(*document) : LaunchDocumentFields{};
  const LaunchPlan plan =
      BuildLaunchPlan(settings_, document != nullptr ? &fields : nullptr, mode, frontEndFolder);
  if (!plan.refusal.empty()) {
    ShowMessageBox(plan.refusal);
    return 0;
  }
  // Two engines in one folder would write one SESSION.DAT between them.
  if (runs_.count(plan.runFolder) != 0) {
    ShowMessageBox("LUMAVERT is still running in " + plan.runFolder +
                   ".\nWait for that run to end before launching it there again.");
    return 0;
  }
  // Logged only once the plan has passed both refusals, so a launch turned down above leaves no
  // warning in the log.
  for (const std::string& warning : plan.warnings) LogMessage(kLogWarning, warning);
  LogMessage(kLogInfo, plan.logLine);

  auto* process = new QProcess(this);
  process->setProgram(QString::fromStdString(plan.program));
  QStringList arguments;
  for (const std::string& argument : plan.arguments) arguments << QString::fromStdString(argument);
  process->setArguments(arguments);
  process->setWorkingDirectory(QString::fromStdString(plan.engineFolder));
  // The engine is told which console to use, so that the run view knows whether the dialogue
  // comes to it or stays in the engine's own windows.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const bool ownWindows =
      EngineUsesOwnWindows(environment.value(QStringLiteral("LUMAVERT_CONSOLE")).toStdString(),
                           QGuiApplication::platformName().toStdString());
  environment.insert(QStringLiteral("LUMAVERT_CONSOLE"),
                     QString::fromLatin1(EngineConsoleWord(ownWindows)));
  process->setProcessEnvironment(environment);
  // No one answers the engine's boxes: they take their defaults and its pauses go on.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->start();
  if (!process->waitForStarted()) {
    // Nothing is connected and runs_ has no entry yet, so the process can be deleted on the spot.
    delete process;
    ShowMessageBox("Error reported by operating system.\n" +
                   LaunchFailureReason(plan.program, plan.engineFolder));
    return 0;
  }

  Run& run = runs_[plan.runFolder];
  run.process = process;
  // Kept for the end of the run, by when the document may be closed: DocumentIsOpen has to be
  // asked before it is used.
  run.document = document;
  run.folder = plan.runFolder;
  if (document != nullptr) run.view = OpenRunView(*document);
  if (run.view) {
    run.view->StartRun(QString::fromStdString(plan.runFolder));
    if (ownWindows) run.view->AppendOutput(QString::fromLatin1(kOwnWindowsNote));
  }
  frame_.SetStatusText("LUMAVERT running in " + plan.runFolder, 0);
  const std::string key = plan.runFolder;
  connect(process, &QProcess::readyReadStandardOutput, this, [this, key] {
    const auto found = runs_.find(key);
    if (found != runs_.end()) Append(found->second, found->second.process->readAllStandardOutput());
  });
  connect(process, &QProcess::finished, this,
          [this, key](int code, QProcess::ExitStatus status) { Finished(key, code, status); });
  // In place of looking for the engine's window: it started and runs, or it is done with status 0.
  const bool started = process->state() == QProcess::Running ||
                       (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0);
  return started ? 1 : 0;
}

CRunView* CEngineLauncher::OpenRunView(CDocument& document) {
  CDocTemplate* kind = frame_.GetDocManager().GetTemplate(kKindRun);
  if (kind == nullptr) return nullptr;
  return dynamic_cast<CRunView*>(frame_.OpenView(*kind, true, &document));
}

// Trims the tail from the front: with 4000 bytes held and 1000 arriving, the oldest 904 go and
// 4096 stay. Latin-1 makes one character of each byte, so a chunk can be converted alone wherever
// the stream was cut.
void CEngineLauncher::Append(Run& run, const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  run.tail.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (run.tail.size() > kTailBytes) run.tail.erase(0, run.tail.size() - kTailBytes);
  if (run.view) run.view->AppendOutput(QString::fromLatin1(bytes));
}

// Compares addresses and never looks inside `document`, which may have been destroyed since the
// launch.
bool CEngineLauncher::DocumentIsOpen(const CDocument* document) const {
  if (document == nullptr) return false;
  for (const auto& each : frame_.GetDocManager().GetDocuments()) {
    if (each.get() == document) return true;
  }
  return false;
}

void CEngineLauncher::Finished(const std::string& key, int code, QProcess::ExitStatus status) {
  const auto found = runs_.find(key);
  if (found == runs_.end()) return;
  // Fetches what came after the last read signal; it must be in the tail before LastEngineReport
  // reads it.
  Append(found->second, found->second.process->readAllStandardOutput());
  Run run = found->second;
  // The entry goes before the box opens: the box runs its own event loop, and the folder must not
  // count as running in it. The process is the sender of the signal being handled, hence
  // deleteLater instead of delete.
  runs_.erase(found);
  run.process->deleteLater();

  const bool crashed = status == QProcess::CrashExit;
  const std::string text = EngineEndText(run.folder, crashed, code, LastEngineReport(run.tail));
  // A normal exit with 0 or 3 is logged as information; exit 1, or a crash whatever its code, is
  // an error.
  LogMessage(!crashed && (code == 0 || code == 3) ? kLogInfo : kLogError, text);
  frame_.SetStatusText(text, 0);
  ShowMessageBox(text);
  if (DocumentIsOpen(run.document)) ShowSessionList(*run.document);
  if (onRunEnded) onRunEnded(run.folder, code);
}

void CEngineLauncher::ShowSessionList(CDocument& document) {
  CDocTemplate* kind = frame_.GetDocManager().GetTemplate(kKindSession);
  if (kind == nullptr) return;
  frame_.ShowCommandPanel(false);
  frame_.ShowSurfacePanel(false);
  // A list that was open already reads what the run added.
  if (auto* list = dynamic_cast<CSessionListView*>(frame_.OpenView(*kind, true, &document))) {
    list->ReadNewLines();
  }
}

std::vector<std::string> CEngineLauncher::RunningFolders() const {
  std::vector<std::string> folders;
  for (const auto& [folder, run] : runs_) folders.push_back(folder);
  return folders;
}

bool CEngineLauncher::ConfirmQuit() {
  if (runs_.empty()) return true;
  std::string folders;
  for (const auto& [folder, run] : runs_) folders += "\n" + folder;
  return askYesNo("LUMAVERT is still running in:" + folders + "\nEnd it and quit?");
}

void CEngineLauncher::KillAll() {
  for (auto& [folder, run] : runs_) {
    // Comes first because waitForFinished emits `finished`: Finished would then erase the entry
    // this loop stands on and open a box.
    run.process->disconnect(this);
    run.process->kill();
    run.process->waitForFinished(kKillWaitMs);
    delete run.process;
  }
  runs_.clear();
}

// The dialog works on copies, so Cancel leaves settings and document alone. On OK
// StoreLaunchSettings gets both the settings and `fields`, and the document is then filled from
// `fields`; with no document the settings alone are written.
void CEngineLauncher::OnSettings() {
  CLumavertGUIDoc* document = frame_.GetActiveDoc();
  LaunchDocumentFields fields = document != nullptr ? FieldsOf(*document) : LaunchDocumentFields{};
  LaunchSettingsFields values =
      FillLaunchSettings(settings_, document != nullptr ? &fields : nullptr);
  CLaunchSettingsDlg dialog(values, &frame_);
  if (!(runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted)) return;
  StoreLaunchSettings(values, settings_, document != nullptr ? &fields : nullptr);
  settings_.WriteLaunchSettings();
  if (document == nullptr) return;
  document->workingSubdirectory = fields.workingSubdirectory;
  document->enginePath = fields.enginePath;
  document->largestMeshSize = fields.meshSize;
  document->displaySize = fields.displaySize;
  document->raysFlag = fields.rays;
}

}  // namespace lumavert::fe
