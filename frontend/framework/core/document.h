// CDocument: the data behind one or more views - its file path, title, modified flag and a
// revision counter - and the save logic every document shares: "Save changes to %s?" before a
// close, Save and Save As through the document's own writer, and change notices to its views.
//
// Change detection: every SetModifiedFlag call, whatever its argument, increments the revision.
// A view that caches something derived from the document keeps the revision it was built from and
// rebuilds when GetRevision() differs; unlike a time stamp, two changes within one second (or a
// clock that goes back) are never missed.
//
// The document knows the user only through DocumentPrompts (message boxes and the file dialog in
// the GUI, scripted answers in tests) and its views only through DocumentView, so this layer is
// tested without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/framework/core/command_routing.h"

namespace lumavert::fe {

class CDocument;

enum class PromptAnswer { kYes, kNo, kCancel };

// What a document asks the user.
class DocumentPrompts {
 public:
  virtual ~DocumentPrompts() = default;
  // A Yes/No/Cancel question such as "Save changes to COMMAND.DAT?".
  virtual PromptAnswer AskYesNoCancel(const std::string& text) = 0;
  // The file to save to, starting from `proposal` (a full path); none when cancelled.
  virtual std::optional<std::string> AskSavePath(const std::string& proposal) = 0;
  // The file to open, starting in `folder`; none when cancelled.
  virtual std::optional<std::string> AskOpenPath(const std::string& folder) = 0;
};

// What a document needs of a view. Hints: 0 means "everything may have changed"; documents define
// their own positive hints and pass an object with them.
class DocumentView {
 public:
  // A view that goes away leaves its document's list.
  virtual ~DocumentView();
  virtual void OnUpdate(DocumentView* sender, long hint, void* hintObject) = 0;
  // Hands the document what the view holds but has not carried into it yet (a line typed and not
  // yet left), before the document is saved or asked whether to save. False when the user
  // cancelled a question the hand-over raised: the save, close or launch that asked stops.
  virtual bool CommitPendingEdits() { return true; }
  // What the view shows that saving the document would not write (text the document cannot
  // hold), one entry a line, described for the user; empty when a save writes all it shows.
  virtual std::vector<std::string> DescribeUnsavedLines() { return {}; }
  // The document was saved: a view that shows its own copy of the file's text shows what the
  // file now holds.
  virtual void OnDocumentSaved() {}
  CDocument* GetDocument() const { return document_; }

 private:
  friend class CDocument;
  CDocument* document_ = nullptr;
};

class CDocument : public CCmdTarget {
 public:
  CDocument();
  ~CDocument() override;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  // --- Overridables, called by the document manager --------------------------------------------
  // A new, empty document: clears the path and the modified flag. False refuses the document.
  virtual bool OnNewDocument();
  // Reads the file; the base reads nothing and succeeds. False refuses the document.
  virtual bool OnOpenDocument(const std::string& path);
  // Writes the file; the base writes nothing and fails. Clears the modified flag on success only.
  virtual bool OnSaveDocument(const std::string& path);
  // The document is about to be destroyed; its views are gone or going.
  virtual void OnCloseDocument();
  // Whether a save to `path` may go ahead (after any question of its own); the base always
  // agrees.
  virtual bool CanSave(const std::string& /*path*/) { return true; }

  // --- State -----------------------------------------------------------------------------------
  virtual void SetModifiedFlag(bool modified = true);
  bool IsModified() const { return modified_; }
  // Clears the flag without counting a revision (after a successful save nothing changed).
  void ClearModifiedFlag() { modified_ = false; }
  std::uint64_t GetRevision() const { return revision_; }

  const std::string& GetPathName() const { return pathName_; }
  // Sets the path and the title (the path's file name); with addToRecent the path is offered to
  // the recent-file hook.
  void SetPathName(const std::string& path, bool addToRecent = true);
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& title);

  // --- Views -----------------------------------------------------------------------------------
  void AddView(DocumentView* view);
  void RemoveView(DocumentView* view);
  const std::vector<DocumentView*>& GetViews() const { return views_; }
  // Calls OnUpdate of every view but `sender`.
  void UpdateAllViews(DocumentView* sender, long hint = 0, void* hintObject = nullptr);

  // --- Saving ----------------------------------------------------------------------------------
  // Both first let every view hand over its pending edits (DocumentView::CommitPendingEdits), so
  // that what was typed is what is saved, and counts as a change.
  // Before a close: a modified document asks "Save changes to <path or title>?"; Yes saves (false
  // when that fails or is cancelled), No goes on, Cancel gives false. An unmodified one: true.
  // Cancel on a question of a view's hand-over gives false too, with nothing written.
  bool SaveModified();
  // Save: to the path, or through Save As when there is none.
  bool DoFileSave();
  // Save As with `path`; an empty path asks the user, proposing the current path or, for a
  // document never saved, kDefaultFileName in the folder of the last one.
  bool DoSave(const std::string& path);
  // Lets every view hand over what it has not carried into the document yet; false when a view's
  // question was cancelled.
  bool CommitViewEdits();
  // What the views show that a save would not write (DocumentView::DescribeUnsavedLines).
  std::vector<std::string> DescribeUnsavedViewLines();

  // The file name proposed for a document never saved.
  static constexpr const char* kDefaultFileName = "COMMAND.DAT";

  // Installed by the document manager; tests install scripted prompts.
  DocumentPrompts* prompts = nullptr;
  // Told of every path a save or open made current, for the recent-file list.
  std::function<void(const std::string&)> onAddToRecent;
  // Told when the title or modified state changes, so frames can refresh their captions.
  std::function<void()> onStateChanged;
  // Folder proposed for the first Save As of a new document (the last folder used).
  std::string defaultFolder;

 private:
  void NotifyStateChanged();

  std::string pathName_;
  std::string title_;
  bool modified_ = false;
  std::uint64_t revision_ = 0;
  std::vector<DocumentView*> views_;
};

// The file name of a path (after its last '/').
std::string FileNameOfPath(const std::string& path);
// The folder of a path (before its last '/'); empty without one, "/" for a file at the root.
std::string FolderOfPath(const std::string& path);

}  // namespace lumavert::fe
