// The colour chooser of the settings dialogs and views: the colour dialog opened on a colour, with
// the program's 16 custom colours. They are black when the program starts and are shared by every
// call, so a colour kept there in one dialog is offered again in the next.
#pragma once

#include <QColor>

class QWidget;

namespace lumavert::fe {

inline constexpr int kCustomColourCount = 16;

// Shows the dialog on `colour`. OK: `colour` becomes the chosen colour and the result is true;
// otherwise false and `colour` stays as it was.
bool ChooseColor(QColor& colour, QWidget* parent = nullptr);

}  // namespace lumavert::fe
