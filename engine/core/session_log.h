// Where the engine's log lines go: SESSION.DAT while a session is open. The message catalogue
// and the options write whole records through it; the session opener points the engine
// context at the log of the current session.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/record_writer.h"

namespace lumavert {

class SessionLog {
 public:
  virtual ~SessionLog() = default;
  // One record, without its line end.
  virtual void WriteRecord(std::string_view record) = 0;
};

// The log on a record writer (the open SESSION.DAT), which flushes every record.
class RecordWriterLog : public SessionLog {
 public:
  explicit RecordWriterLog(RecordWriter& writer) : writer_(writer) {}
  void WriteRecord(std::string_view record) override { writer_.Write(record); }

 private:
  RecordWriter& writer_;
};

// A log kept in memory, for tests.
class MemorySessionLog : public SessionLog {
 public:
  void WriteRecord(std::string_view record) override { records.emplace_back(record); }
  std::vector<std::string> records;
};

}  // namespace lumavert
