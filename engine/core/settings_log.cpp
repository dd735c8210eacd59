#include "engine/core/settings_log.h"

#include <optional>
#include <string>

#include "common/text.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/record_reader.h"

namespace lumavert {
namespace {

constexpr int kKeyFirst = 60;
constexpr int kKeyLast = 64;
constexpr int kMarkColumn = 66;
constexpr int kValueFirst = 67;

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// A record that names `key` but gives no usable number: the default stands, and the note says
// which line and why, so that a bound the user meant to raise is not lost without a word.
std::string DefaultTakenNote(const RecordReader& file, std::string_view key,
                             const std::string& what, int value) {
  return "Note: SETTINGS.LOG line " + std::to_string(file.RecordNumber()) + ": " + what +
         "; the default " + std::string(key) + "=" + std::to_string(value) + " is taken";
}

// Why the value of a record whose key stands in its columns cannot be taken; nothing when it
// can (a value not above 0 is passed over without a note, as the file's own way to keep the
// default).
std::optional<std::string> UnreadableValue(std::string_view record, std::string_view key,
                                           int& read) {
  // Column 66 holds a separator; a digit there is a number begun one column early, of which
  // only the rest would be read.
  const std::string_view mark = Columns(record, kMarkColumn, kMarkColumn);
  if (!mark.empty() && mark.find_first_of("0123456789+-.") == 0) {
    return "the value of " + std::string(key) + " begins in column " + std::to_string(kMarkColumn) +
           ", one column early (\"" + Trimmed(Columns(record, kMarkColumn, kSettingsRecordWidth)) +
           "\")";
  }
  const std::string_view text = Columns(record, kValueFirst, kSettingsRecordWidth);
  if (Trimmed(text).empty()) {
    return std::string(key) + " has no value from column " + std::to_string(kValueFirst);
  }
  if (!ReadListDirected(text, read).ok()) {
    return "the value of " + std::string(key) + ", \"" + Trimmed(text) +
           "\", does not read as a whole number";
  }
  return std::nullopt;
}

// The first record with `key` in columns 60 to 64 decides; its value replaces `value` only
// when it is a positive integer. A key found one column off its place is not taken either.
void ReadSettingsValue(RecordReader& file, std::string_view key, int& value,
                       std::vector<std::string>& notes) {
  file.Rewind();
  while (file.Next()) {
    if (Columns(file.Record(), kKeyFirst, kKeyLast) != key) continue;
    int read = 0;
    if (const auto why = UnreadableValue(file.Record(), key, read)) {
      notes.push_back(DefaultTakenNote(file, key, *why, value));
    } else if (read > 0) {
      value = read;
    }
    return;
  }
  file.Rewind();
  while (file.Next()) {
    for (const int first : {kKeyFirst - 1, kKeyFirst + 1}) {
      if (Columns(file.Record(), first, first + 4) != key) continue;
      notes.push_back(DefaultTakenNote(
          file, key,
          std::string(key) + " stands in columns " + std::to_string(first) + "-" +
              std::to_string(first + 4) + ", one column off its place in columns " +
              std::to_string(kKeyFirst) + "-" + std::to_string(kKeyLast),
          value));
      return;
    }
  }
}

}  // namespace

FixedParameters ReadSettingsLog(const std::filesystem::path& directory) {
  FixedParameters parameters;
  std::optional<RecordReader> file;
  try {
    file.emplace(RecordReader::Open(directory / "SETTINGS.LOG", kSettingsRecordWidth));
  } catch (const FileError&) {
    return parameters;
  }
  parameters.fileFound = true;
  std::vector<std::string>& notes = parameters.notes;
  ReadSettingsValue(*file, "NDIM0", parameters.NDIM0, notes);
  ReadSettingsValue(*file, "NDSP0", parameters.NDSP0, notes);
  ReadSettingsValue(*file, "ITEMS", parameters.ITEMS, notes);
  ReadSettingsValue(*file, "LAYER", parameters.LAYER, notes);
  ReadSettingsValue(*file, "JUMPS", parameters.JUMPS, notes);
  if (parameters.NDSP0 > kLargestNdsp0) {
    notes.push_back("Note: SETTINGS.LOG asks for NDSP0=" + std::to_string(parameters.NDSP0) +
                    "; NDSP has at most four digits, so NDSP0 is set to " +
                    std::to_string(kLargestNdsp0) + ".");
    parameters.NDSP0 = kLargestNdsp0;
  }
  if (parameters.LAYER > kMostLayers) {
    parameters.layersAsked = parameters.LAYER;
    notes.push_back("Note: SETTINGS.LOG asks for LAYER=" + std::to_string(parameters.LAYER) +
                    "; a stack holds at most 99 layers, which LAYER is set to.");
    parameters.LAYER = kMostLayers;
  }
  return parameters;
}

}  // namespace lumavert
