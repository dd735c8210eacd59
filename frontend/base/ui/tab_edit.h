// The in-place editors of the parameter grid pass Tab on instead of acting on it: a typed Tab goes
// to the editor's parent (the grid) as a Tab key press of its own, and the grid moves to the next
// cell. An editor without a parent drops the Tab. Neither inserts it nor lets it move the focus.
#pragma once

class QEvent;
class QWidget;

namespace lumavert::fe {

// True when `event` is a typed Tab (Shift+Tab included) that was handed to the parent of
// `editor`, or dropped for want of one; the editor then does nothing more with it.
bool PassTabToParent(QWidget& editor, QEvent* event);

}  // namespace lumavert::fe
