/*
 * Compares the fixed texts of the banner, the session log, COMMAND.DAT and SIGNALS.DAT with what
 * their builders return, record by record and without touching a file or terminal. Columns are
 * spelled out as counts of blanks and repeated characters, so a text shifted by one column fails.
 * Builders that print a date get the same constant clock. Each test asserts the number of records
 * before indexing, so a short result stops the test instead of reading past the end.
 */
#include "engine/core/session_texts.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// Single-digit values show the zero padding: the headers must print 03/07/2026 and 09:05.
const SessionClock kClock{3, 7, 2026, 9, 5};

std::string Blanks(int n) { return std::string(n, ' '); }

TEST(SessionTexts, BannerIsFiveRecordsWithVersion) {
  const auto banner = BannerRecords();
  ASSERT_EQ(banner.size(), 5u);
  EXPECT_EQ(banner[0], "");
  EXPECT_EQ(banner[1], Blanks(28) + std::string(23, '$'));
  EXPECT_EQ(banner[2], Blanks(28) + "$$$  LUMAVERT  7.9  $$$");
  EXPECT_EQ(banner[3], banner[1]);
  EXPECT_EQ(banner[4], "");
}

TEST(SessionTexts, SessionLogHeaderAndArrayBlock) {
  const auto header = SessionLogHeader(kClock);
  ASSERT_EQ(header.size(), 5u);
  EXPECT_EQ(header[0], Blanks(19) + std::string(38, '$'));
  EXPECT_EQ(header[1], Blanks(19) + "$$ LUMAVERT 7.9    File SESSION.DAT $$");
  EXPECT_EQ(header[2], Blanks(19) + "$$ Date: 03/07/2026     Time: 09:05 $$");
  EXPECT_EQ(header[4], "");

  const auto block = SessionArrayBlock(256, 101, "ABC");
  ASSERT_EQ(block.size(), 5u);
  EXPECT_EQ(block[0], Blanks(19) + "Array dimensions: NDIM= 256, NDSP= 101");
  EXPECT_EQ(block[1], Blanks(19) + std::string(38, '*'));
  // The underline follows the subdirectory name: 33 characters of lead text, two brackets and the
  // 3 letters of "ABC" give 38. It equals the underline of the array line only by this choice of
  // name, and starts one column further left.
  EXPECT_EQ(block[2], Blanks(18) + "Designated Working Subdirectory: <ABC>");
  EXPECT_EQ(block[3], Blanks(18) + std::string(38, '*'));  // length of HOME plus 35
  EXPECT_EQ(block[4], "");
}

TEST(SessionTexts, EndBlock) {
  // Called without an argument, the block reports a normal end; its line has 44 characters, and so
  // has the underline.
  const auto end = SessionEndBlock();
  ASSERT_EQ(end.size(), 3u);
  EXPECT_EQ(end[0], "");
  EXPECT_EQ(end[1], Blanks(5) + "End of session: LUMAVERT terminated normally");
  EXPECT_EQ(end[2], Blanks(5) + std::string(44, '*'));
}

// A fatal end no longer claims a normal one; the layout stays: a blank record, the line and its
// underline of asterisks.
struct EndCase {
  std::string name;
  SessionEnd end;
  std::string line;
};

class SessionEndBlocks : public ::testing::TestWithParam<EndCase> {};

TEST_P(SessionEndBlocks, TellHowTheSessionEnded) {
  const auto block = SessionEndBlock(GetParam().end);
  ASSERT_EQ(block.size(), 3u);
  EXPECT_EQ(block[0], "");
  EXPECT_EQ(block[1], Blanks(5) + GetParam().line);
  // The underline is measured from the line itself, so it grows from 44 asterisks for a normal end
  // to 50 after an error.
  EXPECT_EQ(block[2], Blanks(5) + std::string(GetParam().line.size(), '*'));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionEndBlocks,
    ::testing::Values(EndCase{"Normal", SessionEnd::kNormal,
                              "End of session: LUMAVERT terminated normally"},
                      EndCase{"AfterError", SessionEnd::kAfterError,
                              "End of session: LUMAVERT terminated after an error"}),
    [](const auto& info) { return info.param.name; });

TEST(SessionTexts, CommandFileHeaderHasEighteenRecordsOfSeventyFiveColumns) {
  const auto header = CommandFileHeader(kClock);
  ASSERT_EQ(header.size(), 18u);
  for (const auto& record : header) {
    ASSERT_EQ(record.size(), 75u) << record;
    EXPECT_EQ(record.back(), '#') << record;
  }
  EXPECT_EQ(header[0], "!" + std::string(73, '@') + "#");
  // Only the first 57 columns are compared: the "!", 18 blanks and the 38 characters of the frame.
  // The loop above covers the record's length and its closing "#".
  EXPECT_EQ(header[1].substr(0, 57), "!" + Blanks(18) + "@@ LUMAVERT 7.9    File COMMAND.DAT @@");
  EXPECT_EQ(header[2].substr(0, 57), "!" + Blanks(18) + "@@ Date: 03/07/2026     Time: 09:05 @@");
  EXPECT_EQ(header[3].substr(0, 57), "!" + Blanks(18) + std::string(38, '@'));
  EXPECT_EQ(header[5].substr(0, 25), "!   Syntax of $ commands:");
  EXPECT_EQ(header[7].substr(0, 28), "$INCREMENT#??,ITEM?...BY: ??");
  EXPECT_EQ(header[13].substr(0, 28), "$JUMP#??_IF#??,ITEM?.GT.: ??");
  EXPECT_EQ(header[17], std::string(74, '!') + "#");
  // The terminator repeats the first header record, so a change to one has to be made to the
  // other.
  EXPECT_EQ(CommandFileTerminator(), header[0]);
}

TEST(SessionTexts, SignalsHeader) {
  const auto header = SignalsFileHeader(kClock);
  ASSERT_EQ(header.size(), 8u);
  EXPECT_EQ(header[1], Blanks(15) + "$$ LUMAVERT 7.9    File SIGNALS.DAT $$");
  EXPECT_EQ(header[4], "");
  EXPECT_EQ(header[5], "");
  // The titles stand centred over their rules: SIGNAL takes columns 17 to 22 over asterisks in 12
  // to 27, TAG1 40 to 43 over 34 to 49, and TAG2 59 to 62 over 53 to 68. Widening a column means
  // moving both records.
  EXPECT_EQ(header[6],
            Blanks(5) + "ID" + Blanks(9) + "SIGNAL" + Blanks(17) + "TAG1" + Blanks(15) + "TAG2");
  EXPECT_EQ(header[7], Blanks(4) + "****" + Blanks(3) + std::string(16, '*') + Blanks(6) +
                           std::string(16, '*') + Blanks(3) + std::string(16, '*'));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
