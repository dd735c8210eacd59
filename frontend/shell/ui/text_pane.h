// A read-only text pane that fills a view: no wrapping, a fixed-pitch font, for texts written
// line by line by a program (the log, the engine's output).
#pragma once

#include <QPlainTextEdit>

namespace lumavert::fe {

QPlainTextEdit* AddReadOnlyTextPane(QWidget& view);

}  // namespace lumavert::fe
