// CMainFrame: the front end's main window on the framework's MDI frame. It adds the main toolbar
// and the edit bar, two fixed-width status panes beside the message pane (pane 2 shows "ERRORS!"
// while the active document has logged errors), the floating command panel with one button per
// model of the active document's library, the surface panel of the system editor, the view
// commands of the View menu, the wavelength command and the help commands.
#pragma once

#include <QDockWidget>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "frontend/framework/ui/mdi_frame.h"
#include "frontend/shell/core/main_frame_rules.h"

namespace lumavert::fe {

class AppSettings;
class CEngineLauncher;
class CLumavertGUIDoc;
class CDoubleTable;
class CReliefView;
class CModel3D;
class CSettingsDlg;
struct GeoSysSettingsFields;
struct SurfacePanelButton;

class CMainFrame : public CMDIFrameWnd {
 public:
  CMainFrame(CDocManager& manager, AppSettings& settings);

  // Opens or activates the view of view command `id` on the active document, hiding the panels
  // the command hides first. None without an active document.
  CView* OpenViewCommand(int id);
  // The script view of the active document, opened or activated.
  CView* OpenScriptView() { return OpenViewCommand(kIdScript); }
  CLumavertGUIDoc* GetActiveDoc() const;
  void SetStatusText(const std::string& text, int pane);
  void ShowCommandPanel(bool show);
  void ShowSurfacePanel(bool show);
  // The surface panel's first buttons take these icons and tooltips; the others are hidden
  // (main_frame_geosys.cpp).
  void FillSurfacePanel(const std::vector<SurfacePanelButton>& buttons);
  void OnWavelength();
  // Open or activate the relief view and show the matrix file at `path` (when it reads) or a
  // copy of `table` (main_frame_results.cpp).
  void OpenReliefFile(const std::string& path);
  void OpenReliefView(const CDoubleTable& table);

  // The engine runs started from this window (Launch! and Settings ...).
  CEngineLauncher& GetLauncher() const { return *launcher_; }
  QToolBar* GetMainToolBar() const { return mainToolBar_; }
  QToolBar* GetEditBar() const { return editBar_; }
  // The edit bar's button of the ray tracer, whose tooltip follows the active view.
  QAction* GetTraceRaysAction() const { return traceRaysAction_; }
  QDockWidget* GetCommandPanel() const { return commandPanel_; }
  QDockWidget* GetSurfacePanel() const { return surfacePanel_; }
  QLabel* StatusPane(int pane) const { return pane == 1 ? pane1_ : pane == 2 ? pane2_ : nullptr; }
  // The button of panel command `id`; none for another id.
  QToolButton* PanelButton(int id) const;
  // The GeoSys settings dialog on a system view's values and the application's surface model
  // folder; after OK the application takes the folder and writes its settings.
  bool EditViewGeoSysSettings(GeoSysSettingsFields& fields);
  // Called with each settings dialog before it runs modally; tests fill and close it here.
  std::function<void(CSettingsDlg&)> settingsDialogHook;

 protected:
  // A run still going is ended only after the user agreed.
  void closeEvent(QCloseEvent* event) override;

 private:
  QToolBar* MakeToolBar(const QString& title, const std::vector<int>& ids);
  QDockWidget* MakePanel(const QString& title, int firstId, int count, int rows,
                         std::vector<QToolButton*>& buttons);
  void BuildCommandPanel(CommandPanelSource source, const std::vector<CModel3D>& models);
  // Lays the shown buttons out in `rows` rows (more when they do not fit), in their order.
  void ArrangePanel(const std::vector<QToolButton*>& buttons, int rows);
  // Draws the icon of `model` onto command-panel button `index`.
  void BuildModelIcons(int index, const CModel3D& model);
  void BuildCommandPanelIfChanged(CLumavertGUIDoc& document);
  void OnCommandPanel();
  void OnSurfacePanel();
  // The check mark on the surface panel's button of the active view's current surface model.
  void UpdateSurfacePanelChecks();
  void HideBothPanels();
  void OnActiveViewChanged();
  // Wires a result view opened by view command `id` to the frame (main_frame_results.cpp).
  void ConnectResultView(CView* view, int id);
  CReliefView* OpenReliefWindow();
  // What the GeoSys command hands a view it made (main_frame_geosys.cpp).
  // The system view the GeoSys command shows: the one that shows the current system, else a
  // new one; the first one when no system is current.
  CView* OpenGeoSysView(CDocTemplate& kind);
  void ConnectGeoSysView(CView* view);
  // The settings commands of the View menu (main_frame_settings.cpp).
  void AddSettingsCommands();
  void OnView3DSettings();
  void OnLoggerSettings();
  void OnGeoSysSettings();
  // The GeoSys settings dialog on `fields`, whose "Set As Default" stores the application's.
  bool RunGeoSysSettings(GeoSysSettingsFields& fields);
  int RunSettingsDialog(CSettingsDlg& dialog);

  AppSettings& settings_;
  QToolBar* mainToolBar_;
  QToolBar* editBar_;
  QAction* traceRaysAction_ = nullptr;
  QLabel* pane1_;
  QLabel* pane2_;
  QDockWidget* commandPanel_;
  QDockWidget* surfacePanel_;
  std::vector<QToolButton*> commandButtons_;
  std::vector<QToolButton*> surfaceButtons_;
  CEngineLauncher* launcher_;
  bool commandPanelBuilt_ = false;
  bool surfacePanelBuilt_ = false;
  CommandPanelSource commandPanelSource_;
};

}  // namespace lumavert::fe
