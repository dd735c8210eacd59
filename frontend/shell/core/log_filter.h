// The log view's text: the lines of the log file (LOGFILE.TXT) written for one document, under a
// header naming it. A line belongs to a document when its leading number, the digits up to the
// first blank, equals the document's serial, so serials of four digits and more match as well.
// Continuation lines of a message that held line breaks carry no number and are left out.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumavert::fe {

// Logs longer than this are shown from their last kLogTailBytes bytes only.
inline constexpr std::uintmax_t kLogTailLimit = 40000;
inline constexpr std::uintmax_t kLogTailBytes = 39800;

// The header and the lines of document `pid` in `bytes`. `cutAtStart` says that `bytes` is the
// tail of a longer log: the header then says so (" pid:002..... more .... ") instead of naming
// `title` ("doc:COMMAND.DAT pid:002 "). Lines end in CR LF, as an edit control shows them.
std::string FilterLog(std::string_view bytes, int pid, const std::string& title,
                      bool cutAtStart = false);

// The number in front of a log line: its digits up to the first blank; none when the line does
// not start that way.
std::optional<int> LogLineNumber(std::string_view line);

// Reads the log for the view and decides when a reload is due. The file is read again when it was
// modified after the last load (to the clock's own resolution, not to whole seconds) or, once it
// has been loaded, when its size changed; a log last modified more than a day before the view
// opened stays unread until it changes.
class LogFileLoader {
 public:
  using Clock = std::filesystem::file_time_type::clock;
  LogFileLoader() : LogFileLoader(Clock::now()) {}
  explicit LogFileLoader(Clock::time_point opened) : lastLoad_(opened - std::chrono::hours(24)) {}

  // The text to show for document `pid` titled `title` from the log at `path` (empty when
  // logging is disabled), or none when the view keeps the text it has.
  std::optional<std::string> Load(const std::string& path, int pid, const std::string& title);

 private:
  Clock::time_point lastLoad_;
  std::optional<std::uintmax_t> lastSize_;
};

}  // namespace lumavert::fe
