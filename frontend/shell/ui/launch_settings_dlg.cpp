/*
 * Builds the launch settings form and moves values between its controls and the caller's
 * LaunchSettingsFields. PutControls writes the fields into the controls and TakeControls reads
 * them back; OK and the four browse handlers go through TakeControls first and stop when it fails.
 * A browse handler then changes the fields and puts them all back, which keeps what was typed in
 * the other controls. Since fields_ refers to the caller's struct, a browse button alters it at
 * once, even if the dialog is cancelled later, so the caller must heed the dialog's result and
 * keep the struct alive as long as the dialog.
 */
#include "frontend/shell/ui/launch_settings_dlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

namespace lumavert::fe {

namespace {

// Keys of the two control maps, and what callers pass to Edit and Button. Within one map an id
// must be used once: a second control under it would replace the pointer to the first.
constexpr int kIdEnginePath = 1000;
constexpr int kIdEngineName = 1001;
constexpr int kIdRemotePath = 1019;
constexpr int kIdRemoteName = 1020;
constexpr int kIdWorkingDirectory = 1029;
constexpr int kIdMeshSize = 1030;
constexpr int kIdEnginePathButton = 1039;
constexpr int kIdRemotePathButton = 1065;
constexpr int kIdEngineNameButton = 1067;
constexpr int kIdRemoteNameButton = 1069;
constexpr int kIdWindowClass = 1072;
constexpr int kIdDisplaySize = 1073;
// Used for the engine's name and folder only; QLineEdit cuts a longer text to 255 characters when
// PutControls sets it.
constexpr int kPathLength = 255;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CLaunchSettingsDlg::CLaunchSettingsDlg(LaunchSettingsFields& fields, QWidget* parent)
    : QDialog(parent), fields_(fields) {
  setWindowTitle(QStringLiteral("LUMAVERT Launch Settings"));
  chooseFolder = [this](const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(this, title, start);
  };
  chooseFile = [this](const QString& title, const QString& start, const QString& filter) {
    return QFileDialog::getOpenFileName(this, title, start, filter);
  };

  auto* grid = new QGridLayout(this);
  auto addButton = [&](int id, const QString& text, void (CLaunchSettingsDlg::*handler)()) {
    auto* button = new QPushButton(text, this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit could
    // then press a browse button instead of OK.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, handler);
    buttons_[id] = button;
    return button;
  };
  auto* nameLabel = new QLabel(QStringLiteral("LUMAVERTs executable file"), this);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(AddEdit(kIdEngineName, kPathLength), 0, 1);
  grid->addWidget(
      addButton(kIdEngineNameButton, QStringLiteral("Name..."), &CLaunchSettingsDlg::OnEngineName),
      0, 2);
  grid->addWidget(AddEdit(kIdEnginePath, kPathLength), 1, 1);
  grid->addWidget(
      addButton(kIdEnginePathButton, QStringLiteral("Path..."), &CLaunchSettingsDlg::OnEnginePath),
      1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Working Directory"), this), 2, 0);
  grid->addWidget(AddEdit(kIdWorkingDirectory), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("NDIM"), this), 3, 0);
  grid->addWidget(AddEdit(kIdMeshSize), 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("NDSP"), this), 4, 0);
  grid->addWidget(AddEdit(kIdDisplaySize), 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Class name"), this), 5, 0);
  grid->addWidget(AddEdit(kIdWindowClass), 5, 1);
  rays_ = new QCheckBox(QStringLiteral("Enable ray tracing"), this);
  grid->addWidget(rays_, 6, 1);

  // Remote launching is not offered: its controls carry their values through, unseen.
  remote_ = new QCheckBox(QStringLiteral("Remote LUMAVERT"), this);
  auto* remoteLabel = new QLabel(QStringLiteral("Remote script file"), this);
  grid->addWidget(remote_, 7, 1);
  grid->addWidget(remoteLabel, 8, 0);
  grid->addWidget(AddEdit(kIdRemotePath), 8, 1);
  grid->addWidget(
      addButton(kIdRemotePathButton, QStringLiteral("Path..."), &CLaunchSettingsDlg::OnRemotePath),
      8, 2);
  grid->addWidget(AddEdit(kIdRemoteName), 9, 1);
  grid->addWidget(
      addButton(kIdRemoteNameButton, QStringLiteral("Name..."), &CLaunchSettingsDlg::OnRemoteName),
      9, 2);
  // Has to follow the calls that make these controls: operator[] on an id not yet entered would
  // insert a null pointer, and hide would be called on it.
  for (QWidget* hidden : std::initializer_list<QWidget*>{
           remote_, remoteLabel, edits_[kIdRemotePath], edits_[kIdRemoteName],
           buttons_[kIdRemotePathButton], buttons_[kIdRemoteNameButton]}) {
    hidden->hide();
  }

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &CLaunchSettingsDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &CLaunchSettingsDlg::reject);
  grid->addWidget(box, 10, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(1, 280);
  PutControls();
}

// A maxLength of 0 leaves the edit at Qt's own limit. The dialog owns the edit as its parent;
// edits_ merely points to it.
QLineEdit* CLaunchSettingsDlg::AddEdit(int id, int maxLength) {
  auto* edit = new QLineEdit(this);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  edits_[id] = edit;
  return edit;
}

QLineEdit* CLaunchSettingsDlg::Edit(int id) const {
  const auto found = edits_.find(id);
  return found != edits_.end() ? found->second : nullptr;
}

QPushButton* CLaunchSettingsDlg::Button(int id) const {
  const auto found = buttons_.find(id);
  return found != buttons_.end() ? found->second : nullptr;
}

// The numbers come first, and the loop stores as it goes. With NDIM "512" and NDSP "abc", meshSize
// becomes 512, the box appears, NDSP gets the focus and the result is false, with displaySize and
// the text fields as they were. An empty edit or "1.5" fails too; " 64 " gives 64.
bool CLaunchSettingsDlg::TakeControls() {
  for (const auto& [id, target] : {std::pair{kIdMeshSize, &fields_.meshSize},
                                   std::pair{kIdDisplaySize, &fields_.displaySize}}) {
    bool ok = false;
    const int value = edits_[id]->text().trimmed().toInt(&ok);
    if (!ok) {
      QMessageBox::information(this, windowTitle(), QStringLiteral("Please enter an integer."));
      edits_[id]->setFocus();
      edits_[id]->selectAll();
      return false;
    }
    *target = value;
  }
  fields_.executableName = edits_[kIdEngineName]->text().toStdString();
  fields_.enginePath = edits_[kIdEnginePath]->text().toStdString();
  fields_.workingDirectory = edits_[kIdWorkingDirectory]->text().toStdString();
  fields_.windowClass = edits_[kIdWindowClass]->text().toStdString();
  fields_.remotePath = edits_[kIdRemotePath]->text().toStdString();
  fields_.remoteName = edits_[kIdRemoteName]->text().toStdString();
  // Stored as 1 or 0, while PutControls ticks the box for any value but 0: a 2 comes back as 1.
  fields_.remote = remote_->isChecked() ? 1 : 0;
  fields_.rays = rays_->isChecked();
  return true;
}

void CLaunchSettingsDlg::PutControls() {
  edits_[kIdEngineName]->setText(Q(fields_.executableName));
  edits_[kIdEnginePath]->setText(Q(fields_.enginePath));
  edits_[kIdWorkingDirectory]->setText(Q(fields_.workingDirectory));
  edits_[kIdMeshSize]->setText(QString::number(fields_.meshSize));
  edits_[kIdDisplaySize]->setText(QString::number(fields_.displaySize));
  edits_[kIdWindowClass]->setText(Q(fields_.windowClass));
  edits_[kIdRemotePath]->setText(Q(fields_.remotePath));
  edits_[kIdRemoteName]->setText(Q(fields_.remoteName));
  remote_->setChecked(fields_.remote != 0);
  rays_->setChecked(fields_.rays);
}

void CLaunchSettingsDlg::accept() {
  if (TakeControls()) QDialog::accept();
}

// A cancelled chooser returns an empty string and the folder stays; PutControls then shows the
// fields again as TakeControls read them.
void CLaunchSettingsDlg::OnEnginePath() {
  if (!TakeControls()) return;
  const QString folder =
      chooseFolder(QStringLiteral("Select the folder of LUMAVERT"), Q(fields_.enginePath));
  if (!folder.isEmpty()) fields_.enginePath = WithTrailingSlash(folder.toStdString());
  PutControls();
}

// Works like OnEnginePath, on the remote folder; its button is hidden, so it takes code to click
// it.
void CLaunchSettingsDlg::OnRemotePath() {
  if (!TakeControls()) return;
  const QString folder =
      chooseFolder(QStringLiteral("Select the folder of the remote script"), Q(fields_.remotePath));
  if (!folder.isEmpty()) fields_.remotePath = WithTrailingSlash(folder.toStdString());
  PutControls();
}

void CLaunchSettingsDlg::OnEngineName() {
  if (!TakeControls()) return;
  const QString file = chooseFile(QStringLiteral("Select LUMAVERT executable to be launched."),
                                  Q(fields_.enginePath), QStringLiteral("All files (*)"));
  // Gets all the fields, not just the name, so PutControls refreshes the whole form afterwards.
  if (!file.isEmpty()) ApplyChosenExecutable(file.toStdString(), fields_);
  PutControls();
}

void CLaunchSettingsDlg::OnRemoteName() {
  if (!TakeControls()) return;
  const QString file =
      chooseFile(QStringLiteral("Select remote file for LUMAVERT launch."), Q(fields_.remotePath),
                 QStringLiteral("text file *.txt (*.txt);;All files (*)"));
  if (!file.isEmpty()) ApplyChosenRemoteScript(file.toStdString(), fields_);
  PutControls();
}

}  // namespace lumavert::fe
