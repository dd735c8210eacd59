#include "frontend/shell/ui/choose_color.h"

#include <QColorDialog>

namespace lumavert::fe {
namespace {

// Qt keeps the custom colours for the whole process, which is the sharing wanted; it starts them
// white, though, so they are made black before the first dialog shows them.
void StartCustomColoursBlack() {
  static const bool started = [] {
    for (int i = 0; i < kCustomColourCount; ++i) QColorDialog::setCustomColor(i, Qt::black);
    return true;
  }();
  (void)started;
}

}  // namespace

bool ChooseColor(QColor& colour, QWidget* parent) {
  StartCustomColoursBlack();
  QColorDialog dialog(colour, parent);
  // Qt's own dialog, so that the custom colours are the program's and not a desktop's.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  colour = dialog.selectedColor();
  return true;
}

}  // namespace lumavert::fe
