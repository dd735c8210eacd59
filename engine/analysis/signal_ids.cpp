/*
 * Collects a list of signal IDs by one of two routes that share the same range check. At the
 * keyboard the whole list is asked for again until every entry is accepted. From a command file
 * the values arrive as floats, are cut to integers, and a bad one goes to RefuseSignalId; the
 * accepted IDs are then shown as one record.
 */
#include "engine/analysis/signal_ids.h"

#include <string>

#include "engine/core/command_readers.h"
#include "engine/core/option_answers.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"

namespace lumavert {
namespace {

// Anything but 1 or 2 reads a triple, so perLine must be 1 to 3: ReadSignalIds indexes the result
// up to perLine - 1.
std::vector<float> ReadFileValues(EngineContext& context, int perLine) {
  switch (perLine) {
    case 1:
      return {ReadCommandValue(context)};
    case 2: {
      const auto v = ReadCommandValuePair(context);
      return {v.begin(), v.end()};
    }
    default: {
      const auto v = ReadCommandValueTriple(context);
      return {v.begin(), v.end()};
    }
  }
}

}  // namespace

void RefuseSignalId(EngineContext& context, long long id) {
  RefuseCommandValue(context, "The signal ID " + std::to_string(id) + " is outside 0 to 99");
}

int SignalIdFromFile(EngineContext& context, float value) {
  const int id = TruncateToInteger(context, value);
  if (!ValidSignalId(id)) RefuseSignalId(context, id);
  return id;
}

std::vector<int> ReadSignalIds(EngineContext& context, std::string_view prompt, int count,
                               int perLine, std::string_view shownFormat) {
  std::vector<int> ids(static_cast<std::size_t>(count));
  if (context.modes.INTERACTIVE) {
    AskUntilAccepted(context, prompt, [&ids](ListDirectedReader& reader) {
      for (int& id : ids) reader.Read(id);
      // A short answer is refused here because an unfilled ID still holds 0 or an earlier try's
      // value, which could pass the range check.
      if (!reader.Result().ok() || reader.Result().filled != static_cast<int>(ids.size())) {
        return false;
      }
      for (const int id : ids) {
        if (!ValidSignalId(id)) return false;
      }
      return true;
    });
    return ids;
  }
  Console& console = *context.io.console;
  console.Write(Window::kDialogue, prompt);
  std::vector<FortranValue> shown;
  // With count 5 and perLine 2 three lines are read; the second value of the last one is ignored,
  // unchecked.
  for (int first = 0; first < count; first += perLine) {
    const std::vector<float> values = ReadFileValues(context, perLine);
    for (int k = 0; k < perLine && first + k < count; ++k) {
      ids[static_cast<std::size_t>(first + k)] =
          SignalIdFromFile(context, values[static_cast<std::size_t>(k)]);
      shown.emplace_back(ids[static_cast<std::size_t>(first + k)]);
    }
  }
  console.WriteRecord(Window::kDialogue, FormatRecord(shownFormat, shown));
  return ids;
}

std::vector<int> ReadSignalIdsAfter(EngineContext& context, std::string_view firstLine,
                                    std::string_view prompt, int count, int perLine,
                                    std::string_view shownFormat) {
  Console& console = *context.io.console;
  console.WriteRecord(Window::kDialogue, "");
  console.WriteRecord(Window::kDialogue, firstLine);
  return ReadSignalIds(context, prompt, count, perLine, shownFormat);
}

}  // namespace lumavert
