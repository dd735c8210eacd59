// CWinApp: the application's part of the framework. It owns the document manager, the recent-file
// list and the main window, sits at the end of the command chain and handles File New, File
// Open, the recent files and Exit. The application class derives from it, adds its view kinds in
// InitInstance and creates its main window.
//
// Order at exit: ExitInstance closes the documents and the main window before the application's
// own state goes.
#pragma once

#include <memory>
#include <string>

#include "frontend/framework/core/command_routing.h"
#include "frontend/framework/core/recent_file_list.h"
#include "frontend/framework/ui/doc_manager.h"
#include "frontend/framework/ui/mdi_frame.h"
#include "frontend/framework/ui/qt_prompts.h"

namespace lumavert::fe {

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  CDocManager& GetDocManager() { return docManager_; }
  CRecentFileList& GetRecentFiles() { return recentFiles_; }
  CMDIFrameWnd* GetMainFrame() const { return mainFrame_.get(); }

  // File New and File Open as the menu commands do them.
  CDocument* OnFileNew() { return docManager_.OpenNewDocument(); }
  CDocument* OnFileOpen() { return docManager_.OnFileOpen(); }
  // Opens a recent file; an entry whose file no longer opens leaves the list.
  CDocument* OpenRecentFile(int index);

  // Replaces the prompts of every document (tests script them); the application's own message
  // boxes by default.
  void SetPrompts(DocumentPrompts* prompts);
  QtDocumentPrompts& GetQtPrompts() { return qtPrompts_; }

 protected:
  // Makes `frame` the main window and wires it to the manager, the command chain, the recent
  // files and dropped files.
  void SetMainFrame(std::unique_ptr<CMDIFrameWnd> frame);
  // Closes every document and the main window.
  void CloseMainFrame();
  // Called when the recent-file list changed, so the owner can store it.
  virtual void OnRecentFilesChanged() {}

 private:
  CDocManager docManager_;
  CRecentFileList recentFiles_;
  QtDocumentPrompts qtPrompts_;
  std::unique_ptr<CMDIFrameWnd> mainFrame_;
};

}  // namespace lumavert::fe
