#include "frontend/shell/ui/run_view.h"

#include <QScrollBar>
#include <QTextCursor>

#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/ui/text_pane.h"

namespace lumavert::fe {

namespace {}

CRunView::CRunView() : edit_(AddReadOnlyTextPane(*this)) {
  // The engine's messages are sentences, not columns: a long one is read whole, wrapped at the
  // window's edge.
  edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The run's output belongs to no document of its own: the file commands stay with the others.
  for (int id : {kIdFileNew, kIdFileSave, kIdFileSaveAs, kIdFileClose, kIdWavelength}) {
    OnUpdateCommand(id, [](CCmdUI& ui) { ui.Enable(false); });
  }
}

QString CRunView::GetFrameTitle() const {
  const CDocument* document = GetDocument();
  const QString of = document != nullptr ? QString::fromStdString(document->GetTitle()) : QString();
  return folder_.isEmpty() ? QStringLiteral("LUMAVERT run - ") + of
                           : QStringLiteral("LUMAVERT run in ") + folder_;
}

void CRunView::StartRun(const QString& folder) {
  folder_ = folder;
  edit_->clear();
  RefreshFrameTitle();
}

void CRunView::AppendOutput(const QString& text) {
  QScrollBar* bar = edit_->verticalScrollBar();
  const bool atEnd = bar->value() == bar->maximum();
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  if (atEnd) bar->setValue(bar->maximum());
}

}  // namespace lumavert::fe
