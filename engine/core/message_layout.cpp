#include "engine/core/message_layout.h"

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

std::string Run(int n, char c) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), c); }

MessageText Records(std::initializer_list<std::string_view> records) {
  MessageText text;
  for (std::string_view record : records) text.records.emplace_back(record);
  return text;
}

MessageText GuidanceText(std::initializer_list<std::string_view> lines) {
  const std::string rule = Indented(kTextIndent, Run(kGuidanceRule, '_'));
  MessageText text;
  text.records.push_back("");
  text.records.push_back(rule);
  for (std::string_view line : lines) {
    text.records.push_back(line.empty() ? std::string() : Indented(kTextIndent, line));
  }
  text.records.push_back(rule);
  text.records.push_back("");
  return text;
}

MessageText Heading(std::string_view heading) {
  const int indent = (kLineWidth - static_cast<int>(heading.size())) / 2;
  return {{"", Indented(indent, heading), Indented(indent, Run(int(heading.size()), '*'))}};
}

MessageText Underlined(std::string_view text, int indent) {
  return {{Indented(indent, text), Indented(indent, Run(int(text.size()), '*')), ""}};
}

MessageText BetweenRules(std::initializer_list<std::string_view> lines, int rule, bool blankBefore,
                         int indent) {
  const std::string stars = Indented(indent, Run(rule, '*'));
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
MessageStep Log(MessageText text) { return Step(MessageAction::kLog, std::move(text)); }
MessageStep Log(MessageTextMaker maker) { return Step(MessageAction::kLog, {}, maker); }
MessageStep Pause() { return Step(MessageAction::kPause, MessageText{}); }

MessageStep Box(std::string title, BoxKind kind, std::string_view text) {
  MessageStep step = Step(MessageAction::kBox, MessageText{{std::string(text)}});
  step.boxTitle = std::move(title);
  step.boxKind = kind;
  return step;
}

MessageStep Attended(MessageStep step) {
  step.attendedOnly = true;
  return step;
}

}  // namespace lumavert
