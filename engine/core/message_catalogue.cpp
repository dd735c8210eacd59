#include "engine/core/message_catalogue.h"

#include <array>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/session_log.h"
#include "engine/platform/console.h"

namespace lumavert {
namespace {

void WriteText(Console& console, Window window, const MessageText& text) {
  for (std::size_t i = 0; i < text.records.size(); ++i) {
    const bool last = i + 1 == text.records.size();
    if (last && text.keepOpen) {
      console.Write(window, text.records[i]);
    } else {
      console.WriteRecord(window, text.records[i]);
    }
  }
}

std::string BoxText(const MessageText& text) {
  std::string joined;
  for (const std::string& record : text.records) {
    if (!joined.empty()) joined += '\n';
    joined += record;
  }
  return joined;
}

Console& ConsoleOf(const EngineContext& context, const std::string& what) {
  if (context.io.console == nullptr) {
    throw std::logic_error(what + " shown before the console exists");
  }
  return *context.io.console;
}

void CarryOut(EngineContext& context, Console& console, const MessageStep& step) {
  // Guidance that no window shows is not composed (makers only read the context).
  if (step.action == MessageAction::kGuidance && !console.ShowsGuidance()) return;
  MessageText made;
  if (step.maker != nullptr) made = step.maker(context);
  const MessageText& text = step.maker != nullptr ? made : step.text;
  switch (step.action) {
    case MessageAction::kTone:
      console.Tone();
      return;
    case MessageAction::kDialogue:
      WriteText(console, Window::kDialogue, text);
      return;
    case MessageAction::kGuidance:
      WriteText(console, Window::kGuidance, text);
      return;
    case MessageAction::kLog:
      if (context.io.sessionLog == nullptr) return;
      for (const std::string& record : text.records) context.io.sessionLog->WriteRecord(record);
      return;
    case MessageAction::kBox:
      context.dialog.BOXANS =
          console.ShowBox(BoxRequest(step.boxTitle, step.boxKind, BoxText(text)));
      return;
    case MessageAction::kPause:
      console.WaitForReturn();
      return;
  }
}

bool Holds(StepCondition condition, const MODES& modes) {
  switch (condition) {
    case StepCondition::kEvery:
      return true;
    case StepCondition::kAttended:
      return modes.INTERACTIVE || modes.STEP;
    case StepCondition::kStepOnly:
      return modes.STEP;
    case StepCondition::kUnlessInteractive:
      return !modes.INTERACTIVE;
  }
  return true;
}

}  // namespace

MessageBoxRequest BoxRequest(const std::string& title, BoxKind kind, const std::string& text) {
  MessageBoxRequest box{title, text};
  switch (kind) {
    case BoxKind::kOk:
      break;
    case BoxKind::kOkWarning:
      box.icon = BoxIcon::kWarning;
      break;
    case BoxKind::kOkInformation:
      box.icon = BoxIcon::kInformation;
      break;
    case BoxKind::kOkStop:
      box.icon = BoxIcon::kStop;
      break;
    case BoxKind::kOkCancelWarning:
    case BoxKind::kOkCancelWarningCancelDefault:
      box.buttons = BoxButtons::kOkCancel;
      box.icon = BoxIcon::kWarning;
      box.defaultButton = kind == BoxKind::kOkCancelWarningCancelDefault ? 1 : 0;
      break;
    case BoxKind::kYesNoWarning:
    case BoxKind::kYesNoWarningNoDefault:
    case BoxKind::kYesNoQuestion:
      box.buttons = BoxButtons::kYesNo;
      box.icon = kind == BoxKind::kYesNoQuestion ? BoxIcon::kQuestion : BoxIcon::kWarning;
      box.defaultButton = kind == BoxKind::kYesNoWarningNoDefault ? 1 : 0;
      break;
    case BoxKind::kRetryCancelWarning:
      box.buttons = BoxButtons::kRetryCancel;
      box.icon = BoxIcon::kWarning;
      break;
  }
  return box;
}

int ShowComposedBox(EngineContext& context, const std::string& title, BoxKind kind,
                    const std::string& text) {
  Console& console = ConsoleOf(context, "Box \"" + title + "\"");
  context.dialog.BOXANS = console.ShowBox(BoxRequest(title, kind, text));
  return context.dialog.BOXANS;
}

namespace {

using Index = std::unordered_map<int, const MessageEntry*>;

// The entries of one table by number; the first of a number holds. Built on first use and kept
// to the end of the program (never freed: nothing needs it after the last message).
const Index& IndexOf(std::span<const MessageEntry> table) {
  auto* entries = new Index();
  for (const MessageEntry& entry : table) entries->emplace(entry.id, &entry);
  return *entries;
}

const MessageEntry* FindIn(const Index& index, int id) {
  const auto found = index.find(id);
  return found == index.end() ? nullptr : found->second;
}

// The index of an option family, the family built with it when first asked for.
const Index& OptionFamilyIndex(std::size_t family) {
  static std::array<std::once_flag, kOptionMessageFamilies> once;
  static std::array<const Index*, kOptionMessageFamilies> indexes{};
  std::call_once(once[family],
                 [family] { indexes[family] = &IndexOf(OptionMessageFamily(family)); });
  return *indexes[family];
}

}  // namespace

// The core table is searched first and the option families after it in their order, each built
// only when the tables before it lack the number: a run that shows only core and wave-optics
// messages never builds the larger part of the catalogue.
std::vector<std::span<const MessageEntry>> MessageTables() {
  std::vector<std::span<const MessageEntry>> tables{CoreMessageEntries()};
  for (std::size_t family = 0; family < kOptionMessageFamilies; ++family) {
    tables.push_back(OptionMessageFamily(family));
  }
  return tables;
}

const MessageEntry* FindMessage(int id) {
  static const Index& core = IndexOf(CoreMessageEntries());
  if (const MessageEntry* entry = FindIn(core, id)) return entry;
  for (std::size_t family = 0; family < kOptionMessageFamilies; ++family) {
    if (const MessageEntry* entry = FindIn(OptionFamilyIndex(family), id)) return entry;
  }
  return nullptr;
}

namespace {

// A command-file run's log must say why the run ended. A message that tells the user something
// on the screen or in a box (shown or, in Zoom mode, skipped) without logging it is kept by the
// log, which writes it when the run ends on it (see NameWhereTheRunEnded). Prompts that wait for
// RETURN are no reasons.
void KeepWhenUnlogged(EngineContext& context, const MessageEntry& entry) {
  if (context.modes.INTERACTIVE || context.io.sessionLog == nullptr) return;
  std::vector<std::string> texts;
  for (const MessageStep& step : entry.steps) {
    const bool logged = step.action == MessageAction::kLog && Holds(step.condition, context.modes);
    if (logged || step.action == MessageAction::kPause) return;
    if (step.action != MessageAction::kDialogue && step.action != MessageAction::kBox) continue;
    const MessageText text = step.maker != nullptr ? step.maker(context) : step.text;
    const std::string indent = step.action == MessageAction::kBox ? "     " : "";
    for (const std::string& record : text.records) texts.push_back(indent + record);
  }
  if (!texts.empty()) context.io.sessionLog->KeepUnlogged(texts);
}

}  // namespace

void ShowMessage(EngineContext& context, int id) {
  const MessageEntry* entry = FindMessage(id);
  if (entry == nullptr) return;
  Console& console = ConsoleOf(context, "Message " + std::to_string(id));
  for (const MessageStep& step : entry->steps) {
    if (!Holds(step.condition, context.modes)) {
      if (step.action == MessageAction::kBox) context.dialog.BOXANS = 0;
      continue;
    }
    CarryOut(context, console, step);
  }
  KeepWhenUnlogged(context, *entry);
}

}  // namespace lumavert
