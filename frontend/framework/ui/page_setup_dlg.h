// "Page Setup" for a printer that is no printer of the system: without one installed, printing
// writes PDF files, and the toolkit's page setup dialog refuses such a printer (with a warning on
// the standard error stream). This dialog chooses the same things for it: the paper size, the
// orientation and the four margins in millimetres.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <array>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace lumavert::fe {

class CPageSetupDlg : public QDialog {
 public:
  // Starts from `layout` (its size, orientation and margins).
  explicit CPageSetupDlg(const QPageLayout& layout, QWidget* parent = nullptr);

  // The page as the controls give it, margins in millimetres.
  QPageLayout Layout() const;

  QComboBox* SizeBox() const { return size_; }
  QRadioButton* LandscapeButton() const { return landscape_; }
  // Left, top, right, bottom.
  QDoubleSpinBox* MarginBox(int edge) const { return margins_[static_cast<std::size_t>(edge)]; }

 private:
  QComboBox* size_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
  std::array<QDoubleSpinBox*, 4> margins_{};
};

}  // namespace lumavert::fe
