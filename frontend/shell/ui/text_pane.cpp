/*
 * Fills a view with a read-only, unwrapped, monospaced text edit. The view owns the edit and the
 * layout, and must have no layout beforehand.
 */
#include "frontend/shell/ui/text_pane.h"

#include <QVBoxLayout>

namespace lumavert::fe {

QPlainTextEdit* AddReadOnlyTextPane(QWidget& view) {
  auto* edit = new QPlainTextEdit(&view);
  auto* layout = new QVBoxLayout(&view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit);
  edit->setReadOnly(true);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  edit->setFont(font);
  return edit;
}

}  // namespace lumavert::fe
