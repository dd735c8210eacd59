/*
 * Keeps the script text and the document's objects in step, in both directions. Rebuild writes the
 * text from the objects, while the sync carries edits of the text to the objects and reports
 * through ObjectsChanged. Bind has to come first, since the other methods do next to nothing
 * without a document. revision_ holds the document revision the text was last matched with, and
 * Activate rebuilds only when the document has moved on from it.
 */
#include "frontend/shell/core/script/script_view_model.h"

#include <algorithm>
#include <vector>

#include "frontend/geometry/core/mesh.h"
#include "frontend/geometry/core/object_list.h"
#include "frontend/models/core/model3d.h"
#include "frontend/models/core/model_library.h"
#include "frontend/shell/core/document/lumavert_gui_doc.h"
#include "frontend/shell/core/key_registry.h"

namespace lumavert::fe {

ScriptViewModel::ScriptViewModel(ScriptEditorHost* host) : editor_(text_, &sync_, host) {
  // The callback keeps this, and the editor keeps the address of sync_, so the object must stay
  // where it was constructed.
  sync_.onObjectsChanged = [this] { ObjectsChanged(); };
}

void ScriptViewModel::Bind(CLumavertGUIDoc& document, DocumentView* view) {
  document_ = &document;
  view_ = view;
  keys_ = &document.GetCommandFile().keys;
  // The sync and keys_ point into the document's own data, so the document must outlive the
  // binding.
  sync_.Bind(&document, keys_);
  Rebuild(kLambda);
  RecordRevision();
  document.GetLibrary().InitKeyMap();
}

void ScriptViewModel::Rebuild(const std::string& unit) {
  if (document_ == nullptr) return;
  document_->GetCommandFile().BuildLines(document_->GetObjects(), unit, &text_);
}

void ScriptViewModel::RecordRevision() {
  if (document_ != nullptr) revision_ = document_->GetRevision();
}

void ScriptViewModel::ObjectsChanged() {
  if (document_ == nullptr) return;
  document_->SetModifiedFlag(true);
  // Taken before the other views are told, so a revision they raise in response still makes
  // Activate rebuild.
  RecordRevision();
  document_->UpdateAllViews(view_);
}

bool ScriptViewModel::Activate() {
  if (document_ == nullptr || document_->GetRevision() == revision_) return false;
  RecordRevision();
  Rebuild(kLambda);
  const TextPos caret = editor_.GetCaret();
  const int lastLine = text_.GetSize() - 1;
  if (caret.line > lastLine) editor_.MoveCaret({lastLine, caret.column}, true);
  return true;
}

void ScriptViewModel::Deactivate() {
  if (document_ == nullptr) return;
  const TextPos caret = editor_.GetCaret();
  if (caret.line >= 0 && caret.column >= 0) {
    // The line under the caret has not been carried over yet.
    sync_.SetTrackedPosition(caret);
    sync_.Force();
    editor_.MoveCaret(caret, false);
  }
  if (text_.edited != 0 || text_.rewritten != 0) document_->SetModifiedFlag(true);
  RecordRevision();
}

bool ScriptViewModel::InsertModelBlock(int modelIndex) {
  if (document_ == nullptr || keys_ == nullptr) return false;
  const TextPos caret = editor_.GetCaret();
  int objectNumber = 0;
  // The number obtained for the caret's place in the text serves below as an index into the object
  // list, so key blocks and objects must be in the same order.
  keys_->CountKeyLinesBefore(text_, caret.line, &objectNumber);
  int blockStart = 0;
  int keyLine = 0;
  int blockEnd = 0;
  const std::string key = keys_->GetLastKey(text_, caret, blockStart, keyLine, blockEnd);
  if (key == "QUIT") return false;
  CModel3D* model = document_->GetModelAt(modelIndex);
  if (model == nullptr) return false;
  model->wavelength = document_->wavelengthMm;
  std::vector<std::string> lines;
  // The text block is written from the model itself and inserted by hand, which spares a full
  // rebuild of the script.
  model->WriteGroups(kLambda, lines, 0, "", model->GetName());
  CObjectList& objects = document_->GetObjects();
  int placement = 0;
  // With the caret at an existing object, that object becomes current and placement stays 0. Past
  // the last object only the key YYYY is accepted, with placement 1.
  if (objectNumber >= 0 && objectNumber < objects.GetCount()) {
    document_->currentObject = objects.GetAt(objectNumber);
  } else {
    document_->currentObject = nullptr;
    if (key != "YYYY") return false;
    placement = 1;
  }
  std::vector<std::string>& all = text_.Lines();
  const int at = std::clamp(blockEnd, 0, text_.GetSize());
  all.insert(all.begin() + at, lines.begin(), lines.end());
  document_->BuildObjectFromModelIndex(modelIndex, placement);
  // The inserted block is what the new object writes: nothing to rebuild.
  RecordRevision();
  return true;
}

std::string ScriptViewModel::CurrentObjectName() const {
  // The pointer is only compared until the list is known to hold it; an index equal to the count
  // means it was not found.
  const CMesh* object = sync_.GetCurrentObject();
  // The object may have been removed by another view since the last run.
  if (object == nullptr || document_ == nullptr ||
      document_->GetObjects().IndexOf(object) == document_->GetObjects().GetCount()) {
    return " ";
  }
  return object->objectName;
}

}  // namespace lumavert::fe
