// The run view on the offscreen platform: the engine's long lines are wrapped at the window's
// edge, so a sentence is read whole without scrolling sideways.
#include "frontend/shell/ui/run_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(RunView, ALongLineIsWrappedAtTheWindowsEdge) {
  testing::EnsureApplication();
  CRunView view;
  view.resize(420, 200);
  view.show();
  view.StartRun(QStringLiteral("/work/run"));
  const QString line =
      QStringLiteral(" Number of qualified rays that traverse the system: 7213 of 7213; the ") +
      QStringLiteral("emergent wavefront is built on a mesh of 256 x 256 points.\n");
  view.AppendOutput(line);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.Edit()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(view.Edit()->horizontalScrollBar()->maximum(), 0);
  const QTextBlock first = view.Edit()->document()->firstBlock();
  ASSERT_NE(first.layout(), nullptr);
  EXPECT_GE(first.layout()->lineCount(), 2);
  testing::SaveScreenshot(view, QStringLiteral("run_view_wrapped"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
