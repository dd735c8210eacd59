// ScriptViewModel: everything of the script view that needs no display. It owns the view's
// working copy of the script (built from the document's objects, lengths in wavelengths), the
// synchronisation and the editor over it, decides when the text is rebuilt, and inserts the block
// of a model button's model at the caret.
//
// Refresh: the text is rebuilt when the document's revision differs from the one recorded at the
// last rebuild or deactivation. Changes the synchronisation makes to the objects are recorded as
// they happen, so they do not rebuild the text they came from; on deactivation the caret's line
// is synchronised before the revision is recorded, so no edit waits unseen in the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/dollar_command.h"
#include "frontend/base/core/script_text.h"
#include "frontend/document/core/script_editor.h"
#include "frontend/document/core/script_sync.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {

class CKeyRegistry;
class CLumavertGUIDoc;
class DocumentView;

class ScriptViewModel {
 public:
  static constexpr const char* kLambda = "lambda";
  static constexpr const char* kLocal = "local";

  explicit ScriptViewModel(ScriptEditorHost* host = nullptr);
  ScriptViewModel(const ScriptViewModel&) = delete;
  ScriptViewModel& operator=(const ScriptViewModel&) = delete;

  // The initial update's work on the document: binds the synchronisation, builds the text in
  // wavelengths, readies the library's key map and takes the registry. `view` (not owned) is left
  // out when the document's other views are told of changes.
  void Bind(CLumavertGUIDoc& document, DocumentView* view);
  // Empties the text and builds it again from the objects, lengths in `unit` ("lambda" or
  // "local"), and records the document's revision.
  void Rebuild(const std::string& unit);
  // The view became active: rebuilds the text when the document changed since, pulling the caret
  // back onto the text when it got shorter. True when the text was rebuilt.
  bool Activate();
  // Another view changed the document (the system view wrote its surfaces back): a line typed
  // here and not left yet is carried over first, then the text is rebuilt as on activation, so
  // that it shows what the objects hold and no later edit carries an older block back. True
  // when the text was rebuilt; nothing when the document did not change since the text was made.
  bool DocumentChanged();
  // The view lost the activation: synchronises the caret's line, marks the document modified when
  // its text was edited or rewritten, and records the revision.
  void Deactivate();
  // The lines of the text that a save would not write as typed: each key line whose key names
  // no model, as "line <n>: <key>" (n from 1; "no key" for a blanked one), and each value line
  // kept as typed, as "line <n>: <line> (<why>)", in text order.
  std::vector<std::string> DescribeUnsavedLines();
  // The value lines kept as typed (CScriptSync::KeptValueLines) and the key lines of the blocks
  // beyond the list's limit, which stay as typed too, in text order.
  std::vector<KeptValueLine> KeptValueLines() const;
  // After a save: the text becomes what the file holds (the objects' blocks, lengths in
  // wavelengths). When only the header's date differs, the header alone is renewed, so that the
  // caret, the selection and Undo stay.
  void AfterSave();
  // What a printout in `unit` shows, with the caret's line carried over first: in "lambda" the
  // text as the view shows it, in "local" the objects' blocks, each in its own units. The view's
  // text is left as it is.
  CScriptText PrintText(const std::string& unit);
  // A model button: the block of library model `modelIndex` goes in after the block that holds
  // the caret (before the first object block when the caret is in the header) and the object is
  // built in the matching place. Nothing in the trailer or without the model. True when inserted.
  bool InsertModelBlock(int modelIndex);
  // The name of the object whose block was last synchronised, a blank when there is none.
  std::string CurrentObjectName() const;
  // Edit > Undo: takes the text, the caret and selection, the document's objects, global $-lines
  // and header remarks back to where the last edit (ScriptEditor::beforeEdit) began, also when
  // that edit removed or inserted objects. One step; false when there is none.
  // None once the document was changed elsewhere (its revision is not the one recorded).
  bool Undo();
  bool CanUndo() const;

  CScriptText& Text() { return text_; }
  ScriptEditor& Editor() { return editor_; }
  CScriptSync& Sync() { return sync_; }
  CKeyRegistry* Keys() const { return keys_; }
  std::uint64_t RecordedRevision() const { return revision_; }

  // "local" (each object's own units) or "lambda": the units of a printout.
  std::string printUnits = kLocal;

 private:
  void RecordRevision();
  // Rebuilds the text from the objects, the caret kept where the text still reaches; the text
  // agrees with the objects then, so moving the caret carries nothing over.
  void RebuildFromDocument();
  void ObjectsChanged();
  // Carries the line under the caret over to the objects, as leaving it would.
  void SyncCaretLine();
  // Carries every edit of the text over, wherever the caret stands (CScriptSync::RunWholeText).
  void CarryOverEdits();
  // The state an edit starts from.
  struct UndoStep {
    std::vector<std::string> lines;
    TextPos caret;
    TextPos selectionStart;
    TextPos selectionEnd;
    // Each object with the copy of it to restore; the pointer finds it again if it still exists.
    std::vector<std::pair<const CMesh*, CMesh>> objects;
    DollarCommandArray globalDollarLines;
    std::vector<std::string> headerRemarks;
    std::vector<std::string> headerLines;
    std::vector<std::string> headerTail;
    std::vector<PlacedBlockLine> trailerLines;
    std::vector<std::string> linesAfterQuit;
    std::string typedQuitLine;
    const CMesh* currentObject = nullptr;
  };
  void KeepUndoStep();
  void RestoreObjects(const std::vector<std::pair<const CMesh*, CMesh>>& objects);

  CScriptText text_;
  CScriptSync sync_;
  ScriptEditor editor_;
  CLumavertGUIDoc* document_ = nullptr;
  DocumentView* view_ = nullptr;
  CKeyRegistry* keys_ = nullptr;
  std::uint64_t revision_ = 0;
  std::optional<UndoStep> undo_;
};

}  // namespace lumavert::fe
