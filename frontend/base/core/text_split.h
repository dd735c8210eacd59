// Splitting texts into tokens and pieces: the token splitter of model files, ray files and
// SIGNALS.DAT, and the separator splitter for clipboard text and formulas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumavert::fe {

// Appends the blank-separated tokens of `line` to `tokens` (which is not emptied first) and
// returns the number of tokens it holds afterwards. Only the space separates; a tab is an
// ordinary character. A token that starts with ' or " runs to the next quote of the same kind
// (leading repeats of that quote are skipped), may hold blanks, and the next token starts right
// after the closing quote.
int SplitTokens(std::string_view line, std::vector<std::string>& tokens);

// Appends the pieces of `text` cut at `separator` and returns how many were appended. Nothing is
// trimmed; two separators in a row give an empty piece; a separator at the very end gives no
// empty last piece; an empty text gives none.
int SplitString(std::string_view text, char separator, std::vector<std::string>& pieces);

// Clipboard text cut into lines at CR-LF, LF or CR, since text copied from other programs ends its
// lines in any of them (no empty last line for a final line end).
std::vector<std::string> SplitClipboardLines(const std::string& text);

}  // namespace lumavert::fe
