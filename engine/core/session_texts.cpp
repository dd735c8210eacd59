/*
 * Builds the fixed text blocks of a session as lists of records, mostly by running Fortran-style
 * format strings through FormatRecords. The caller reads the clock once and passes it to the
 * header functions, which touch no files and keep no state. In the formats each slash ends a
 * record, so moving one shifts every record after it.
 */
#include "engine/core/session_texts.h"

#include <ctime>

#include "engine/core/engine_state.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

std::vector<std::string> Records(std::string_view format,
                                 std::initializer_list<FortranValue> values = {}) {
  return FormatRecords(format, values).records;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& records) {
  to.insert(to.end(), records.begin(), records.end());
}

// Command-file comment lines carry "#" in column 75.
std::string CommandComment(std::string_view text) {
  // T75 is an absolute position, so the "#" lands in column 75 for texts of up to 74 characters.
  return FormatRecord("A, T75, \"#\"", {std::string(text)});
}

}  // namespace

SessionClock ReadSessionClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 125 become month 1 and year 2025. The
  // values must follow the field order of SessionClock.
  return {local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min};
}

std::vector<std::string> BannerRecords() {
  // The leading and trailing slashes give an empty record above and below the box.
  return Records("/, 28X, 23(\"$\") / 28X, \"$$$  LUMAVERT  \", F3.1, \"  $$$\" / 28X, 23(\"$\") /",
                 {kVersion});
}

std::vector<std::string> SessionLogHeader(const SessionClock& c) {
  // Values fill the descriptors in order. Fixed widths, 12+3+4+19 for the title and 9+10+5+6+5+3
  // for the date, keep both lines as wide as the 38-character border.
  return Records(
      "19X, 38(\"$\") / 19X, \"$$ LUMAVERT \", F3.1, 4X, \"File SESSION.DAT $$\" /"
      " 19X, \"$$ Date: \", I2.2, \"/\", I2.2, \"/\", I4.4, 5X, \"Time: \", I2.2, \":\", I2.2,"
      " \" $$\" / 19X, 38(\"$\") /",
      {kVersion, c.month, c.day, c.year, c.hour, c.minute});
}

std::vector<std::string> SessionArrayBlock(int ndim, int ndsp, std::string_view home) {
  std::vector<std::string> records = Records(
      "19X, \"Array dimensions: NDIM=\", I4, \", NDSP=\", I4 / 19X, 38(\"*\")", {ndim, ndsp});
  const std::string subdirectory = "Designated Working Subdirectory: <" + std::string(home) + ">";
  records.push_back(std::string(18, ' ') + subdirectory);
  // The underline follows the name's length: RUN1 gives 34+4+1 = 39 asterisks.
  records.push_back(std::string(18, ' ') + std::string(subdirectory.size(), '*'));
  records.emplace_back();
  return records;
}

std::vector<std::string> SessionEndBlock(SessionEnd end) {
  // Any value other than the two tested reads as an error, so a new ending needs its own case
  // here.
  const std::string line =
      end == SessionEnd::kNormal    ? "End of session: LUMAVERT terminated normally"
      : end == SessionEnd::kStopped ? "End of session: LUMAVERT stopped by a signal"
                                    : "End of session: LUMAVERT terminated after an error";
  return {"", "     " + line, "     " + std::string(line.size(), '*')};
}

std::vector<std::string> CommandFileHeader(const SessionClock& c) {
  std::vector<std::string> records = Records(
      "\"!\", 73(\"@\"), \"#\" / \"!\", 18X, \"@@ LUMAVERT \", F3.1, 4X, \"File COMMAND.DAT @@\","
      " T75, \"#\" / \"!\", 18X, \"@@ Date: \", I2.2, \"/\", I2.2, \"/\", I4.4, 5X, \"Time: \","
      " I2.2, \":\", I2.2, \" @@\", T75, \"#\" / \"!\", 18X, 38(\"@\"), T75, \"#\"",
      {kVersion, c.month, c.day, c.year, c.hour, c.minute});
  // Four records above, these 13 and the separator make the 18 of the header.
  Append(records,
         {CommandComment("!"), CommandComment("!   Syntax of $ commands:"), CommandComment("!"),
          CommandComment("$INCREMENT#??,ITEM?...BY: ??"), CommandComment("!"),
          CommandComment("$MULTIPLY#??,ITEM?....BY: ??"), CommandComment("!"),
          CommandComment("$MAKE#??,ITEM?~#??,ITEM?:"), CommandComment("!"),
          CommandComment("$JUMP#??_IF#??,ITEM?.GT.: ??"), CommandComment("!"),
          CommandComment("$TAGS#??,ITEM?_#??,ITEM?:"), CommandComment("!")});
  records.push_back(std::string(74, '!') + "#");
  return records;
}

// Same text as the header's first record, 1+73+1 = 75 columns.
std::string CommandFileTerminator() { return "!" + std::string(73, '@') + "#"; }

std::vector<std::string> SignalsFileHeader(const SessionClock& c) {
  // The three slashes after the border leave two blank records, putting the column titles in
  // record 7 and their underlines in record 8.
  return Records(
      "15X, 38(\"$\") / 15X, \"$$ LUMAVERT \", F3.1, 4X, \"File SIGNALS.DAT $$\" /"
      " 15X, \"$$ Date: \", I2.2, \"/\", I2.2, \"/\", I4.4, 5X, \"Time: \", I2.2, \":\", I2.2,"
      " \" $$\" / 15X, 38(\"$\") / / /"
      " 5X, \"ID\", 9X, \"SIGNAL\", 17X, \"TAG1\", 15X, \"TAG2\" /"
      " 4X, 4(\"*\"), 3X, 16(\"*\"), 6X, 16(\"*\"), 3X, 16(\"*\")",
      {kVersion, c.month, c.day, c.year, c.hour, c.minute});
}

}  // namespace lumavert
