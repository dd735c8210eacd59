// "Display Options": the graph's window, steps, switches, colours and axis labels, edited on a
// copy that the view puts back after OK. The window fields are read-only while the window is
// computed automatically, the step fields while the ticks are.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <array>

#include "frontend/viewers/core/signal_display.h"
#include "frontend/viewers/ui/colour_button.h"

namespace lumavert::fe {

class CDisplayOptionsDlg : public QDialog {
 public:
  explicit CDisplayOptionsDlg(const DisplayOptions& options, QWidget* parent = nullptr);

  // The values after OK.
  const DisplayOptions& options() const { return options_; }

  // The fields in the order Xmin, Xmax, xtick, XTICK, Ymin, Ymax, ytick, YTICK.
  QLineEdit* numberField(int i) const { return numbers_[static_cast<std::size_t>(i)]; }
  QCheckBox* autoRangeBox() const { return autoRange_; }

  void accept() override;

 private:
  void UpdateReadOnly();
  // Takes the fields into `options`; false (with a message) when a number field holds none.
  bool Take(DisplayOptions& options);

  DisplayOptions options_;
  std::array<QLineEdit*, 8> numbers_{};
  QCheckBox* autoRange_;
  QCheckBox* autoTicks_;
  QCheckBox* frame_;
  QCheckBox* legend_;
  QCheckBox* axes_;
  QCheckBox* fineGrid_;
  QCheckBox* coarseGrid_;
  std::array<ColourButton*, 5> colours_{};
  QLineEdit* xLabel_;
  QLineEdit* yLabel_;
};

}  // namespace lumavert::fe
