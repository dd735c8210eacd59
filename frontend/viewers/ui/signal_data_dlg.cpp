/*
 * Lets the user browse, rename, compute, remove and import the data sets of a signal map, which it
 * edits in place, so closing the dialog undoes nothing. A command first changes the map and then
 * refills the signal list from it; parsing, removing and importing also call ShowDataSet to bring
 * the value table and the preview in line. Data sets are looked up by the map's own name, stored
 * beside the visible text of the first column. filling_ marks changes made by the code itself, and
 * shown_ names the data set on display.
 */
#include "frontend/viewers/ui/signal_data_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/viewers/core/signal_display.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"

namespace lumavert::fe {

namespace {

// Item role in the Name column holding the name as the map knows it. It stays unchanged while the
// user edits the visible text, so OnNameEdited can tell the old name from the new one.
constexpr int kNameRole = Qt::UserRole + 1;

// A table whose columns keep their shares of its visible width, all texts on one line.
class ShareTable : public QTableWidget {
 public:
  ShareTable(const QStringList& headers, std::vector<double> shares, QWidget* parent)
      : QTableWidget(0, static_cast<int>(headers.size()), parent), shares_(std::move(shares)) {
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setTextElideMode(Qt::ElideLeft);
    // The vertical header still sets the row height although it is hidden: one line of text plus 6
    // pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  }

 protected:
  // Column widths are computed from the viewport, which leaves out the frame and a vertical scroll
  // bar. The cast rounds down, so shares that add up to at most 1 never overflow the table: at 415
  // pixels the shares 0.25, 0.05 and 0.70 give 103, 20 and 290, together 413.
  void resizeEvent(QResizeEvent* event) override {
    QTableWidget::resizeEvent(event);
    const int width = viewport()->width();
    for (std::size_t c = 0; c < shares_.size(); ++c) {
      setColumnWidth(static_cast<int>(c), static_cast<int>(width * shares_[c]));
    }
  }

 private:
  std::vector<double> shares_;
};

// Makes a centred cell that is read-only unless asked otherwise. The caller must hand it to a
// table with setItem, which then owns it.
QTableWidgetItem* Cell(const std::string& text, bool editable = false) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  item->setTextAlignment(Qt::AlignCenter);
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

// Keeps only a reference, so the graph must exist for as long as the frame is painted.
GraphFrame::GraphFrame(CGraph& graph, QWidget* parent) : QFrame(parent), graph_(graph) {
  setFrameShape(QFrame::Box);
  setMinimumSize(QSize(260, 150));
}

void GraphFrame::paintEvent(QPaintEvent* event) {
  // The base class draws the border first with a painter of its own; that one has to be finished
  // before a second painter opens on the same widget.
  QFrame::paintEvent(event);
  QPainter painter(this);
  QtGraphCanvas canvas(painter);
  // Keeps the graph off the border. QRect::right() is left + width - 1, so in a 260 x 150 frame
  // with a one pixel border the contents run from 1 to 258 across, and the graph is drawn from (2,
  // 2) to (256, 146).
  const QRect inside = contentsRect().adjusted(1, 1, -2, -2);
  graph_.Draw(canvas, inside.left(), inside.top(), inside.right(), inside.bottom());
}

CSignalDataDlg::CSignalDataDlg(CSignalMap& map, QWidget* parent) : QDialog(parent), map_(map) {
  setWindowTitle(QStringLiteral("View Signal Data"));
  // The preview is a bare curve without axes, frame, grids or labels; range and ticks are
  // automatic because each data set shown replaces the previous one.
  preview_.RemoveAllCurves();
  preview_.axes = preview_.frame = preview_.fineGrid = preview_.coarseGrid = false;
  preview_.axisLabels = false;
  preview_.autoRange = preview_.autoTicks = true;

  signals_ = new ShareTable(
      {QStringLiteral("Name"), QStringLiteral("ID"), QStringLiteral("File/Expression")},
      {0.25, 0.05, 0.70}, this);
  // Several rows can be selected at once, which OnRemoveSignal uses to remove them together.
  signals_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  signals_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
  values_ = new ShareTable({QStringLiteral(" "), QStringLiteral("Signal"), QStringLiteral("Tag1"),
                            QStringLiteral("Tag2")},
                           {0.10, 0.28, 0.28, 0.28}, this);
  values_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  shownLabel_ = new QLabel(this);
  origin_ = new QLabel(this);
  origin_->setWordWrap(true);
  formula_ = new QLineEdit(this);
  status_ = new QPlainTextEdit(this);
  status_->setReadOnly(true);
  status_->setMaximumHeight(60);
  frame_ = new GraphFrame(preview_, this);

  auto* parse = new QPushButton(QStringLiteral("Parse expression"), this);
  // Enter in the formula field presses the default button and so parses. The other buttons lose
  // autoDefault below, otherwise they would take over Enter while they have the focus.
  parse->setDefault(true);
  auto* remove = new QPushButton(QStringLiteral("Remove signal"), this);
  auto* import = new QPushButton(QStringLiteral("Import SIGNAL.DAT"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  for (QPushButton* b : {remove, import, close}) b->setAutoDefault(false);
  connect(parse, &QPushButton::clicked, this, [this] { OnParseExpression(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnRemoveSignal(); });
  connect(import, &QPushButton::clicked, this, [this] { OnImport(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // A click shows the data set even if it is already on display, which also puts its stored
  // expression back into the formula field. The hint is made afterwards because it reads that
  // field.
  connect(signals_, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (QTableWidgetItem* item = signals_->item(row, 0)) {
      ShowDataSet(item->data(kNameRole).toString().toStdString());
    }
    status_->setPlainText(QString::fromStdString(ExpressionHint(formula_->text().toStdString())));
  });
  // Follows the current row when it moves by keyboard. Refilling the list moves the current cell
  // too, hence the check of filling_; the item is null when no row is current. Comparing with
  // shown_ avoids loading the same data set again when only the column changes.
  connect(signals_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    QTableWidgetItem* item = signals_->item(row, 0);
    if (filling_ || item == nullptr) return;
    const std::string name = item->data(kNameRole).toString().toStdString();
    if (name != shown_) ShowDataSet(name);
  });
  connect(signals_, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { OnNameEdited(item); });

  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(
      new QLabel(QStringLiteral("Select a signal from the available signals list."), this));
  left->addWidget(signals_);
  auto* right = new QVBoxLayout;
  right->addWidget(shownLabel_);
  right->addWidget(values_);
  lists->addLayout(left, 3);
  lists->addLayout(right, 2);

  auto* generating = new QGroupBox(this);
  auto* generatingLayout = new QVBoxLayout(generating);
  generatingLayout->addWidget(new QLabel(QStringLiteral("Generating expression"), generating));
  generatingLayout->addWidget(formula_);
  generatingLayout->addWidget(status_);
  auto* lower = new QHBoxLayout;
  lower->addWidget(generating, 3);
  lower->addWidget(frame_, 2);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {parse, remove, import}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addWidget(origin_);
  layout->addLayout(lower);
  layout->addLayout(buttons);
  resize(820, 560);
  // Comes last because the list's signals are already connected and their handlers use the widgets
  // created above.
  FillSignalList();
}

// Rebuilds the list from the map. Inserting items emits itemChanged, which OnNameEdited would take
// for a rename if filling_ were not set. All old items are deleted here, so no pointer to one may
// be used afterwards.
void CSignalDataDlg::FillSignalList() {
  filling_ = true;
  signals_->setRowCount(0);
  for (const DataSetRow& row : DataSetRows(map_)) {
    const int at = signals_->rowCount();
    signals_->insertRow(at);
    QTableWidgetItem* name = Cell(row.name, true);
    name->setData(kNameRole, QString::fromStdString(row.name));
    signals_->setItem(at, 0, name);
    signals_->setItem(at, 1, Cell(row.id));
    signals_->setItem(at, 2, Cell(row.origin));
  }
  filling_ = false;
}

// Fills the value table, formula, origin text and preview from one data set. Callers may pass
// shown_ itself: clearing it in the empty case or assigning it to itself below does no harm, since
// the name is not needed in a changed form afterwards.
void CSignalDataDlg::ShowDataSet(const std::string& name) {
  preview_.RemoveAllCurves();
  if (name.empty()) {
    values_->setRowCount(0);
    shown_.clear();
    shownLabel_->clear();
    formula_->clear();
    origin_->clear();
    frame_->update();
    return;
  }
  const CSignalData* data = map_.FindSignal(name);
  if (data == nullptr || data->tag1 == nullptr || data->tag2 == nullptr) return;
  WaitCursor wait;
  values_->setRowCount(0);
  shown_ = name;
  shownLabel_->setText(QString::fromStdString(name));
  const auto rows = ValueRows(map_, name);
  // The rows must exist before setItem can place cells in them.
  values_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t c = 0; c < rows[i].size(); ++c) {
      values_->setItem(static_cast<int>(i), static_cast<int>(c), Cell(rows[i][c]));
    }
  }
  // Only a computed data set has an expression to show; for others the field is emptied, so that
  // no formula of an earlier data set remains.
  formula_->setText(data->IsComputed() ? QString::fromStdString(data->GetExpression()) : QString());
  origin_->setText(QString::fromStdString(OriginText(*data)));
  // The preview holds just this curve, since the earlier ones were removed at the top. Its values
  // are plotted against their index, and the range and ticks are worked out only after the curve
  // has its data.
  CKurve* curve = preview_.AddCurve();
  curve->GetYSet() = *data;
  curve->SetXToIndex();
  curve->pointType = 0;
  preview_.AutoRange(0);
  preview_.AutoTicksX();
  preview_.AutoTicksY();
  frame_->update();
}

// Turns an edited name cell into a rename in the map. After changing "S1" to "S2" the role still
// holds "S1" and the text "S2"; equal values mean that there is nothing to rename. On success the
// refill is queued, because it deletes the very item whose signal is still being handled. If the
// map refuses, the old text is put back under filling_, as setText emits itemChanged again.
void CSignalDataDlg::OnNameEdited(QTableWidgetItem* item) {
  if (filling_ || item == nullptr || item->column() != 0) return;
  const std::string oldName = item->data(kNameRole).toString().toStdString();
  const std::string newName = item->text().toStdString();
  if (newName == oldName) return;
  if (map_.RenameSignal(oldName, newName) == 1) {
    // The list is filled again after the edit has ended.
    QMetaObject::invokeMethod(
        this, [this] { FillSignalList(); }, Qt::QueuedConnection);
    return;
  }
  filling_ = true;
  item->setText(QString::fromStdString(oldName));
  filling_ = false;
}

void CSignalDataDlg::OnParseExpression() {
  std::string formula = formula_->text().toStdString();
  // Only blanks are removed, so "a + b" reaches the map as "a+b".
  std::erase(formula, ' ');
  if (map_.GenerateByExpression(formula) == 1) {
    FillSignalList();
    ShowDataSet(map_.GetLastGeneratedName());
    status_->setPlainText(QString::fromStdString(FormatC("SUCCESS. %s has %d values.",
                                                         map_.GetLastGeneratedName().c_str(),
                                                         map_.GetLastGeneratedCount())));
    return;
  }
  // On failure the list, the formula field and the shown data set stay as they are, so the user
  // can correct the text and parse again.
  LogMessage(kLogError, formula + " " + map_.GetLastError());
  status_->setPlainText(QString::fromStdString("ERROR: " + map_.GetLastError()));
}

void CSignalDataDlg::OnRemoveSignal() {
  std::vector<std::string> names;
  // The name role exists only in column 0, which is the column asked for here. The names are
  // gathered first, so the map is changed without relying on list rows, and the list is refilled
  // once for the whole selection.
  for (const QModelIndex& index : signals_->selectionModel()->selectedRows(0)) {
    names.push_back(index.data(kNameRole).toString().toStdString());
  }
  for (const std::string& name : names) {
    map_.RemoveSignal(name);
    if (name == shown_) shown_.clear();
  }
  FillSignalList();
  // If the shown data set was among those removed, shown_ is empty by now and this clears the
  // display; otherwise the same data set is loaded again.
  ShowDataSet(shown_);
}

void CSignalDataDlg::OnImport() {
  const QString path = chooseFile(
      this, {QStringLiteral("Include signals from SIGNAL.DAT file"),
             {QStringLiteral("signal file *.dat (*.dat)"), QStringLiteral("All files *.* (*)")},
             QString(),
             QString(),
             QString(),
             false});
  if (path.isEmpty()) return;
  map_.ReadSignalsFile(path.toStdString(), false, -1, "");
  FillSignalList();
  // Loads the shown data set again, so that the display agrees with the map after the import.
  ShowDataSet(shown_);
}

}  // namespace lumavert::fe
