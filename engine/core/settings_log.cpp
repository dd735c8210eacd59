#include "engine/core/settings_log.h"

#include <optional>
#include <string>

#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/list_directed.h"
#include "engine/platform/record_reader.h"

namespace lumavert {
namespace {

// The first record with `key` in columns 60 to 64 decides; its value replaces `value` only
// when it is a positive integer.
void ReadSettingsValue(RecordReader& file, std::string_view key, int& value) {
  file.Rewind();
  while (file.Next()) {
    if (Columns(file.Record(), 60, 64) != key) continue;
    int read = 0;
    const ListDirectedResult result = ReadListDirected(Columns(file.Record(), 67, 75), read);
    if (result.ok() && read > 0) value = read;
    return;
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
  ReadSettingsValue(*file, "NDIM0", parameters.NDIM0);
  ReadSettingsValue(*file, "NDSP0", parameters.NDSP0);
  ReadSettingsValue(*file, "ITEMS", parameters.ITEMS);
  ReadSettingsValue(*file, "LAYER", parameters.LAYER);
  ReadSettingsValue(*file, "JUMPS", parameters.JUMPS);
  if (parameters.LAYER > kMostLayers) {
    parameters.layersAsked = parameters.LAYER;
    parameters.LAYER = kMostLayers;
  }
  return parameters;
}

}  // namespace lumavert
