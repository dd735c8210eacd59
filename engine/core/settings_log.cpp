#include "engine/core/settings_log.h"

#include <climits>
#include <cstdlib>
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
// Lines are read whole, so that a value whose digits run on past the record's 75 columns is
// seen (and quoted) as written instead of cut to the digits that fit.
constexpr int kWholeLineWidth = 1024;

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// A record that names `key` but gives no usable number: the default stands, and the note says
// which line and why, so that a bound the user meant to raise is not lost without a word.
std::string DefaultTakenNote(const RecordReader& file, std::string_view key,
                             const std::string& what, int value) {
  return "Note: SETTINGS.LOG line " + std::to_string(file.RecordNumber()) + ": " + what +
         "; the default " + std::string(key) + "=" + std::to_string(value) + " is taken";
}

// The value field of a record: columns 67 to 75, and on past column 75 while the characters
// that stand there run on without a blank (a number too long for its columns).
std::string_view ValueField(std::string_view record) {
  const std::string_view field = Columns(record, kValueFirst, kSettingsRecordWidth);
  if (field.empty() || field.back() == ' ') return field;
  const std::string_view rest = Columns(record, kSettingsRecordWidth + 1, kWholeLineWidth);
  return Columns(record, kValueFirst,
                 kSettingsRecordWidth + static_cast<int>(rest.find(' ') == std::string_view::npos
                                                             ? rest.size()
                                                             : rest.find(' ')));
}

// An integer written with more digits than an int holds ("99999999999"): list-directed reading
// refuses it, but it is a whole number all the same.
bool TooLargeWholeNumber(std::string_view text) {
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty() ||
      trimmed.find_first_not_of("0123456789", trimmed[0] == '+') != std::string::npos) {
    return false;
  }
  return trimmed.size() > 10 || std::strtoll(trimmed.c_str(), nullptr, 10) > INT_MAX;
}

// Why the value of a record whose key stands in its columns cannot be taken; nothing when it
// can (a value not above 0 is passed over without a note, as the file's own way to keep the
// default). A whole number too large for the engine reads as INT_MAX, for the bounds that are
// then cut down to their largest with a note; `written` is the value as it stands in the file.
std::optional<std::string> UnreadableValue(std::string_view record, std::string_view key, int& read,
                                           std::string& written) {
  // Column 66 holds a separator; a digit there is a number begun one column early, of which
  // only the rest would be read.
  const std::string_view mark = Columns(record, kMarkColumn, kMarkColumn);
  if (!mark.empty() && mark.find_first_of("0123456789+-.") == 0) {
    return "the value of " + std::string(key) + " begins in column " + std::to_string(kMarkColumn) +
           ", one column early (\"" + Trimmed(Columns(record, kMarkColumn, kSettingsRecordWidth)) +
           "\")";
  }
  const std::string_view text = ValueField(record);
  written = Trimmed(text);
  if (written.empty()) {
    return std::string(key) + " has no value from column " + std::to_string(kValueFirst);
  }
  if (TooLargeWholeNumber(text)) {
    read = INT_MAX;
    return std::nullopt;
  }
  if (!ReadListDirected(text, read).ok()) {
    return "the value of " + std::string(key) + ", \"" + written +
           "\", does not read as a whole number";
  }
  return std::nullopt;
}

// Where `key` stands in a record in another form than the reader takes: one column off its
// place, or in small letters; nothing when it does not.
std::optional<std::string> MisplacedKey(std::string_view record, std::string_view key) {
  for (const int first : {kKeyFirst - 1, kKeyFirst, kKeyFirst + 1}) {
    const std::string_view found = Columns(record, first, first + 4);
    if (!EqualIgnoringCase(found, key) || (first == kKeyFirst && found == key)) continue;
    std::string where = first == kKeyFirst
                            ? std::string()
                            : " stands in columns " + std::to_string(first) + "-" +
                                  std::to_string(first + 4) +
                                  ", one column off its place in columns " +
                                  std::to_string(kKeyFirst) + "-" + std::to_string(kKeyLast);
    if (found != key) {
      where += std::string(where.empty() ? "" : " and") + " is written \"" + std::string(found) +
               "\", where keys are read in capitals";
    }
    return std::string(key) + where;
  }
  return std::nullopt;
}

// The first record with `key` in columns 60 to 64 decides; its value replaces `value` only
// when it is a positive integer. A key found one column off its place, or in small letters, is
// not taken either, with a note. `written` gets the value as the file writes it.
void ReadSettingsValue(RecordReader& file, std::string_view key, int& value,
                       std::vector<std::string>& notes, std::string* written = nullptr) {
  file.Rewind();
  while (file.Next()) {
    if (Columns(file.Record(), kKeyFirst, kKeyLast) != key) continue;
    int read = 0;
    std::string text;
    if (const auto why = UnreadableValue(file.Record(), key, read, text)) {
      notes.push_back(DefaultTakenNote(file, key, *why, value));
    } else if (read > 0) {
      value = read;
      if (written != nullptr) *written = text;
    }
    return;
  }
  file.Rewind();
  while (file.Next()) {
    if (const std::optional<std::string> why = MisplacedKey(file.Record(), key)) {
      notes.push_back(DefaultTakenNote(file, key, *why, value));
      return;
    }
  }
}

}  // namespace

FixedParameters ReadSettingsLog(const std::filesystem::path& directory) {
  FixedParameters parameters;
  std::optional<RecordReader> file;
  try {
    file.emplace(RecordReader::Open(directory / "SETTINGS.LOG", kWholeLineWidth));
  } catch (const FileError&) {
    return parameters;
  }
  parameters.fileFound = true;
  std::vector<std::string>& notes = parameters.notes;
  std::string ndsp0Written;
  std::string layerWritten;
  ReadSettingsValue(*file, "NDIM0", parameters.NDIM0, notes);
  ReadSettingsValue(*file, "NDSP0", parameters.NDSP0, notes, &ndsp0Written);
  ReadSettingsValue(*file, "ITEMS", parameters.ITEMS, notes);
  ReadSettingsValue(*file, "LAYER", parameters.LAYER, notes, &layerWritten);
  ReadSettingsValue(*file, "JUMPS", parameters.JUMPS, notes);
  if (parameters.NDSP0 > kLargestNdsp0) {
    notes.push_back("Note: SETTINGS.LOG asks for NDSP0=" + ndsp0Written +
                    "; NDSP has at most four digits, so NDSP0 is set to " +
                    std::to_string(kLargestNdsp0) + ".");
    parameters.NDSP0 = kLargestNdsp0;
  }
  if (parameters.LAYER > kMostLayers) {
    parameters.layersAsked = parameters.LAYER;
    notes.push_back("Note: SETTINGS.LOG asks for LAYER=" + layerWritten +
                    "; a stack holds at most 99 layers, which LAYER is set to.");
    parameters.LAYER = kMostLayers;
  }
  return parameters;
}

}  // namespace lumavert
