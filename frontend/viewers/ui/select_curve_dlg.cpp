/*
 * Lists a graph's curves and lets the user edit, remove, add or save them. The graph is the only
 * store: a row carries just its curve's index, which the delegate uses to draw the sample and the
 * commands use to find the curve. Since removing a curve shifts the indices, the commands end by
 * calling Fill to rebuild the rows, which also drops the selection and resets the buttons.
 */
#include "frontend/viewers/ui/select_curve_dlg.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "frontend/viewers/ui/curve_options_dlg.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"

namespace lumavert::fe {

namespace {

// Item data role that holds the curve's index in the graph.
constexpr int kCurveRole = Qt::UserRole + 1;

// A row: the curve's sample in its left quarter, its name in the rest.
class CurveRowDelegate : public QStyledItemDelegate {
 public:
  // The graph is kept by reference, so it must outlive the list that uses this delegate.
  CurveRowDelegate(const CGraph& graph, QObject* parent)
      : QStyledItemDelegate(parent), graph_(graph) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Looked up at each paint, so a row shows the curve as it is now. The result may be null, and
    // then the row gets no sample.
    const CKurve* curve = graph_.GetCurve(index.data(kCurveRole).toInt());
    const QRect row = option.rect;
    // In a row that starts at 0 and is 320 wide, the sample is 79 wide and the text starts at 79
    // with a width of 240.
    const QRect sample(row.left(), row.top(), row.width() / 4 - 1, row.height());
    const QRect text(sample.right() + 1, row.top(), row.width() - sample.width() - 1, row.height());
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(sample, palette.color(QPalette::Base));
    // Just the name shows the selection; the sample keeps the plain background behind the curve's
    // own colours.
    painter->fillRect(text, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    if (curve != nullptr) {
      QtGraphCanvas canvas(*painter);
      CGraph::DrawCurveSample(canvas, *curve,
                              {double(sample.left()), double(sample.top()), double(sample.right()),
                               double(sample.bottom())});
    }
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(text.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Adds 6 pixels but keeps at least 26 for the sample: a hint of 15 becomes 26, one of 24
    // becomes 30.
    size.setHeight(std::max(size.height() + 6, 26));
    return size;
  }

 private:
  const CGraph& graph_;
};

}  // namespace

CSelectCurveDlg::CSelectCurveDlg(CGraph* graph, const CSignalMap* map, QString folder,
                                 QWidget* parent)
    : QDialog(parent), graph_(graph), map_(map), folder_(std::move(folder)) {
  setWindowTitle(QStringLiteral("Select a Curve"));
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMinimumSize(QSize(320, 260));
  // The delegate needs a graph to refer to; without one the list stays empty and exec refuses to
  // open.
  if (graph_ != nullptr) list_->setItemDelegate(new CurveRowDelegate(*graph_, list_));
  properties_ = new QPushButton(QStringLiteral("Properties"), this);
  properties_->setDefault(true);
  remove_ = new QPushButton(QStringLiteral("Remove all"), this);
  addNew_ = new QPushButton(QStringLiteral("Add New"), this);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Push buttons in a dialog are auto-default, so one with the focus would take over Enter;
  // switched off here, Enter stays with Properties.
  for (QPushButton* b : {remove_, addNew_, save_, close}) b->setAutoDefault(false);
  connect(properties_, &QPushButton::clicked, this, [this] { OnProperties(); });
  connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
  connect(addNew_, &QPushButton::clicked, this, [this] { OnAddNew(); });
  connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {properties_, remove_, addNew_, save_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  editCurve = [this](CKurve& curve) {
    CCurveOptionsDlg dialog(&curve, map_, this);
    return dialog.exec() == QDialog::Accepted;
  };
  askYesNo = [this](const QString& question) {
    return QMessageBox::question(this, windowTitle(), question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  // Comes last because it updates the buttons and the list, which must exist by then.
  Fill();
}

int CSelectCurveDlg::exec() {
  if (graph_ == nullptr || map_ == nullptr) return QDialog::Rejected;
  return QDialog::exec();
}

void CSelectCurveDlg::Fill() {
  list_->clear();
  if (graph_ != nullptr) {
    for (int i = 0; i < graph_->GetCurveCount(); ++i) {
      auto* item = new QListWidgetItem(QString::fromStdString(graph_->GetCurve(i)->GetName()));
      item->setData(kCurveRole, i);
      list_->addItem(item);
    }
  }
  // Called directly because clearing the list resets the selection without a signal.
  UpdateButtons();
}

// Null when no row is selected or there is no graph; the callers test for it.
CKurve* CSelectCurveDlg::Selected() const {
  const QList<QListWidgetItem*> items = list_->selectedItems();
  if (items.isEmpty() || graph_ == nullptr) return nullptr;
  return graph_->GetCurve(items.constFirst()->data(kCurveRole).toInt());
}

void CSelectCurveDlg::UpdateButtons() {
  const bool selected = Selected() != nullptr;
  save_->setEnabled(selected);
  properties_->setEnabled(selected);
  // The label tells what OnRemove will do in this state: one curve with a selection, all of them
  // without.
  remove_->setText(selected ? QStringLiteral("Remove curve") : QStringLiteral("Remove all"));
}

void CSelectCurveDlg::OnProperties() {
  CKurve* curve = Selected();
  if (curve == nullptr) return;
  editCurve(*curve);
  // The dialog may have changed the name that the row shows, so the rows are rebuilt.
  Fill();
  update();
}

void CSelectCurveDlg::OnRemove() {
  if (graph_ == nullptr) return;
  const QList<QListWidgetItem*> items = list_->selectedItems();
  if (!items.isEmpty()) {
    // A selected curve goes without a question; only removing all of them asks. The later curves
    // move down, so after removing 1 the former 2 is 1, and the rows must be refilled.
    graph_->RemoveCurve(items.constFirst()->data(kCurveRole).toInt());
  } else if (graph_->GetCurveCount() > 0 && askYesNo(QStringLiteral("Remove all curves?"))) {
    graph_->RemoveAllCurves();
  }
  Fill();
}

void CSelectCurveDlg::OnAddNew() {
  if (graph_ == nullptr) return;
  CKurve* curve = graph_->AddCurve();
  // The curve is in the graph before it is edited, so Cancel has to take it out again. It is
  // expected at the end: with 4 curves, index 3 is removed.
  if (curve != nullptr && !editCurve(*curve)) graph_->RemoveCurve(graph_->GetCurveCount() - 1);
  Fill();
}

void CSelectCurveDlg::OnSave() {
  const CKurve* curve = Selected();
  if (curve == nullptr) return;
  FileChoice choice{
      QStringLiteral("Save curve data as text table."),
      {QStringLiteral("ASCII file *.txt (*.txt)"), QStringLiteral("All files *.* (*)")},
      QStringLiteral("txt"),
      folder_,
      QString::fromStdString(curve->GetName()),
      true};
  const QString path = chooseFile(this, choice);
  // An empty path means the user cancelled, and nothing is written.
  if (!path.isEmpty()) curve->SaveAsText(path.toStdString());
  Fill();
}

}  // namespace lumavert::fe
