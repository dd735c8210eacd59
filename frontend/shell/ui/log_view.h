// CLogView: the lines of the log file written for one document, read-only. Opened by "Error
// Logger" on the active document; showing it acknowledges the document's errors, so the status
// bar's "ERRORS!" goes away. It reloads when it becomes active and when the document updates its
// views, reading the file again only when it changed.
#pragma once

#include <QPlainTextEdit>
#include <functional>

#include "frontend/framework/ui/view.h"
#include "frontend/shell/core/log_filter.h"

namespace lumavert::fe {

class CLumavertGUIDoc;

class CLogView : public CView {
 public:
  CLogView();

  void OnInitialUpdate() override;
  void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
  void OnActivateView() override;
  QString GetFrameTitle() const override;

  void LoadLogFile();
  QPlainTextEdit* Edit() const { return edit_; }

  // Hides the command and surface panels when the view becomes active; set by the main frame.
  std::function<void()> hidePanels;

 private:
  CLumavertGUIDoc* Document() const;

  QPlainTextEdit* edit_;
  LogFileLoader loader_;
};

}  // namespace lumavert::fe
