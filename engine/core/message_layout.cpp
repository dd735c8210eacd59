/*
 * Turns plain strings into framed, centred, underlined or wrapped records and packs them into the
 * steps of catalogue entries. The layout functions return a MessageText by value; the step makers
 * move it into a MessageStep, or store a maker function that is not called here. Indents, rules
 * and underlines go through Run, and both forms of guidance end in FramedGuidance, so the frame is
 * defined once. Nothing is kept between calls, so their order does not matter.
 */
#include "engine/core/message_layout.h"

#include <algorithm>
#include <utility>

namespace lumavert {
namespace {

constexpr int kLineWidth = 80;

std::string Indented(int indent, std::string_view text) {
  return Run(indent, ' ') + std::string(text);
}

MessageStep Step(MessageAction action, MessageText text, MessageTextMaker maker = nullptr) {
  MessageStep step;
  step.action = action;
  step.text = std::move(text);
  step.maker = maker;
  return step;
}

}  // namespace

// A count below zero gives an empty string; cast directly to size_t it would become a huge length.
// Heading counts on this when its text is much wider than the line.
std::string Run(int n, char c) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), c); }

MessageText Records(std::initializer_list<std::string_view> records) {
  MessageText text;
  for (std::string_view record : records) text.records.emplace_back(record);
  return text;
}

namespace {

template <typename Lines>
MessageText FramedGuidance(const Lines& lines) {
  const std::string rule = Indented(kTextIndent, Run(kGuidanceRule, '_'));
  MessageText text;
  text.records.push_back("");
  text.records.push_back(rule);
  for (std::string_view line : lines) {
    // An empty line stays a truly empty record instead of five blanks.
    text.records.push_back(line.empty() ? std::string() : Indented(kTextIndent, line));
  }
  text.records.push_back(rule);
  text.records.push_back("");
  return text;
}

// Breaks one paragraph at blanks into lines of at most `width` characters (a longer word stands
// alone on its line).
void WrapParagraph(std::string_view paragraph, std::size_t width, std::vector<std::string>& lines) {
  std::string line;
  std::size_t start = 0;
  while (start < paragraph.size()) {
    // At the last word find returns npos, which min turns into the end of the text; start then
    // passes the end and the loop stops.
    const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
    const std::string_view word = paragraph.substr(start, end - start);
    start = end + 1;
    // Leading, doubled and trailing blanks give empty words, so runs of blanks shrink to one.
    if (word.empty()) continue;
    // The 1 counts the joining blank: at width 70 a line of 64 still takes a word of 5 (64 + 1 + 5
    // = 70) but not one of 6. The test for an empty line keeps an overlong word from pushing an
    // empty line ahead of itself.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

MessageText GuidanceText(std::initializer_list<std::string_view> lines) {
  return FramedGuidance(lines);
}
MessageText GuidanceText(const std::vector<std::string>& lines) { return FramedGuidance(lines); }

MessageText WrappedGuidance(std::string_view paragraphs) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(paragraphs.find('\n', start), paragraphs.size());
    // Nothing goes before the first line, but an empty paragraph in the middle adds a further
    // empty line.
    if (!lines.empty()) lines.emplace_back();
    WrapParagraph(paragraphs.substr(start, end - start), kGuidanceRule, lines);
    if (end == paragraphs.size()) break;
    start = end + 1;
  }
  return FramedGuidance(lines);
}

MessageText Heading(std::string_view heading) {
  // LENS ACTION has 11 characters, so it gets (80 - 11) / 2 = 34 blanks; the odd column falls to
  // the right.
  const int indent = (kLineWidth - static_cast<int>(heading.size())) / 2;
  return {{"", Indented(indent, heading), Indented(indent, Run(int(heading.size()), '*'))}};
}

MessageText Underlined(std::string_view text, int indent) {
  return {{Indented(indent, text), Indented(indent, Run(int(text.size()), '*')), ""}};
}

MessageText BetweenRules(std::initializer_list<std::string_view> lines, int rule, bool blankBefore,
                         int indent, char ruleChar) {
  const std::string stars = Indented(indent, Run(rule, ruleChar));
  MessageText text;
  if (blankBefore) text.records.push_back("");
  text.records.push_back(stars);
  for (std::string_view line : lines) text.records.emplace_back(line);
  text.records.push_back(stars);
  text.records.push_back("");
  return text;
}

MessageText ProgressNote(std::string_view note, bool emptyBefore) {
  MessageText text;
  if (emptyBefore) text.records.push_back("");
  text.records.push_back(Indented(kNoteIndent, note));
  return text;
}

MessageText Prompt(std::string_view prompt) {
  return {{"", Indented(kTextIndent, prompt)}, /*keepOpen=*/true};
}

MessageStep Tone() { return Step(MessageAction::kTone, MessageText{}); }
MessageStep Dialogue(MessageText text) { return Step(MessageAction::kDialogue, std::move(text)); }
MessageStep Dialogue(MessageTextMaker maker) { return Step(MessageAction::kDialogue, {}, maker); }
MessageStep Guidance(MessageText text) { return Step(MessageAction::kGuidance, std::move(text)); }
MessageStep Guidance(MessageTextMaker maker) { return Step(MessageAction::kGuidance, {}, maker); }
MessageStep Log(MessageText text) { return Step(MessageAction::kLog, std::move(text)); }
MessageStep Log(MessageTextMaker maker) { return Step(MessageAction::kLog, {}, maker); }
MessageStep Pause() { return Step(MessageAction::kPause, MessageText{}); }

MessageStep Box(std::string title, BoxKind kind, std::string_view text) {
  // The whole text becomes one record, line breaks included.
  MessageStep step = Step(MessageAction::kBox, MessageText{{std::string(text)}});
  step.boxTitle = std::move(title);
  step.boxKind = kind;
  return step;
}

MessageStep Box(std::string title, BoxKind kind, MessageTextMaker maker) {
  MessageStep step = Step(MessageAction::kBox, MessageText{}, maker);
  step.boxTitle = std::move(title);
  step.boxKind = kind;
  return step;
}

namespace {
// Replaces the condition, so nested wrappers do not add up: Attended(StepOnly(s)) ends as
// kAttended.
MessageStep Only(MessageStep step, StepCondition condition) {
  step.condition = condition;
  return step;
}
}  // namespace

MessageStep Attended(MessageStep step) { return Only(std::move(step), StepCondition::kAttended); }
MessageStep StepOnly(MessageStep step) { return Only(std::move(step), StepCondition::kStepOnly); }
MessageStep UnlessInteractive(MessageStep step) {
  return Only(std::move(step), StepCondition::kUnlessInteractive);
}

}  // namespace lumavert
