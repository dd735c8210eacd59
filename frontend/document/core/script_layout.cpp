#include "frontend/document/core/script_layout.h"

#include <algorithm>
#include <cstdlib>

#include "common/text.h"
#include "common/value_mark.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/dollar_command.h"
#include "frontend/document/core/command_file_model.h"
#include "frontend/document/core/key_registry.h"

namespace lumavert::fe {
namespace {

// The numbered position of script column index 25, where the value fields start.
constexpr size_t kValuePosition = kNumberWidth + 25;

// The width of an option key.
constexpr size_t kKeyLength = 4;

bool IsTokenDelimiter(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n'; }

void Fill(std::vector<std::uint8_t>& classes, size_t from, size_t to, int cls) {
  to = std::min(to, classes.size());
  for (size_t i = from; i < to; ++i) classes[i] = static_cast<std::uint8_t>(cls);
}

}  // namespace

std::vector<std::uint8_t> ClassifyLine(const std::string& numbered, const CKeyRegistry& keys,
                                       int promptClass) {
  std::vector<std::uint8_t> classes(numbered.size(), kUncoveredClass);
  size_t lastTokenEnd = 0;
  for (size_t i = 0; i < numbered.size();) {
    if (IsTokenDelimiter(numbered[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < numbered.size() && !IsTokenDelimiter(numbered[end])) ++end;
    Fill(classes, i, end, keys.LookupStyleIndex(numbered.substr(i, end - i)));
    lastTokenEnd = end;
    i = end;
  }
  if (numbered.size() <= static_cast<size_t>(kNumberWidth)) return classes;
  const size_t bang = numbered.find('!');
  if ((bang != std::string::npos && bang <= kValuePosition) || numbered[kNumberWidth] == '$') {
    Fill(classes, kNumberWidth, numbered.size(), promptClass);
    return classes;
  }
  Fill(classes, kNumberWidth, std::min(kValuePosition, lastTokenEnd), promptClass);
  if (bang != std::string::npos) Fill(classes, bang, numbered.size(), promptClass);
  return classes;
}

bool IsPassedOverLine(const std::string& line) {
  if (!line.empty() && line[0] == '$') return !DollarCommand(line).typed.empty();
  return IsUnreadLine(line);
}

NumberedLine DrawnLine(const CScriptText& text, int line, const CKeyRegistry& keys, int promptClass,
                       int lineNumberClass, bool keptAsTyped) {
  NumberedLine drawn;
  drawn.text = FormatC("%4d", line + 1) + text.GetLine(line);
  drawn.classes = ClassifyLine(drawn.text, keys, promptClass);
  Fill(drawn.classes, 0, kNumberWidth, lineNumberClass);
  // A key that names no model stands out where a key would be drawn in its key style; a key
  // that was blanked or deleted is marked where it stood.
  const std::string word = BlockWordOf(text, line);
  if (word == kBlankKeyWord) {
    const size_t units = drawn.text.find(kUnitsField, kValuePosition);
    const size_t first = kValuePosition + 1;
    const size_t end = std::min(units, first + kKeyLength);
    if (end > first) {
      Fill(drawn.classes, first, end, keys.markedStyleIndex);
    } else {
      Fill(drawn.classes, kValuePosition, kValuePosition + 1, keys.markedStyleIndex);
    }
  } else {
    const size_t at = word.empty() ? std::string::npos : drawn.text.find(word, kValuePosition);
    if (at != std::string::npos && keys.LookupStyleIndex(word) == 0) {
      Fill(drawn.classes, at, at + word.size(), keys.markedStyleIndex);
    }
  }
  if (IsPassedOverLine(text.GetLine(line)) || IsDisplacedQuitLine(text, line) ||
      (ValueMarkOneColumnOff(text.GetLine(line)) != 0 && !IsQuitLineToLayOutAnew(text, line))) {
    // Text nobody reads as a value, control or remark line stays as typed, marked, and so does
    // text typed into the QUIT line's heading. So does a line whose ':' slipped one column, where
    // the engine ends the run, whatever the front end makes of the line (its key search may still
    // find a key there, its reading still take the values), but for the QUIT line, which the
    // synchronisation lays out anew.
    Fill(drawn.classes, kNumberWidth, drawn.text.size(), keys.markedStyleIndex);
  }
  if (keptAsTyped) {
    // The values as typed, up to the closing '#'; blanked values are marked where they stood.
    const size_t hash = drawn.text.find('#', kValuePosition);
    size_t end = std::min(hash, drawn.text.size());
    while (end > kValuePosition && drawn.text[end - 1] == ' ') --end;
    Fill(drawn.classes, kValuePosition, std::max(end, kValuePosition + 1 + kKeyLength),
         keys.markedStyleIndex);
  }
  int first = 0;
  int last = -1;
  text.GetSelectionColumns(line, text.GetLineLength(line), first, last);
  for (int column = std::max(first, 0); column <= last; ++column) {
    const size_t at = static_cast<size_t>(column + kNumberWidth);
    if (at >= drawn.classes.size()) break;
    drawn.classes[at] |= kSelectedBit;
  }
  return drawn;
}

std::vector<ClassRun> SplitRuns(const std::vector<std::uint8_t>& classes) {
  std::vector<ClassRun> runs;
  for (size_t i = 0; i < classes.size(); ++i) {
    if (runs.empty() || runs.back().cls != classes[i]) {
      runs.push_back({static_cast<int>(i), 0, classes[i]});
    }
    ++runs.back().length;
  }
  return runs;
}

LineRange GetVisibleLines(int clipTop, int clipHeight, int lineHeight, int lastLine) {
  if (lineHeight <= 0) return {0, -1};
  LineRange range;
  range.first = std::min(std::abs(clipTop / lineHeight), lastLine);
  range.last = std::min(range.first + clipHeight / lineHeight + 1, lastLine);
  return range;
}

TextPos PointToTextPos(int x, int y, int horizontalScroll, int verticalScroll, int gutterWidth,
                       int charWidth, int lineStep) {
  if (charWidth <= 0 || lineStep <= 0) return {0, 0};
  return {(y + verticalScroll) / lineStep, (x - gutterWidth + horizontalScroll) / charWidth};
}

ExtentSize ScrollExtent(int widestLine, int gutterWidth, int charWidth, int lineCount,
                        int lineStep) {
  return {widestLine + gutterWidth + charWidth, (lineCount + 1) * lineStep};
}

PrintRect PrintArea(int pageWidth, int pageHeight, int pageWidthMm, int pageHeightMm) {
  PrintRect area{0, 0, pageWidth, pageHeight};
  if (pageWidthMm > 0) {
    area.left += kMarginLeft * pageWidth / (10 * pageWidthMm);
    area.right -= kMarginRight * pageWidth / (10 * pageWidthMm);
  }
  if (pageHeightMm > 0) {
    area.top += kMarginTop * pageHeight / (10 * pageHeightMm);
    area.bottom -= kMarginBottom * pageHeight / (10 * pageHeightMm);
  }
  return area;
}

PageLayout MeasurePages(int areaHeight, int lineHeight, int lineCount) {
  PageLayout layout;
  if (lineHeight > 0) layout.linesPerPage = std::max(areaHeight / lineHeight - 2, 1);
  layout.pageCount =
      lineCount / layout.linesPerPage + (lineCount % layout.linesPerPage != 0 ? 1 : 0);
  return layout;
}

LineRange GetPageLines(int page, int linesPerPage, int lastLine) {
  LineRange range;
  range.first = (page - 1) * linesPerPage;
  range.last = std::min(range.first + linesPerPage - 1, lastLine);
  return range;
}

}  // namespace lumavert::fe
