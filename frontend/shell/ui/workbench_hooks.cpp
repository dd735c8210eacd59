/*
 * Fills the hook members of the two workbench views with lambdas that reach the main window and
 * run the shell's dialogs. Each lambda keeps its own copy of `frame` and calls it anew at every
 * use, so a view holds no window pointer that could go stale. Hooks that act on the window do
 * nothing without one, while dialog hooks pass the null on as their parent. A view gets its answer
 * as the hook's return value, where an empty string, nullopt or false stands for no choice.
 */
#include "frontend/shell/ui/workbench_hooks.h"

#include "frontend/base/core/settings_dialog_fields.h"
#include "frontend/document/ui/choose_object_dlg.h"
#include "frontend/document/ui/dollar_commands_dlg.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/script_view.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "frontend/workbench/ui/view3d.h"

namespace lumavert::fe {
namespace {

// Hides the command panel and the surface panel, as every view does around printing.
std::function<void()> HideBothPanels(const std::function<CMainFrame*()>& frame) {
  // Captured by copy: the returned function outlives this call, and with it the reference
  // parameter.
  return [frame] {
    if (CMainFrame* main = frame()) {
      main->ShowCommandPanel(false);
      main->ShowSurfacePanel(false);
    }
  };
}

// The choose-model dialog over `models`: the chosen name after OK, else empty.
std::string ChooseModelName(std::vector<CModel3D>& models, QWidget* parent) {
  CChooseModelDlg dialog(models, parent);
  // The caller can't tell a cancelled dialog from an accepted one with an empty name.
  if (dialog.exec() != QDialog::Accepted) return std::string();
  return dialog.GetChosenName();
}

}  // namespace

void ConnectWorkbench(CView3D& view, std::function<CMainFrame*()> frame) {
  view.statusText = [frame](const std::string& text, int pane) {
    if (CMainFrame* main = frame()) main->SetStatusText(text, pane);
  };
  view.hooks.chooseModel = [frame](std::vector<CModel3D>& models) {
    return ChooseModelName(models, frame());
  };
  // The dialog has no parent window, as the command has always opened it.
  view.hooks.dollarCommands = [](CLumavertGUIDoc& document) {
    RunDollarCommands(document, nullptr);
  };
  view.hooks.showObjectBlock = [frame](const std::string& key, int occurrence) {
    CMainFrame* main = frame();
    if (main == nullptr) return;
    // The cast gives null both for no view and for a view of another class, and the selection is
    // then skipped.
    if (auto* script = dynamic_cast<CScriptView*>(main->OpenScriptView())) {
      script->SelectObjectBlock(key, occurrence);
    }
  };
  view.hooks.hideSurfacePanel = [frame] {
    if (CMainFrame* main = frame()) main->ShowSurfacePanel(false);
  };
  view.hooks.hideBothPanels = HideBothPanels(frame);
}

void ConnectGeoSysView(CGeoSysView& view, std::function<CMainFrame*()> frame) {
  view.hooks.statusText = [frame](const std::string& text, int pane) {
    if (CMainFrame* main = frame()) main->SetStatusText(text, pane);
  };
  view.hooks.hideCommandPanel = [frame] {
    if (CMainFrame* main = frame()) main->ShowCommandPanel(false);
  };
  view.hooks.editSettings = [frame](GeoSysSettingsFields& fields) {
    CMainFrame* main = frame();
    // Without a main window the answer is false and `fields` stays as it was.
    return main != nullptr && main->EditViewGeoSysSettings(fields);
  };
  view.hooks.hideBothPanels = HideBothPanels(frame);
  view.hooks.mainFrame = [frame]() -> CMDIFrameWnd* { return frame(); };
  view.hooks.refreshSurfacePanel = [frame](const std::vector<SurfacePanelButton>& buttons) {
    if (CMainFrame* main = frame()) main->FillSurfacePanel(buttons);
  };
  view.hooks.chooseModel = [frame](std::vector<CModel3D>& models) {
    return ChooseModelName(models, frame());
  };
  // The return type has to be spelled out, because nullopt and the name would otherwise deduce two
  // different types.
  view.hooks.chooseObject = [frame](CObjectList& objects,
                                    const std::string& title) -> std::optional<std::string> {
    ChooseObjectState state;
    state.title = title;
    // The axes stay the first object of the system.
    state.fixedCount = 1;
    CChooseObjectDlg dialog(objects, state, frame());
    // Unlike ChooseModelName, cancelling gives nullopt here, which stays distinct from an accepted
    // empty name.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return state.chosenName;
  };
  view.hooks.editParameters = [frame](CModel3D& model, const std::string& objectName,
                                      const std::string&, double wavelengthMm) {
    return RunParameterEditor(model, objectName, wavelengthMm, frame());
  };
}

}  // namespace lumavert::fe
