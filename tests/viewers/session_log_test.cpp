// The session list's rules without a display: colouring of separator, message and empty lines,
// reading a growing, shrinking or replaced SESSION.DAT, finding it whatever its case, and the
// printed page count.
#include "frontend/viewers/core/session_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

// Checks the session list's rules on plain strings and small files, with no widget involved.
// Colouring cases feed lines one by one to SessionLines and compare the resulting codes. Reading
// tests keep one SessionLogReader across several reads of a changing file and apply each chunk to
// a list, so lost, repeated or stale lines show up there. The rest call the functions for finding
// and naming the file, titling the list and laying out printed pages directly with fixed values.
constexpr const char* kSeparator = "  ________________________________";
constexpr const char* kMessage = "   ******* WARNING";

// One table row: the lines to add in order and the code expected for each, where 0 is plain, 1 red
// and 2 green.
struct ColourCase {
  std::string name;
  std::vector<std::string> lines;
  std::vector<int> codes;
  std::vector<std::string> shown;  // empty: as given
};

// GoogleTest prints parameters with this operator, so a failure shows the case's name instead of
// the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ColourCase& c) { return out << c.name; }

class SessionColouringTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SessionColouringTest, ColoursEachLine) {
  const ColourCase& c = GetParam();
  SessionLines lines;
  for (const std::string& line : c.lines) lines.Add(line);
  // Codes are gathered only after the last Add, because a message line changes the code of the
  // item before it.
  std::vector<int> codes;
  std::vector<std::string> shown;
  for (const SessionLine& item : lines.Items()) {
    codes.push_back(item.code);
    shown.push_back(item.text);
  }
  EXPECT_EQ(codes, c.codes);
  // The texts are compared only for cases that list them; the others check codes alone.
  if (!c.shown.empty()) {
    EXPECT_EQ(shown, c.shown);
  }
}

// How a separator is shown: dashes replace the underscores and the leading spaces stay.
const std::string kDashes = "  --------------------------------";

// In the second case "  in block" is first added as 2; the message then turns it to 1, takes 1
// itself and closes the block, so "  after" gets 0. The function at the end supplies the test
// names, which GoogleTest requires to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Rules, SessionColouringTest,
    ::testing::Values(
        ColourCase{"SeparatorsOpenAndCloseAGreenBlock",
                   {kSeparator, "  TEXT", kSeparator, "  MORE"},
                   {2, 2, 2, 0},
                   {kDashes, "  TEXT", kDashes, "  MORE"}},
        ColourCase{"MessageIsRedWithTheLineAboveAndEndsTheBlock",
                   {"  before", kSeparator, "  in block", kMessage, "  after"},
                   {0, 2, 1, 1, 0}},
        ColourCase{"MessageAfterPlainText", {"  one", "  two", kMessage, "  three"}, {0, 1, 1, 0}},
        ColourCase{"MessageAsFirstLine", {kMessage, "  next"}, {1, 0}},
        ColourCase{
            "EmptyLineEndsAGreenBlockAndIsPlain", {kSeparator, "  a", "", "  b"}, {2, 2, 0, 0}},
        ColourCase{"RunsAtColumnOneAreNotRecognised",
                   {"_______ at start", "  text", "******* at start", "  text"},
                   {0, 0, 0, 0},
                   {"_______ at start", "  text", "******* at start", "  text"}},
        ColourCase{"SixUnderscoresAreNoSeparator", {"  ______ six", "x"}, {0, 0}},
        ColourCase{"ThirdSeparatorOpensANewBlock",
                   {kSeparator, "a", kSeparator, "b", kSeparator, "c"},
                   {2, 2, 2, 0, 2, 2}}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(SessionColouringTest, ClearStartsAgainWithoutBlock) {
  SessionLines lines;
  lines.Add(kSeparator);
  // Clear has to forget the open green block as well as the items; otherwise the next line would
  // get 2.
  lines.Clear();
  lines.Add("  plain");
  ASSERT_EQ(lines.Size(), 1u);
  EXPECT_EQ(lines.Items()[0].code, kSessionPlain);
}

// --- Reading ---------------------------------------------------------------------------------

class SessionReaderTest : public ::testing::Test {
 protected:
  std::string Path() const { return (dir / "SESSION.DAT").string(); }
  void Write(const std::string& text) const { dir.Write("SESSION.DAT", text); }
  void Append(const std::string& text) const {
    std::ofstream(Path(), std::ios::binary | std::ios::app) << text;
  }
  // Applies a reading to the list the way the view does.
  void Read() {
    SessionLogChunk chunk = reader.ReadNew(Path());
    // Clearing must come before the insert, since a restarted chunk carries the file from its
    // first line and would otherwise follow the old content.
    if (chunk.restart) listed.clear();
    listed.insert(listed.end(), chunk.lines.begin(), chunk.lines.end());
  }

  TempDir dir;
  // Remembers between calls how far the file was read, so the tests of growth and replacement
  // depend on using the same reader throughout.
  SessionLogReader reader;
  std::vector<std::string> listed;
};

TEST_F(SessionReaderTest, GrowingFileAddsOnlyTheNewLines) {
  Write("one\ntwo\n");
  Read();
  Append("three\n");
  Read();
  // A read with nothing appended must add nothing.
  Read();
  EXPECT_EQ(listed, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(SessionReaderTest, LineStillBeingWrittenShowsOnceWhole) {
  // "tw" has no newline yet, so it is held back until the line is complete.
  Write("one\ntw");
  Read();
  EXPECT_EQ(listed, std::vector<std::string>{"one"});
  Append("o and more");
  Read();
  EXPECT_EQ(listed, std::vector<std::string>{"one"});
  Append("\nthree\n");
  Read();
  EXPECT_EQ(listed, (std::vector<std::string>{"one", "two and more", "three"}));
}

TEST_F(SessionReaderTest, ShorterFileIsListedAgainFromTheTop) {
  std::string first;
  for (int i = 0; i < 500; ++i) first += "old line\n";  // 4500 bytes
  first += std::string(499, 'x') + "\n";                // 5000
  Write(first);
  Read();
  ASSERT_EQ(listed.size(), 501u);
  std::string second;
  for (int i = 0; i < 300; ++i) second += "new line\n";  // 2700 bytes
  second += std::string(299, 'y') + "\n";                // 3000
  Write(second);
  Read();
  // The new 3000 bytes are fewer than the 5000 already read, so the old lines are dropped: 300 + 1
  // gives 301, where appending would give 802.
  ASSERT_EQ(listed.size(), 301u);
  EXPECT_EQ(listed.front(), "new line");
}

TEST_F(SessionReaderTest, ReplacedLongerFileIsListedFromItsFirstLine) {
  Write("first session\n");
  Read();
  // A new file under the same name (another inode), longer than the old one.
  const std::string other = (dir / "next.tmp").string();
  // The file grows from 14 to 29 bytes, so judged by size alone the change would look like 15
  // appended bytes. The stream closes with the statement, before the rename puts the file in
  // place.
  std::ofstream(other, std::ios::binary) << "second session\nline 2\nline 3\n";
  std::filesystem::rename(other, Path());
  Read();
  EXPECT_EQ(listed, (std::vector<std::string>{"second session", "line 2", "line 3"}));
}

TEST_F(SessionReaderTest, FileRewrittenInPlaceIsListedFromItsFirstLine) {
  Write("first session\n");
  Read();
  // Truncated and written again through the same inode, longer than before.
  std::ofstream(Path(), std::ios::binary | std::ios::trunc) << "SECOND session\nline 2\n";
  Read();
  EXPECT_EQ(listed, (std::vector<std::string>{"SECOND session", "line 2"}));
}

TEST_F(SessionReaderTest, CrLfLinesShowNoCarriageReturn) {
  // The last line holds only a carriage return and must remain as an empty entry, because an empty
  // line ends a green block.
  Write("one\r\ntwo\r\n\r\n");
  Read();
  EXPECT_EQ(listed, (std::vector<std::string>{"one", "two", ""}));
}

TEST_F(SessionReaderTest, Latin1BytesAndVeryLongLinesAreKept) {
  const std::string longLine(100000, 'L');
  // The byte e9 on its own is not valid UTF-8; it has to come through unchanged, and the long line
  // must be neither cut nor split.
  Write("caf\xe9\n" + longLine + "\n");
  Read();
  EXPECT_EQ(listed, (std::vector<std::string>{"caf\xe9", longLine}));
}

TEST_F(SessionReaderTest, MissingFileGivesNothingAndIsReadOnceItExists) {
  Read();
  EXPECT_TRUE(listed.empty());
  Write("late\n");
  Read();
  EXPECT_EQ(listed, std::vector<std::string>{"late"});
}

TEST_F(SessionReaderTest, RestartReadsTheWholeFileAgain) {
  Write("one\n");
  Read();
  // Without this the second read would find nothing new. The single entry at the end shows that
  // the chunk also asked for the list to be cleared.
  reader.Restart();
  Read();
  EXPECT_EQ(listed, std::vector<std::string>{"one"});
}

TEST(FindSessionFileTest, ExactNameFirstThenAnyCase) {
  TempDir dir;
  // With no such file present the exact name is returned all the same, so a result does not prove
  // that the file exists.
  EXPECT_EQ(FindSessionFile(dir.path().string()), (dir / "SESSION.DAT").string());
  dir.Write("session.dat", "x\n");
  dir.Write("Session.Dat", "x\n");
  // Session.Dat wins although it was written second, so creation order does not decide; in byte
  // order "S" comes before "s". The two names can coexist only on a case-sensitive file system.
  EXPECT_EQ(FindSessionFile(dir.path().string()), (dir / "Session.Dat").string());
  dir.Write("SESSION.DAT", "x\n");
  EXPECT_EQ(FindSessionFile(dir.path().string() + "/"), (dir / "SESSION.DAT").string());
}

// An empty folder gives an empty path, not a SESSION.DAT in the current directory.
TEST(FindSessionFileTest, NoFolderNoFile) { EXPECT_EQ(FindSessionFile(""), ""); }

// Opening another file into the session list asks first (a command file chosen by mistake).
TEST(FindSessionFileTest, OnlyASessionRecordIsOpenedWithoutAQuestion) {
  EXPECT_TRUE(IsSessionFileName("/w/RUN1/SESSION.DAT"));
  EXPECT_TRUE(IsSessionFileName("/w/RUN1/session.dat"));
  EXPECT_TRUE(IsSessionFileName("SESSION.DAT"));
  EXPECT_FALSE(IsSessionFileName("/w/RUN1/COMMAND.DAT"));
  // Only the last part of the path counts, so a folder called SESSION.DAT does not qualify the
  // file inside it.
  EXPECT_FALSE(IsSessionFileName("/w/SESSION.DAT/notes"));
  EXPECT_EQ(NotASessionFileQuestion("/w/COMMAND.DAT"),
            "/w/COMMAND.DAT is not a session record (SESSION.DAT).\nShow it in the session list "
            "all the same?");
}

TEST(SessionListTitleTest, NamesFileAndDocument) {
  EXPECT_EQ(SessionListTitle("/w/RUN1/SESSION.DAT", "/w/RUN1/COMMAND.DAT"),
            "(/w/RUN1/SESSION.DAT) Session of /w/RUN1/COMMAND.DAT");
}

TEST(SessionPrintLayoutTest, MarginsInTenthsOfAMillimetreAndLinesPerPage) {
  // A 200 mm by 280 mm area at 10 units per millimetre, lines 50 units high.
  const SessionPrintLayout layout = ComputeSessionPrintLayout(2000, 2800, 200, 280, 50, 100);
  // 2000 units over 200 mm make 10 units per millimetre, so the 10 mm left margin is 100 units and
  // the 5 mm margins are 50.
  EXPECT_EQ(layout.left, 100);
  EXPECT_EQ(layout.right, 1950);
  EXPECT_EQ(layout.top, 50);
  EXPECT_EQ(layout.bottom, 2750);
  // The printable height is 2750 - 50 = 2700 units, or 54 lines, of which two go to the header and
  // footer, leaving 52.
  EXPECT_EQ(layout.linesPerPage, 2700 / 50 - 2);
  EXPECT_EQ(layout.pages, 2);  // 52 + 48
  // 104 lines fill two pages of 52 exactly, one more opens a third, and no lines give no page at
  // all.
  EXPECT_EQ(ComputeSessionPrintLayout(2000, 2800, 200, 280, 50, 104).pages, 2);
  EXPECT_EQ(ComputeSessionPrintLayout(2000, 2800, 200, 280, 50, 105).pages, 3);
  EXPECT_EQ(ComputeSessionPrintLayout(2000, 2800, 200, 280, 50, 0).pages, 0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
