// The main frame's side of the result views: their status texts and panels, and what the view
// commands hand them from the active document.
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/doc_manager.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/shell/core/main_frame_rules.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/viewers/core/bitmap_view_rules.h"
#include "frontend/viewers/ui/bitmap_view.h"
#include "frontend/viewers/ui/relief_view.h"

namespace lumavert::fe {

namespace {

// The current object's model key before the comma; empty without a current object.
std::string CurrentObjectKey(const CLumavertGUIDoc& document) {
  // Both the object and its model may be null; either case gives an empty key, so a caller that
  // finds a non-empty key can dereference currentObject without testing it again.
  const CMesh* object = document.currentObject;
  return object != nullptr && object->model != nullptr ? object->model->GetKey() : std::string();
}

}  // namespace

// Gives a result view the callbacks through which it reaches this frame, then preloads it from the
// active document where the command id and the object's key allow it. A view of another class
// passes through untouched.
void CMainFrame::ConnectResultView(CView* view, int id) {
  if (auto* relief = dynamic_cast<CReliefView*>(view)) {
    relief->hidePanels = [this] { HideBothPanels(); };
    const CLumavertGUIDoc* document = GetActiveDoc();
    // The callback is set before this exit, so a relief view opened by another command or for
    // another object still gets it.
    if (id != kIdRelief || document == nullptr || CurrentObjectKey(*document) != "DISK") return;
    // The disk's surface file; a FileID outside 0 to 99 names none and is logged.
    const std::string folder =
        document->GetPathName().empty() ? std::string() : document->GetDirectoryOfPath("");
    const auto files = PlotFilesOfObject(*document->currentObject);
    // A document without a path has no folder to search, so nothing is loaded for it.
    if (folder.empty() || !files || files->names.empty()) return;
    OpenReliefFile(FindFileIgnoringCase(folder, files->names.front()));
    return;
  }
  auto* bitmap = dynamic_cast<CBitmapView*>(view);
  if (bitmap == nullptr) return;
  bitmap->hidePanels = [this] { HideBothPanels(); };
  bitmap->setStatusText = [this](const std::string& text, int pane) { SetStatusText(text, pane); };
  bitmap->openReliefFile = [this](const std::string& path) { OpenReliefFile(path); };
  bitmap->openReliefTable = [this](const CDoubleTable& table) { OpenReliefView(table); };
  const CLumavertGUIDoc* document = GetActiveDoc();
  // As with the relief view, the callbacks stay connected even when there is nothing to preload.
  if (id != kIdBitmap || document == nullptr) return;
  const std::string key = CurrentObjectKey(*document);
  // A matching key proves that currentObject is set, which makes the dereference here valid.
  if (key == "PLOT" || key == "DISK") bitmap->LoadObjectPlots(document->currentObject->objectName);
}

// Returns null when the command or its template is not found, when no document is active, or when
// the opened view is not a relief view; both callers test for that. The panels are hidden only
// after the first checks pass.
CReliefView* CMainFrame::OpenReliefWindow() {
  const ViewCommand* command = FindViewCommand(kIdRelief);
  CDocTemplate* kind = command != nullptr ? GetDocManager().GetTemplate(command->kind) : nullptr;
  if (kind == nullptr || GetActiveDoc() == nullptr) return nullptr;
  HideBothPanels();
  auto* relief = dynamic_cast<CReliefView*>(OpenView(*kind, true));
  if (relief != nullptr) relief->hidePanels = [this] { HideBothPanels(); };
  return relief;
}

void CMainFrame::OpenReliefFile(const std::string& path) {
  CReliefView* relief = OpenReliefWindow();
  // A return of 0 from the load is the condition for building the mesh; no table is passed, unlike
  // in OpenReliefView.
  if (relief != nullptr && relief->LoadMatrixFile(path) == 0) relief->BuildReliefMesh(nullptr, 0);
}

void CMainFrame::OpenReliefView(const CDoubleTable& table) {
  if (CReliefView* relief = OpenReliefWindow()) relief->BuildReliefMesh(&table, 0);
}

}  // namespace lumavert::fe
