// The layout rules of the catalogue's texts and the steps its entries are written with, so that
// every entry reads as its actions: {Tone(), Dialogue(Underlined("...")), Log(...)}.
//
//   guidance texts: an empty record, a rule of 70 underscores from column 6, the lines from
//     column 6, the rule again and an empty record;
//   headings: an empty record, the heading centred over the line, asterisks under it;
//   warnings, errors and aborts: the text from column 6 (or 11) underlined, sometimes also
//     overlined, with asterisks as long as the text, then an empty record;
//   progress notes: 10 blanks and the note, mostly after an empty record.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/message_catalogue.h"

namespace lumavert {

inline constexpr int kGuidanceRule = 70;
inline constexpr int kTextIndent = 5;
inline constexpr int kNoteIndent = 10;

MessageText Records(std::initializer_list<std::string_view> records);
MessageText GuidanceText(std::initializer_list<std::string_view> lines);
MessageText GuidanceText(const std::vector<std::string>& lines);
// A guidance text from paragraphs ('\n' between them), wrapped into lines of the rule's width
// with an empty line between paragraphs.
MessageText WrappedGuidance(std::string_view paragraphs);
MessageText Heading(std::string_view heading);
// The text underlined with asterisks of its length, then an empty record.
MessageText Underlined(std::string_view text, int indent = kTextIndent);
// Lines between two rows of `rule` characters (asterisks unless told), then an empty record;
// `blankBefore` adds an empty record in front. Lines are written as given (with their own
// indent).
MessageText BetweenRules(std::initializer_list<std::string_view> lines, int rule,
                         bool blankBefore = false, int indent = kTextIndent, char ruleChar = '*');
MessageText ProgressNote(std::string_view note, bool emptyBefore = true);
// An empty record and the prompt from column 6, with the line left open for the answer.
MessageText Prompt(std::string_view prompt);

// "n" characters of `c`.
std::string Run(int n, char c);

MessageStep Tone();
MessageStep Dialogue(MessageText text);
MessageStep Dialogue(MessageTextMaker maker);
MessageStep Guidance(MessageText text);
MessageStep Guidance(MessageTextMaker maker);
MessageStep Log(MessageText text);
MessageStep Log(MessageTextMaker maker);
// A box; its text may hold line breaks ('\n').
MessageStep Box(std::string title, BoxKind kind, std::string_view text);
// A box whose text holds values taken at the time of the call.
MessageStep Box(std::string title, BoxKind kind, MessageTextMaker maker);
MessageStep Pause();
// The step, for an attending user only (Interactive or Step mode).
MessageStep Attended(MessageStep step);
// The step, in Step mode only.
MessageStep StepOnly(MessageStep step);
// The step, in Step and Zoom mode (whenever the run is not Interactive).
MessageStep UnlessInteractive(MessageStep step);

}  // namespace lumavert
