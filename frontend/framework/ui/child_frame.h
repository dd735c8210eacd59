// CChildFrame: the MDI child window that holds one view. Closing it closes the view; closing the
// last view of a document closes the document, after the document's "Save changes to ...?"
// (Cancel keeps the frame open). A view may refuse first through CView::CanCloseFrame.
#pragma once

#include <QMdiSubWindow>

namespace lumavert::fe {

class CDocManager;
class CView;

class CChildFrame : public QMdiSubWindow {
 public:
  CChildFrame(CView* view, CDocManager& manager, QWidget* parent = nullptr);

  CView* GetView() const { return view_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CView* view_;
  CDocManager& manager_;
};

}  // namespace lumavert::fe
