#include "frontend/shell/ui/log_view.h"

#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/text_pane.h"

namespace lumavert::fe {

namespace {}

CLogView::CLogView() : edit_(AddReadOnlyTextPane(*this)) {
  // The log belongs to no document of its own: the file commands stay with the other views.
  for (int id :
       {kIdFileNew, kIdFileOpen, kIdFileSave, kIdFileSaveAs, kIdFileClose, kIdWavelength}) {
    OnUpdateCommand(id, [](CCmdUI& ui) { ui.Enable(false); });
  }
}

CLumavertGUIDoc* CLogView::Document() const {
  return dynamic_cast<CLumavertGUIDoc*>(GetDocument());
}

QString CLogView::GetFrameTitle() const {
  const CLumavertGUIDoc* document = Document();
  return QStringLiteral("Logger of ") +
         (document != nullptr ? QString::fromStdString(document->GetPathOrTitle()) : QString());
}

void CLogView::OnInitialUpdate() {
  RefreshFrameTitle();
  LoadLogFile();
}

void CLogView::OnUpdate(DocumentView*, long, void*) { LoadLogFile(); }

void CLogView::OnActivateView() {
  if (hidePanels) hidePanels();
  LoadLogFile();
  CLumavertGUIDoc* document = Document();
  if (document == nullptr) return;
  document->errorCount = 0;
  // The errors are seen: the status bar stops showing "ERRORS!" now, not at its next text.
  if (auto* frame = dynamic_cast<CMainFrame*>(window())) frame->SetStatusText("", 2);
}

void CLogView::LoadLogFile() {
  CLumavertGUIDoc* document = Document();
  if (document == nullptr) return;
  WaitCursor wait;
  const CErrorLogger& logger = GetErrorLogger();
  std::optional<std::string> text = loader_.Load(logger.IsEnabled() ? logger.GetFileName() : "",
                                                 document->GetSerialNumber(), document->GetTitle());
  if (!text) return;
  // The edit shows lines, not the file's CR LF pairs.
  QString shown = QString::fromLocal8Bit(text->data(), static_cast<qsizetype>(text->size()));
  shown.remove(QLatin1Char('\r'));
  edit_->setPlainText(shown);
}

}  // namespace lumavert::fe
