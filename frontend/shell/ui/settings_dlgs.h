// The settings dialogs of the View menu: CView3DSettingsDlg ("Change settings for View3D"),
// CLoggerSettingsDlg ("Change settings of logger") and CGeoSysSettingsDlg ("Change settings of
// GeoSys-View"). Each edits the fields it was given; on OK a number that is refused shows a box
// and keeps the dialog open. The rules live in frontend/base/core/settings_dialog_fields.h.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <map>

#include "frontend/base/core/settings_dialog_fields.h"

namespace lumavert::fe {

// What the settings dialogs share: edits and buttons by their template ids, OK and Cancel, and a
// folder chooser that tests replace.
class CSettingsDlg : public QDialog {
 public:
  QLineEdit* Edit(int id) const;
  QPushButton* Button(int id) const;

  // Runs the folder chooser on `folder`; true when one was chosen. CFolderDialog unless replaced.
  std::function<bool(std::string& folder)> chooseFolder;

 protected:
  CSettingsDlg(const QString& title, QWidget* parent);
  QLineEdit* AddEdit(int id, const QString& label);
  QPushButton* AddButton(int id, const QString& text, std::function<void()> onClick);
  // Puts `widget` on the next row, below the edits added so far.
  void AddRow(QWidget* widget);
  void AddOkCancel();
  // Shows the refusal of `check` and selects edit `id`; true when the check passed.
  bool Passed(const FieldCheck& check, int id);
  std::string Text(int id) const { return Edit(id)->text().toStdString(); }
  void SetText(int id, const std::string& text) { Edit(id)->setText(QString::fromStdString(text)); }

 private:
  std::map<int, QLineEdit*> edits_;
  std::map<int, QPushButton*> buttons_;
  int rows_ = 0;
};

class CView3DSettingsDlg : public CSettingsDlg {
 public:
  explicit CView3DSettingsDlg(View3DSettingsFields& fields, QWidget* parent = nullptr);
  void accept() override;

 private:
  View3DSettingsFields& fields_;
};

class CLoggerSettingsDlg : public CSettingsDlg {
 public:
  explicit CLoggerSettingsDlg(LoggerSettingsFields& fields, QWidget* parent = nullptr);
  void accept() override;

 private:
  LoggerSettingsFields& fields_;
};

class CGeoSysSettingsDlg : public CSettingsDlg {
 public:
  explicit CGeoSysSettingsDlg(GeoSysSettingsFields& fields, QWidget* parent = nullptr);
  void accept() override;

  QCheckBox* Check(int id) const {
    return id == 1034 ? rayTracer_ : id == 1063 ? autoTrace_ : nullptr;
  }
  // "Set As Default": the values become the application's settings, which are written. None is
  // given when there is no place to store them.
  std::function<void(const GeoSysSettingsFields&)> setAsDefault;
  // The ray colour picker; ChooseColor unless replaced.
  std::function<bool(int& colour)> chooseColour;

 private:
  // The controls into the fields; false (with a box) when a number is refused.
  bool TakeControls();
  void PaintSwatch();

  GeoSysSettingsFields& fields_;
  QCheckBox* rayTracer_;
  QCheckBox* autoTrace_;
};

}  // namespace lumavert::fe
