/*
 * Edits a copy of the graph's display options, with tables that tie each number field and colour
 * button to its member. The constructor fills the controls from the options it is given and
 * UpdateReadOnly() locks the fields that are computed automatically. On OK, accept() lets Take()
 * read the controls into a second copy, has that checked as a whole, and stores it in options_
 * only if both steps succeed. The caller fetches the result through options() after the dialog was
 * accepted.
 */
#include "frontend/viewers/ui/display_options_dlg.h"

#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"

namespace lumavert::fe {

namespace {

// The index into this table is shared with kNumberFields and numbers_, so an entry added or moved
// here must move there as well. Each axis has four entries: minimum, maximum, small step, big
// step.
constexpr std::array<const char*, 8> kNumberLabels = {"Xmin", "Xmax", "xtick", "XTICK",
                                                      "Ymin", "Ymax", "ytick", "YTICK"};
// Pointers to members let the constructor and Take() walk the fields in one loop: entry 5 reads
// and writes window.ymax, labelled "Ymax".
constexpr std::array<double WorldWindow::*, 8> kNumberFields = {
    &WorldWindow::xmin, &WorldWindow::xmax, &WorldWindow::xSmall, &WorldWindow::xBig,
    &WorldWindow::ymin, &WorldWindow::ymax, &WorldWindow::ySmall, &WorldWindow::yBig};
// Runs parallel to kColourFields and colours_, by the same index.
constexpr std::array<const char*, 5> kColourLabels = {"Frame", "BackGnd", "Axes", "grid", "GRID"};
constexpr std::array<Rgb DisplayOptions::*, 5> kColourFields = {
    &DisplayOptions::frameColour, &DisplayOptions::backgroundColour, &DisplayOptions::axesColour,
    &DisplayOptions::fineGridColour, &DisplayOptions::coarseGridColour};

// True for the minimum and maximum of an axis, false for its steps: 5 (Ymax) gives 5 % 4 = 1,
// true; 6 (ytick) gives 2, false.
bool IsWindowField(int i) { return i % 4 < 2; }

}  // namespace

CDisplayOptionsDlg::CDisplayOptionsDlg(const DisplayOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
  setWindowTitle(QStringLiteral("Display Options"));
  auto* validator = new QDoubleValidator(this);
  // The decimal separator is a point whatever the user's locale, matching the text put into the
  // fields and the conversion in Take().
  validator->setLocale(QLocale::c());

  auto* window = new QGroupBox(QStringLiteral("Window and ticks"), this);
  auto* grid = new QGridLayout(window);
  for (int i = 0; i < 8; ++i) {
    auto* field = new QLineEdit(window);
    field->setObjectName(QString::fromLatin1(kNumberLabels[static_cast<std::size_t>(i)]));
    // The text below has ten significant digits, and Take() reads it back even if untouched: a
    // value of 1/3 returns as 0.3333333333.
    field->setValidator(validator);
    field->setText(QString::fromStdString(
        FormatC("%.10g", options.window.*kNumberFields[static_cast<std::size_t>(i)])));
    field->setMinimumWidth(90);
    numbers_[static_cast<std::size_t>(i)] = field;
    // One row per axis, with a label and a field for each number: i = 6 (ytick) gives row 1 and
    // column 4, so its field stands in column 5.
    const int row = i / 4, column = (i % 4) * 2;
    grid->addWidget(
        new QLabel(QString::fromLatin1(kNumberLabels[static_cast<std::size_t>(i)]), window), row,
        column, Qt::AlignRight);
    grid->addWidget(field, row, column + 1);
  }
  autoRange_ = new QCheckBox(QStringLiteral("Compute min/max automatically "), window);
  autoTicks_ = new QCheckBox(QStringLiteral("Compute ticks automatically"), window);
  autoRange_->setChecked(options.autoRange);
  autoTicks_->setChecked(options.autoTicks);
  // Each box spans four of the eight columns, so the first stands under the minimum and maximum
  // fields and the second under the steps.
  grid->addWidget(autoRange_, 2, 0, 1, 4);
  grid->addWidget(autoTicks_, 2, 4, 1, 4);
  // clicked() comes from the user and not from setChecked(), so code that sets a box does not
  // change which fields are read-only. That is also why the constructor ends with a call of
  // UpdateReadOnly().
  connect(autoRange_, &QCheckBox::clicked, this, [this] { UpdateReadOnly(); });
  connect(autoTicks_, &QCheckBox::clicked, this, [this] { UpdateReadOnly(); });

  auto* switches = new QGroupBox(QStringLiteral("Show"), this);
  auto* switchRow = new QHBoxLayout(switches);
  // Adds a check box to the row and returns it for the member that accept() reads later through
  // Take().
  const auto check = [&](const char* text, bool on) {
    auto* box = new QCheckBox(QString::fromLatin1(text), switches);
    box->setChecked(on);
    switchRow->addWidget(box);
    return box;
  };
  frame_ = check("Frame", options.frame);
  legend_ = check("Legend", options.legend);
  axes_ = check("Axes", options.axes);
  fineGrid_ = check("grid", options.fineGrid);
  coarseGrid_ = check("GRID", options.coarseGrid);
  switchRow->addStretch();

  auto* colours = new QGroupBox(QStringLiteral("Colours"), this);
  auto* colourRow = new QHBoxLayout(colours);
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = new ColourButton(QString::fromLatin1(kColourLabels[i]), colours);
    colours_[i]->setColour(ToQColor(options.*kColourFields[i]));
    colourRow->addWidget(colours_[i]);
  }

  auto* labels = new QGridLayout;
  xLabel_ = new QLineEdit(QString::fromStdString(options.xLabel), this);
  yLabel_ = new QLineEdit(QString::fromStdString(options.yLabel), this);
  labels->addWidget(new QLabel(QStringLiteral("X-Axis label"), this), 0, 0);
  labels->addWidget(xLabel_, 0, 1);
  labels->addWidget(new QLabel(QStringLiteral("Y-Axis label"), this), 1, 0);
  labels->addWidget(yLabel_, 1, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(window);
  layout->addWidget(switches);
  layout->addWidget(colours);
  layout->addLayout(labels);
  layout->addWidget(buttons);
  UpdateReadOnly();
}

// Read-only fields keep their text, and Take() still converts it.
void CDisplayOptionsDlg::UpdateReadOnly() {
  for (int i = 0; i < 8; ++i) {
    const bool automatic = IsWindowField(i) ? autoRange_->isChecked() : autoTicks_->isChecked();
    numbers_[static_cast<std::size_t>(i)]->setReadOnly(automatic);
  }
}

// Stops at the first field that is not a number, with the earlier ones already written to `o`. The
// caller therefore passes a scratch copy.
bool CDisplayOptionsDlg::Take(DisplayOptions& o) {
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    bool ok = false;
    // Spaces around the number are dropped; an empty field fails the conversion.
    const double value = QLocale::c().toDouble(numbers_[i]->text().trimmed(), &ok);
    if (!ok) {
      ShowMessageBox("Please enter a number.");
      numbers_[i]->setFocus();
      return false;
    }
    o.window.*kNumberFields[i] = value;
  }
  o.autoRange = autoRange_->isChecked();
  o.autoTicks = autoTicks_->isChecked();
  o.frame = frame_->isChecked();
  o.legend = legend_->isChecked();
  o.axes = axes_->isChecked();
  o.fineGrid = fineGrid_->isChecked();
  o.coarseGrid = coarseGrid_->isChecked();
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    o.*kColourFields[i] = ToRgb(colours_[i]->colour());
  }
  o.xLabel = xLabel_->text().toStdString();
  o.yLabel = yLabel_->text().toStdString();
  return true;
}

void CDisplayOptionsDlg::accept() {
  // Starting from options_ keeps the value of any member that has no control here.
  DisplayOptions taken = options_;
  if (!Take(taken)) return;
  // Check() judges the values together, after each has been read; a non-empty answer is the
  // message to show, and the dialog stays open with the input intact.
  const std::string refusal = taken.Check();
  if (!refusal.empty()) {
    ShowMessageBox(refusal);
    return;
  }
  options_ = taken;
  QDialog::accept();
}

}  // namespace lumavert::fe
