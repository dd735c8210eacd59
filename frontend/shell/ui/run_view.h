// CRunView: what the engine writes to its standard output and error while a launch of the
// document runs, read-only, in place of the engine's own windows. The launcher opens it when the
// engine starts and appends every piece of output as it comes, wrapping long lines at the
// window's edge.
#pragma once

#include <QPlainTextEdit>

#include "frontend/framework/ui/view.h"

namespace lumavert::fe {

class CRunView : public CView {
 public:
  CRunView();

  QString GetFrameTitle() const override;
  void OnInitialUpdate() override { RefreshFrameTitle(); }

  // Starts a new run in `folder`: the text so far is cleared.
  void StartRun(const QString& folder);
  void AppendOutput(const QString& text);
  QPlainTextEdit* Edit() const { return edit_; }

 private:
  QPlainTextEdit* edit_;
  QString folder_;
};

}  // namespace lumavert::fe
