/*
 * Builds the settings dialogs row by row on a shared grid and moves their values between the
 * controls and a caller's struct held by reference. Each constructor first adds its edits and
 * buttons under integer ids, then fills them from the struct, since the text helpers look controls
 * up by id. OK reaches the derived accept(), which copies the controls back and closes through
 * QDialog::accept(); a number that fails its check stops that. The struct must outlive the dialog.
 */
#include "frontend/shell/ui/settings_dlgs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include "frontend/base/core/message_box.h"
#include "frontend/shell/core/engine_launch.h"
#include "frontend/shell/ui/choose_color.h"
#include "frontend/shell/ui/folder_dialog.h"

namespace lumavert::fe {

namespace {

constexpr int kIdDistance = 1007;
constexpr int kIdModelPath = 1010;
constexpr int kIdModelBrowse = 1012;
constexpr int kIdLogName = 1005;
constexpr int kIdLogPath = 1004;
constexpr int kIdLogBrowse = 1015;
constexpr int kIdAngularStep = 1006;
constexpr int kIdTranslationStep = 1009;
constexpr int kIdDistanceScale = 1008;
constexpr int kIdSurfacePath = 1011;
constexpr int kIdSurfaceBrowse = 1013;
constexpr int kIdRayColour = 1039;
constexpr int kIdSetAsDefault = 1014;

// Doubles as the edits show them: the shortest text that reads back the same.
std::string NumberText(double value) { return QString::number(value, 'g', 15).toStdString(); }

// A COLORREF (0x00BBGGRR) as a Qt colour and back.
QColor FromColorRef(int colour) {
  // Red sits in the low byte: 0x000080FF gives red 255, green 128 and blue 0.
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
int ToColorRef(const QColor& colour) {
  // Alpha is dropped; red 255, green 128, blue 0 packs to 255 + 128 * 256 = 33023, which is
  // 0x80FF.
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

}  // namespace

// --- Shared ------------------------------------------------------------------------------------

CSettingsDlg::CSettingsDlg(const QString& title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  // The parent argument installs the grid as the dialog's layout. The Add methods cast layout()
  // back to QGridLayout, so it must stay one.
  new QGridLayout(this);
  chooseFolder = [this](std::string& folder) { return CFolderDialog(folder, this).DoModal(); };
}

// Gives nullptr for an id that was not added. Text, SetText and Passed use the result without a
// test, so they need an id that AddEdit has seen.
QLineEdit* CSettingsDlg::Edit(int id) const {
  const auto found = edits_.find(id);
  return found != edits_.end() ? found->second : nullptr;
}

QPushButton* CSettingsDlg::Button(int id) const {
  const auto found = buttons_.find(id);
  return found != buttons_.end() ? found->second : nullptr;
}

// Fills columns 0 and 1 of the current row and moves rows_ on, leaving column 2 of that row for a
// button.
QLineEdit* CSettingsDlg::AddEdit(int id, const QString& label) {
  auto* grid = static_cast<QGridLayout*>(layout());
  auto* edit = new QLineEdit(this);
  edit->setMinimumWidth(260);
  grid->addWidget(new QLabel(label, this), rows_, 0);
  grid->addWidget(edit, rows_, 1);
  ++rows_;
  edits_[id] = edit;
  return edit;
}

QPushButton* CSettingsDlg::AddButton(int id, const QString& text, std::function<void()> onClick) {
  auto* button = new QPushButton(text, this);
  // Push buttons in a dialog are auto-default, so without this Enter in an edit could press Browse
  // instead of OK.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, std::move(onClick));
  // A button sits beside the edit added last.
  static_cast<QGridLayout*>(layout())->addWidget(button, rows_ - 1, 2);
  buttons_[id] = button;
  return button;
}

void CSettingsDlg::AddRow(QWidget* widget) {
  static_cast<QGridLayout*>(layout())->addWidget(widget, rows_++, 1);
}

void CSettingsDlg::AddOkCancel() {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  static_cast<QGridLayout*>(layout())->addWidget(box, rows_++, 0, 1, 3);
}

// Selecting the whole text lets the next keystroke replace the refused value. Callers leave at
// once on false, which keeps the dialog open.
bool CSettingsDlg::Passed(const FieldCheck& check, int id) {
  if (check.ok) return true;
  ShowMessageBox(check.message);
  Edit(id)->setFocus();
  Edit(id)->selectAll();
  return false;
}

// --- View3D ------------------------------------------------------------------------------------

CView3DSettingsDlg::CView3DSettingsDlg(View3DSettingsFields& fields, QWidget* parent)
    : CSettingsDlg(QStringLiteral("Change settings for View3D"), parent), fields_(fields) {
  AddEdit(kIdDistance, QStringLiteral("Default distance between objects (pixel)"));
  AddEdit(kIdModelPath, QStringLiteral("Model Path"));
  AddButton(kIdModelBrowse, QStringLiteral("Browse..."), [this] {
    std::string folder = Text(kIdModelPath);
    if (chooseFolder(folder)) SetText(kIdModelPath, folder);
  });
  AddOkCancel();
  SetText(kIdDistance, std::to_string(fields_.defaultDistance));
  SetText(kIdModelPath, fields_.modelDirectory);
}

void CView3DSettingsDlg::accept() {
  int distance = 0;
  // The number is read into a local first, so a refusal leaves both fields as they were.
  if (!Passed(CheckDistanceText(Text(kIdDistance), distance), kIdDistance)) return;
  fields_.defaultDistance = distance;
  fields_.modelDirectory = Text(kIdModelPath);
  QDialog::accept();
}

// --- Logger ------------------------------------------------------------------------------------

CLoggerSettingsDlg::CLoggerSettingsDlg(LoggerSettingsFields& fields, QWidget* parent)
    : CSettingsDlg(QStringLiteral("Change settings of logger"), parent), fields_(fields) {
  AddEdit(kIdLogName, QStringLiteral("Name"));
  AddEdit(kIdLogPath, QStringLiteral("Path"));
  AddButton(kIdLogBrowse, QStringLiteral("Browse..."), [this] {
    std::string folder = Text(kIdLogPath);
    if (chooseFolder(folder) && !folder.empty()) SetText(kIdLogPath, WithTrailingSlash(folder));
  });
  AddOkCancel();
  SetText(kIdLogName, fields_.logName);
  SetText(kIdLogPath, fields_.logPath);
}

void CLoggerSettingsDlg::accept() {
  fields_.logName = Text(kIdLogName);
  fields_.logPath = Text(kIdLogPath);
  QDialog::accept();
}

// --- GeoSys ------------------------------------------------------------------------------------

CGeoSysSettingsDlg::CGeoSysSettingsDlg(GeoSysSettingsFields& fields, QWidget* parent)
    : CSettingsDlg(QStringLiteral("Change settings of GeoSys-View"), parent), fields_(fields) {
  // Converts through QColor and writes back only after a choice, so a cancelled picker leaves the
  // caller's colour alone.
  chooseColour = [this](int& colour) {
    QColor chosen = FromColorRef(colour);
    if (!ChooseColor(chosen, this)) return false;
    colour = ToColorRef(chosen);
    return true;
  };
  AddEdit(kIdAngularStep, QStringLiteral("Angular step"));
  AddEdit(kIdTranslationStep, QStringLiteral("Translation step"));
  AddEdit(kIdDistanceScale, QStringLiteral("distance scale (pix per unit)"));
  AddEdit(kIdSurfacePath, QStringLiteral("Directory of surface models"));
  AddButton(kIdSurfaceBrowse, QStringLiteral("Browse..."), [this] {
    std::string folder = Text(kIdSurfacePath);
    if (chooseFolder(folder)) SetText(kIdSurfacePath, folder);
  });
  rayTracer_ = new QCheckBox(QStringLiteral("Enable raytracing"), this);
  AddRow(rayTracer_);
  autoTrace_ = new QCheckBox(QStringLiteral("Trace rays when regenerating draw"), this);
  AddRow(autoTrace_);
  auto* colourRow = new QWidget(this);
  auto* colourLayout = new QGridLayout(colourRow);
  colourLayout->setContentsMargins(0, 0, 0, 0);
  colourLayout->addWidget(new QLabel(QStringLiteral("Color of rays"), colourRow), 0, 0);
  // AddButton registers the button and places it in the outer grid; adding it to colourLayout then
  // moves it into the colour row. In the click, TakeControls comes first, so a refused number
  // keeps the picker closed.
  auto* swatch = AddButton(kIdRayColour, QString(), [this] {
    if (TakeControls() && chooseColour(fields_.rayColour)) PaintSwatch();
  });
  colourLayout->addWidget(swatch, 0, 1);
  AddButton(kIdSetAsDefault, QStringLiteral("Set As Default"), [this] {
    // Calling an empty std::function throws, so the hook is tested before use. By then
    // TakeControls has put the controls' values into fields_.
    if (TakeControls() && setAsDefault) setAsDefault(fields_);
  });
  colourLayout->addWidget(Button(kIdSetAsDefault), 0, 2);
  AddRow(colourRow);
  AddOkCancel();

  SetText(kIdAngularStep, NumberText(fields_.angularStep));
  SetText(kIdTranslationStep, NumberText(fields_.translationStep));
  SetText(kIdDistanceScale, NumberText(fields_.distanceScale));
  SetText(kIdSurfacePath, fields_.surfaceModelDirectory);
  rayTracer_->setChecked(fields_.rayTracer);
  autoTrace_->setChecked(fields_.autoTrace);
  PaintSwatch();
}

void CGeoSysSettingsDlg::PaintSwatch() {
  QPixmap pixmap(40, 14);
  pixmap.fill(FromColorRef(fields_.rayColour));
  Button(kIdRayColour)->setIcon(QIcon(pixmap));
  // Without this the style's usual icon size would apply, not the 40 by 14 of the swatch.
  Button(kIdRayColour)->setIconSize(pixmap.size());
}

// Reads everything into a copy and assigns it once at the end. The || chain stops at the first
// refusal, so one box appears; if the translation step is refused, an angular step already read
// into the copy is dropped with it. Starting from fields_ keeps the ray colour, which no edit
// holds.
bool CGeoSysSettingsDlg::TakeControls() {
  GeoSysSettingsFields taken = fields_;
  if (!Passed(CheckPositiveText(Text(kIdAngularStep), taken.angularStep), kIdAngularStep) ||
      !Passed(CheckPositiveText(Text(kIdTranslationStep), taken.translationStep),
              kIdTranslationStep) ||
      !Passed(CheckPositiveText(Text(kIdDistanceScale), taken.distanceScale), kIdDistanceScale)) {
    return false;
  }
  taken.surfaceModelDirectory = Text(kIdSurfacePath);
  taken.rayTracer = rayTracer_->isChecked();
  taken.autoTrace = autoTrace_->isChecked();
  fields_ = taken;
  return true;
}

void CGeoSysSettingsDlg::accept() {
  if (TakeControls()) QDialog::accept();
}

}  // namespace lumavert::fe
