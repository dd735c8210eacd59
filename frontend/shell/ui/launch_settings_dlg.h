// CLaunchSettingsDlg: "LUMAVERT Launch Settings" - the engine's executable name and folder, the
// working directory, NDIM, NDSP, the window class and the rays flag. The remote controls are
// kept but hidden. The values live in a LaunchSettingsFields (frontend/shell/core/engine_launch.h)
// that the dialog fills from its controls on OK and around each browse button.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "frontend/shell/core/engine_launch.h"

namespace lumavert::fe {

class CLaunchSettingsDlg : public QDialog {
 public:
  CLaunchSettingsDlg(LaunchSettingsFields& fields, QWidget* parent = nullptr);

  // The control with the given id of the dialog's template (1000 engine path, 1001 executable
  // name, 1029 working directory, 1030 NDIM, 1072 class name, 1073 NDSP, 1019 and 1020 the
  // remote script's path and name); none for another id.
  QLineEdit* Edit(int id) const;
  QCheckBox* RaysCheck() const { return rays_; }
  QCheckBox* RemoteCheck() const { return remote_; }
  QPushButton* Button(int id) const;

  // Folder and file choosers, replaced by tests: (title, start) -> the choice, empty when
  // cancelled.
  std::function<QString(const QString& title, const QString& start)> chooseFolder;
  std::function<QString(const QString& title, const QString& start, const QString& filter)>
      chooseFile;

  void accept() override;

 private:
  QLineEdit* AddEdit(int id, int maxLength = 0);
  // Controls into the fields; false (with a box) when a number field holds no integer.
  bool TakeControls();
  void PutControls();
  void OnEnginePath();
  void OnRemotePath();
  void OnEngineName();
  void OnRemoteName();

  LaunchSettingsFields& fields_;
  std::map<int, QLineEdit*> edits_;
  std::map<int, QPushButton*> buttons_;
  QCheckBox* remote_;
  QCheckBox* rays_;
};

}  // namespace lumavert::fe
