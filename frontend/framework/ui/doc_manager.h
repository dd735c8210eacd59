// CDocManager: the open documents and the view kinds. It makes documents for File New and File
// Open through the one kind that creates documents, gives each its first view in a child frame of
// the main window, activates a document that is already open instead of opening its file twice,
// and closes a document - after its save question - when its last view closes or File Close is
// chosen. Documents are owned here; views and frames belong to the main window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/framework/core/document.h"
#include "frontend/framework/ui/doc_template.h"

namespace lumavert::fe {

class CMDIFrameWnd;
class CView;

class CDocManager {
 public:
  CDocManager() = default;
  ~CDocManager();
  CDocManager(const CDocManager&) = delete;
  CDocManager& operator=(const CDocManager&) = delete;

  void SetFrame(CMDIFrameWnd* frame) { frame_ = frame; }
  CDocTemplate* AddTemplate(std::unique_ptr<CDocTemplate> kind);
  // The kind named `kind`; none when there is no such kind.
  CDocTemplate* GetTemplate(const std::string& kind) const;
  // The kind that creates documents; none before it is added.
  CDocTemplate* GetDocumentTemplate() const;

  // File New: a new document with its first view; none when the document refused
  // (OnNewDocument false).
  CDocument* OpenNewDocument();
  // File Open: asks for the file, then OpenDocumentFile; none when cancelled or refused.
  CDocument* OnFileOpen();
  // Opens `path` (made absolute), or activates the document that has it open already (the window
  // of it that is active, else its first one) and says so in the status bar. None when the
  // document refused the file (OnOpenDocument false).
  CDocument* OpenDocumentFile(const std::string& path);
  // Asks to save when modified; Cancel (or a failed save) gives false and nothing closes.
  // Otherwise the document's frames close and the document is destroyed.
  bool CloseDocument(CDocument& document);
  // Called by a child frame that is closing: the last view of a document closes the document
  // (false when the user cancels); any other view just leaves its document.
  bool CloseView(CView& view);
  // Before the application closes: each document's views may ask about data of their own or
  // hand pending changes to their document (CanCloseFrame), then a modified document asks to be
  // saved; false at the first refusal or Cancel.
  bool SaveAllModified();
  // Closes every document without asking.
  void CloseAllDocuments();

  const std::vector<std::unique_ptr<CDocument>>& GetDocuments() const { return documents_; }
  // The open document whose path is `path` (made absolute), or whose file is that file under
  // another name; none.
  CDocument* FindDocument(const std::string& path) const;

  DocumentPrompts* prompts = nullptr;
  // Told of every path a document opened or saved, for the recent-file list.
  std::function<void(const std::string&)> onAddToRecent;
  // Told after a document was added or removed.
  std::function<void()> onDocumentsChanged;
  // The folder of the last file opened or saved: where file dialogs start.
  std::string lastFolder;

 private:
  CDocument* Adopt(std::unique_ptr<CDocument> document);
  void Prepare(CDocument& document);
  // Frames go with deleteLater while events are being handled; `now` deletes them at once (at
  // exit, when no event loop will run again).
  void Destroy(CDocument& document, bool now = false);
  void Changed();

  CMDIFrameWnd* frame_ = nullptr;
  std::vector<std::unique_ptr<CDocTemplate>> templates_;
  std::vector<std::unique_ptr<CDocument>> documents_;
};

// `path` made absolute and normal ("a/../b" read as "b"), so one file has one name.
std::string NormalizePath(const std::string& path);
// What the status bar says when File Open names a file that a document has open.
std::string AlreadyOpenText(const std::string& path);

}  // namespace lumavert::fe
