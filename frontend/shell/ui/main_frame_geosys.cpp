// The main frame's side of the geometric-optical system view: what the GeoSys command hands a new
// view, and the surface panel's first showing.
#include <QLayout>
#include <vector>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/ui/view.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/shell/core/main_frame_rules.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/workbench/core/geosys_view_hooks.h"
#include "frontend/workbench/ui/geosys_view.h"

namespace lumavert::fe {

namespace {

// Whether `object` holds a system: its model's key is GEOP and its subkey NSYS, exactly.
bool IsSystemObject(const CMesh* object) {
  return object != nullptr && object->model != nullptr && object->model->GetKey() == "GEOP" &&
         object->model->GetSubKey() == "NSYS";
}

}  // namespace

CView* CMainFrame::OpenGeoSysView(CDocTemplate& kind) {
  CLumavertGUIDoc* document = GetActiveDoc();
  if (document == nullptr) return nullptr;
  const std::vector<CView*> views = ViewsOfKind(kind, *document);
  std::vector<const void*> shown;
  for (CView* each : views) {
    const auto* geoSys = dynamic_cast<const GeoSysViewHooks*>(each);
    shown.push_back(geoSys != nullptr ? geoSys->GetGeoSysObject() : nullptr);
  }
  const CMesh* current =
      IsSystemObject(document->currentObject) ? document->currentObject : nullptr;
  const int chosen = ChooseSystemView(shown, current);
  if (chosen < 0) return OpenView(kind, false, document);
  ActivateView(*views[static_cast<std::size_t>(chosen)]);
  return views[static_cast<std::size_t>(chosen)];
}

void CMainFrame::ConnectGeoSysView(CView* view) {
  auto* geoSys = dynamic_cast<GeoSysViewHooks*>(view);
  CLumavertGUIDoc* document = GetActiveDoc();
  // An existing view keeps its settings and its system.
  if (geoSys == nullptr || document == nullptr || newViewFlag != 1) return;
  geoSys->ApplySettings(GeoSysFieldsOf(settings_));
  if (IsSystemObject(document->currentObject)) geoSys->SetGeoSysObject(document->currentObject);
  geoSys->Reposition();
}

void CMainFrame::FillSurfacePanel(const std::vector<SurfacePanelButton>& buttons) {
  // The surfaces' pictures alone are hard to tell apart at this size: each button names its model
  // under the picture, and all take the size of the largest.
  QSize size(0, 0);
  for (std::size_t i = 0; i < surfaceButtons_.size(); ++i) {
    QToolButton* button = surfaceButtons_[i];
    button->setVisible(i < buttons.size());
    if (i >= buttons.size()) continue;
    button->setIcon(QIcon(buttons[i].icon));
    button->setText(buttons[i].text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setToolTip(buttons[i].toolTip);
    button->setCheckable(true);
    button->setMinimumSize(0, 0);
    button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    size = size.expandedTo(button->sizeHint());
    // After the button's command, which may have chosen another surface model.
    connect(button, &QToolButton::clicked, this, &CMainFrame::UpdateSurfacePanelChecks,
            Qt::UniqueConnection);
  }
  for (std::size_t i = 0; i < surfaceButtons_.size() && i < buttons.size(); ++i) {
    surfaceButtons_[i]->setFixedSize(size);
  }
  UpdateSurfacePanelChecks();
  // The buttons have grown to carry their names: the panel is laid out again around them.
  ArrangePanel(surfaceButtons_, kSurfacePanelRows);
  if (QLayout* layout = surfacePanel_->widget()->layout()) layout->activate();
  surfacePanel_->widget()->adjustSize();
  surfacePanel_->adjustSize();
}

void CMainFrame::UpdateSurfacePanelChecks() {
  for (std::size_t i = 0; i < surfaceButtons_.size(); ++i) {
    surfaceButtons_[i]->setChecked(
        QueryCommand(kIdFirstSurfaceButton + static_cast<int>(i)).checked);
  }
}

void CMainFrame::OnSurfacePanel() {
  if (surfacePanel_->isVisible()) {
    ShowSurfacePanel(false);
    return;
  }
  if (GetActiveViewKind() != kKindGeoSys) return;
  auto* geoSys = dynamic_cast<GeoSysViewHooks*>(GetActiveView());
  if (!surfacePanelBuilt_ && geoSys != nullptr) {
    ShowSurfacePanel(true);
    geoSys->RefreshSurfacePanel();
    surfacePanelBuilt_ = true;
  }
  ShowSurfacePanel(true);
}

}  // namespace lumavert::fe
