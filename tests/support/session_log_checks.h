// Checks of a SESSION.DAT text that end-to-end tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lumavert::testing {

// Every one of `parts` occurs in `log`, each after the one before it.
inline void ExpectInOrder(const std::string& log, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    const std::size_t found = log.find(part, at);
    if (found == std::string::npos) {
      ADD_FAILURE() << "missing, or out of order: " << part << "\n" << log;
      return;
    }
    at = found + part.size();
  }
}

// The end block of a run that ended with `status`: a normal end for 0, an error for any other.
inline void ExpectEndBlock(const std::string& log, int status) {
  const std::string end = status == 0 ? "End of session: LUMAVERT terminated normally"
                                      : "End of session: LUMAVERT terminated after an error";
  EXPECT_NE(log.find(end), std::string::npos) << log;
}

// The records of a log that hold a number written as asterisks: a run of two or more '*', or a
// lone '*' where a value stands (after '=', ':', '(' or ',', or after the '#' of a number sign,
// "Prism #*", "_Item#*", whose one-wide field overflowed), in a record that is not a row of
// asterisks and blanks (the underlines of headings and warnings). A '*' between two terms of a
// formula ("a1*c1") is no field, nor is one listed among other words and signs, set apart by a
// blank after the comma before it and a comma after it ("(+, -, *, /, =, ...)"). A run's log
// shows every value it took, so any such record is a fault.
inline std::vector<std::string> AsteriskFields(const std::string& log) {
  std::vector<std::string> found;
  std::istringstream in(log);
  for (std::string record; std::getline(in, record);) {
    if (record.find('*') == std::string::npos) continue;
    if (record.find_first_not_of(" *\r") == std::string::npos) continue;
    for (std::size_t at = record.find('*'); at != std::string::npos;) {
      const std::size_t end = std::min(record.find_first_not_of('*', at), record.size());
      const std::size_t before = at == 0 ? std::string::npos : record.find_last_not_of(' ', at - 1);
      const bool afterLabel =
          before != std::string::npos &&
          std::string_view("=:(,#").find(record[before]) != std::string_view::npos;
      const bool listed = before != std::string::npos && record[before] == ',' && before + 1 < at &&
                          end < record.size() && record[end] == ',';
      if (end - at >= 2 || (afterLabel && !listed)) {
        found.push_back(record);
        break;
      }
      at = record.find('*', end);
    }
  }
  return found;
}

// The SESSION.DAT of the working subdirectory `folder` of `dir`, checked on the way: every test
// that reads a run's log reads it here, so that no value of any run's log is written as
// asterisks unseen.
inline std::string ReadSessionLog(const TempDir& dir, const std::string& folder) {
  const std::string log = dir.Read(folder + "/SESSION.DAT");
  EXPECT_EQ(AsteriskFields(log), std::vector<std::string>{}) << folder << "/SESSION.DAT\n" << log;
  return log;
}

}  // namespace lumavert::testing
