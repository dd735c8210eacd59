#include "frontend/base/ui/tab_edit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace lumavert::fe {

bool PassTabToParent(QWidget& editor, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
  if (QWidget* parent = editor.parentWidget()) {
    // A plain Tab, whatever modifier came with it: the grid only needs to know that one was typed.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(parent, &tab);
  }
  return true;
}

}  // namespace lumavert::fe
