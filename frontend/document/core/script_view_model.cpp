#include "frontend/document/core/script_view_model.h"

#include <algorithm>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/document/core/command_file_model.h"
#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {

ScriptViewModel::ScriptViewModel(ScriptEditorHost* host) : editor_(text_, &sync_, host) {
  sync_.onObjectsChanged = [this] { ObjectsChanged(); };
  editor_.beforeEdit = [this] { KeepUndoStep(); };
}

void ScriptViewModel::Bind(CLumavertGUIDoc& document, DocumentView* view) {
  document_ = &document;
  view_ = view;
  keys_ = &document.GetCommandFile().keys;
  sync_.Bind(&document, keys_);
  Rebuild(kLambda);
  RecordRevision();
  document.GetLibrary().InitKeyMap();
}

void ScriptViewModel::Rebuild(const std::string& unit) {
  if (document_ == nullptr) return;
  // An edit of the text that is replaced can no longer be taken back, and its lines kept as
  // typed are gone with it.
  undo_.reset();
  sync_.ForgetKeptValueLines();
  document_->GetCommandFile().BuildLines(document_->GetObjects(), unit, &text_);
}

void ScriptViewModel::RecordRevision() {
  if (document_ != nullptr) revision_ = document_->GetRevision();
}

void ScriptViewModel::ObjectsChanged() {
  if (document_ == nullptr) return;
  document_->SetModifiedFlag(true);
  RecordRevision();
  document_->UpdateAllViews(view_);
}

bool ScriptViewModel::Activate() {
  if (document_ == nullptr || document_->GetRevision() == revision_) return false;
  RebuildFromDocument();
  return true;
}

bool ScriptViewModel::DocumentChanged() {
  if (document_ == nullptr || document_->GetRevision() == revision_) return false;
  // Only the caret's line: the other blocks may show what the other view has just changed.
  SyncCaretLine();
  // The header's remarks and the trailer's lines are the text's alone: lines edited there (or
  // moved there by a cut or a paste) are taken before the text is built anew.
  sync_.RunHeaderAndTrailer(text_);
  if (text_.edited != 0 || text_.rewritten != 0) document_->SetModifiedFlag(true);
  RebuildFromDocument();
  return true;
}

void ScriptViewModel::RebuildFromDocument() {
  // Lines kept as typed stay on the screen: the objects did not take them.
  const std::vector<CScriptSync::KeptLine> kept = sync_.TakeKeptValueLines();
  RecordRevision();
  Rebuild(kLambda);
  sync_.RestoreKeptValueLines(text_, kept);
  text_.edited = 0;
  text_.rewritten = 0;
  const TextPos caret = editor_.GetCaret();
  const int lastLine = text_.GetSize() - 1;
  sync_.SetTrackedPosition({std::min(caret.line, lastLine), caret.column});
  if (caret.line > lastLine) editor_.MoveCaret({lastLine, caret.column}, true);
}

void ScriptViewModel::SyncCaretLine() {
  const TextPos caret = editor_.GetCaret();
  if (caret.line < 0 || caret.column < 0) return;
  sync_.SetTrackedPosition(caret);
  sync_.Force();
  editor_.MoveCaret(caret, false);
}

void ScriptViewModel::CarryOverEdits() {
  // The line under the caret first, as leaving it would, then whatever that left: a cut or a
  // delete whose caret has not left its line, lines pasted into a block.
  SyncCaretLine();
  const TextPos caret = editor_.GetCaret();
  if (caret.line < 0 || caret.column < 0) return;
  // A text older than the objects (a change not yet shown) would carry old blocks back.
  if (document_ == nullptr || document_->GetRevision() != revision_) return;
  const int size = text_.GetSize();
  sync_.RunWholeText(text_);
  // The caret stays where the edit put it; nothing more is carried over when it moves off.
  if (text_.GetSize() != size) editor_.CloseEdit();
  const TextPos kept{std::clamp(caret.line, 0, std::max(text_.GetSize() - 1, 0)), caret.column};
  sync_.SetTrackedPosition(kept);
  editor_.MoveCaret(kept, false);
}

void ScriptViewModel::Deactivate() {
  if (document_ == nullptr) return;
  // What the text shows and the objects do not hold yet is carried over.
  CarryOverEdits();
  if (text_.edited != 0 || text_.rewritten != 0) document_->SetModifiedFlag(true);
  // What was changed is now the document's: a later save clears it, and a deactivation without
  // new changes must not mark the saved document modified again.
  text_.edited = 0;
  text_.rewritten = 0;
  RecordRevision();
}

std::vector<KeptValueLine> ScriptViewModel::KeptValueLines() const {
  std::vector<KeptValueLine> kept = sync_.KeptValueLines(text_);
  const std::vector<int> beyond = sync_.KeyLinesBeyondTheLimit(text_);
  if (beyond.empty()) return kept;
  for (const int line : beyond) {
    kept.push_back({line, FormatC("the front end holds at most %d objects",
                                  document_->GetObjects().maxObjects)});
  }
  std::sort(kept.begin(), kept.end(),
            [](const KeptValueLine& a, const KeptValueLine& b) { return a.line < b.line; });
  return kept;
}

std::vector<std::string> ScriptViewModel::DescribeUnsavedLines() {
  std::vector<std::pair<int, std::string>> described;
  if (keys_ == nullptr) return {};
  for (const UnknownKeyLine& unknown : FindUnknownKeyLines(text_, *keys_)) {
    described.emplace_back(unknown.line,
                           unknown.word == kBlankKeyWord ? std::string("no key") : unknown.word);
  }
  // A key line whose ':' was deleted: nobody reads it, and the engine, finding no key line
  // there, stops at the block's next value line.
  for (int i = 0; i < text_.GetSize(); ++i) {
    const std::string& line = text_.GetLine(i);
    if (!IsUnreadLine(line) || line.find(kUnitsField) == std::string::npos) continue;
    described.emplace_back(i, ValueLineText(line.substr(0, line.find(kUnitsField))) +
                                  " (a key line without its ':' in column 25: the engine reads "
                                  "no block there)");
  }
  // Text typed over the QUIT line's heading left its ':' in column 25: the engine ends the
  // session there, whatever blocks follow.
  for (int i = 0; i < text_.GetSize(); ++i) {
    if (!IsDisplacedQuitLineTheEngineReads(text_, i)) continue;
    described.emplace_back(i, ValueLineText(text_.GetLine(i)) +
                                  " (the QUIT line's heading typed over: the engine ends the "
                                  "session there)");
  }
  for (const KeptValueLine& kept : sync_.KeptValueLines(text_)) {
    described.emplace_back(kept.line,
                           ValueLineText(text_.GetLine(kept.line)) + " (" + kept.why + ")");
  }
  std::sort(described.begin(), described.end());
  std::vector<std::string> lines;
  for (const auto& [line, text] : described) {
    lines.push_back("line " + std::to_string(line + 1) + ": " + text);
  }
  // The blocks beyond the list's limit, named once.
  const std::string beyond = sync_.DescribeBlocksBeyondTheLimit(text_);
  if (!beyond.empty()) lines.push_back(beyond);
  return lines;
}

void ScriptViewModel::AfterSave() {
  if (document_ == nullptr) return;
  CScriptText saved;
  document_->GetCommandFile().BuildLines(document_->GetObjects(), kLambda, &saved);
  const auto firstBlock = [this](const CScriptText& text) {
    for (int i = 0; i < text.GetSize(); ++i) {
      if (!BlockWordOf(text, i).empty()) return text.FindBlockStart(i);
    }
    return text.GetSize();
  };
  const int oldHeader = firstBlock(text_);
  const int newHeader = firstBlock(saved);
  std::vector<std::string>& lines = text_.Lines();
  const bool bodySame = std::equal(lines.begin() + oldHeader, lines.end(),
                                   saved.Lines().begin() + newHeader, saved.Lines().end());
  if (bodySame) {
    lines.erase(lines.begin(), lines.begin() + oldHeader);
    lines.insert(lines.begin(), saved.Lines().begin(), saved.Lines().begin() + newHeader);
    return;
  }
  Rebuild(kLambda);
  RecordRevision();
  const TextPos caret = editor_.GetCaret();
  const int lastLine = text_.GetSize() - 1;
  // The rebuilt text agrees with the objects: moving the caret must not carry anything back.
  text_.edited = 0;
  text_.rewritten = 0;
  sync_.SetTrackedPosition({std::min(caret.line, lastLine), caret.column});
  if (caret.line > lastLine) editor_.MoveCaret({lastLine, caret.column}, true);
}

CScriptText ScriptViewModel::PrintText(const std::string& unit) {
  CScriptText printed;
  if (document_ == nullptr) return printed;
  SyncCaretLine();
  if (unit == kLambda) {
    printed.Lines() = text_.Lines();
  } else {
    document_->GetCommandFile().BuildLines(document_->GetObjects(), unit, &printed);
  }
  return printed;
}

bool ScriptViewModel::InsertModelBlock(int modelIndex) {
  if (document_ == nullptr || keys_ == nullptr) return false;
  const TextPos caret = editor_.GetCaret();
  int objectNumber = 0;
  const int lastKeyIndex = keys_->CountKeyLinesBefore(text_, caret.line, &objectNumber);
  int blockStart = 0;
  int keyLine = 0;
  int blockEnd = 0;
  const int trailer = TypedOverTrailerStart(text_, *keys_, FindUnknownKeyLines(text_, *keys_));
  std::string key = keys_->GetLastKey(text_, caret, blockStart, keyLine, blockEnd, trailer < 0);
  if (key == "QUIT") return false;
  if (trailer >= 0) {
    // The QUIT line was typed over: nothing goes into the trailer, and the last key's block
    // ends where the trailer starts.
    if (caret.line >= trailer) return false;
    if (!key.empty() && key[0] == '!') {
      key.erase(0, 1);
      blockEnd = trailer;
      objectNumber = lastKeyIndex;
    }
  }
  CModel3D* model = document_->GetModelAt(modelIndex);
  if (model == nullptr) return false;
  CObjectList& objects = document_->GetObjects();
  if (objects.GetCount() >= objects.maxObjects) {
    // No object is left for the block: nothing goes in, as on the workbench.
    ShowMessageBox(objects.LimitMessage());
    return false;
  }
  model->wavelength = document_->wavelengthMm;
  std::vector<std::string> lines;
  model->WriteGroups(kLambda, lines, 0, "", model->GetName());
  int placement = 0;
  if (objectNumber >= 0 && objectNumber < objects.GetCount()) {
    document_->currentObject = objects.GetAt(objectNumber);
  } else {
    document_->currentObject = nullptr;
    if (key != "YYYY") return false;
    placement = 1;
  }
  KeepUndoStep();
  editor_.CloseEdit();
  std::vector<std::string>& all = text_.Lines();
  const int at = std::clamp(blockEnd, 0, text_.GetSize());
  all.insert(all.begin() + at, lines.begin(), lines.end());
  document_->BuildObjectFromModelIndex(modelIndex, placement);
  // The inserted block is what the new object writes: nothing to rebuild.
  RecordRevision();
  return true;
}

std::string ScriptViewModel::CurrentObjectName() const {
  const CMesh* object = sync_.GetCurrentObject();
  // The object may have been removed by another view since the last run.
  if (object == nullptr || document_ == nullptr ||
      document_->GetObjects().IndexOf(object) == document_->GetObjects().GetCount()) {
    return " ";
  }
  return object->objectName;
}

// ---- undo ----

void ScriptViewModel::KeepUndoStep() {
  if (document_ == nullptr) return;
  UndoStep step;
  step.lines = text_.Lines();
  step.caret = editor_.GetCaret();
  step.selectionStart = text_.GetSelectionStart();
  step.selectionEnd = text_.GetSelectionEnd();
  CObjectList& objects = document_->GetObjects();
  step.objects.reserve(static_cast<size_t>(objects.GetCount()));
  for (int i = 0; i < objects.GetCount(); ++i) {
    step.objects.emplace_back(objects.GetAt(i), *objects.GetAt(i));
  }
  step.globalDollarLines = objects.globalDollarLines;
  step.headerRemarks = document_->GetCommandFile().headerRemarks;
  step.headerLines = document_->GetCommandFile().headerLines;
  step.headerTail = document_->GetCommandFile().headerTail;
  step.trailerLines = document_->GetCommandFile().trailerLines;
  step.linesAfterQuit = document_->GetCommandFile().linesAfterQuit;
  step.typedQuitLine = document_->GetCommandFile().typedQuitLine;
  step.currentObject = document_->currentObject;
  undo_ = std::move(step);
}

void ScriptViewModel::RestoreObjects(const std::vector<std::pair<const CMesh*, CMesh>>& objects) {
  CObjectList& list = document_->GetObjects();
  // Each kept object that still exists is restored in place, so pointers to it stay valid. The
  // matches are taken before any object is made, as a new one may reuse a freed address.
  std::vector<CMesh*> match;
  match.reserve(objects.size());
  for (const auto& [original, copy] : objects) {
    const int at = list.IndexOf(original);
    match.push_back(at < list.GetCount() ? list.GetAt(at) : nullptr);
  }
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    if (std::find(match.begin(), match.end(), list.GetAt(i)) == match.end()) list.RemoveAt(i);
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    const int index = static_cast<int>(i);
    CMesh* object = match[i];
    if (object == nullptr) {
      object = list.InsertAt(index);
    } else {
      list.SwapAt(index, list.IndexOf(object));
    }
    if (object != nullptr) *object = objects[i].second;
  }
  list.sorted = false;
}

bool ScriptViewModel::CanUndo() const {
  return undo_.has_value() && document_ != nullptr && document_->GetRevision() == revision_;
}

bool ScriptViewModel::Undo() {
  if (!CanUndo()) return false;
  const UndoStep step = std::move(*undo_);
  undo_.reset();
  RestoreObjects(step.objects);
  CObjectList& objects = document_->GetObjects();
  objects.globalDollarLines = step.globalDollarLines;
  document_->GetCommandFile().headerRemarks = step.headerRemarks;
  document_->GetCommandFile().headerLines = step.headerLines;
  document_->GetCommandFile().headerTail = step.headerTail;
  document_->GetCommandFile().trailerLines = step.trailerLines;
  document_->GetCommandFile().linesAfterQuit = step.linesAfterQuit;
  document_->GetCommandFile().typedQuitLine = step.typedQuitLine;
  const int current = objects.IndexOf(step.currentObject);
  document_->currentObject = current < objects.GetCount() ? objects.GetAt(current) : nullptr;
  text_.Lines() = step.lines;
  text_.SetSelection(step.selectionStart.line, step.selectionStart.column, step.selectionEnd.line,
                     step.selectionEnd.column);
  // The caret goes back without carrying the restored text anywhere: it agrees with the objects.
  sync_.SetTrackedPosition(step.caret);
  editor_.MoveCaret(step.caret, true);
  editor_.CloseEdit();
  text_.rewritten = 1;
  ObjectsChanged();
  return true;
}

}  // namespace lumavert::fe
