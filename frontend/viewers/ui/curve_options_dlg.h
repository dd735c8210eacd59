// "Curve Options": one curve's description, its Y and X data sets chosen from the signal map
// ("Index" makes an axis the index of the other), and the style of its line and markers. Works on
// the curve directly after OK; Cancel leaves it as it was.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "frontend/viewers/core/graph.h"
#include "frontend/viewers/ui/colour_button.h"

namespace lumavert::fe {

class CCurveOptionsDlg : public QDialog {
 public:
  CCurveOptionsDlg(CKurve* curve, const CSignalMap* map, QWidget* parent = nullptr);

  // Without a curve or a map the dialog closes at once as cancelled.
  int exec() override;
  void accept() override;

  QComboBox* yList() const { return yList_; }
  QComboBox* xList() const { return xList_; }
  QComboBox* typeList() const { return typeList_; }
  QLineEdit* widthField() const { return width_; }
  QLineEdit* descriptionField() const { return description_; }

 private:
  void FillDataSetList(QComboBox* list, const std::string& name);

  CKurve* curve_;
  const CSignalMap* map_;
  QLabel* name_;
  QLineEdit* description_;
  QComboBox* yList_;
  QComboBox* xList_;
  QLineEdit* width_;
  ColourButton* lineColour_;
  QCheckBox* fill_;
  ColourButton* fillColour_;
  QLineEdit* size_;
  ColourButton* pointColour_;
  QComboBox* typeList_;
};

}  // namespace lumavert::fe
