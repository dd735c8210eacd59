// CGeoSysView's .sys file commands: File Open, Save, Save As and Close of the system view act on
// the view's system file, not on the command file, and the question before its window closes.
// The reading and writing rules live in system_file_commands.h; this file holds the dialogs,
// the enable rules and the redraw after a load.
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/qt_prompts.h"
#include "frontend/workbench/core/system_file_commands.h"
#include "frontend/workbench/ui/geosys_view.h"

namespace lumavert::fe {
PromptAnswer CGeoSysView::AskYesNoCancel(const std::string& text) {
  // The question goes through the document's prompts, so that it looks like the document's own
  // and tests can answer it; a view without a document asks with a box of its own.
  if (CDocument* document = GetDocument(); document != nullptr && document->prompts) {
    return document->prompts->AskYesNoCancel(text);
  }
  QtDocumentPrompts box;
  box.parent = this;
  return box.AskYesNoCancel(text);
}

const CModel3D* CGeoSysView::GeoSysModel() const {
  CLumavertGUIDoc* document = Document();
  return document != nullptr ? document->FindModel("GeoSys") : nullptr;
}

void CGeoSysView::RegisterFileCommands() {
  const auto withFile = [this](CCmdUI& ui) { ui.Enable(!sync_.systemFile.empty()); };
  OnCommand(kIdFileOpen, [this] { OnDateiLoadgeop(); });
  OnCommand(kIdFileSave, [this] { OnFileSave(); });
  OnUpdateCommand(kIdFileSave, withFile);
  OnCommand(kIdFileClose, [this] { OnFileClose(); });
  OnUpdateCommand(kIdFileClose, withFile);
  OnCommand(kIdFileSaveAs, [this] { OnFileSaveAs(); });
  // The axes alone are no system to save.
  OnUpdateCommand(kIdFileSaveAs, [this](CCmdUI& ui) { ui.Enable(sync_.objects.GetCount() > 1); });
}

QString CGeoSysView::ChooseSystemFile(bool save) {
  FileChoice choice;
  if (save) {
    choice.title = QStringLiteral("Save GEOP to sys-file");
    choice.filters = {QStringLiteral("GEOP export *.sys (*.sys)"),
                      QStringLiteral("All files *.* (*)")};
  } else {
    choice.title = QStringLiteral("Load GEOP from sys-file");
    choice.filters = {QStringLiteral("GEOP files *.sys (*.sys)"),
                      QStringLiteral("All files *.* (*)")};
  }
  choice.defaultSuffix = QStringLiteral("sys");
  if (const CLumavertGUIDoc* document = Document()) {
    choice.folder = QString::fromStdString(document->GetDirectoryOfPath(""));
  }
  choice.save = save;
  return chooseFile(this, choice);
}

void CGeoSysView::OnDateiLoadgeop() {
  const QString path = ChooseSystemFile(false);
  if (path.isEmpty()) return;
  if (LoadSystemFile(sync_, path.toStdString(), GeoSysModel()) != SystemFileLoad::kLoaded) return;
  UpdateTitle();
  Reposition();
  OnFitToScreen();
}

int CGeoSysView::OnDateiSavegeop(const std::string& path) {
  // No wait cursor: a system file is a few dozen lines, and the cursor would stay over the box
  // that names a file that cannot be written.
  const int written = SaveSystemFile(sync_, path, GeoSysModel());
  if (written == 1) UpdateTitle();
  return written;
}

int CGeoSysView::OnFileSave() {
  if (sync_.systemFile.empty()) return 0;
  return OnDateiSavegeop(sync_.systemFile);
}

int CGeoSysView::OnFileSaveAs() {
  const QString path = ChooseSystemFile(true);
  if (path.isEmpty()) return 0;
  return OnDateiSavegeop(path.toStdString());
}

void CGeoSysView::OnFileClose() {
  sync_.systemFile.clear();
  UpdateTitle();
}

int CGeoSysView::OnSaveChangesQuery() {
  const std::optional<std::string> question = SaveChangesQuestion(sync_);
  if (!question) return 1;
  switch (AskYesNoCancel(*question)) {
    case PromptAnswer::kCancel:
      return 0;
    case PromptAnswer::kNo:
      return 1;
    case PromptAnswer::kYes:
      break;
  }
  // A save that was cancelled or failed keeps the window, so that the changes are not lost.
  return sync_.systemFile.empty() ? OnFileSaveAs() : OnFileSave();
}

bool CGeoSysView::CanCloseFrame() {
  if (OnSaveChangesQuery() == 0) return false;
  // The frame closes before the view is deactivated: a bound view's changes (a file read into
  // it) go to the document now, so that the document's own question about saving knows of them.
  // A view closed without a visit has none: it wrote them when it was left. Cancel on the
  // which-copy question keeps the window.
  return CommitPendingEdits();
}

}  // namespace lumavert::fe
