// The pictures of the main toolbar and the edit bar. New, Open, Save, Cut, Copy, Paste and Print
// take the desktop theme's icons where the theme has them; every button without one gets a small
// drawing of what it does (a play mark for the launches, a cube for View3D, a curve for Signals,
// and so on), so that no button is a text to read.
#pragma once

#include <QIcon>

namespace lumavert::fe {

// The desktop theme's name of the icon of command `id`; empty for a command the theme has none for.
const char* ThemeIconName(int id);

// The drawn picture of command `id`, 16 × 16 (drawn at twice that for dense screens); a null icon
// for a command without a drawing.
QIcon DrawnToolbarIcon(int id);

// The toolbar icon of command `id`: the theme's when it has one, else the drawn one.
QIcon ToolbarIcon(int id);

}  // namespace lumavert::fe
