/*
 * Holds a document's path, title, modified flag and revision, and links it with its views in both
 * directions. AddView, RemoveView and the two destructors keep the view list and each view's back
 * pointer in step. A save first collects the views' pending edits, then settles the target path,
 * writes, takes over the path and finally tells the views. A refusal or cancel at an earlier step
 * ends it with false.
 */
#include "frontend/framework/core/document.h"

#include <algorithm>

namespace lumavert::fe {

DocumentView::~DocumentView() {
  if (document_ != nullptr) document_->RemoveView(this);
}

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // Views may outlive the document; with the pointer cleared, their destructors do not call back
  // into it.
  for (DocumentView* view : views_) view->document_ = nullptr;
}

bool CDocument::OnNewDocument() {
  pathName_.clear();
  modified_ = false;
  NotifyStateChanged();
  return true;
}

bool CDocument::OnOpenDocument(const std::string&) { return true; }

bool CDocument::OnSaveDocument(const std::string&) { return false; }

void CDocument::OnCloseDocument() {}

void CDocument::SetModifiedFlag(bool modified) {
  // The revision is counted before the notice goes out, so a listener already reads the new
  // number. Setting the same flag again still counts but sends no notice.
  ++revision_;
  const bool changed = modified_ != modified;
  modified_ = modified;
  if (changed) NotifyStateChanged();
}

void CDocument::SetPathName(const std::string& path, bool addToRecent) {
  pathName_ = path;
  title_ = FileNameOfPath(path);
  if (addToRecent && onAddToRecent) onAddToRecent(path);
  NotifyStateChanged();
}

void CDocument::SetTitle(const std::string& title) {
  title_ = title;
  NotifyStateChanged();
}

void CDocument::AddView(DocumentView* view) {
  if (view == nullptr || view->document_ == this) return;
  // A view belongs to one document at a time, so it leaves the old list before it joins this one.
  if (view->document_ != nullptr) view->document_->RemoveView(view);
  views_.push_back(view);
  view->document_ = this;
}

void CDocument::RemoveView(DocumentView* view) {
  auto found = std::find(views_.begin(), views_.end(), view);
  if (found == views_.end()) return;
  views_.erase(found);
  view->document_ = nullptr;
}

void CDocument::UpdateAllViews(DocumentView* sender, long hint, void* hintObject) {
  // A view may open or close views while it updates; walk a copy.
  const std::vector<DocumentView*> views = views_;
  for (DocumentView* view : views) {
    // A view closed by an earlier OnUpdate is still in the copy but no longer in views_, so its
    // pointer is compared and never followed. Views added during the loop are not called.
    if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end()) {
      view->OnUpdate(sender, hint, hintObject);
    }
  }
}

bool CDocument::CommitViewEdits() {
  // A view may update the others while it hands its edits over; walk a copy.
  const std::vector<DocumentView*> views = views_;
  for (DocumentView* view : views) {
    if (std::find(views_.begin(), views_.end(), view) != views_.end() &&
        !view->CommitPendingEdits()) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> CDocument::DescribeUnsavedViewLines() {
  std::vector<std::string> lines;
  for (DocumentView* view : views_) {
    const std::vector<std::string> own = view->DescribeUnsavedLines();
    lines.insert(lines.end(), own.begin(), own.end());
  }
  return lines;
}

bool CDocument::SaveModified() {
  // This comes before the test of modified_, because handing over a typed line can be what makes
  // the document modified.
  if (!CommitViewEdits()) return false;
  if (!modified_) return true;
  const std::string name = pathName_.empty() ? title_ : pathName_;
  // With no prompts installed nobody can answer, which counts as Cancel: a modified document then
  // refuses to close.
  const PromptAnswer answer = prompts != nullptr
                                  ? prompts->AskYesNoCancel("Save changes to " + name + "?")
                                  : PromptAnswer::kCancel;
  switch (answer) {
    case PromptAnswer::kYes:
      return DoFileSave();
    case PromptAnswer::kNo:
      return true;
    case PromptAnswer::kCancel:
      break;
  }
  return false;
}

bool CDocument::DoFileSave() { return DoSave(pathName_); }

bool CDocument::DoSave(const std::string& path) {
  if (!CommitViewEdits()) return false;
  std::string target = path;
  if (target.empty()) {
    if (prompts == nullptr) return false;
    std::string proposal = pathName_;
    if (proposal.empty()) {
      proposal = defaultFolder.empty() ? std::string(kDefaultFileName)
                                       : defaultFolder + "/" + kDefaultFileName;
    }
    const std::optional<std::string> chosen = prompts->AskSavePath(proposal);
    if (!chosen || chosen->empty()) return false;
    target = *chosen;
  }
  if (!CanSave(target)) return false;
  if (!OnSaveDocument(target)) return false;
  // The path changes only after a successful write, so a failed Save As leaves the old one in
  // place. Saving to the current path does not offer it to the recent files again.
  if (target != pathName_) SetPathName(target, true);
  const std::vector<DocumentView*> views = views_;
  for (DocumentView* view : views) {
    if (std::find(views_.begin(), views_.end(), view) != views_.end()) view->OnDocumentSaved();
  }
  return true;
}

void CDocument::NotifyStateChanged() {
  if (onStateChanged) onStateChanged();
}

std::string FileNameOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // For "/a.dat" the slash is at 0 and the substring below would be empty, which already means a
  // path without a folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace lumavert::fe
