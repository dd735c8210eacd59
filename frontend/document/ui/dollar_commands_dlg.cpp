/*
 * Shows the check of a document's $-lines in linked panes: entries, a parameter grid and the
 * checked lines. Refresh runs the checker over the objects and fills both lists from its results.
 * Choosing an entry attaches the grid to it, and choosing a line first selects the entry the line
 * belongs to. Rows filled or selected by code have the list signals blocked, so the handlers do
 * not run in the middle of an update.
 */
#include "frontend/document/ui/dollar_commands_dlg.h"

#include <QSignalBlocker>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/scene/core/edit_parameters_model.h"
#include "frontend/scene/ui/param_grid_ctrl.h"

namespace lumavert::fe {
namespace {

// The strip above the lists that holds the buttons, the wavelength text and the unit box.
constexpr int kTopStrip = 40;

const QColor kSelected(255, 255, 0);
const QColor kMarked(0, 255, 255);
const QColor kErrorText(255, 0, 0);

// Selected entries are drawn on yellow in both lists, focused or not.
void UseYellowSelection(QListWidget& list) {
  QPalette palette = list.palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, kSelected);
    palette.setColor(group, QPalette::HighlightedText, Qt::black);
  }
  list.setPalette(palette);
}

QListWidget* MakeList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  UseYellowSelection(*list);
  return list;
}

// Sets the current row without calling the selection handlers. A row that no longer exists leaves
// no current row: row 5 remembered from a longer list becomes -1 when only 4 entries remain.
void SelectRow(QListWidget& list, int row) {
  const QSignalBlocker quiet(&list);
  if (row >= 0 && row < list.count()) {
    list.setCurrentRow(row);
  } else {
    list.setCurrentRow(-1);
  }
}

}  // namespace

CDollarCommandsDlg::CDollarCommandsDlg(CLumavertGUIDoc& document, QWidget* parent)
    : QDialog(parent),
      document_(document),
      refresh_(new QPushButton(QStringLiteral("Refresh"), this)),
      close_(new QPushButton(QStringLiteral("Close"), this)),
      wavelengthText_(new QLabel(this)),
      unitBox_(new QComboBox(this)),
      objects_(MakeList(this)),
      grid_(new CParamGridCtrl(this)),
      lines_(MakeList(this)) {
  setWindowTitle(QStringLiteral("$commands"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  refresh_->setDefault(true);
  // Close would otherwise take over Enter on getting the focus; this way Enter stays with Refresh.
  close_->setAutoDefault(false);
  wavelengthText_->setAlignment(Qt::AlignCenter);
  wavelengthText_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  for (const std::string& unit : EditParametersModel::Units()) {
    unitBox_->addItem(QString::fromStdString(unit));
  }
  close_->setGeometry(2, 8, 75, 24);
  refresh_->setGeometry(81, 8, 75, 24);
  wavelengthText_->setGeometry(192, 8, 253, 24);
  unitBox_->setGeometry(449, 8, 72, 24);
  setMinimumSize(540, 260);
  // Wide enough that the grid's first column holds a whole $-line head.
  resize(840, 480);

  grid_->SetupColumns();
  grid_->SetDollarMode(true);
  // Connected only after the unit box is filled, because the first item added becomes current and
  // would call OnSelChangeUnit during construction.
  connect(refresh_, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(objects_, &QListWidget::currentRowChanged, this, [this] { OnSelChangeObjects(); });
  connect(lines_, &QListWidget::currentRowChanged, this, [this] { OnSelChangeLines(); });
  connect(unitBox_, &QComboBox::currentIndexChanged, this,
          [this](int position) { OnSelChangeUnit(position); });
  Refresh();
}

void CDollarCommandsDlg::Refresh() {
  // Both rows are read before clear() resets them. They are positions, not contents, so when the
  // check yields more or fewer lines the same row can hold a different line.
  const int objectRow = objects_->currentRow();
  const int lineRow = lines_->currentRow();
  checker_.Refresh(document_.GetObjects());
  {
    const QSignalBlocker quietObjects(objects_);
    const QSignalBlocker quietLines(lines_);
    objects_->clear();
    for (const DollarChecker::Entry& entry : checker_.Entries()) {
      objects_->addItem(QString::fromStdString(entry.Text()));
    }
    lines_->clear();
    for (const DollarChecker::Line& line : checker_.Lines()) {
      // Constructed with the list as parent, the item appends itself. List rows therefore equal
      // the checker's line indices, which OnSelChangeLines relies on.
      auto* item = new QListWidgetItem(QString::fromStdString(line.text), lines_);
      item->setData(Qt::UserRole, line.header ? 1 : 0);
      if (line.header) item->setBackground(kMarked);
      item->setForeground(line.IsError() ? kErrorText : QColor(Qt::black));
    }
  }
  SelectRow(*objects_, objectRow);
  SelectRow(*lines_, lineRow);
  // The check may have changed the records the grid shows.
  grid_->InitDlgData();
}

void CDollarCommandsDlg::OnOK() {
  // The return skips the check, so a value just committed shows in the line list only after the
  // next Refresh.
  if (grid_->IsEditing()) {
    grid_->EndEdit();
    grid_->EndComboEdit();
    return;
  }
  Refresh();
}

void CDollarCommandsDlg::OnSelChangeObjects() {
  // Attaching comes first: it prepares the grid's core, from which the heading is then taken, and
  // returns the unit to show.
  const std::string unit =
      checker_.AttachGrid(objects_->currentRow(), grid_->Core(), document_.wavelengthMm);
  grid_->SetHeading(grid_->Core().heading);
  grid_->InitDlgData();
  {
    // The box only follows the entry's unit here; unblocked, it would call OnSelChangeUnit and set
    // the grid's unit again.
    const QSignalBlocker quiet(unitBox_);
    unitBox_->setCurrentIndex(
        unitBox_->findText(QString::fromStdString(unit), Qt::MatchStartsWith));
  }
  ShowWavelength(unit);
}

// SelectRow is silent, so the grid is attached by an explicit call. A line without an entry gives
// a negative number and leaves the object selection where it was.
void CDollarCommandsDlg::OnSelChangeLines() {
  const int entry = checker_.FindEntryOfLine(lines_->currentRow());
  if (entry >= 0) SelectRow(*objects_, entry);
  OnSelChangeObjects();
}

void CDollarCommandsDlg::OnSelChangeUnit(int position) {
  const std::vector<std::string>& units = EditParametersModel::Units();
  // A combo box reports -1 when nothing is selected.
  if (position < 0 || position >= static_cast<int>(units.size())) return;
  const std::string& unit = units[static_cast<size_t>(position)];
  grid_->SetUnit(unit);
  ShowWavelength(unit);
}

void CDollarCommandsDlg::ShowWavelength(const std::string& unit) {
  wavelengthText_->setText(
      QString::fromStdString(DollarChecker::WavelengthText(document_.wavelengthMm, unit)));
}

// The lower list and the right side get the remainder by subtraction, so rounding leaves no gap.
// At 840 by 480, left is 252 and half is 220: the grid starts at y 40 and the line list at y 260.
// At height 481 the line list gets the odd pixel, 221.
void CDollarCommandsDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int width = this->width();
  const int height = this->height();
  const int left = width * 30 / 100;
  const int half = (height - kTopStrip) / 2;
  objects_->setGeometry(0, kTopStrip, left, height - kTopStrip);
  grid_->setGeometry(left, kTopStrip, width - left, half);
  lines_->setGeometry(left, kTopStrip + half, width - left, height - kTopStrip - half);
}

void RunDollarCommands(CLumavertGUIDoc& document, QWidget* parent) {
  // The dialog shows and changes what the document holds: the views' edits go to it first.
  if (!document.CommitViewEdits()) return;
  CDollarCommandsDlg dialog(document, parent);
  // The result is not looked at: Close rejects the dialog, yet the changes made in it are already
  // in the document.
  dialog.exec();
  document.UpdateAllViews(nullptr, 0, nullptr);
  document.SetModifiedFlag(true);
}

}  // namespace lumavert::fe
