// The message catalogue: what the engine tells its user, addressed by number. ShowMessage(n)
// carries out the fixed sequence of actions of entry n: the warning tone, text in the dialogue
// window, a guidance text, lines in SESSION.DAT, a message box whose answer goes to BOXANS, and
// the pause that waits for RETURN. An unknown number does nothing.
//
// Some steps hold only in some modes: for an attending user (Interactive or Step mode), in Step
// mode only, or whenever the run is not Interactive. Otherwise they are skipped; a skipped box
// sets BOXANS to 0, so no caller can take an older answer for this one. Unless a step says
// otherwise, log lines are written in every mode.
//
// Entries live in tables (the engine core's and the options'); each table is a function that
// returns its entries, and the catalogue indexes them all once.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/message_box.h"

namespace lumavert {

// Records as they are written, without line ends; keepOpen leaves the last line open (a prompt).
struct MessageText {
  std::vector<std::string> records;
  bool keepOpen = false;
};

// A text whose values are taken from the engine state at the time of the call.
using MessageTextMaker = MessageText (*)(const EngineContext& context);

enum class MessageAction { kTone, kDialogue, kGuidance, kLog, kBox, kPause };

// The modes in which a step is carried out.
enum class StepCondition { kEvery, kAttended, kStepOnly, kUnlessInteractive };

// The box kinds of the catalogue.
enum class BoxKind {
  kOk,
  kOkWarning,
  kOkInformation,
  kOkStop,
  kOkCancelWarning,
  kOkCancelWarningCancelDefault,
  kYesNoWarning,
  kYesNoWarningNoDefault,
  kYesNoQuestion,
  kRetryCancelWarning,
};

struct MessageStep {
  MessageAction action = MessageAction::kTone;
  StepCondition condition = StepCondition::kEvery;
  MessageText text;                  // a fixed text; a box's records are its lines
  MessageTextMaker maker = nullptr;  // or a text with values
  std::string boxTitle;
  BoxKind boxKind = BoxKind::kOk;
};

struct MessageEntry {
  int id = 0;
  std::vector<MessageStep> steps;
};

// Carries out message `id`. Needs context.io.console; log lines go to context.io.sessionLog
// when a session is open.
void ShowMessage(EngineContext& context, int id);

// A box that a routine composes itself (one that names a file, a directory, a field or a
// word): shown in every mode, its answer stored in BOXANS and returned.
int ShowComposedBox(EngineContext& context, const std::string& title, BoxKind kind,
                    const std::string& text);

// The entry of a number; null when the catalogue has none.
const MessageEntry* FindMessage(int id);

// The tables: the engine core's messages and the messages of single options by family (wave
// optics, optical elements, ray optics with analysis and output), in the order FindMessage
// searches them; each family is built on its first call. Empty from kOptionMessageFamilies on.
std::span<const MessageEntry> CoreMessageEntries();
inline constexpr std::size_t kOptionMessageFamilies = 3;
std::span<const MessageEntry> OptionMessageFamily(std::size_t family);

// Every table of the catalogue in that order, every family built.
std::vector<std::span<const MessageEntry>> MessageTables();

// The platform box of a catalogue box kind.
MessageBoxRequest BoxRequest(const std::string& title, BoxKind kind, const std::string& text);

}  // namespace lumavert
