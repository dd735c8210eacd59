// The widget tests need one QApplication in the process; it is made on first use and kept to the
// end, since Qt holds on to argc and argv. Tests run on the offscreen platform.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace lumavert::testing {

QApplication& EnsureApplication();

// When LUMAVERT_SCREENSHOT_DIR names a folder, saves what `widget` shows there as name.png, so
// the look of a widget can be inspected; otherwise does nothing.
void SaveScreenshot(QWidget& widget, const QString& name);

}  // namespace lumavert::testing
