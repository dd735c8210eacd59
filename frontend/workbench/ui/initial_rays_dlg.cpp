/*
 * Lets the user edit, load, store and trace a list of rays that belongs to the caller. The table
 * and the dialog hold only a pointer to that list, and table row n shows ray n, so selected rows
 * serve directly as indices into it. Changes go to the list first, and FillRows then builds the
 * table from it again. SetRays and the tracer's objects have to be set before Create shows the
 * dialog, and Close merely hides it. Load and Store also depend on the active document window,
 * which is looked up again whenever the dialog is shown or activated.
 */
#include "frontend/workbench/ui/initial_rays_dlg.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/ui/mdi_frame.h"
#include "frontend/scene/core/ray.h"
#include "frontend/scene/core/ray_file.h"

namespace lumavert::fe {
namespace {

// Field pointers, labels and the edit fields in changeBy_ are paired by index, so a new shift
// value needs the same position in all three.
constexpr double RayShift::*kShiftFields[] = {&RayShift::dx, &RayShift::dy, &RayShift::dz,
                                              &RayShift::dTheta, &RayShift::dPhi};
constexpr const char* kShiftLabels[] = {"dx", "dy", "dz", "dTheta", "dPhi"};

const QStringList kRayFileFilters = {QStringLiteral("Ray files (*.ray)"),
                                     QStringLiteral("All files (*)")};

}  // namespace

// ---- the ray list ----

CRayListCtrl::CRayListCtrl(QWidget* parent) : QTableWidget(0, kRayListColumns, parent) {
  QStringList headings;
  for (int c = 0; c < kRayListColumns; ++c) headings << QString::fromLatin1(RayColumnHeading(c));
  setHorizontalHeaderLabels(headings);
  verticalHeader()->hide();
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrap(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  connect(this, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { OnCellEdited(item); });
}

// Builds the whole table anew from the list; without a list it is left empty. The filling_ flag
// keeps OnCellEdited from taking these changes for the user's. The old items are deleted here, so
// no pointer to one may be used afterwards.
void CRayListCtrl::FillRows() {
  filling_ = true;
  clearContents();
  const int count = rays != nullptr ? rays->GetCount() : 0;
  setRowCount(count);
  for (int row = 0; row < count; ++row) {
    const CRay& ray = *rays->GetAt(row);
    for (int column = 0; column < kRayListColumns; ++column) {
      auto* item = new QTableWidgetItem(QString::fromStdString(RayCellText(ray, row, column)));
      item->setTextAlignment(Qt::AlignCenter);
      // Column 0 is read-only, so a double click there opens no editor.
      if (column == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      setItem(row, column, item);
    }
  }
  filling_ = false;
}

CRay* CRayListCtrl::AddRay(const RayShift& shift) {
  if (rays == nullptr) return nullptr;
  const std::vector<int> selected = SelectedRows();
  // The new rows are worked out from the count before the rays are added, so this has to come
  // before AddShiftedRays.
  const std::vector<int> added = AddedRayRows(selected, rays->GetCount());
  CRay* made = AddShiftedRays(*rays, selected, shift);
  // The table needs its new rows before they can be selected, so it is filled first.
  FillRows();
  // The new rays are selected, so that Trace traces them next.
  clearSelection();
  for (int row : added) {
    // Select without a clearing flag adds to the selection, so that all new rows stay selected
    // together.
    selectionModel()->select(model()->index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  if (!added.empty()) scrollToItem(item(added.back(), 0));
  return made;
}

void CRayListCtrl::DeleteSelected(bool all) {
  if (rays == nullptr) return;
  if (all) {
    rays->RemoveAll();
  } else {
    DeleteRayRows(*rays, SelectedRows());
  }
  FillRows();
}

// Qt does not promise the rows in table order. After sorting, a click on row 5 and then on row 2
// gives 2, 5, and tracing, adding and deleting all work in list order.
std::vector<int> CRayListCtrl::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CRayListCtrl::resizeEvent(QResizeEvent* event) {
  // The base class goes first, so that the viewport already has its new width when the columns are
  // measured.
  QTableWidget::resizeEvent(event);
  SetColumnWidths();
}

// The horizontal scroll bar is switched off, so the columns are fitted to the viewport's width.
void CRayListCtrl::SetColumnWidths() {
  const int width = viewport()->width();
  for (int column = 0; column < kRayListColumns; ++column) {
    setColumnWidth(column, RayColumnWidth(column, width));
  }
}

void CRayListCtrl::keyPressEvent(QKeyEvent* event) {
  // While a cell is being edited the Delete key belongs to the text and must not remove rays.
  if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
    DeleteSelected(false);
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void CRayListCtrl::OnCellEdited(QTableWidgetItem* item) {
  if (filling_ || item == nullptr || rays == nullptr) return;
  CRay* ray = rays->GetAt(item->row());
  if (ray == nullptr) return;
  // The edit goes into the ray, and the refill then writes the cell from the ray again, so the
  // table shows what the ray holds and not what was typed.
  ApplyRayCellEdit(*ray, item->column(), item->text().toStdString());
  // The rows are filled again once the editor has closed: the item must outlive this signal.
  QMetaObject::invokeMethod(
      this, [this] { FillRows(); }, Qt::QueuedConnection);
}

// ---- the dialog ----

CInitialRaysDlg::CInitialRaysDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Ray Tracer: Initial Rays"));
  list_ = new CRayListCtrl(this);
  list_->setMinimumSize(366, 300);

  auto* trace = new QPushButton(QStringLiteral("Trace"), this);
  trace->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* add = new QPushButton(QStringLiteral("Add"), this);
  auto* remove = new QPushButton(QStringLiteral("Delete"), this);
  load_ = new QPushButton(QStringLiteral("Load"), this);
  store_ = new QPushButton(QStringLiteral("Store"), this);
  // Qt makes a focused auto-default button the default one. Turning that off leaves Trace as the
  // button that Enter presses.
  for (QPushButton* b : {close, add, remove, load_, store_}) b->setAutoDefault(false);
  connect(trace, &QPushButton::clicked, this, [this] { OnTrace(); });
  connect(close, &QPushButton::clicked, this, &QDialog::hide);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(load_, &QPushButton::clicked, this, [this] { OnLoad(); });
  connect(store_, &QPushButton::clicked, this, [this] { OnStore(); });

  auto* changeBy = new QGroupBox(QStringLiteral("Change by: "), this);
  auto* fields = new QFormLayout;
  for (size_t i = 0; i < changeBy_.size(); ++i) {
    changeBy_[i] = new QLineEdit(changeBy);
    changeBy_[i]->setFixedWidth(60);
    fields->addRow(QString::fromLatin1(kShiftLabels[i]), changeBy_[i]);
  }
  auto* changeByLayout = new QVBoxLayout(changeBy);
  changeByLayout->addLayout(fields);
  changeByLayout->addWidget(add, 0, Qt::AlignHCenter);

  // The buttons keep one width, as on the dialog's template.
  for (QPushButton* b : {trace, close, add, remove, load_, store_}) b->setFixedWidth(80);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {trace, close}) buttons->addWidget(b, 0, Qt::AlignHCenter);
  buttons->addWidget(changeBy);
  for (QPushButton* b : {remove, load_, store_}) buttons->addWidget(b, 0, Qt::AlignHCenter);
  buttons->addStretch();

  // Trace follows the selection: the line under the list says how many rays that is.
  traceScope_ = new QLabel(this);
  traceScope_->setWordWrap(true);
  auto* listAndScope = new QVBoxLayout;
  listAndScope->addWidget(list_, 1);
  listAndScope->addWidget(traceScope_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(listAndScope, 1);
  layout->addLayout(buttons);
  ShowChangeBy();
  // The text depends on the selection and on the number of rows, so the model's row signals are
  // needed as well: rows can come or go without a change of selection.
  connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { ShowTraceScope(); });
  QAbstractItemModel* rows = list_->model();
  connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { ShowTraceScope(); });
  connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { ShowTraceScope(); });
  connect(rows, &QAbstractItemModel::modelReset, this, [this] { ShowTraceScope(); });
  ShowTraceScope();
}

// The table is a child and is destroyed by the QWidget base, after this class's own part is gone.
// A selection or row signal sent during that time would still reach ShowTraceScope, so the
// connections are cut here.
CInitialRaysDlg::~CInitialRaysDlg() {
  list_->model()->disconnect(this);
  list_->disconnect(this);
}

// Both pointers must name the same list: the table edits through its own, tracing and the file
// commands use rays_. The table is not refilled here; Create does that.
void CInitialRaysDlg::SetRays(CRayList* rays) {
  rays_ = rays;
  list_->rays = rays;
}

void CInitialRaysDlg::Create(QWidget* view) {
  // Kept so that OnTrace can redraw the view that shows the rays.
  ownerView_ = view;
  created_ = true;
  // The view may have changed its rays while the dialog was hidden.
  list_->FillRows();
  show();
  raise();
  activateWindow();
}

// Only selected rays are traced, in list order. With none selected the view is just redrawn.
void CInitialRaysDlg::OnTrace() {
  if (rays_ != nullptr) {
    for (int row : list_->SelectedRows()) tracer_.TraceRay(rays_->GetAt(row));
  }
  RedrawOwner();
}

void CInitialRaysDlg::ShowTraceScope() {
  const int total = list_->rowCount();
  traceScope_->setText(QString::fromStdString(
      TraceScopeText(static_cast<int>(list_->SelectedRows().size()), total)));
}

// repaint draws at once, where update would wait for the event loop.
void CInitialRaysDlg::RedrawOwner() {
  if (ownerView_ == nullptr) return;
  // A scroll view draws on its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(ownerView_)) {
    area->viewport()->repaint();
    return;
  }
  ownerView_->repaint();
}

void CInitialRaysDlg::OnAdd() {
  // A field that is no number stops the command before any ray is added.
  if (!TakeChangeBy()) return;
  list_->AddRay(shift_);
}

void CInitialRaysDlg::OnDelete() { list_->DeleteSelected(false); }

// An empty result covers a cancelled choice, no active document window and a missing list alike. A
// path is therefore returned only when rays_ is set, and OnStore and OnLoad rely on that when they
// dereference it.
QString CInitialRaysDlg::ChooseRayFile(const QString& title, bool save) {
  const std::optional<std::string> folder = ActiveDocumentFolder();
  if (!folder || rays_ == nullptr) return QString();
  FileChoice choice;
  choice.title = title;
  choice.filters = kRayFileFilters;
  choice.defaultSuffix = QStringLiteral("ray");
  choice.folder = QString::fromStdString(*folder);
  choice.save = save;
  return chooseFile(this, choice);
}

void CInitialRaysDlg::OnStore() {
  const QString path = ChooseRayFile(QStringLiteral("Store Rays to File"), true);
  if (path.isEmpty()) return;
  StoreRays(path.toStdString(), *rays_);
}

void CInitialRaysDlg::OnLoad() {
  const QString path = ChooseRayFile(QStringLiteral("Load Rays from File"), false);
  // After a failed load the table is not refilled.
  if (path.isEmpty() || !LoadRays(path.toStdString(), *rays_)) return;
  list_->FillRows();
  update();
}

void CInitialRaysDlg::ShowChangeBy() {
  for (size_t i = 0; i < changeBy_.size(); ++i) {
    // Fifteen digits show 0.1 as 0.1; seventeen would show 0.10000000000000001.
    changeBy_[i]->setText(QString::fromStdString(FormatC("%.15g", shift_.*kShiftFields[i])));
  }
}

// The values are gathered in a copy, so that shift_ changes as a whole or not at all. If the third
// field holds "abc", the first two have been read into the copy only, and the focus goes to the
// field in question.
bool CInitialRaysDlg::TakeChangeBy() {
  RayShift taken = shift_;
  for (size_t i = 0; i < changeBy_.size(); ++i) {
    const std::optional<double> value = ParseWholeDouble(changeBy_[i]->text().toStdString());
    if (!value) {
      ShowMessageBox("Please enter a number.");
      changeBy_[i]->setFocus();
      changeBy_[i]->selectAll();
      return false;
    }
    taken.*kShiftFields[i] = *value;
  }
  shift_ = taken;
  return true;
}

// No value means that there is no active document window, while an empty string means that there
// is one but its document is of another type. The activeDocumentFolder hook, if set, answers
// instead of the frame.
std::optional<std::string> CInitialRaysDlg::ActiveDocumentFolder() const {
  if (activeDocumentFolder) return activeDocumentFolder();
  const CMDIFrameWnd* frame = mainFrame ? mainFrame() : nullptr;
  if (frame == nullptr || frame->GetActiveFrame() == nullptr) return std::nullopt;
  const auto* document = dynamic_cast<const CLumavertGUIDoc*>(frame->GetActiveDocument());
  return document != nullptr ? document->GetDirectoryOfPath("") : std::string();
}

void CInitialRaysDlg::UpdateFileButtons() {
  // Only the presence of a value counts, so an empty folder name still enables both buttons.
  const bool enabled = ActiveDocumentFolder().has_value();
  load_->setEnabled(enabled);
  store_->setEnabled(enabled);
}

void CInitialRaysDlg::showEvent(QShowEvent* event) {
  UpdateFileButtons();
  QDialog::showEvent(event);
}

void CInitialRaysDlg::changeEvent(QEvent* event) {
  // The main window's active document window may have changed while the dialog was inactive.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateFileButtons();
  QDialog::changeEvent(event);
}

}  // namespace lumavert::fe
