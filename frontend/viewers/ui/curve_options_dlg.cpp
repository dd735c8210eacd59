/*
 * Edits one curve in place: the constructor builds the controls and fills them from the curve and
 * the signal map, and accept() checks the number fields and writes everything back. The curve and
 * the map are borrowed pointers and must outlive the dialog. Either may be null; the constructor
 * then stops filling early, and exec() and accept() refuse to go on. Between opening and OK the
 * curve is not touched.
 */
#include "frontend/viewers/ui/curve_options_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include "frontend/base/core/message_box.h"
#include "frontend/viewers/core/signal_display.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"

namespace lumavert::fe {

CCurveOptionsDlg::CCurveOptionsDlg(CKurve* curve, const CSignalMap* map, QWidget* parent)
    : QDialog(parent), curve_(curve), map_(map) {
  setWindowTitle(QStringLiteral("Curve Options"));
  // Shared by the width and size fields. A validator lets unfinished input such as an empty field
  // stand while typing, which is why accept() asks again.
  auto* integers = new QIntValidator(0, 1000, this);
  name_ = new QLabel(this);
  description_ = new QLineEdit(this);
  yList_ = new QComboBox(this);
  xList_ = new QComboBox(this);
  for (QComboBox* list : {yList_, xList_}) {
    list->setMinimumContentsLength(18);
    // The lists keep a width of about 18 characters, so a long data set name does not stretch the
    // dialog.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  }

  auto* line = new QGroupBox(QStringLiteral("Line"), this);
  auto* lineForm = new QFormLayout(line);
  width_ = new QLineEdit(line);
  width_->setValidator(integers);
  lineColour_ = new ColourButton(QString(), line);
  lineForm->addRow(QStringLiteral("Width"), width_);
  lineForm->addRow(QStringLiteral("Colour"), lineColour_);

  auto* points = new QGroupBox(QStringLiteral("Points"), this);
  auto* pointForm = new QFormLayout(points);
  fill_ = new QCheckBox(QStringLiteral("Filled"), points);
  fillColour_ = new ColourButton(QString(), points);
  size_ = new QLineEdit(points);
  size_->setValidator(integers);
  pointColour_ = new ColourButton(QString(), points);
  typeList_ = new QComboBox(points);
  // The position in this list is stored as the curve's pointType, so the order of kPointTypeNames
  // must agree with the meaning of those numbers.
  for (const char* type : kPointTypeNames) typeList_->addItem(QString::fromLatin1(type));
  pointForm->addRow(fill_, fillColour_);
  pointForm->addRow(QStringLiteral("Size"), size_);
  pointForm->addRow(QStringLiteral("Outline"), pointColour_);
  pointForm->addRow(QStringLiteral("Type"), typeList_);

  auto* sets = new QFormLayout;
  sets->addRow(QStringLiteral("Description"), description_);
  sets->addRow(QStringLiteral("Y-Data Set"), yList_);
  sets->addRow(QStringLiteral("X-Data Set"), xList_);
  auto* styles = new QHBoxLayout;
  styles->addWidget(line);
  styles->addWidget(points);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(name_);
  layout->addLayout(sets);
  layout->addLayout(styles);
  layout->addWidget(buttons);

  // The controls exist by now, so the accessors return real widgets even without a curve; they
  // just stay unfilled.
  if (curve_ == nullptr) return;
  name_->setText(QString::fromStdString(curve_->GetName()));
  description_->setText(QString::fromStdString(curve_->GetDescription()));
  width_->setText(QString::number(curve_->lineWidth));
  size_->setText(QString::number(curve_->pointSize));
  fill_->setChecked(curve_->fill);
  lineColour_->setColour(ToQColor(curve_->lineColour));
  fillColour_->setColour(ToQColor(curve_->pointFillColour));
  pointColour_->setColour(ToQColor(curve_->pointColour));
  typeList_->setCurrentIndex(curve_->pointType);
  // The data set lists need the map, while the fields above come from the curve alone.
  if (map_ == nullptr) return;
  FillDataSetList(yList_, curve_->GetYSet().GetName());
  FillDataSetList(xList_, curve_->GetXSet().GetName());
}

// Offers the map's choices and selects the one FindChoicePrefix finds for `name`. The items are
// added in the order of `choices`, so its index fits the list. map_ is dereferenced here, so the
// caller checks it first.
void CCurveOptionsDlg::FillDataSetList(QComboBox* list, const std::string& name) {
  list->clear();
  const std::vector<std::string> choices = map_->DataSetChoices();
  for (const std::string& choice : choices) list->addItem(QString::fromStdString(choice));
  list->setCurrentIndex(FindChoicePrefix(choices, name));
}

int CCurveOptionsDlg::exec() {
  if (curve_ == nullptr || map_ == nullptr) return QDialog::Rejected;
  return QDialog::exec();
}

void CCurveOptionsDlg::accept() {
  // accept() can be called without exec(), so the test is repeated before the pointers are used.
  if (curve_ == nullptr || map_ == nullptr) return;
  // Both fields are tested before the first write, so a refused entry leaves the whole curve
  // unchanged and the dialog open with the cursor in the field at fault. An empty field is refused
  // too.
  for (QLineEdit* field : {width_, size_}) {
    if (!field->hasAcceptableInput()) {
      ShowMessageBox("Please enter an integer.");
      field->setFocus();
      return;
    }
  }
  ChooseCurveData(*curve_, *map_, yList_->currentText().toStdString(),
                  xList_->currentText().toStdString());
  curve_->SetDescription(description_->text().toStdString());
  curve_->pointColour = ToRgb(pointColour_->colour());
  curve_->lineColour = ToRgb(lineColour_->colour());
  curve_->pointFillColour = ToRgb(fillColour_->colour());
  curve_->pointType = typeList_->currentIndex();
  // toInt() cannot fail here: the loop above let through nothing but integers from 0 to 1000.
  curve_->pointSize = size_->text().toInt();
  curve_->lineWidth = width_->text().toInt();
  curve_->fill = fill_->isChecked();
  QDialog::accept();
}

}  // namespace lumavert::fe
