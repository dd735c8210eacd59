// CView: a widget that shows one document. Views live in child frames (CChildFrame) of the main
// window; a document can have several, of one kind or of different kinds. A view:
//   - draws its document and refreshes in OnUpdate, called by CDocument::UpdateAllViews (hint 0:
//     anything may have changed; documents define positive hints of their own);
//   - gets OnInitialUpdate once, after its frame was made and before it is shown;
//   - handles commands first (it is the head of the command chain) by registering handlers with
//     OnCommand / OnUpdateCommand in its constructor;
//   - may refuse to close its frame (CanCloseFrame), e.g. to ask about unsaved data of its own;
//   - sets its frame's caption (SetFrameTitle); by default the document's title.
#pragma once

#include <QWidget>

#include "frontend/framework/core/command_routing.h"
#include "frontend/framework/core/document.h"

namespace lumavert::fe {

class CChildFrame;

class CView : public QWidget, public DocumentView, public CCmdTarget {
 public:
  explicit CView(QWidget* parent = nullptr);
  ~CView() override;

  virtual void OnInitialUpdate();
  // Called when the view's frame becomes the active child of the main window.
  virtual void OnActivateView() {}
  // Called when the view's frame stops being the active child (another one became active, or
  // none is), always before the next view's OnActivateView: what a view hands its document on
  // leaving is there when the next one looks.
  virtual void OnDeactivateView() {}
  // The base repaints the widget.
  void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
  // Whether the frame may close; the document's own save question comes after, for the last view.
  virtual bool CanCloseFrame() { return true; }
  // The caption of the frame; the document's title unless the view sets another.
  virtual QString GetFrameTitle() const;

  // The child frame holding this view; none before it is placed in one.
  CChildFrame* GetParentFrame() const;
  // Sets the frame's caption now.
  void RefreshFrameTitle();
};

}  // namespace lumavert::fe
