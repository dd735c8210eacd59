// Where the engine's log lines go: SESSION.DAT while a session is open. The message catalogue
// and the options write whole records through it; the session opener points the engine
// context at the log of the current session.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "engine/platform/record_writer.h"

namespace lumavert {

// A record that only underlines the one before it (asterisks, dashes, rules).
inline bool IsUnderlineRecord(std::string_view record) {
  const std::string_view text = TrimSpaces(record);
  return !text.empty() && text.find_first_not_of("*_-=") == std::string_view::npos;
}

class SessionLog {
 public:
  virtual ~SessionLog() = default;
  // One record, without its line end.
  void WriteRecord(std::string_view record) {
    Put(record);
    ++records_;
    KeepInLastMessage(record);
  }

  // The records of the last message logged: those since the blank record before it, without
  // underlines, trimmed. A fatal end repeats it on stderr when nothing names its reason.
  const std::vector<std::string>& LastMessage() const { return message_; }
  // While held, records leave the last message as it is (they say where, not why).
  void HoldLastMessage(bool held) { messageHeld_ = held; }

  // Texts the run showed without logging them (messages on the screen or in a box only). They
  // are given back by TakeUnlogged() only while no record has been logged after them: a run that
  // ends on them logs them then, since they say why it ends. Texts kept one after the other with
  // nothing logged between are kept together.
  void KeepUnlogged(const std::vector<std::string>& texts) {
    if (unloggedAt_ != records_) unlogged_.clear();
    unlogged_.insert(unlogged_.end(), texts.begin(), texts.end());
    unloggedAt_ = records_;
  }
  // The texts TakeUnlogged() would give, left in place.
  std::vector<std::string> Unlogged() const {
    return unloggedAt_ == records_ ? unlogged_ : std::vector<std::string>{};
  }
  std::vector<std::string> TakeUnlogged() {
    std::vector<std::string> texts = std::move(unlogged_);
    unlogged_.clear();
    if (unloggedAt_ != records_) texts.clear();
    return texts;
  }

 private:
  virtual void Put(std::string_view record) = 0;

  void KeepInLastMessage(std::string_view record) {
    if (messageHeld_) return;
    const std::string_view text = TrimSpaces(record);
    if (text.empty()) {
      messageEnded_ = true;
      return;
    }
    if (IsUnderlineRecord(text)) return;
    if (messageEnded_) message_.clear();
    messageEnded_ = false;
    message_.emplace_back(text);
  }

  int records_ = 0;
  std::vector<std::string> message_;
  bool messageEnded_ = false;
  bool messageHeld_ = false;
  std::vector<std::string> unlogged_;
  int unloggedAt_ = 0;
};

// The log on a record writer (the open SESSION.DAT), which flushes every record.
class RecordWriterLog : public SessionLog {
 public:
  explicit RecordWriterLog(RecordWriter& writer) : writer_(writer) {}

 private:
  void Put(std::string_view record) override { writer_.Write(record); }

  RecordWriter& writer_;
};

// A log kept in memory, for tests.
class MemorySessionLog : public SessionLog {
 public:
  std::vector<std::string> records;

 private:
  void Put(std::string_view record) override { records.emplace_back(record); }
};

}  // namespace lumavert
