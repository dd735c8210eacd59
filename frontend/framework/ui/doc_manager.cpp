/*
 * Creates, finds and closes documents, keeping them in one owning list. New and opened documents
 * take the same path: the template makes one, Prepare wires its callbacks, the document
 * initialises or loads itself, and Adopt stores it and asks the main window for a first view.
 * Closing runs the other way through Destroy, which parts views and frames from the document
 * before freeing it. Without a frame set, documents are still opened and closed, just without
 * windows.
 */
#include "frontend/framework/ui/doc_manager.h"

#include <QStatusBar>
#include <algorithm>
#include <filesystem>

#include "frontend/framework/ui/child_frame.h"
#include "frontend/framework/ui/mdi_frame.h"
#include "frontend/framework/ui/view.h"

namespace lumavert::fe {

// Works on the text alone once the path is absolute, so links are not resolved; FindDocument deals
// with those. Empty input stays empty, and a failure gives the path back unchanged.
std::string NormalizePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

CDocManager::~CDocManager() { CloseAllDocuments(); }

CDocTemplate* CDocManager::AddTemplate(std::unique_ptr<CDocTemplate> kind) {
  templates_.push_back(std::move(kind));
  return templates_.back().get();
}

CDocTemplate* CDocManager::GetTemplate(const std::string& kind) const {
  for (const auto& each : templates_) {
    if (each->GetKind() == kind) return each.get();
  }
  return nullptr;
}

CDocTemplate* CDocManager::GetDocumentTemplate() const {
  for (const auto& each : templates_) {
    if (each->CreatesDocuments()) return each.get();
  }
  return nullptr;
}

// Both callers run this before the document initialises or loads, so prompts and callbacks are in
// place by then. The first callback keeps a reference to the document, which holds because
// documents_ stores pointers and the object itself never moves.
void CDocManager::Prepare(CDocument& document) {
  document.prompts = prompts;
  document.defaultFolder = lastFolder;
  // A new title (Save As) shows in the captions of the document's frames.
  document.onStateChanged = [&document] {
    for (DocumentView* each : document.GetViews()) {
      if (auto* view = dynamic_cast<CView*>(each)) view->RefreshFrameTitle();
    }
  };
  document.onAddToRecent = [this](const std::string& path) {
    lastFolder = FolderOfPath(path);
    if (onAddToRecent) onAddToRecent(path);
  };
}

CDocument* CDocManager::Adopt(std::unique_ptr<CDocument> document) {
  CDocTemplate* kind = GetDocumentTemplate();
  documents_.push_back(std::move(document));
  CDocument* adopted = documents_.back().get();
  if (frame_ != nullptr) frame_->CreateChildFrame(*kind, *adopted);
  Changed();
  return adopted;
}

CDocument* CDocManager::OpenNewDocument() {
  CDocTemplate* kind = GetDocumentTemplate();
  if (kind == nullptr) return nullptr;
  std::unique_ptr<CDocument> document = kind->CreateDocument();
  Prepare(*document);
  if (!document->OnNewDocument()) return nullptr;
  // Numbered only after the document accepted, so a refused one uses up no number.
  document->SetTitle(kind->NextUntitledName());
  return Adopt(std::move(document));
}

CDocument* CDocManager::OnFileOpen() {
  if (prompts == nullptr) return nullptr;
  const std::optional<std::string> path = prompts->AskOpenPath(lastFolder);
  if (!path || path->empty()) return nullptr;
  return OpenDocumentFile(*path);
}

CDocument* CDocManager::OpenDocumentFile(const std::string& path) {
  const std::string normal = NormalizePath(path);
  if (CDocument* open = FindDocument(normal)) {
    if (frame_ != nullptr) {
      frame_->ActivateDocument(*open);
      frame_->statusBar()->showMessage(
          QString::fromStdString(AlreadyOpenText(open->GetPathName())));
    }
    return open;
  }
  CDocTemplate* kind = GetDocumentTemplate();
  if (kind == nullptr) return nullptr;
  std::unique_ptr<CDocument> document = kind->CreateDocument();
  Prepare(*document);
  if (!document->OnOpenDocument(normal)) return nullptr;
  document->SetPathName(normal, true);
  document->ClearModifiedFlag();
  return Adopt(std::move(document));
}

CDocument* CDocManager::FindDocument(const std::string& path) const {
  const std::string normal = NormalizePath(path);
  if (normal.empty()) return nullptr;
  for (const auto& document : documents_) {
    if (document->GetPathName() == normal) return document.get();
  }
  // The same file under another name (a link, a folder reached another way).
  std::error_code error;
  for (const auto& document : documents_) {
    // Documents without a path are skipped, and a comparison that fails counts as no match.
    const std::string& own = document->GetPathName();
    if (!own.empty() && std::filesystem::equivalent(own, normal, error) && !error) {
      return document.get();
    }
  }
  return nullptr;
}

std::string AlreadyOpenText(const std::string& path) {
  return path + " is open already: its window is the active one.";
}

bool CDocManager::CloseDocument(CDocument& document) {
  if (!document.SaveModified()) return false;
  Destroy(document);
  return true;
}

bool CDocManager::CloseView(CView& view) {
  CDocument* document = view.GetDocument();
  if (document == nullptr) return true;
  if (document->GetViews().size() > 1) {
    document->RemoveView(&view);
    // Deferred because the frame may be inside its own closeEvent, which calls this method.
    if (CChildFrame* frame = view.GetParentFrame()) frame->deleteLater();
    return true;
  }
  return CloseDocument(*document);
}

void CDocManager::Destroy(CDocument& document, bool now) {
  document.OnCloseDocument();
  // A copy, since RemoveView changes the document's own list during the loop.
  const std::vector<DocumentView*> views = document.GetViews();
  for (DocumentView* each : views) {
    document.RemoveView(each);
    auto* view = dynamic_cast<CView*>(each);
    if (view == nullptr) continue;
    if (CChildFrame* frame = view->GetParentFrame()) {
      // Out of the area first, so that a frame awaiting deletion no longer counts as an open
      // window.
      if (frame_ != nullptr) frame_->DetachChildFrame(*frame);
      if (now) {
        delete frame;
      } else {
        frame->deleteLater();
      }
    }
  }
  // This frees the document; the reference is dangling from here on.
  std::erase_if(documents_, [&document](const auto& each) { return each.get() == &document; });
  Changed();
}

bool CDocManager::SaveAllModified() {
  for (const auto& document : documents_) {
    const std::vector<DocumentView*> views = document->GetViews();
    for (DocumentView* each : views) {
      auto* view = dynamic_cast<CView*>(each);
      if (view != nullptr && !view->CanCloseFrame()) return false;
    }
    // Asked after the views, whose pending changes may only now have reached the document.
    // Documents saved before a refusal stay saved, and nothing is closed here.
    if (!document->SaveModified()) return false;
  }
  return true;
}

// Destroy removes the document it is given, so the list shrinks each round until it is empty.
void CDocManager::CloseAllDocuments() {
  while (!documents_.empty()) Destroy(*documents_.back(), true);
}

void CDocManager::Changed() {
  if (onDocumentsChanged) onDocumentsChanged();
}

}  // namespace lumavert::fe
