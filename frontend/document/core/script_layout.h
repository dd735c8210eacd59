// What the script view draws and where, without a display: the character classes of a numbered
// line (styles of the key registry), the runs it is drawn in, which lines a clip box shows, which
// text position a point hits, the scroll extent, and the printer's margins, lines per page and
// pages.
//
// A numbered line is the line number formatted "%4d" followed by the script line, so position 4
// is the script line's first character. Pixel values are in the device's units (pixels on the
// screen, printer dots when printing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/base/core/script_text.h"

namespace lumavert::fe {

class CKeyRegistry;

// The class of characters no token covers, and the bit that marks a selected character.
constexpr std::uint8_t kUncoveredClass = 48;
constexpr std::uint8_t kSelectedBit = 128;
// Characters of the line number in front of the script line.
constexpr int kNumberWidth = 4;

// Classes of a numbered line: every token (cut at blank, comma, tab and line feed) in the style
// the registry gives its text; the prompt and colon (script columns 1 to 25) in the prompt class,
// and the whole line so for a remark or control line (a "!" among the first 26 columns, or a "$"
// first); a "!" further right turns the rest of the line into the prompt class.
std::vector<std::uint8_t> ClassifyLine(const std::string& numbered, const CKeyRegistry& keys,
                                       int promptClass);

// A line kept as typed that nobody reads as the user may mean it: an unread line
// (IsUnreadLine), or a $-line that is neither blank nor one of the five kinds. The view marks
// both.
bool IsPassedOverLine(const std::string& line);

struct NumberedLine {
  std::string text;
  std::vector<std::uint8_t> classes;
};
// Line `line` of `text` as drawn: numbered, classified, its number in `lineNumberClass`, the key
// of a key line whose key no model registers in the marked style, and its selected characters
// marked, and a line IsPassedOverLine or IsDisplacedQuitLine takes, or whose ':' stands one
// column off column 25 (ValueMarkOneColumnOff), marked whole. A value line
// kept as typed (`keptAsTyped`) has its values in the marked style.
NumberedLine DrawnLine(const CScriptText& text, int line, const CKeyRegistry& keys, int promptClass,
                       int lineNumberClass, bool keptAsTyped = false);

// A run of characters of one class.
struct ClassRun {
  int first = 0;
  int length = 0;
  std::uint8_t cls = 0;
};
std::vector<ClassRun> SplitRuns(const std::vector<std::uint8_t>& classes);

// The lines a clip box shows: from its top (relative to the document's origin) down its height;
// both at most the last line index.
struct LineRange {
  int first = 0;
  int last = -1;
};
LineRange GetVisibleLines(int clipTop, int clipHeight, int lineHeight, int lastLine);

// The text position under a point of the window, with the scroll positions; the column is 0 or
// below over the line-number gutter.
TextPos PointToTextPos(int x, int y, int horizontalScroll, int verticalScroll, int gutterWidth,
                       int charWidth, int lineStep);

// The scroll extent: the widest line with the gutter and one character more, by one line more
// than the text holds.
struct ExtentSize {
  int width = 0;
  int height = 0;
};
ExtentSize ScrollExtent(int widestLine, int gutterWidth, int charWidth, int lineCount,
                        int lineStep);

// Printing. Margins in tenths of a millimetre.
constexpr int kMarginLeft = 100;
constexpr int kMarginTop = 50;
constexpr int kMarginRight = 50;
constexpr int kMarginBottom = 50;

struct PrintRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
// The page less its margins, for a page of the given size in device units and millimetres.
PrintRect PrintArea(int pageWidth, int pageHeight, int pageWidthMm, int pageHeightMm);

struct PageLayout {
  int linesPerPage = 1;
  int pageCount = 0;
};
// Lines per page leave room for the header and footer lines; a page holds at least one line.
PageLayout MeasurePages(int areaHeight, int lineHeight, int lineCount);
// The lines of page `page` (from 1).
LineRange GetPageLines(int page, int linesPerPage, int lastLine);

}  // namespace lumavert::fe
