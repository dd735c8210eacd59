/*
 * Picks one document's lines out of a log shared by several. Load compares the file's time and
 * size with what it remembers of its last read, reads the whole file or its tail, and passes the
 * bytes to FilterLog. That keeps the lines whose LogLineNumber equals the wanted serial.
 */
#include "frontend/shell/core/log_filter.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace lumavert::fe {

namespace {

std::string Header(int pid, const std::string& title, bool cutAtStart) {
  char buffer[64];
  if (cutAtStart) {
    std::snprintf(buffer, sizeof buffer, " pid:%3.3d..... more .... \r\n", pid);
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, " pid:%3.3d \r\n", pid);
  return "doc:" + title + buffer;
}

}  // namespace

std::optional<int> LogLineNumber(std::string_view line) {
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  // Nine digits at most keep the sum below within int (999999999). Digits that run to the end of
  // the line, with no blank after them, do not count as a number.
  if (digits == 0 || digits > 9 || digits == line.size() || line[digits] != ' ') return {};
  int number = 0;
  for (std::size_t i = 0; i < digits; ++i) number = number * 10 + (line[i] - '0');
  return number;
}

std::string FilterLog(std::string_view bytes, int pid, const std::string& title, bool cutAtStart) {
  std::string text = Header(pid, title, cutAtStart);
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty optional differs from every int, so lines without a number are dropped here too.
    if (LogLineNumber(line) != pid) continue;
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

std::optional<std::string> LogFileLoader::Load(const std::string& path, int pid,
                                               const std::string& title) {
  if (path.empty()) return "Logger is deactivated. ";
  std::ifstream file(path, std::ios::binary);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!file || error) return "Can't load logfile " + path;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (error) return {};
  // Until a first load succeeds lastSize_ is empty, and only the time can ask for a read.
  const bool changed = modified > lastLoad_ || (lastSize_ && *lastSize_ != size);
  if (!changed) return {};
  const bool cut = size > kLogTailLimit;
  std::uintmax_t start = cut ? size - kLogTailBytes : 0;
  file.seekg(static_cast<std::streamoff>(start));
  std::string bytes(static_cast<std::size_t>(size - start), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  lastLoad_ = Clock::now();
  // The offset where reading stopped: a log that has grown since then differs in size at the next
  // call and is read again, even if its time is not newer than lastLoad_.
  lastSize_ = start + bytes.size();
  return FilterLog(bytes, pid, title, cut);
}

}  // namespace lumavert::fe
