/*
 * Checks how a key registry gives styles to key words and finds those words in the lines of a
 * command file. The first tests cover the style table, registration and the search within one
 * line, where the hash bucket of a key decides which of two wins. The later ones use a small
 * hand-written file to check how lines are grouped into blocks around their key lines, and how a
 * position is traced to its block. The registry keeps the key and subkey of its last match, so the
 * tests read them right after the call that set them.
 */
#include "frontend/document/core/key_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/message_box.h"
#include "tests/support/command_lines.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::HashColumnRecord;

// The visiting order of keys, worked out here from its definition: h = h * 33 + c, 32 bits.
int Bucket(const std::string& key) {
  // The unsigned char loop variable keeps codes above 127 positive, and the unsigned sum wraps in
  // a defined way. BEAM gives 2449205, bucket 15; PLOT gives 2960415, bucket 1.
  std::uint32_t h = 0;
  for (unsigned char c : key) h = h * 33u + c;
  return static_cast<int>(h % 17u);
}

// Unlike ValueLine, this fills the units field, and the tests on where a key may stand depend on
// that difference.
std::string KeyLine(const std::string& heading, const std::string& key) {
  return FormatKeyLine(heading, key, "mm");
}

std::string ValueLine(const std::string& prompt, const std::string& values) {
  return HashColumnRecord(FormatPromptField(prompt) + " " + values);
}

TEST(KeyRegistry, StyleTableOfANewRegistry) {
  const CKeyRegistry keys;
  // The default style at index 0 and five more at 1 to 5. The literal 4 that later tests pass to
  // SetKey is the key style's index.
  EXPECT_EQ(keys.GetStyleCount(), 6);
  EXPECT_EQ(keys.promptStyleIndex, 1);
  EXPECT_EQ(keys.lineNumberStyleIndex, 2);
  EXPECT_EQ(keys.markedStyleIndex, 3);
  EXPECT_EQ(keys.keyStyleIndex, 4);
  EXPECT_EQ(keys.secondKeyStyleIndex, 5);
  EXPECT_EQ(keys.GetStyle(4), (CKeyStyle{{0, 255, 0}, {255, 255, 255}, kStyleBold}));
  EXPECT_EQ(keys.GetStyle(1).flags, kStyleItalic);
  // Outside the table: the default style.
  EXPECT_EQ(keys.GetStyle(6), CKeyStyle());
  EXPECT_EQ(keys.GetStyle(-1), CKeyStyle());
}

TEST(KeyRegistry, StyleEqualToTheDefaultSharesItsEntry) {
  const CKeyStyle grey{{0, 0, 0}, {240, 240, 240}, 0};
  const CKeyRegistry keys(grey);
  // The line number style equals this default, so it shares index 0 and the styles after it move
  // down by one: the key style goes from 4 to 3.
  EXPECT_EQ(keys.GetStyleCount(), 5);
  EXPECT_EQ(keys.lineNumberStyleIndex, 0);
  EXPECT_EQ(keys.keyStyleIndex, 3);
}

TEST(KeyRegistry, SetKeyRegistersOnlyValidKeysAndStyles) {
  CKeyRegistry keys;
  // An index equal to the style count is one past the end and is refused, as is an empty key. The
  // 0 returned is also the default style's index, which LookupStyleIndex gives for an unknown key.
  EXPECT_EQ(keys.SetKey("BEAM", keys.GetStyleCount(), ""), 0);
  EXPECT_EQ(keys.SetKey("", 4, ""), 0);
  EXPECT_EQ(keys.LookupStyleIndex("BEAM"), 0);
  EXPECT_EQ(keys.SetKey("BEAM", 4, ""), 4);
  EXPECT_EQ(keys.LookupStyleIndex("BEAM"), 4);
  EXPECT_EQ(keys.SetKey("BEAM", 3, ""), 3);
  EXPECT_EQ(keys.LookupStyleIndex("BEAM"), 3);
  EXPECT_EQ(keys.LookupStyleIndex("WORD"), 0);
}

TEST(KeyRegistry, TwoKeysInALineGiveTheOneOfTheLowerBucket) {
  const std::string first = "BEAM";
  const std::string second = "PLOT";
  ASSERT_NE(Bucket(first), Bucket(second));
  const std::string expected = Bucket(first) < Bucket(second) ? first : second;
  // Both orders of registration must give PLOT, as its bucket 1 is visited before BEAM's bucket
  // 15.
  for (const bool firstAddedFirst : {true, false}) {
    CKeyRegistry keys;
    keys.SetKey(firstAddedFirst ? first : second, 4, "");
    keys.SetKey(firstAddedFirst ? second : first, 4, "");
    const std::string line = KeyLine("Two keys", "PLOT BEAM");
    ASSERT_GE(keys.MatchKey(line, 25), 25);
    EXPECT_EQ(keys.GetCurrentKey(), expected);
    EXPECT_EQ(keys.MatchKey(line, 25), static_cast<int>(line.find(expected + " ")));
  }
}

TEST(KeyRegistry, WithinABucketTheNewestKeyComesFirstAndKeepsItsPlace) {
  // Two keys of one bucket, found by the hash.
  const std::string a = "K0";
  std::string b;
  // K0 gives 75 * 33 + 48 = 2523, bucket 7. K1 to K9 fall in buckets 8 to 16 and K10 in 6, so the
  // loop stops at K11, which is in 7 again.
  for (int i = 1; b.empty(); ++i) {
    if (Bucket("K" + std::to_string(i)) == Bucket(a)) b = "K" + std::to_string(i);
  }
  CKeyRegistry keys;
  keys.SetKey(a, 4, "");
  keys.SetKey(b, 4, "");
  const std::string line = KeyLine("Same bucket", a + " " + b);
  keys.MatchKey(line, 25);
  EXPECT_EQ(keys.GetCurrentKey(), b);
  // Registered again, the older key takes the new style but not a new place.
  keys.SetKey(a, 3, "");
  keys.MatchKey(line, 25);
  EXPECT_EQ(keys.GetCurrentKey(), b);
}

struct MatchCase {
  // Becomes the last part of the test's name, so it must be unique in its suite and made of
  // characters GoogleTest allows there.
  const char* name;
  std::string line;
  int position;
};

class MatchKeyTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchKeyTable, FindsKeysFollowedByABlank) {
  CKeyRegistry keys;
  keys.SetKey("QUIT", 4, "");
  keys.SetKey("LENS", 4, "Lens");
  EXPECT_EQ(keys.MatchKey(GetParam().line, 25), GetParam().position);
}

// In a laid-out line the prompt takes columns 0 to 23, the colon is at 24 and the value starts at
// 26, hence the position 26. TwentyFiveCharacters ends just where the search begins. AtTheEnd has
// QUIT as its last characters, with no blank behind it. LENS was registered with the alias Lens,
// which must be in the line too, and AliasAtZero shows that an alias in column 0 does not count.
INSTANTIATE_TEST_SUITE_P(
    Lines, MatchKeyTable,
    ::testing::Values(MatchCase{"QuitLine", FormatC("%24.24s: %-48.48s#", "End of session", "QUIT"),
                                26},
                      MatchCase{"TwentyFiveCharacters", std::string(21, ' ') + "QUIT", -1},
                      MatchCase{"FollowedByComma", ValueLine("End", "QUIT,x"), -1},
                      MatchCase{"FollowedByColon", ValueLine("End", "QUIT:x"), -1},
                      MatchCase{"AtTheEnd", std::string(22, ' ') + "x: QUIT", -1},
                      MatchCase{"InThePrompt", ValueLine("QUIT now", "x"), -1},
                      MatchCase{"WithAlias", KeyLine("Lens", "LENS"), 26},
                      MatchCase{"AliasMissing", KeyLine("Element", "LENS"), -1},
                      MatchCase{"AliasAtZero", "Lens" + KeyLine("", "LENS").substr(4), -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand-written command file: header, three object blocks, a global $-line and QUIT.
CScriptText Fixture(bool withQuit = true) {
  // The tests use the numbers at the right as line indices, so a line inserted here shifts the
  // blocks they expect.
  std::vector<std::string> lines = {
      "!" + std::string(73, '@') + "#",                           // 0
      "!" + std::string(73, '!') + "#",                           // 1
      HashColumnRecord("!the beam"),                              // 2
      HashColumnRecord("$"),                                      // 3
      KeyLine("Beam", "BEAM"),                                    // 4
      ValueLine("Waist", " 1.0000000"),                           // 5
      ValueLine("Shape", "G"),                                    // 6
      KeyLine("Lens", "LENS"),                                    // 7
      HashColumnRecord(FormatPromptField("Focusing") + " PFOC"),  // 8
      ValueLine("Focal length", " 100.00000"),                    // 9
      HashColumnRecord("!the plot"),                              // 10
      HashColumnRecord("$"),                                      // 11
      KeyLine("Plot", "PLOT"),                                    // 12
      ValueLine("Title", "intensity 7"),                          // 13
      HashColumnRecord("$") + "42",                               // 14
  };
  if (withQuit) {
    lines.push_back(FormatC("%24.24s: %-48.48s#", "End of session", "QUIT"));  // 15
    lines.push_back("!" + std::string(73, '@') + "#");                         // 16
  }
  return CScriptText(lines);
}

CKeyRegistry FixtureKeys() {
  CKeyRegistry keys;
  for (const char* key : {"QUIT", "BEAM", "LENS", "PLOT"}) keys.SetKey(key, 4, "");
  return keys;
}

struct BlockRow {
  int start;
  int keyLine;
  int end;
  std::string key;
  std::string subkey;
  bool operator==(const BlockRow&) const = default;
};

void PrintTo(const BlockRow& row, std::ostream* out) {
  *out << row.start << "/" << row.keyLine << "/" << row.end << " " << row.key << "," << row.subkey;
}

TEST(KeyRegistry, BlockTableOfAHandWrittenFile) {
  const CScriptText text = Fixture();
  CKeyRegistry keys = FixtureKeys();
  std::vector<BlockRow> rows;
  // n counts blocks from 0 until FindKeyLine returns false. Key and subkey are read at once,
  // because the next call replaces them in the registry.
  for (int n = 0;; ++n) {
    BlockRow row;
    if (!keys.FindKeyLine(text, n, row.start, row.keyLine, row.end, 0, 1)) break;
    row.key = keys.GetCurrentKey();
    row.subkey = keys.GetCurrentSubkey();
    rows.push_back(row);
  }
  // A block starts at the remark and $-lines above its key line and ends one past its last line,
  // so each end is the next start. The subkey is the first word of the value below the key line,
  // in capitals: "intensity 7" gives INTENSITY. PLOT ends at 14 because the $-line there goes with
  // QUIT, which gets no row.
  EXPECT_EQ(rows, (std::vector<BlockRow>{{2, 4, 7, "BEAM", "1.0000000"},
                                         {7, 7, 10, "LENS", "PFOC"},
                                         {10, 12, 14, "PLOT", "INTENSITY"}}));
  // From a later line, counting starts there.
  BlockRow row;
  ASSERT_TRUE(keys.FindKeyLine(text, 0, row.start, row.keyLine, row.end, 5, 2));
  EXPECT_EQ(row.start, 7);
  EXPECT_EQ(row.end, 14);

  std::vector<int> indices;
  for (const int line : {0, 1, 2, 5, 7, 9, 10, 13}) {
    // The return value is the number of blocks in the whole text, whichever line is asked for.
    // index receives the block holding the line, or -1 in the header.
    int index = 99;
    EXPECT_EQ(keys.CountKeyLinesBefore(text, line, &index), 3);
    indices.push_back(index);
  }
  EXPECT_EQ(indices, (std::vector<int>{-1, -1, 0, 0, 1, 1, 2, 2}));
  int index = 99;
  keys.CountKeyLinesBefore(text, 16, &index);
  // On the trailer, behind the last object, index keeps the value the caller gave it.
  EXPECT_EQ(index, 99);
  EXPECT_EQ(keys.CountKeyLinesBefore(CScriptText(), 3, &index), 0);
}

TEST(KeyRegistry, NthKeyForwardAndBackward) {
  const CScriptText text = Fixture();
  CKeyRegistry keys = FixtureKeys();
  EXPECT_EQ(keys.FindNthKeyForward(text, 2, nullptr, nullptr), (TextPos{7, 26}));
  // The start is inclusive: column 26, where BEAM begins, still finds it, while column 27 goes on
  // to LENS.
  const TextPos from{4, 26};
  EXPECT_EQ(keys.FindNthKeyForward(text, 1, &from, nullptr), (TextPos{4, 26}));
  const TextPos after{4, 27};
  EXPECT_EQ(keys.FindNthKeyForward(text, 1, &after, nullptr), (TextPos{7, 26}));
  const TextPos end{7, 20};
  EXPECT_EQ(keys.FindNthKeyForward(text, 1, &after, &end), (TextPos{-1, -1}));
  const TextPos upper{13, 0};
  EXPECT_EQ(keys.FindNthKeyBackward(text, 2, &upper, nullptr), (TextPos{7, 26}));
  const TextPos lower{8, 0};
  EXPECT_EQ(keys.FindNthKeyBackward(text, 2, &upper, &lower), (TextPos{-1, -1}));
  // Without bounds the search starts at the end of the text, and QUIT counts as a key here
  // although FindKeyLine gives it no block.
  EXPECT_EQ(keys.FindNthKeyBackward(text, 1, nullptr, nullptr), (TextPos{15, 26}));
}

struct LastKeyCase {
  const char* name;
  TextPos position;
  std::string key;
  int start;
  int keyLine;
  int end;
};

class LastKeyTable : public ::testing::TestWithParam<LastKeyCase> {};

TEST_P(LastKeyTable, FindsTheBlockAroundThePosition) {
  const CScriptText text = Fixture();
  CKeyRegistry keys = FixtureKeys();
  // A value no case expects, so an output that GetLastKey left unset would show.
  int start = -9;
  int keyLine = -9;
  int end = -9;
  EXPECT_EQ(keys.GetLastKey(text, GetParam().position, start, keyLine, end), GetParam().key);
  EXPECT_EQ(start, GetParam().start);
  EXPECT_EQ(keyLine, GetParam().keyLine);
  EXPECT_EQ(end, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, LastKeyTable,
    ::testing::Values(LastKeyCase{"Header", {0, 5}, "YYYY", 0, -1, 2},
                      LastKeyCase{"RemarkAboveKey", {2, 3}, "BEAM", 2, 4, 7},
                      LastKeyCase{"KeyLineBeforeTheKey", {4, 10}, "BEAM", 2, 4, 7},
                      LastKeyCase{"OnTheKeysFirstCharacter", {4, 26}, "BEAM", 2, 4, 7},
                      LastKeyCase{"ParameterLine", {9, 30}, "LENS", 7, 7, 10},
                      LastKeyCase{"GlobalDollarLine", {14, 0}, "QUIT", 14, 15, 16},
                      LastKeyCase{"Trailer", {16, 3}, "QUIT", 14, 15, 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyRegistry, LastBlockWithoutQuitIsMarkedAndShownOnce) {
  std::vector<std::string> boxes;
  const MessageBoxHandler previous =
      SetMessageBoxHandler([&](const std::string& text) { boxes.push_back(text); });
  const CScriptText text = Fixture(false);
  CKeyRegistry keys = FixtureKeys();
  int start = 0;
  int keyLine = 0;
  int end = 0;
  EXPECT_EQ(keys.GetLastKey(text, {11, 0}, start, keyLine, end), "!PLOT");
  EXPECT_EQ(start, 10);
  EXPECT_EQ(keyLine, 12);
  EXPECT_EQ(end, 14);
  // The caret moving on through the block asks nothing again.
  EXPECT_EQ(keys.GetLastKey(text, {10, 0}, start, keyLine, end), "!PLOT");
  EXPECT_EQ(keys.GetLastKey(text, {13, 0}, start, keyLine, end), "!PLOT");
  ASSERT_EQ(boxes, (std::vector<std::string>{"Last key is not QUIT ! It is 'PLOT'"}));
  keys.ResetLastKeyWarning();
  keys.GetLastKey(text, {11, 0}, start, keyLine, end);
  EXPECT_EQ(boxes.size(), 2u);
  // The handler refers to the local boxes, so it must not stay installed after this test.
  SetMessageBoxHandler(previous);
}

// With headings registered, a key is taken only where a key line stands: after the block head,
// with the units field, under a heading of its own, or as the QUIT line; a value that reads like
// a key elsewhere is a value. Without headings every match counts, as the system view needs.
struct KeyPlaceCase {
  const char* name;
  std::vector<std::string> lines;  // the last line is the one matched
  bool keyLine;
};

void PrintTo(const KeyPlaceCase& c, std::ostream* os) { *os << c.name; }

class KeyPlaceTable : public ::testing::TestWithParam<KeyPlaceCase> {};

TEST_P(KeyPlaceTable, AKeyIsAKeyOnlyWhereAKeyLineStands) {
  CKeyRegistry keys;
  keys.SetKey("LENS", keys.keyStyleIndex, "");
  keys.SetKey("QUIT", keys.keyStyleIndex, "");
  CScriptText text;
  for (const std::string& line : GetParam().lines) text.Add(line);
  const int last = text.GetSize() - 1;
  // Checked before the headings are added, because registering them is what switches the test of
  // place on.
  EXPECT_GE(keys.MatchKeyAt(text, last, 25), 0) << "no headings: every match";
  keys.AddHeading("LENS", "Lens");
  keys.AddHeading("QUIT", "End of session");
  EXPECT_EQ(keys.MatchKeyAt(text, last, 25) >= 0, GetParam().keyLine);
}

const std::string kDollar = HashColumnRecord("$");

// WithUnits, UnderItsHeading and TheQuitLine put a parameter line above, so that the place after a
// block head cannot explain the match and the one feature named has to. The two false cases have
// neither units nor a heading of their own.
INSTANTIATE_TEST_SUITE_P(
    Places, KeyPlaceTable,
    ::testing::Values(
        KeyPlaceCase{"AfterTheHead", {kDollar, ValueLine("Some prompt", "LENS")}, true},
        KeyPlaceCase{"AfterARemark", {HashColumnRecord("!"), ValueLine("Lens", "LENS")}, true},
        KeyPlaceCase{"WithUnits", {ValueLine("Waist", "1"), KeyLine("Other", "LENS")}, true},
        KeyPlaceCase{"UnderItsHeading", {ValueLine("Waist", "1"), ValueLine("Lens", "LENS")}, true},
        KeyPlaceCase{
            "TheQuitLine", {ValueLine("Waist", "1"), ValueLine("End of session", "QUIT")}, true},
        KeyPlaceCase{
            "SystemName",
            {ValueLine("Define a new system", "NSYS"), ValueLine("Name of the system", "LENS")},
            false},
        KeyPlaceCase{"TitleAndNumber",
                     {ValueLine("Type", "IN"), ValueLine("Title, file number", "QUIT 1")},
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// A blank deleted in front of the QUIT line's prompt moves its colon to column 24: the line is
// no trailer's, and opens no block either (QUIT has no object), until it is laid out again.
TEST(KeyPlace, AQuitLineWhoseColonMovedOpensNoBlock) {
  CKeyRegistry keys;
  keys.SetKey("QUIT", keys.keyStyleIndex, "");
  const std::string quit = FormatC("%24.24s: %-48.48s#", "End of session", "QUIT");
  CScriptText text;
  text.Add(kDollar);
  // Dropping the first character and adding a blank at the end keeps the length, but moves QUIT
  // from index 26 to 25 and the colon from 24 to 23.
  text.Add(quit.substr(1) + " ");
  EXPECT_LT(keys.MatchKeyAt(text, 1, 25), 0);
  text.Lines()[1] = quit;
  EXPECT_GE(keys.MatchKeyAt(text, 1, 25), 0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
