// CDocTemplate: one kind of view. It makes the kind's views, and, for the one kind through which
// File New and File Open make documents, the documents too; every other kind only opens further
// views on a document that exists (CMDIFrameWnd::OpenView).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "frontend/framework/core/document.h"

namespace lumavert::fe {

class CView;

class CDocTemplate {
 public:
  using ViewFactory = std::function<CView*()>;
  using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;

  // `documentName` titles new documents ("NoTitle" gives NoTitle1, NoTitle2, ...).
  CDocTemplate(std::string kind, ViewFactory makeView, DocumentFactory makeDocument = {},
               std::string documentName = "NoTitle")
      : kind_(std::move(kind)),
        documentName_(std::move(documentName)),
        makeView_(std::move(makeView)),
        makeDocument_(std::move(makeDocument)) {}

  const std::string& GetKind() const { return kind_; }
  bool CreatesDocuments() const { return static_cast<bool>(makeDocument_); }
  // A new view without parent and document; none when the kind has no factory.
  CView* CreateView() const { return makeView_ ? makeView_() : nullptr; }
  void SetViewFactory(ViewFactory makeView) { makeView_ = std::move(makeView); }
  // A new document; none for a kind that makes no documents.
  std::unique_ptr<CDocument> CreateDocument() const {
    return makeDocument_ ? makeDocument_() : nullptr;
  }
  // The next default title.
  std::string NextUntitledName() { return documentName_ + std::to_string(++untitledCount_); }

 private:
  std::string kind_;
  std::string documentName_;
  ViewFactory makeView_;
  DocumentFactory makeDocument_;
  int untitledCount_ = 0;
};

}  // namespace lumavert::fe
