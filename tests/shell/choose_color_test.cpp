/*
 * Drives the modal colour chooser without a user. A zero-delay timer queued before each call to
 * ChooseColor fires inside the dialog's event loop, where a callback inspects the dialog and then
 * accepts or rejects it. The second round starts from the colour and the custom colour left by the
 * first, so their order matters.
 */
#include "frontend/shell/ui/choose_color.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <functional>
#include <vector>

#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::EnsureApplication;

// Plays the user: once the dialog is up, looks at it and answers through `answer`.
void WhenTheDialogShows(std::function<void(QColorDialog&)> answer) {
  // Queue this before calling ChooseColor, which blocks until the dialog closes. The callback is
  // captured by value because this function has returned by the time the timer fires.
  QTimer::singleShot(0, [answer] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QColorDialog*>(widget);
      if (dialog != nullptr && dialog->isVisible()) {
        answer(*dialog);
        return;
      }
    }
    ADD_FAILURE() << "no colour dialog showed";
  });
}

std::vector<QColor> CustomColours() {
  std::vector<QColor> colours;
  for (int i = 0; i < kCustomColourCount; ++i) colours.push_back(QColorDialog::customColor(i));
  return colours;
}

// One test for the whole run of calls, since the custom colours live as long as the process.
TEST(ChooseColor, OkTakesTheChoiceCancelKeepsTheColourCustomColoursAreShared) {
  EnsureApplication();
  QColor colour(10, 20, 30);

  QColor shown;
  std::vector<QColor> customAtStart;
  WhenTheDialogShows([&](QColorDialog& dialog) {
    shown = dialog.currentColor();
    customAtStart = CustomColours();
    testing::SaveScreenshot(dialog, "choose_color");
    dialog.setCurrentColor(QColor(200, 100, 50));
    QColorDialog::setCustomColor(3, QColor(1, 2, 3));
    dialog.accept();
  });
  EXPECT_TRUE(ChooseColor(colour));
  EXPECT_EQ(shown, QColor(10, 20, 30)) << "opened on the colour given";
  // Holds only while nothing earlier in the process has set a custom colour.
  EXPECT_EQ(customAtStart, std::vector<QColor>(kCustomColourCount, QColor(Qt::black)));
  EXPECT_EQ(colour, QColor(200, 100, 50));

  QColor customSeen;
  WhenTheDialogShows([&](QColorDialog& dialog) {
    customSeen = QColorDialog::customColor(3);
    dialog.setCurrentColor(Qt::white);
    dialog.reject();
  });
  EXPECT_FALSE(ChooseColor(colour));
  EXPECT_EQ(colour, QColor(200, 100, 50));
  EXPECT_EQ(customSeen, QColor(1, 2, 3)) << "kept from the first call";
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
