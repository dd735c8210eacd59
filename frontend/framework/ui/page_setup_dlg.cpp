/*
 * Fills a page setup form from a given layout and builds a new layout from the controls on
 * request. The widgets are the only state: Layout() reports what they show at the moment of the
 * call, accepted or not, so a caller checks the result of exec() first. Paper sizes are carried as
 * the integer of their QPageSize id, held as item data in the combo box.
 */
#include "frontend/framework/ui/page_setup_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumavert::fe {
namespace {

// The paper sizes offered, the usual ones first.
constexpr QPageSize::PageSizeId kSizes[] = {
    QPageSize::A4, QPageSize::Letter, QPageSize::A3,        QPageSize::A5,     QPageSize::Legal,
    QPageSize::B5, QPageSize::B4,     QPageSize::Executive, QPageSize::Ledger, QPageSize::Tabloid};

// A wider incoming margin is cut by the spin box: 120 mm is shown, and read back, as 100.0.
constexpr double kLargestMarginMm = 100.0;

}  // namespace

CPageSetupDlg::CPageSetupDlg(const QPageLayout& layout, QWidget* parent)
    : QDialog(parent),
      size_(new QComboBox(this)),
      portrait_(new QRadioButton(QStringLiteral("&Portrait"), this)),
      landscape_(new QRadioButton(QStringLiteral("&Landscape"), this)) {
  setWindowTitle(QStringLiteral("Page Setup"));
  const QPageSize::PageSizeId current = layout.pageSize().id();
  bool listed = false;
  for (QPageSize::PageSizeId id : kSizes) {
    // The id goes in as item data, so that selecting and reading back depend on neither the shown
    // name nor the position in the list.
    size_->addItem(QPageSize::name(id), static_cast<int>(id));
    listed = listed || id == current;
  }
  // A size of the printer's own that is not in the list stays choosable.
  if (!listed && layout.pageSize().isValid()) {
    size_->addItem(layout.pageSize().name(), static_cast<int>(current));
  }
  size_->setCurrentIndex(size_->findData(static_cast<int>(current)));
  (layout.orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);

  // Converted to millimetres whatever unit the layout uses: a margin of 72 points shows as 25.4.
  // The order left, top, right, bottom fixes the indexes that MarginBox() and Layout() use.
  const QMarginsF shown = layout.margins(QPageLayout::Millimeter);
  const std::array<double, 4> values = {shown.left(), shown.top(), shown.right(), shown.bottom()};
  for (std::size_t i = 0; i < margins_.size(); ++i) {
    margins_[i] = new QDoubleSpinBox(this);
    // Set before the value, because a new spin box ends at 99.99 and would cut a margin of 100.
    margins_[i]->setRange(0.0, kLargestMarginMm);
    margins_[i]->setDecimals(1);
    margins_[i]->setSuffix(QStringLiteral(" mm"));
    margins_[i]->setValue(values[i]);
  }

  auto* paper = new QGroupBox(QStringLiteral("Paper"), this);
  auto* paperLayout = new QFormLayout(paper);
  paperLayout->addRow(QStringLiteral("&Size:"), size_);
  auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
  auto* orientationLayout = new QVBoxLayout(orientation);
  orientationLayout->addWidget(portrait_);
  orientationLayout->addWidget(landscape_);
  auto* margins = new QGroupBox(QStringLiteral("Margins"), this);
  auto* marginLayout = new QGridLayout(margins);
  const char* names[] = {"&Left:", "&Top:", "&Right:", "&Bottom:"};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(QString::fromLatin1(names[i]), margins);
    label->setBuddy(margins_[static_cast<std::size_t>(i)]);
    // Two label and box pairs per row: Top (i = 1) takes row 0, columns 2 and 3; Right (i = 2)
    // takes row 1, columns 0 and 1.
    marginLayout->addWidget(label, i / 2, 2 * (i % 2));
    marginLayout->addWidget(margins_[static_cast<std::size_t>(i)], i / 2, 2 * (i % 2) + 1);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(paper, 1);
  top->addWidget(orientation);
  auto* layoutBox = new QVBoxLayout(this);
  layoutBox->addLayout(top);
  layoutBox->addWidget(margins);
  layoutBox->addWidget(buttons);
}

QPageLayout CPageSetupDlg::Layout() const {
  const auto id = static_cast<QPageSize::PageSizeId>(size_->currentData().toInt());
  return QPageLayout(QPageSize(id),
                     landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(margins_[0]->value(), margins_[1]->value(), margins_[2]->value(),
                               margins_[3]->value()),
                     QPageLayout::Millimeter);
}

}  // namespace lumavert::fe
