/*
 * Gives views their default behaviour: the first update goes through the same virtual OnUpdate as
 * later ones, and the caption comes from the virtual GetFrameTitle. Without a parent frame,
 * refreshing the caption does nothing.
 */
#include "frontend/framework/ui/view.h"

#include "frontend/framework/ui/child_frame.h"

namespace lumavert::fe {

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView() = default;

void CView::OnInitialUpdate() {
  OnUpdate(nullptr, 0, nullptr);
  RefreshFrameTitle();
}

void CView::OnUpdate(DocumentView*, long, void*) { update(); }

QString CView::GetFrameTitle() const {
  const CDocument* document = GetDocument();
  return document != nullptr ? QString::fromStdString(document->GetTitle()) : QString();
}

CChildFrame* CView::GetParentFrame() const {
  // Climbs through all ancestors, so the view need not be the frame's direct child.
  for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
    if (auto* frame = dynamic_cast<CChildFrame*>(widget)) return frame;
  }
  return nullptr;
}

void CView::RefreshFrameTitle() {
  if (CChildFrame* frame = GetParentFrame()) frame->setWindowTitle(GetFrameTitle());
}

}  // namespace lumavert::fe
