// The fixed columns of COMMAND.DAT lines as the engine reads them: the prompt right-justified in
// columns 1 to 24, ':' in column 25, values from column 26, '#' in column 75 and an optional
// two-digit label (10 to 99) in columns 76 and 77.
#pragma once

#include <string>
#include <string_view>

namespace lumavert::fe {

inline constexpr int kPromptWidth = 24;
inline constexpr int kHashColumn = 75;  // 1-based
inline constexpr int kFirstLabel = 10;
inline constexpr int kLastLabel = 99;

bool IsValidLabel(int label);

// "%d" of a label from 10 to 99, empty for any other. A label outside that range is left
// unwritten, never folded into a one-digit or wrong label, so the checker can still report it.
std::string FormatLabelSuffix(int label);

// The same for a line being written into a command file (`line` is the line up to its '#'): a
// label above 99 is logged as an error naming the label and the line, since the engine would
// otherwise run the file without it and nobody would know.
std::string WriteLabelSuffix(int label, std::string_view line);

// The prompt right-justified and cut to 24 columns, then ':' ("%24.24s:").
std::string FormatPromptField(std::string_view prompt);

// The key line of an option: "%24.24s: %-30.30s%18.18s#" of heading, key word and
// "(Units=unit)"; 75 characters.
std::string FormatKeyLine(std::string_view heading, std::string_view key, std::string_view unit);

// The line of a sub-option: "%24.24s: %-48.48s#" of subheading and sub-key; 75 characters.
std::string FormatSubkeyLine(std::string_view subheading, std::string_view subkey);

// Ends a parameter line: blanks up to column 74 (none when the text is longer), '#', and the label
// when it is from 10 to 99 (WriteLabelSuffix).
std::string FinishParameterLine(std::string text, int label);

}  // namespace lumavert::fe
