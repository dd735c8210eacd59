// A view kind whose view is not built yet: its frame names the view's class, so every view
// command opens or activates a window of its own.
#pragma once

#include <QLabel>

#include "frontend/framework/ui/view.h"

namespace lumavert::fe {

class CPlaceholderView : public CView {
 public:
  explicit CPlaceholderView(QString viewClass);

  QString GetFrameTitle() const override;
  const QString& ViewClass() const { return viewClass_; }

 private:
  QString viewClass_;
};

}  // namespace lumavert::fe
