// The readers of command-file value lines.
//
// A value line has ":" in column 25; its value field is columns 26 to 74 ("#" stands in column
// 75) and its label, when it has one, columns 76 and 77. Every reader takes the next value line
// of its file and skips every other line. Texts start at the first non-blank character of the
// value field (a blank field is skipped); numbers are read list-directed from the value field
// of that one line only, so a line never lends its numbers to the next reader.
//
// The ReadCommand... readers read the session's COMMAND.DAT. A value whose line carries a label
// 10..99 and whose item is flagged in the control-line table is replaced by the table's value,
// which is how control lines drive a parameter scan. The ReadKey... readers read a system or
// stack file being imported: no labels, no substitution.
//
// Bad input never returns: the end of the file while a value line is expected, too few numbers,
// a non-number, a label that is not a number or a character outside the accepted set each end
// the run with an "ABORT:" text naming the line and what it holds.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine_state.h"
#include "engine/platform/record_reader.h"

namespace lumavert {

inline constexpr int kValueFieldFirst = 26;
inline constexpr int kValueFieldLast = 74;

// What a text reader does with a value line whose value field is blank. Most answers pass over
// it to the next value line. An answer that must stand on its own line (a file name, a letter
// that chooses an action) ends the run there instead: the next line's value, a name or a word
// of the next block, would otherwise be taken for it.
enum class BlankValue { kPassOver, kEndsRun };

// Texts of `width` characters, upper-cased; never substituted.
std::string ReadCommandText(EngineContext& context, int width,
                            BlankValue blank = BlankValue::kPassOver);
float ReadCommandValue(EngineContext& context);
std::array<float, 2> ReadCommandValuePair(EngineContext& context);
std::array<float, 3> ReadCommandValueTriple(EngineContext& context);

std::string ReadKeyString(EngineContext& context, RecordReader& file, int width);
float ReadKeyReal(EngineContext& context, RecordReader& file);
std::array<float, 2> ReadKeyRealPair(EngineContext& context, RecordReader& file);
std::array<float, 3> ReadKeyRealTriple(EngineContext& context, RecordReader& file);

// An integer parameter from a real just read from `file` (whose current record is the value's
// line): truncated toward zero. A value outside the int range ends the run naming the line.
int TruncateToInteger(EngineContext& context, const RecordReader& file, float value);
// The same for a value just read from COMMAND.DAT.
int TruncateToInteger(EngineContext& context, float value);

// The label of a record (columns 76-77): 0 when blank, the number when the columns hold digits
// (blanks ignored), nothing when they hold anything else.
std::optional<int> LabelOf(std::string_view record);
// The same reading of a label field taken from elsewhere in a record.
std::optional<int> LabelField(std::string_view field);
// The abort text for the file's current line, whose label columns hold no number: a "#" out of
// column 75 (a value too long for its field pushes it there) or a label that is not a number.
std::string BadLabelText(const RecordReader& file);

// The first `count` (1 to 3) numbers of the value field of the file's current record; too few
// numbers or a non-number end the run naming the line.
std::array<float, 3> ValuesOfCurrentLine(EngineContext& context, const RecordReader& file,
                                         int count);

// A line of COMMAND.DAT meant as a value line whose ":" stands one column off (in column 24 or
// 26) and that is neither a remark ("!") nor a "$" line: a reader would pass over it like a
// remark and take the next line's value in its place. Ends the run naming the line.
void RefuseShiftedColon(EngineContext& context, const RecordReader& file);

// The line last read, for texts: "line 12 of COMMAND.DAT".
std::string LineName(const RecordReader& file);

// The name and line of a record for error texts, on one line: "line 12 of COMMAND.DAT: <text>",
// so that it can stand in any record. AbortRun writes the quoted text on a record of its own.
std::string DescribeLine(const RecordReader& file);

}  // namespace lumavert
