/*
 * Opens an Interactive definition and lays out the system's file on disk.
 * OpenInteractiveDefinition first offers an import; a file that is found is read past its header
 * and handed to the SystemInput, which then serves its key lines. Otherwise it asks for a name and
 * whether to save. StartSystemFile later opens the save on the same SystemInput and writes the
 * header, so it must run before the key lines that are to follow it. A blank name is an answer in
 * itself, and its meaning depends on the prompt.
 */
#include "engine/rayoptics/system_file.h"

#include <algorithm>

#include "common/text.h"
#include "engine/core/answer_check.h"
#include "engine/core/command_readers.h"
#include "engine/core/file_name_check.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

constexpr int kNameWidth = 4;
constexpr std::string_view kSeparatorStart = "!!!!!";

// Four characters from the keyboard, as typed (no upper-casing), blank-padded.
std::string TypedName(EngineContext& context, const std::string& prompt) {
  Console& console = *context.io.console;
  for (;;) {
    console.Write(Window::kDialogue, prompt);
    std::string name = console.ReadKeyboard().substr(0, kNameWidth);
    // Cuts or pads to exactly four characters, so "AB" becomes "AB  " and "ABCDE" becomes "ABCD".
    // A blank name skips the file name check because the callers read it as RETURN.
    name.resize(kNameWidth, ' ');
    // The name may become the system's file: it goes through the check of every file name.
    if (OnlySpaces(name) || AcceptFileName(context, SystemFileName(name), ".SYS")) return name;
  }
}

bool SessionFileExists(const EngineContext& context, const std::string& file) {
  return ExistsIgnoringCase(SessionPath(context, file));
}

// Opens a system file to import and moves past its header; returns the system's name.
std::string StartImport(EngineContext& context, SystemInput& input, const std::string& file) {
  LogRecord(context, "     System parameters imported from data-file " + file);
  // Held in an optional so that the reader opened inside the try block is still there for the
  // header scan. The code after the catch relies on AbortRun not returning.
  std::optional<RecordReader> reader;
  try {
    reader.emplace(RecordReader::Open(SessionPath(context, file)));
  } catch (const FileError& error) {
    AbortRun(context, "ABORT: Cannot read the system file " + file + ": " + error.what());
  }
  // Only columns 1 to 5 are compared, so the header may have any number of note lines, but a note
  // that itself starts with "!!!!!" would end the header there.
  for (;;) {
    if (!reader->Next()) {
      AbortRun(context, "ABORT: The system file " + file + " has no separator line (\"!!!!!\")");
    }
    if (Columns(reader->Record(), 1, 5) == kSeparatorStart) break;
  }
  // The name is the first key value after the separator. It must be read before the reader is
  // moved into `input`, which then continues from the following line.
  const std::string name = ReadKeyString(context, *reader, kNameWidth);
  input.StartImport(std::move(*reader));
  ShowSystemTitle(context, 18, "Importing parameters of the system " + name);
  return name;
}

// The import question. Returns the imported system's name, a blank name when the user will type
// the system, or nothing when the user gave up.
std::optional<std::string> AskImport(EngineContext& context, SystemInput& input) {
  Console& console = *context.io.console;
  console.WriteRecord(Window::kDialogue,
                      "     To import system parameters from the existing data-file XXXX.SYS");
  console.WriteRecord(Window::kDialogue,
                      "     enter the filename, otherwise press RETURN to indicate that system");
  std::string answer =
      TypedName(context, "     parameters will be entered from the keyboard (XXXX): ");
  if (OnlySpaces(answer)) return answer;
  // A blank answer meant "type the system" at the first prompt; here, after a file was not found,
  // it means giving up, hence nullopt instead of a blank name.
  for (;;) {
    const std::string file = SystemFileName(answer);
    if (SessionFileExists(context, file)) return StartImport(context, input, file);
    console.Tone();
    console.WriteRecord(Window::kDialogue, "");
    console.WriteRecord(
        Window::kDialogue,
        "     " + file + " does not exist. Enter a different filename, or else, press");
    answer = TypedName(context, "     RETURN to return to main menu (XXXX): ");
    if (OnlySpaces(answer)) return std::nullopt;
  }
}

// The save question; true when the system is to be saved. An existing file of the name is
// replaced only on a blank answer to the overwrite prompt; another answer renames the system.
bool AskSave(EngineContext& context, SystemInput& input, std::string& name) {
  Console& console = *context.io.console;
  console.WriteRecord(Window::kDialogue, "");
  console.WriteRecord(Window::kDialogue,
                      "     You now have the option to save the system-parameters in a permanent");
  // The answer is checked after NormalizeAnswer, so the comparison with capital Y and N is enough.
  // Another letter sounds the tone and the question is asked again.
  const std::string answer = input.Letters("     disk file named " + SystemFileName(name) +
                                               ". Do you wish to exercise this option (Y/N)? ",
                                           1, [&](const std::string& letter) {
                                             if (letter == "Y" || letter == "N") return true;
                                             console.Tone();
                                             return false;
                                           });
  if (answer != "Y") return false;
  for (;;) {
    const std::string file = SystemFileName(name);
    if (!SessionFileExists(context, file)) return true;
    console.Tone();
    console.WriteRecord(Window::kDialogue, "");
    console.WriteRecord(
        Window::kDialogue,
        "     " + file + " already exists. Press RETURN to overwrite, or else, enter");
    const std::string other = TypedName(context, "     a different name for the system (XXXX): ");
    if (OnlySpaces(other)) return true;
    // The new name goes round the loop again, since a file of that name may exist too. The caller
    // sees the change through the reference.
    name = other;
  }
}

}  // namespace

std::string SystemFileName(const std::string& systemName) {
  // Only the padding goes: "A B" and "AB" are two systems and keep two files.
  return std::string(TrimSpaces(systemName)) + ".SYS";
}

std::vector<std::string> SystemFileHeader(const SessionClock& c, const std::string& fileName) {
  // The values are used up in the order of the edit descriptors: version, file name, month, day,
  // year, hour, minute. A8 just holds four letters and ".SYS", and T75 puts each closing "#" in
  // column 75. The record of 74 "!" is the separator that StartImport looks for.
  std::vector<std::string> records =
      FormatRecords(
          "\"!\", 73(\"@\"), \"#\" / \"!\", 18X, \"@@ LUMAVERT \", F3.1, 7X, \"File \", A8, \" "
          "@@\","
          " T75, \"#\" / \"!\", 18X, \"@@ Date: \", I2.2, \"/\", I2.2, \"/\", I4.4, 5X, \"Time: \","
          " I2.2, \":\", I2.2, \" @@\", T75, \"#\" / \"!\", 18X, 38(\"@\"), T75, \"#\" /"
          " \"!\", T75, \"#\" / \"! Notes:\", T75, \"#\" / \"!\", T75, \"#\" /"
          " 74(\"!\"), \"#\" / T75, \"#\"",
          {kVersion, fileName, c.month, c.day, c.year, c.hour, c.minute})
          .records;
  return records;
}

std::vector<std::string> SystemFileTrailer() {
  return {std::string(74, ' ') + "#", "!" + std::string(73, '@') + "#"};
}

void ShowSystemTitle(EngineContext& context, int indent, const std::string& title) {
  Console& console = *context.io.console;
  console.Clear(Window::kDialogue);
  const std::string blanks(static_cast<std::size_t>(indent), ' ');
  const std::string rule = blanks + std::string(title.size(), '_');
  for (const std::string& record : {rule, blanks + title, rule}) {
    console.WriteRecord(Window::kDialogue, record);
  }
}

SystemOpening OpenInteractiveDefinition(EngineContext& context, SystemInput& input) {
  const std::optional<std::string> imported = AskImport(context, input);
  if (!imported) return {.abandoned = true};
  // `save` stays false for an import, whose parameters are already in a file.
  if (!OnlySpaces(*imported)) return {.name = *imported};
  Console& console = *context.io.console;
  std::string name;
  do {
    console.WriteRecord(Window::kDialogue, "");
    name = TypedName(context, "     Give a name to the system you are about to specify (XXXX): ");
  } while (OnlySpaces(name));
  const bool save = AskSave(context, input, name);
  return {.save = save, .name = name};
}

void StartSystemFile(EngineContext& context, SystemInput& input, const std::string& fileName) {
  LogRecord(context, "     Save system-parameters in " + fileName);
  try {
    // When this fails no save is open, so later KeyLine calls still record to COMMAND.DAT and skip
    // the system file.
    input.StartSave(AtomicFile(SessionPath(context, fileName)));
  } catch (const FileError& error) {
    ShowAndLog(context, "     WARNING: Cannot create " + fileName + " (" + error.what() + ");");
    ShowAndLog(context, "     the system is not saved.");
    return;
  }
  input.WriteToSave(SystemFileHeader(ReadSessionClock(), fileName));
}

}  // namespace lumavert
