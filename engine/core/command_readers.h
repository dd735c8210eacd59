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
// Bad input never returns: the end of the file while a value line is expected, a control line
// ("$" in column 1) where a value is expected, a blank text, too few or too many numbers, a
// non-number or a word after the numbers, a label that is not a number, a tab before the value
// field or a character outside the accepted set each end the run with an "ABORT:" text naming
// the line and what it holds.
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

// Texts of `width` characters, upper-cased; never substituted. A value line whose value field is
// blank ends the run naming it: passing over it would hand the next line's value, a word of
// the next line or block, to this question.
std::string ReadCommandText(EngineContext& context, int width);
// Moves COMMAND.DAT to its next value line, which must hold a value: a blank one ends the run,
// saying it is where `what` ("a word", "an assignment") is read. Returns the column of
// the value's first character. For answers an option reads from the record itself.
int NextCommandTextLine(EngineContext& context, std::string_view what);
float ReadCommandValue(EngineContext& context);
// The value of a control line (its amount, factor or limit), read from the record the file has
// been stepped back to; the only reader that takes a "$" line.
float ReadControlLineValue(EngineContext& context);
std::array<float, 2> ReadCommandValuePair(EngineContext& context);
std::array<float, 3> ReadCommandValueTriple(EngineContext& context);

std::string ReadKeyString(EngineContext& context, RecordReader& file, int width);
float ReadKeyReal(EngineContext& context, RecordReader& file);
std::array<float, 2> ReadKeyRealPair(EngineContext& context, RecordReader& file);
std::array<float, 3> ReadKeyRealTriple(EngineContext& context, RecordReader& file);

// An integer parameter from a real just read from `file` (whose current record is the value's
// line): truncated toward zero. A value outside the int range, or a fraction with no whole part
// (0 < |value| < 1), ends the run naming the line.
int TruncateToInteger(EngineContext& context, const RecordReader& file, float value);
// The same for a value just read from COMMAND.DAT.
int TruncateToInteger(EngineContext& context, float value);

// A remark: "!" in column 1 (a header line, the separator, a note between or inside blocks, a
// line commented out). Nobody reads one: it is never a value or control line, whatever stands
// in its other columns, and its label and "#" columns are not checked.
bool IsRemark(std::string_view record);
// A record with ":" in column 25 that is no remark: a value line, or a control line when "$"
// stands in column 1. Every reader takes its values from such records only.
bool CarriesValue(std::string_view record);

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

// The line (as DescribeLine names it) of the newest number read from a file whose magnitude is
// that of `value`; nothing when no number read lately has it.
std::optional<std::string> LineOfFileNumber(const EngineContext& context, double value);
// " (in line N)" for the line LineOfFileNumber finds, or nothing: for a refusal whose rule
// another line's value sets (RC for RA's bound), named without being taken for the line the run
// ended at.
std::string InLineOfFileNumber(const EngineContext& context, double value);

// What a value field holds beyond the first `count` numbers its question takes, as the reason
// of a refusal ("3 numbers where this line takes 2", "\"um\" stands after the 2 numbers this
// line takes"); nothing when it holds no more. A null value (a comma) and what follows a "/",
// which ends a list-directed read, are no items.
std::optional<std::string> ItemsBeyond(std::string_view field, int count);

// Ends the run when the file's current record is a control line ("$" in column 1, ":" in column
// 25) read where a block expects a value: a block never takes one as one of its values.
void RefuseControlLineAsValue(EngineContext& context, const RecordReader& file);

// A line of COMMAND.DAT whose columns cannot be read as written: a tab before the value field
// (columns 1 to 25) in a line that is not a remark ("!") and holds more than blanks and tabs (a
// tab is one character, so the ":" no longer stands in column 25), or, in a line that is neither
// a remark nor a "$" line, a ":" one column off (in column 24 or 26). A reader would pass over it
// like a remark and take the next line's value in its place. Ends the run naming the line.
void RefuseOffColumnLine(EngineContext& context, const RecordReader& file);
// The column (1 to 25) of the first tab before the value field of `record`, when the record is
// not a remark and holds more than blanks and tabs.
std::optional<int> TabBeforeValueField(std::string_view record);

// The line last read, for texts: "line 12 of COMMAND.DAT".
std::string LineName(const RecordReader& file);
// Whether `text` names a line of the file ("line 12 of COMMAND.DAT"), the one last read or one
// before it: a refusal that names the line holding the values it refuses needs no other.
bool NamesLineOf(const RecordReader& file, std::string_view text);

// The name and line of a record for error texts, on one line: "line 12 of COMMAND.DAT: <text>",
// so that it can stand in any record. AbortRun writes the quoted text on a record of its own.
std::string DescribeLine(const RecordReader& file);

// The line of COMMAND.DAT read last, as DescribeLine names it, for a refusal that comes only after
// later lines were read (a value that other values make unusable); nothing at the keyboard.
std::optional<std::string> CommandLineJustRead(const EngineContext& context);

// The number of the COMMAND.DAT line read last, for a refusal that names it beside a later one.
int CommandLineNumber(const EngineContext& context);

// Keeps the line of COMMAND.DAT just read as the one that sets the environment's index to `index`
// (BEAM's index, an element's emergent medium).
void KeepEnvironmentLine(EngineContext& context, float index);
// How far a length in wavelengths, or an index, strays from 1 either way (|log|value||): of two
// values that break a rule together (a focal length of 1e19 or 1e-30 against a distance of 1e4, an
// environment's index of 1e9 against a medium of 1), the one that strays farther is the slip.
double StrayFromOne(double value);
// The line that set the environment's index `nviron` now in force, when a medium of index `n`
// that must not be below it is, and `nviron` strays farther from 1 than `n` (an environment of
// 1e9 against a medium of 1): that line holds the slip. Nothing otherwise, or when no command line
// set it (a stored beam's index).
std::optional<std::string> EnvironmentLineAtFault(const EngineContext& context, float nviron,
                                                  float n);

}  // namespace lumavert
