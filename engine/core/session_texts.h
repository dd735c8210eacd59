// The fixed texts of a session: the banner, the headers of SESSION.DAT, COMMAND.DAT and
// SIGNALS.DAT, the end block and the terminator line. Each function returns records without
// line ends, ready for a record writer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumavert {

struct SessionClock {
  int month = 1, day = 1, year = 2000, hour = 0, minute = 0;
};

// The local date and time now.
SessionClock ReadSessionClock();

std::vector<std::string> BannerRecords();
// Records 1 to 5 of SESSION.DAT (before the units note).
std::vector<std::string> SessionLogHeader(const SessionClock& clock);
// Records 9 to 13 of SESSION.DAT: array sizes and the working subdirectory.
std::vector<std::string> SessionArrayBlock(int ndim, int ndsp, std::string_view home);
// How a session ended: normally (QUIT, or the last working subdirectory done), or by a fatal
// error, whose log must not claim a normal end.
enum class SessionEnd { kNormal, kAfterError, kStopped };

// The end block: a blank record, the end line and its underline of asterisks.
std::vector<std::string> SessionEndBlock(SessionEnd end = SessionEnd::kNormal);
// The 18 header records of a recorded COMMAND.DAT, the last being the separator line.
std::vector<std::string> CommandFileHeader(const SessionClock& clock);
// The line that closes a recorded COMMAND.DAT.
std::string CommandFileTerminator();
// The 8 header records of SIGNALS.DAT.
std::vector<std::string> SignalsFileHeader(const SessionClock& clock);

}  // namespace lumavert
