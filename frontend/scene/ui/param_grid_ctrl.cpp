/*
 * Shows the rows of a ParamGridModel and lets the user edit them in place. User actions go to
 * core_, which applies the change; Sync then compares fill counts and resets the view when the
 * rows were refilled. A double click or a Tab asks the core for an editor, which OpenEditor lays
 * over the cell. Losing the focus, Tab, scrolling, moving and resizing lead to EndEdit or
 * EndComboEdit, which take the editor down before handing its text to the core. The two editor
 * pointers are the shared state that tells whether a cell is open.
 */
#include "frontend/scene/ui/param_grid_ctrl.h"

#include <QBrush>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "frontend/base/ui/num_edit.h"
#include "frontend/base/ui/tab_edit.h"

namespace lumavert::fe {

const QColor ParamGridItemModel::kHighlight(255, 255, 0);
const QColor ParamGridItemModel::kAlternateHighlight(255, 200, 120);

ParamGridItemModel::ParamGridItemModel(ParamGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

// A valid parent asks for the children of a cell; a flat table has none, so the answer is 0 there
// and in columnCount.
int ParamGridItemModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.GetRowCount();
}

int ParamGridItemModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ParamGridModel::kColumnCount;
}

// The tests run in order of precedence: a read-only length cell gets the face colour, not the
// length highlight. The name cell of a $-line returns an empty variant, which leaves its
// background to the view.
QVariant ParamGridItemModel::Background(const ParamGridRow& row, int column) const {
  if (column == 0) {
    if (row.IsDollarLine()) return {};
    return QBrush(faceColour);
  }
  if (row.IsReadOnly()) return QBrush(faceColour);
  if (row.IsLength(column)) {
    return QBrush(windowColour == kHighlight ? kAlternateHighlight : kHighlight);
  }
  return QBrush(windowColour);
}

QVariant ParamGridItemModel::data(const QModelIndex& index, int role) const {
  // An index made before a refill can point past the new last row until Reload has reset the view,
  // so the row is checked before Rows() is indexed.
  if (!index.isValid() || index.row() >= grid_.GetRowCount()) return {};
  const ParamGridRow& row = grid_.Rows()[static_cast<size_t>(index.row())];
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      std::string text = grid_.DisplayText(index.row(), column);
      // The two blanks keep right-aligned names clear of the column's edge.
      if (column == 0) text += "  ";
      return QString::fromStdString(text);
    }
    case Qt::BackgroundRole:
      return Background(row, column);
    case Qt::ForegroundRole:
      if (row.IsDollarLine() && (column == 2 || column == 3)) return QBrush(QColor(255, 0, 0));
      return QBrush(QColor(0, 0, 0));
    case Qt::TextAlignmentRole:
      if (column != 0) return QVariant::fromValue(Qt::AlignCenter);
      return QVariant::fromValue((row.IsDollarLine() ? Qt::AlignLeft : Qt::AlignRight) |
                                 Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant ParamGridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue((section == 0 ? Qt::AlignRight : Qt::AlignHCenter) |
                               Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return QString::fromStdString(grid_.heading);
    case 1:
      return QStringLiteral("P1");
    case 2:
      return QStringLiteral("P2");
    case 3:
      return QStringLiteral("P3");
    case 4:
      return QStringLiteral("##");
    default:
      return {};
  }
}

// The rows live in grid_ and have already changed when this runs. The empty reset pair makes the
// view drop what it knows of the old rows and ask again.
void ParamGridItemModel::Reload() {
  beginResetModel();
  endResetModel();
}

CTabComboBox::CTabComboBox(QWidget* parent) : QComboBox(parent) {}

bool CTabComboBox::event(QEvent* event) {
  if (PassTabToParent(*this, event)) return true;
  return QComboBox::event(event);
}

// core_ is declared before items_, so it is already constructed when the item model binds its
// reference to it.
CParamGridCtrl::CParamGridCtrl(QWidget* parent)
    : QTableView(parent), items_(new ParamGridItemModel(core_, this)) {
  items_->faceColour = palette().color(QPalette::Button);
  items_->windowColour = palette().color(QPalette::Base);
  setModel(items_);
  setSelectionMode(QAbstractItemView::NoSelection);
  // Qt's own delegate editors stay shut; cells open through BeginEdit and OnTab, so that the core
  // decides what may be edited.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With per-item scrolling the bar's value counts rows: a step of 1 in mouseMoveEvent is one row,
  // and the value Sync saves is a row position.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(10);
  SetupColumns();
}

CParamGridCtrl::~CParamGridCtrl() {
  // Editors are children and go with the table; their filters must not call back into it.
  if (editBox_ != nullptr) editBox_->removeEventFilter(this);
  if (dropDown_ != nullptr) dropDown_->removeEventFilter(this);
}

// Integer division rounds down and the shares add up to 97 %, so the columns fit without a
// horizontal scroll bar. A viewport 400 wide gives 140, three times 76 and 20, together 388.
void CParamGridCtrl::SetupColumns() {
  const int width = viewport()->width();
  setColumnWidth(0, width * 35 / 100);
  for (int column = 1; column <= 3; ++column) setColumnWidth(column, width * 19 / 100);
  setColumnWidth(4, width * 5 / 100);
}

void CParamGridCtrl::InitDlgData() {
  core_.Fill();
  Sync();
}

void CParamGridCtrl::SetModel(CModel3D* model, double wavelengthMm,
                              DollarCommandArray* dollarLines) {
  core_.SetModel(model, wavelengthMm, dollarLines);
  // Column 0 takes its title from core_.heading; this signal makes the header ask for it again.
  items_->headerDataChanged(Qt::Horizontal, 0, 0);
  Sync();
}

void CParamGridCtrl::SetUnit(const std::string& unit) {
  core_.SetUnit(unit);
  Sync();
}

void CParamGridCtrl::SetHeading(const std::string& heading) {
  core_.heading = heading;
  items_->headerDataChanged(Qt::Horizontal, 0, 0);
}

// Must follow every core call that may refill the rows. The unit list is updated before the early
// return, so it follows the core even when the fill count is unchanged. shownFill_ starts at -1,
// which differs from a count of zero or more, so the first call loads the rows.
void CParamGridCtrl::Sync() {
  if (unitCombo_ != nullptr) unitCombo_->setVisible(core_.unitChoiceHidden == 0);
  if (shownFill_ == core_.GetFillCount()) return;
  shownFill_ = core_.GetFillCount();
  // A refill keeps the rows where they were on the screen.
  const int scroll = verticalScrollBar()->value();
  // The reset and the restored scroll value can both reach scrollContentsBy, which would commit an
  // open editor in the middle of the refresh; the flag holds that off.
  committing_ = true;
  items_->Reload();
  verticalScrollBar()->setValue(scroll);
  committing_ = false;
}

// Sync comes before OpenEditor because the core may refill the rows while handling the request,
// and the editor's rectangle has to be measured on the rows now shown.
int CParamGridCtrl::BeginEdit(int row, int column, bool after) {
  ParamGridEditor editor;
  const int result = core_.BeginEdit(row, column, after, editor);
  Sync();
  if (result != 0) OpenEditor(row, column, editor);
  return result;
}

// visualRect counts from the viewport, but the editors are children of the table itself, so the
// viewport's origin is added. With a header 24 high, a cell at y 0 gets an editor at y 24.
QRect CParamGridCtrl::CellRect(int row, int column) const {
  return visualRect(items_->index(row, column)).translated(viewport()->geometry().topLeft());
}

void CParamGridCtrl::OpenEditor(int row, int column, const ParamGridEditor& editor) {
  const QRect rect = CellRect(row, column);
  QWidget* opened = nullptr;
  if (editor.kind == ParamGridEditor::kDropDown) {
    dropDown_ = new CTabComboBox(this);
    for (const std::string& option : editor.options) {
      dropDown_->addItem(QString::fromStdString(option));
    }
    // An index of -1 leaves no entry current, which EndComboEdit treats as a cancel.
    dropDown_->setCurrentIndex(editor.selected);
    opened = dropDown_;
  } else {
    editBox_ = new CNumEdit(this);
    editBox_->SetMode(editor.mode);
    editBox_->setText(QString::fromStdString(editor.text));
    editBox_->selectAll();
    opened = editBox_;
  }
  opened->setFont(font());
  opened->setGeometry(rect);
  // The filter must be in place before the editor can lose the focus, since eventFilter is what
  // commits it then.
  opened->installEventFilter(this);
  opened->show();
  opened->raise();
  opened->setFocus(Qt::OtherFocusReason);
}

void CParamGridCtrl::EndEdit() {
  if (editBox_ == nullptr) return;
  CNumEdit* box = editBox_;
  // Cleared, and the filter removed, before the box is hidden: hiding a focused widget sends it a
  // FocusOut, which would otherwise enter this method again and commit twice.
  editBox_ = nullptr;
  box->removeEventFilter(this);
  const std::string text = box->text().toStdString();
  // Read before hide(), which takes the focus away. The table takes the focus back only if the box
  // still had it, so a click into another widget leaves the focus there.
  const bool hadFocus = box->hasFocus();
  box->hide();
  // This can run inside the box's own FocusOut event, so the deletion waits for the event loop.
  box->deleteLater();
  core_.EndEdit(text);
  Sync();
  if (hadFocus) setFocus(Qt::OtherFocusReason);
}

// Same order of teardown as EndEdit. Without a current entry the edit is cancelled, so that an
// empty text is not committed as a choice.
void CParamGridCtrl::EndComboEdit() {
  if (dropDown_ == nullptr) return;
  CTabComboBox* box = dropDown_;
  dropDown_ = nullptr;
  box->removeEventFilter(this);
  const bool chosen = box->currentIndex() >= 0;
  const std::string text = box->currentText().toStdString();
  const bool hadFocus = box->hasFocus();
  box->hide();
  box->deleteLater();
  if (chosen) {
    core_.EndComboEdit(text);
  } else {
    core_.CancelEdit();
  }
  Sync();
  if (hadFocus) setFocus(Qt::OtherFocusReason);
}

// Either call returns at once when its editor is not open, so this may be called at any time.
void CParamGridCtrl::CommitBoth() {
  EndEdit();
  EndComboEdit();
}

bool CParamGridCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // The drop-down's own list taking the focus is no leaving of the cell.
    const bool popup = static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason;
    if (watched == editBox_ && !popup) EndEdit();
    if (watched == dropDown_ && !popup) EndComboEdit();
  }
  return QTableView::eventFilter(watched, event);
}

// Tab is caught here, ahead of the base class, which would use it to move the focus. Shift counts
// as held if the key is Backtab, the event carries the modifier or the keyboard state shows it.
bool CParamGridCtrl::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      const bool shift = key->key() == Qt::Key_Backtab ||
                         (key->modifiers() & Qt::ShiftModifier) != 0 ||
                         (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
      OnTab(shift);
      return true;
    }
  }
  return QTableView::event(event);
}

void CParamGridCtrl::OnTab(bool backwards) {
  // The open cell is committed first, so that the walk looks for its next cell in rows that
  // already hold the new value.
  CommitBoth();
  ParamGridEditor editor;
  const ParamGridModel::Cell cell = core_.TabWalk(backwards, editor);
  if (cell.row < 0) return;
  // Scrolling has to come before the editor opens: scrollContentsBy would commit an open editor,
  // and CellRect needs the cell's final place.
  scrollTo(items_->index(cell.row, cell.column));
  OpenEditor(cell.row, cell.column, editor);
}

void CParamGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  BeginEdit(index.row(), index.column(), (event->modifiers() & Qt::ControlModifier) != 0);
}

void CParamGridCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The $-lines fill the rows from 0 to the count less one, so this test keeps model rows from
    // being dragged.
    if (index.isValid() && index.row() < core_.GetDollarLineCount()) {
      dragging_ = true;
      dragSource_ = index.row();
      viewport()->setCursor(Qt::BusyCursor);
    }
    return;
  }
  QTableView::mousePressEvent(event);
}

void CParamGridCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  const int y = event->position().toPoint().y();
  const int rowHeight = verticalHeader()->defaultSectionSize();
  QScrollBar* bar = verticalScrollBar();
  // Dragging near an edge scrolls one row per mouse move. With rows 24 high in a viewport of 240,
  // y below 72 scrolls up and y above 216 scrolls down.
  if (y < 3 * rowHeight) bar->setValue(bar->value() - 1);
  if (y > viewport()->height() - rowHeight) bar->setValue(bar->value() + 1);
}

void CParamGridCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::RightButton) {
    QTableView::mouseReleaseEvent(event);
    return;
  }
  const int target = rowAt(event->position().toPoint().y());
  // Copied because EndDrag resets dragSource_ to -1.
  const int source = dragSource_;
  EndDrag();
  // The row just after the $-lines is a valid target too: with three of them, rows 0 to 2 can be
  // dragged and row 3 accepts a drop. rowAt gives -1 below the last row, and the drag then ends
  // without a move.
  if (target >= 0 && target <= core_.GetDollarLineCount() && target != source) {
    core_.MoveDollarLine(source, target);
    Sync();
  }
}

void CParamGridCtrl::EndDrag() {
  dragging_ = false;
  dragSource_ = -1;
  viewport()->unsetCursor();
}

void CParamGridCtrl::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  SetupColumns();
  // An open editor keeps the rectangle it was given, which no longer fits the new column widths,
  // so it is committed.
  CommitBoth();
}

void CParamGridCtrl::moveEvent(QMoveEvent* event) {
  QTableView::moveEvent(event);
  CommitBoth();
}

void CParamGridCtrl::scrollContentsBy(int dx, int dy) {
  // The editor does not scroll with the viewport, so it is committed before its cell moves away
  // from under it.
  if (!committing_) CommitBoth();
  QTableView::scrollContentsBy(dx, dy);
}

}  // namespace lumavert::fe
