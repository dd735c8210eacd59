/*
 * Two modal lists over data the caller owns, built with the same list, button and row helpers. In
 * the object list the state object decides moves and choices, and the dialog fills its rows again
 * after a move. In the model list a click in the middle column lays a line edit over the cell, and
 * ending that edit writes the text to the model and the cell. Both kinds of change go straight to
 * the caller's data, so closing without OK does not take them back.
 */
#include "frontend/document/ui/choose_object_dlg.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "frontend/base/core/message_box.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {
namespace {

// Keeps the column shares of a list whenever its viewport changes size.
class ColumnShares : public QObject {
 public:
  // The list is the parent and deletes this object with itself. The filter sits on the viewport
  // because the shares are taken from its width, which also changes when a vertical scroll bar
  // appears while the list keeps its size.
  explicit ColumnShares(QTableWidget* list) : QObject(list), list_(list) {
    list->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) SetChooseColumnWidths(*list_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableWidget* list_;
};

QTableWidget* MakeList(QWidget* parent, const QStringList& headings) {
  auto* list = new QTableWidget(0, 3, parent);
  new ColumnShares(list);
  list->setHorizontalHeaderLabels(headings);
  // The header item exists only once the labels are set, so this has to follow them.
  list->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->verticalHeader()->hide();
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setShowGrid(false);
  list->setWordWrap(false);
  // Fixed stops the user from dragging the columns, while setColumnWidth still works, so the
  // shares hold.
  list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  return list;
}

QPushButton* MakeButton(const char* text, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  // A button without auto-default does not take over Enter when it gets the focus; Enter stays
  // with the OK button that each dialog makes its default.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

void SetChooseColumnWidths(QTableWidget& list) {
  const int width = list.viewport()->width();
  // Integer division rounds down, so the columns never exceed the viewport: a width of 333 gives
  // 99, 199 and 33, with two pixels left free.
  list.setColumnWidth(0, width * 30 / 100);
  list.setColumnWidth(1, width * 60 / 100);
  list.setColumnWidth(2, width * 10 / 100);
}

void FillChooseRows(QTableWidget& list, const std::vector<std::array<std::string, 3>>& rows) {
  // Going through zero rows deletes the old items and drops the selection, which is why OnShift
  // selects its row again after a refill.
  list.setRowCount(0);
  list.setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(
          QString::fromStdString(rows[static_cast<size_t>(i)][static_cast<size_t>(column)]));
      item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      list.setItem(i, column, item);
    }
  }
}

// ---- CChooseObjectDlg ----

CChooseObjectDlg::CChooseObjectDlg(CObjectList& objects, ChooseObjectState& state, QWidget* parent)
    : QDialog(parent),
      objects_(objects),
      state_(state),
      list_(MakeList(this,
                     {QStringLiteral("Object"), QStringLiteral("Model"), QStringLiteral("Nr")})) {
  setWindowTitle(QString::fromStdString(state_.WindowTitle()));
  // A name already in the caller's state must not pass for a choice when the dialog is closed
  // without OK.
  state_.chosenName.clear();
  auto* ok = MakeButton("OK", this);
  ok->setDefault(true);
  auto* down = MakeButton("Shift down !", this);
  auto* up = MakeButton("Shift up !", this);
  auto* close = MakeButton("Close", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch(1);
  buttons->addWidget(down);
  buttons->addStretch(1);
  buttons->addWidget(up);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(450, 280);
  Fill();
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(down, &QPushButton::clicked, this, [this] { OnShift(1); });
  connect(up, &QPushButton::clicked, this, [this] { OnShift(-1); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CChooseObjectDlg::Fill() { FillChooseRows(*list_, ChooseObjectState::Rows(objects_)); }

// Reads the selection rather than the current cell, since a cell can be current with no row
// selected. Without a selection the row is -1, and that is passed on to Shift and Choose as it is.
int CChooseObjectDlg::SelectedRow() const {
  const QList<QTableWidgetSelectionRange> ranges = list_->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

// A result of 0 or more is the row to select after the refill, so repeated clicks carry the same
// object further. A negative result leaves the rows untouched. In both cases the focus goes from
// the button back to the list.
void CChooseObjectDlg::OnShift(int direction) {
  const int moved = state_.Shift(objects_, SelectedRow(), direction);
  if (moved >= 0) {
    Fill();
    list_->selectRow(moved);
    list_->setCurrentCell(moved, 0);
    list_->scrollToItem(list_->item(moved, 0));
  }
  list_->setFocus();
}

void CChooseObjectDlg::OnOK() {
  // Choose answers with the text of a refusal, or with an empty string when the row is taken;
  // after a refusal the dialog stays open for another try.
  const std::string refusal = state_.Choose(objects_, SelectedRow());
  if (!refusal.empty()) {
    ShowMessageBox(refusal);
    list_->setFocus();
    return;
  }
  accept();
}

// ---- CChooseModelDlg ----

CChooseModelDlg::CChooseModelDlg(std::vector<CModel3D>& models, QWidget* parent)
    : QDialog(parent),
      models_(models),
      list_(MakeList(
          this, {QStringLiteral("Model"), QStringLiteral("Description"), QStringLiteral("Nr")})) {
  setWindowTitle(QStringLiteral("Choose Model"));
  auto* ok = MakeButton("OK", this);
  ok->setDefault(true);
  auto* cancel = MakeButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(520, 330);
  FillChooseRows(*list_, ChooseModelRows(models_));
  list_->viewport()->installEventFilter(this);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Serves two watched widgets: a mouse release in the viewport may open the editor, and the open
// editor's loss of focus ends it. Without an editor edit_ is null and matches no watched object.
// Events are passed on afterwards, so the list still handles its clicks.
bool CChooseModelDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    OnListClick(static_cast<QMouseEvent*>(event)->position().toPoint());
  }
  if (watched == edit_ && event->type() == QEvent::FocusOut) EndDescriptionEdit();
  return QDialog::eventFilter(watched, event);
}

void CChooseModelDlg::OnListClick(const QPoint& point) {
  // One editor at a time: editRow_ belongs to the open one and must not be replaced under it.
  if (edit_ != nullptr) return;
  // The row under the click in any column, from a point at the left edge.
  const int row = list_->rowAt(point.y());
  if (list_->columnAt(point.x()) != 1 || row < 0) return;
  editRow_ = row;
  // visualItemRect gives viewport coordinates, so the editor has to be a child of the viewport to
  // cover its cell.
  edit_ = new QLineEdit(list_->viewport());
  edit_->setFont(font());
  edit_->setText(list_->item(row, 1)->text());
  edit_->setGeometry(list_->visualItemRect(list_->item(row, 1)));
  edit_->installEventFilter(this);
  edit_->show();
  edit_->raise();
  edit_->setFocus(Qt::OtherFocusReason);
}

void CChooseModelDlg::EndDescriptionEdit() {
  if (edit_ == nullptr) return;
  QLineEdit* edit = edit_;
  // Cleared, and the filter removed, before the editor is hidden: hiding a focused editor raises
  // FocusOut, which would otherwise enter this method a second time.
  edit_ = nullptr;
  edit->removeEventFilter(this);
  const QString text = edit->text();
  if (editRow_ >= 0 && editRow_ < static_cast<int>(models_.size())) {
    models_[static_cast<size_t>(editRow_)].SetDescription(text.toStdString());
  }
  if (QTableWidgetItem* item = list_->item(editRow_, 1)) item->setText(text);
  editRow_ = -1;
  // Read before hide(), which takes the focus away. When the edit ended because the user went to
  // another widget this is false, and the focus is not pulled back to the list.
  const bool hadFocus = edit->hasFocus();
  edit->hide();
  // This can run inside the editor's own FocusOut event, so deletion waits until Qt has finished
  // delivering it.
  edit->deleteLater();
  if (hadFocus) list_->setFocus(Qt::OtherFocusReason);
}

// Enter in the editor arrives here through the default button, so the first Enter ends the edit
// and a second one closes the dialog. With no row selected the dialog still accepts and
// chosenName_ stays empty.
void CChooseModelDlg::OnOK() {
  if (edit_ != nullptr) {
    EndDescriptionEdit();
    return;
  }
  const QList<QTableWidgetSelectionRange> ranges = list_->selectedRanges();
  if (!ranges.isEmpty())
    chosenName_ = list_->item(ranges.first().topRow(), 0)->text().toStdString();
  accept();
}

}  // namespace lumavert::fe
