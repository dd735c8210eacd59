/*
 * Ties the document manager, recent-file list, prompts and main window together through callbacks
 * that capture this object. The main window must therefore go before the members those callbacks
 * use, which the destructor ensures by calling CloseMainFrame().
 */
#include "frontend/framework/ui/win_app.h"

#include <filesystem>

#include "frontend/framework/core/command_ids.h"

namespace lumavert::fe {

CWinApp::CWinApp() {
  docManager_.prompts = &qtPrompts_;
  docManager_.onAddToRecent = [this](const std::string& path) {
    recentFiles_.Add(path);
    OnRecentFilesChanged();
  };
  OnCommand(kIdFileNew, [this] { OnFileNew(); });
  OnCommand(kIdFileOpen, [this] { OnFileOpen(); });
  OnCommandRange(kIdFileMruFirst, kIdFileMruLast,
                 [this](int id) { OpenRecentFile(id - kIdFileMruFirst); });
}

CWinApp::~CWinApp() { CloseMainFrame(); }

CDocument* CWinApp::OpenRecentFile(int index) {
  const std::string path = recentFiles_.Get(index);
  if (path.empty()) return nullptr;
  CDocument* document = docManager_.OpenDocumentFile(path);
  std::error_code error;
  // An entry is dropped only when its file cannot be found; one that exists but failed to open
  // stays listed. The error_code overload reports failure as false instead of throwing.
  if (document == nullptr && !std::filesystem::exists(path, error)) {
    recentFiles_.Remove(index);
    OnRecentFilesChanged();
  }
  return document;
}

void CWinApp::SetPrompts(DocumentPrompts* prompts) {
  docManager_.prompts = prompts != nullptr ? prompts : &qtPrompts_;
  // Open documents hold their own prompts pointer, so changing the manager's alone would not reach
  // them.
  for (const auto& document : docManager_.GetDocuments()) document->prompts = docManager_.prompts;
}

void CWinApp::SetMainFrame(std::unique_ptr<CMDIFrameWnd> frame) {
  mainFrame_ = std::move(frame);
  mainFrame_->application = this;
  mainFrame_->recentFiles = [this] { return recentFiles_.Entries(); };
  mainFrame_->onFileDropped = [this](const std::string& path) {
    docManager_.OpenDocumentFile(path);
  };
  mainFrame_->canClose = [this] { return docManager_.SaveAllModified(); };
  qtPrompts_.parent = mainFrame_.get();
}

void CWinApp::CloseMainFrame() {
  docManager_.CloseAllDocuments();
  // Cleared before the window is destroyed, so that no later prompt uses a dangling parent.
  qtPrompts_.parent = nullptr;
  mainFrame_.reset();
}

}  // namespace lumavert::fe
