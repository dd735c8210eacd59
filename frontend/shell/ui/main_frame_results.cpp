// The main frame's side of the result views: their status texts and panels, and what the view
// commands hand them from the active document.
#include "frontend/geometry/core/mesh.h"
#include "frontend/models/core/model3d.h"
#include "frontend/shell/core/document/lumavert_gui_doc.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/viewers/ui/bitmap_view.h"

namespace lumavert::fe {

namespace {

constexpr int kIdBitmap = 32851;

// The current object's model key before the comma; empty without a current object.
std::string CurrentObjectKey(const CLumavertGUIDoc& document) {
  const CMesh* object = document.currentObject;
  return object != nullptr && object->model != nullptr ? object->model->GetKey() : std::string();
}

}  // namespace

void CMainFrame::ConnectResultView(CView* view, int id) {
  auto* bitmap = dynamic_cast<CBitmapView*>(view);
  if (bitmap == nullptr) return;
  bitmap->hidePanels = [this] { HideBothPanels(); };
  bitmap->setStatusText = [this](const std::string& text, int pane) { SetStatusText(text, pane); };
  const CLumavertGUIDoc* document = GetActiveDoc();
  if (id != kIdBitmap || document == nullptr) return;
  const std::string key = CurrentObjectKey(*document);
  if (key == "PLOT" || key == "DISK") bitmap->LoadObjectPlots(document->currentObject->objectName);
}

}  // namespace lumavert::fe
