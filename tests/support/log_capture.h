// Points the process-wide logger at a fresh log file for the life of a test and reads back the
// message lines, so that tests can check what the shell core logs.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "frontend/base/core/error_logger.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

class LogCapture {
 public:
  LogCapture() { fe::GetErrorLogger().StartNewLogFile(Path(), "Logfile started"); }
  ~LogCapture() { fe::GetErrorLogger().StartNewLogFile("", ""); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines logged so far, without the date line.
  std::vector<std::string> Messages() const {
    std::istringstream text(dir_.Read("LOGFILE.TXT"));
    std::vector<std::string> lines;
    std::string line;
    std::getline(text, line);
    while (std::getline(text, line)) lines.push_back(line);
    return lines;
  }

 private:
  std::string Path() const { return (dir_ / "LOGFILE.TXT").string(); }

  TempDir dir_;
};

}  // namespace lumavert::testing
