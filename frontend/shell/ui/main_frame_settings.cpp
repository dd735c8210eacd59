// The main frame's settings commands of the View menu: View3D, logger and GeoSys settings. A
// GeoSys view, ahead of the frame in the command chain, runs GeoSys settings on its own values;
// without one the dialog edits the application's defaults.
#include "frontend/base/core/app_settings.h"
#include "frontend/base/core/settings_dialog_fields.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/settings_dlgs.h"

namespace lumavert::fe {

namespace {}  // namespace

void CMainFrame::AddSettingsCommands() {
  OnCommand(kIdView3DSettings, [this] { OnView3DSettings(); });
  OnCommand(kIdLoggerSettings, [this] { OnLoggerSettings(); });
  OnCommand(kIdGeoSysSettings, [this] { OnGeoSysSettings(); });
}

void CMainFrame::OnView3DSettings() {
  View3DSettingsFields fields = View3DFieldsOf(settings_);
  CView3DSettingsDlg dialog(fields, this);
  if (RunSettingsDialog(dialog) != QDialog::Accepted) return;
  StoreFields(fields, settings_);
  settings_.WriteSettings();
}

void CMainFrame::OnLoggerSettings() {
  LoggerSettingsFields fields = LoggerFieldsOf(settings_);
  CLoggerSettingsDlg dialog(fields, this);
  if (RunSettingsDialog(dialog) != QDialog::Accepted) return;
  StoreFields(fields, settings_);
  StartLogFile(settings_);
  settings_.WriteSettings();
}

bool CMainFrame::RunGeoSysSettings(GeoSysSettingsFields& fields) {
  CGeoSysSettingsDlg dialog(fields, this);
  dialog.setAsDefault = [this](const GeoSysSettingsFields& chosen) {
    StoreFields(chosen, settings_);
    settings_.WriteSettings();
  };
  return RunSettingsDialog(dialog) == QDialog::Accepted;
}

void CMainFrame::OnGeoSysSettings() {
  GeoSysSettingsFields fields = GeoSysFieldsOf(settings_);
  if (!RunGeoSysSettings(fields)) return;
  StoreFields(fields, settings_);
  settings_.WriteSettings();
}

bool CMainFrame::EditViewGeoSysSettings(GeoSysSettingsFields& fields) {
  fields.surfaceModelDirectory = settings_.surfaceModelDirectory;
  if (!RunGeoSysSettings(fields)) return false;
  settings_.surfaceModelDirectory = fields.surfaceModelDirectory;
  settings_.WriteSettings();
  return true;
}

int CMainFrame::RunSettingsDialog(CSettingsDlg& dialog) {
  if (settingsDialogHook) settingsDialogHook(dialog);
  return dialog.exec();
}

}  // namespace lumavert::fe
