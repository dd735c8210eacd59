#include "frontend/base/ui/tab_edit.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/base/ui/num_edit.h"
#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::EnsureApplication;

// The grid's part: takes every key press that reaches it (so none moves the focus) and records
// all but the modifier keys themselves.
class KeyRecorder : public QWidget {
 public:
  struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  std::vector<Key> keys;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QWidget::event(event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Shift) keys.push_back({key->key(), key->modifiers()});
    return true;
  }
};

struct TabCase {
  std::string name;
  std::function<QLineEdit*(QWidget*)> make;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

void PrintTo(const TabCase& c, std::ostream* out) { *out << c.name; }

QLineEdit* MakeNumEdit(QWidget* parent) { return new CNumEdit(parent); }

class EditorTab : public ::testing::TestWithParam<TabCase> {};

// Both in-place editors hand a typed Tab to the grid as a plain Tab and keep their text; other
// keys are typed as usual.
TEST_P(EditorTab, GoesToTheParentInsteadOfTheText) {
  EnsureApplication();
  KeyRecorder grid;
  QLineEdit* edit = GetParam().make(&grid);
  edit->setText("12");
  grid.show();
  edit->setFocus();
  QTest::keyClick(edit, GetParam().key, GetParam().modifiers);
  ASSERT_EQ(grid.keys.size(), 1u);
  EXPECT_EQ(grid.keys[0].key, Qt::Key_Tab);
  EXPECT_EQ(grid.keys[0].modifiers, Qt::NoModifier);
  EXPECT_EQ(edit->text(), "12");
  QTest::keyClicks(edit, "3");
  EXPECT_EQ(edit->text(), "123");
  EXPECT_EQ(grid.keys.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Editors, EditorTab,
    ::testing::Values(TabCase{"NumEditTab", MakeNumEdit, Qt::Key_Tab, Qt::NoModifier},
                      TabCase{"NumEditShiftTab", MakeNumEdit, Qt::Key_Backtab, Qt::ShiftModifier}),
    [](const auto& info) { return info.param.name; });

TEST(NumEdit, TabWithoutParentIsDropped) {
  EnsureApplication();
  CNumEdit edit;
  edit.setText("12");
  edit.show();
  QTest::keyClick(&edit, Qt::Key_Tab);
  EXPECT_EQ(edit.text(), "12");
  QTest::keyClicks(&edit, "3");
  EXPECT_EQ(edit.text(), "123");
}

// The edit itself does not move the focus on to the next control: where the Tab leads is the
// grid's choice, and this one keeps the focus where it is.
TEST(NumEdit, TabKeepsTheFocus) {
  EnsureApplication();
  KeyRecorder dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new CNumEdit(&dialog);
  auto* next = new QLineEdit(&dialog);
  layout->addWidget(edit);
  layout->addWidget(next);
  edit->setText("0.5");
  dialog.resize(240, 80);
  dialog.show();
  dialog.activateWindow();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 30000));
  ASSERT_TRUE(edit->hasFocus());
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_FALSE(next->hasFocus());
  EXPECT_EQ(dialog.keys.size(), 1u);
  testing::SaveScreenshot(dialog, "tab_edit");
}

TEST(NumEdit, ClosingTheFieldResetsItsModeToRealNumbers) {
  EnsureApplication();
  QWidget grid;
  auto* edit = new CNumEdit(&grid);
  grid.show();
  edit->SetMode(kNumEditTwoDigitIndex);
  edit->show();
  EXPECT_EQ(edit->GetMode(), kNumEditTwoDigitIndex);
  edit->hide();
  EXPECT_EQ(edit->GetMode(), kNumEditReal);
  edit->show();
  QTest::keyClicks(edit, "1.5e3");
  EXPECT_EQ(edit->text(), "1.5e3");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
