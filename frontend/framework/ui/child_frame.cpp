/*
 * Wraps a view in an MDI window and decides in closeEvent whether it may go; the short-circuit
 * leaves the manager unasked once the view refuses.
 */
#include "frontend/framework/ui/child_frame.h"

#include <QCloseEvent>

#include "frontend/framework/ui/doc_manager.h"
#include "frontend/framework/ui/view.h"

namespace lumavert::fe {

CChildFrame::CChildFrame(CView* view, CDocManager& manager, QWidget* parent)
    : QMdiSubWindow(parent), view_(view), manager_(manager) {
  setWidget(view);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  if (!view_->CanCloseFrame() || !manager_.CloseView(*view_)) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace lumavert::fe
