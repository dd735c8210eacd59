// The signal map: SIGNALS.DAT records as named data sets with their TAG companions, the walk
// order of the map, formulas over data sets, renaming and removing.
#include "frontend/viewers/core/signal_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

// A record as the engine writes it: the number in columns 6-7, the three values in G16.8.
std::string Record(int id, const char* value, const char* tag1, const char* tag2) {
  // The longest regular record is 5+2+4+16+6+16+3+16 = 68 characters, so it fits with its
  // terminator. There is no line end here: the callers add "\n", "\r\n" or nothing, since the line
  // end is part of what they test.
  char line[80];
  std::snprintf(line, sizeof line, "     %2d    %16s      %16s   %16s", id, value, tag1, tag2);
  return line;
}

// The title line and the line of asterisks below it both have four tokens, just like a record.
// Only the rule that the first token starts with a digit keeps them out.
const std::string kHeader =
    "\n               $$ LUMAVERT 7.9    File SIGNALS.DAT $$\n\n"
    "     ID         SIGNAL                 TAG1               TAG2\n"
    "    ****   ****************      ****************   ****************\n";

// A set that is not in the map gives {-999}, so a failed lookup shows up as a mismatch instead of
// dereferencing null. The formula cases also use it to say that no set may have been made.
std::vector<double> Values(const CSignalData* data) {
  return data ? data->Values() : std::vector<double>{-999};
}

// Records the texts of message boxes and of the log while it lives.
class Capture {
 public:
  // The handler keeps a pointer to this object, so a Capture must stay where it was built until
  // its destructor has put the previous handler back.
  explicit Capture(const TempDir& dir) {
    previous_ = SetMessageBoxHandler([this](const std::string& text) { boxes.push_back(text); });
    logPath_ = (dir / "LOGFILE.TXT").string();
    GetErrorLogger().StartNewLogFile(logPath_, "test");
  }
  ~Capture() {
    SetMessageBoxHandler(previous_);
    GetErrorLogger().StartNewLogFile("", "");
  }
  std::string Log() const {
    // The file is read anew on each call, so the text holds what the logger has written out up to
    // that moment.
    std::ifstream in(logPath_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> boxes;

 private:
  MessageBoxHandler previous_;
  std::string logPath_;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty map and its own
// folder.
class SignalMapFile : public ::testing::Test {
 protected:
  // The full path is returned because the tests compare it with the source file kept in a set and
  // with the logged messages.
  std::string Write(const std::string& text) {
    dir_.Write("SIGNALS.DAT", text);
    return (dir_ / "SIGNALS.DAT").string();
  }
  TempDir dir_;
  CSignalMap map_;
};

TEST_F(SignalMapFile, TwoRecordsOfOneSignalMakeTheSetAndItsCompanions) {
  const std::string path = Write(kHeader + Record(5, "0.25000000", "1.0000000", "2.0000000") +
                                 "\n" + Record(5, "0.25000000", "1.0000000", "2.0000000") + "\n");
  // The second argument says whether the sets already in the map are dropped first; the third is
  // the wanted signal number, with -1 for all of them.
  ASSERT_EQ(map_.ReadSignalsFile(path, true, -1, ""), 1);
  EXPECT_EQ(Values(map_.FindSignal("Sig5_1")), (std::vector<double>{0.25, 0.25}));
  EXPECT_EQ(Values(map_.FindSignal("Tag1ofSig5_1")), (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(Values(map_.FindSignal("Tag2ofSig5_1")), (std::vector<double>{2.0, 2.0}));
  EXPECT_EQ(map_.GetTag1Set("Sig5_1"), map_.FindSignal("Tag1ofSig5_1"));
  EXPECT_EQ(map_.GetTag2Set("Sig5_1"), map_.FindSignal("Tag2ofSig5_1"));
  // The map holds three sets now, but the names leave out the TAG companions.
  EXPECT_EQ(map_.GetNames(), std::vector<std::string>{"Sig5_1"});
  const CSignalData& sig = *map_.FindSignal("Sig5_1");
  EXPECT_EQ(sig.GetId(), 5);
  EXPECT_EQ(sig.GetSourceFile(), path);
  EXPECT_EQ(sig.GetExpression(), "");

  // Keeping the old sets makes this the second load, so signal 5 arrives as Sig5_2 beside Sig5_1.
  // The load after it drops everything and starts the numbering again, which brings back Sig5_1
  // alone.
  ASSERT_EQ(map_.ReadSignalsFile(path, false, -1, ""), 1);
  EXPECT_NE(map_.FindSignal("Sig5_2"), nullptr);
  EXPECT_NE(map_.FindSignal("Sig5_1"), nullptr);
  EXPECT_EQ(map_.GetNames(), (std::vector<std::string>{"Sig5_1", "Sig5_2"}));
  ASSERT_EQ(map_.ReadSignalsFile(path, true, -1, ""), 1);
  EXPECT_EQ(map_.GetNames(), std::vector<std::string>{"Sig5_1"});
}

TEST_F(SignalMapFile, OnlyLinesOfFourTokensLedByADigitAreRecords) {
  // Of the five lines below the header, the first has five tokens, the next two start with a
  // letter and a minus sign, and one is blank. That leaves only the record with 2.5.
  const std::string path = Write(kHeader + Record(3, "1.5000000", "0.0000000", "0.0000000") +
                                 " extra\n" + "  ID  1.0 2.0 3.0\n" + "  -5  1.0 2.0 3.0\n" + "\n" +
                                 Record(3, "2.5000000", "0.0000000", "0.0000000") + "\n");
  ASSERT_EQ(map_.ReadSignalsFile(path, true, -1, ""), 1);
  EXPECT_EQ(Values(map_.FindSignal("Sig3_1")), std::vector<double>{2.5});
  // One signal with its two companions.
  EXPECT_EQ(map_.GetCount(), 3);
}

// A file written with CR-LF line ends: the CR is no fifth token. A last line without its line end
// is still being written by the engine and is not taken.
TEST_F(SignalMapFile, CarriageReturnsAreStrippedAndAnUnfinishedLastLineIsLeft) {
  // The last line already has four tokens and a leading digit, so the missing line end is the only
  // thing that can keep it out.
  const std::string path = Write(kHeader + Record(4, "1.0000000", "2.0000000", "3.0000000") +
                                 "\r\n" + Record(4, "4.0000000", "5.0000000", "6.0000000") +
                                 "\r\n" + Record(4, "7.0000000", "8.0000000", "9.0"));
  ASSERT_EQ(map_.ReadSignalsFile(path, true, -1, ""), 1);
  // The 7 of the unfinished line is absent; with the CR counted as a token both values would be
  // missing too.
  EXPECT_EQ(Values(map_.FindSignal("Sig4_1")), (std::vector<double>{1, 4}));
  EXPECT_EQ(Values(map_.FindSignal("Tag2ofSig4_1")), (std::vector<double>{3, 6}));
}

TEST_F(SignalMapFile, WantedSignalGoesIntoTheNamedSet) {
  const std::string path =
      Write(kHeader + Record(1, "1.0", "0", "0") + "\n" + Record(2, "2.0", "0", "0") + "\n" +
            Record(1, "3.0", "0", "0") + "\n");
  // With a wanted number the records go into the given name instead of Sig1_1, and those of signal
  // 2 are passed over. The file order is kept: 1, then 3.
  EXPECT_EQ(Values(map_.LoadSignals("Front", 1, path)), (std::vector<double>{1, 3}));
  EXPECT_EQ(map_.FindSignal("Sig2_1"), nullptr);
  EXPECT_EQ(map_.FindSignal("Front")->GetId(), 1);
}

TEST_F(SignalMapFile, MissingFileIsLoggedAndBoxedAndChangesNothing) {
  Capture capture(dir_);
  // The read below asks for the old sets to be dropped. This one must survive, which holds only if
  // the file is opened before anything is cleared.
  map_.AddRecord("Keep", -1, 1, 0, 0, "Keep=1", -1);
  const std::string path = (dir_ / "NONE.DAT").string();
  EXPECT_EQ(map_.ReadSignalsFile(path, true, -1, ""), 0);
  EXPECT_EQ(capture.boxes, std::vector<std::string>{"Can't open file " + path});
  EXPECT_NE(capture.Log().find("SignalMap: Can't open file " + path), std::string::npos);
  EXPECT_NE(map_.FindSignal("Keep"), nullptr);
  // A load counts only once its file has opened; the next test shows the counter at 1 for a file
  // that opens but has no records.
  EXPECT_EQ(map_.GetLoadCounter(), 0);
  EXPECT_EQ(map_.ReadSignalsFile(path, false, 3, "X"), 0);
  EXPECT_EQ(capture.boxes.size(), 1u) << "a single signal's load logs only";
}

TEST_F(SignalMapFile, FileWithoutRecordsLogsTheWantedNumberAndCountsTheLoad) {
  Capture capture(dir_);
  const std::string path = Write(kHeader);
  // The result is 1 because the file could be opened, so a caller cannot take it as proof that
  // signals were found.
  EXPECT_EQ(map_.ReadSignalsFile(path, true, -1, ""), 1);
  EXPECT_NE(capture.Log().find("Signal -1 not found in file " + path), std::string::npos);
  EXPECT_EQ(map_.GetLoadCounter(), 1);
}

TEST(SignalMapOrder, WalksSeventeenBucketsNewestFirst) {
  CSignalMap map;
  // Each call makes a signal and its two companions, six sets in all.
  for (const int id : {1, 2})
    map.AddRecord("Sig" + std::to_string(id) + "_1", id, 1, 0, 0, "F", -1);
  std::vector<std::string> names;
  std::vector<int> buckets;
  for (const CSignalData* data : map.Walk()) {
    names.push_back(data->GetName());
    buckets.push_back(CSignalMap::BucketOf(data->GetName()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Sig1_1", "Sig2_1", "Tag2ofSig1_1", "Tag2ofSig2_1",
                                             "Tag1ofSig1_1", "Tag1ofSig2_1"}));
  // The six names fall into six different buckets, so the order above follows the bucket numbers
  // alone and not the order of adding: Tag2ofSig2_1 comes before Tag1ofSig1_1.
  EXPECT_EQ(buckets, (std::vector<int>{7, 8, 10, 11, 13, 14}));
  EXPECT_EQ(map.DataSetChoices().front(), "Index");
  // The six sets plus the leading Index entry.
  EXPECT_EQ(map.DataSetChoices().size(), 7u);
}

// Sig5_1 holds 1, 2, 4, 8 and Two holds 5, 7 when each case starts.
struct FormulaCase {
  // It becomes the last part of the test's name, so it must be unique and may hold only letters,
  // digits and underscores.
  const char* name;
  const char* formula;
  const char* error;  // empty for success
  // When empty, no set is looked up after the call.
  const char* target;
  // {-999} stands for a target that must not exist after the formula failed.
  std::vector<double> values;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the case by name;
// otherwise it would dump the bytes of the struct.
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

class Formula : public ::testing::TestWithParam<FormulaCase> {
 protected:
  void SetUp() override {
    // The two sets differ in length, so that the cases can show which operand limits the result.
    for (const double v : {1.0, 2.0, 4.0, 8.0}) map_.AddRecord("Sig5_1", 5, v, 1, 2, "F", -1);
    for (const double v : {5.0, 7.0}) map_.AddRecord("Two", 6, v, 0, 0, "F", -1);
  }
  CSignalMap map_;
};

TEST_P(Formula, ComputesOrExplains) {
  const FormulaCase& c = GetParam();
  const int result = map_.GenerateByExpression(c.formula);
  // The error text must be cleared by a success as well as set by a failure.
  EXPECT_EQ(map_.GetLastError(), c.error);
  EXPECT_EQ(result, std::string(c.error).empty() ? 1 : 0);
  if (c.target[0] != '\0') {
    EXPECT_EQ(Values(map_.FindSignal(c.target)), c.values);
  }
}

// Ranges are half-open and start at 0: Sig5_1[0:2] is 1, 2 and Sig5_1[1:3] is 2, 4, so their
// difference is -1, -2. An end equal to the count is allowed, one past it is an error. Without a
// target range the shortest set gives the length: 1+5, 2+7. Index counts the places of the result,
// not those of the operand, so Sig5_1[2:4] + Index is 4+0, 8+1. Index alone has no length, and
// only a target range such as S[0:5] can supply one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Formula,
    ::testing::Values(
        FormulaCase{"Doubled", "NewSig = Sig5_1 * 2", "", "NewSig", {2, 4, 8, 16}},
        FormulaCase{
            "TwoRangesOfOneSetAreTwoOperands", "D = Sig5_1[0:2] - Sig5_1[1:3]", "", "D", {-1, -2}},
        FormulaCase{"RangeUpToTheCount", "X = Two[0:2]", "", "X", {5, 7}},
        FormulaCase{"SingleBoundIsTheEnd", "X = Sig5_1[1]", "", "X", {1}},
        FormulaCase{"ShortestOperandLimits", "S = Sig5_1 + Two", "", "S", {6, 9}},
        FormulaCase{"IndexOverATargetRange", "S[0:5] = Index*Index", "", "S", {0, 1, 4, 9, 16}},
        FormulaCase{"IndexBesideASet", "S = Sig5_1[2:4] + Index", "", "S", {4, 9}},
        FormulaCase{"RangePastTheEnd", "X = Two[0:3]", "Index out of bounds for Two", "X", {-999}},
        FormulaCase{"ReversedOperandRange",
                    "X = Sig5_1[3:1]",
                    "Index out of bounds for Sig5_1",
                    "X",
                    {-999}},
        FormulaCase{"IndexAloneIsEmpty",
                    "S = Index*Index",
                    "New data set is empty. (Size=0) ",
                    "S",
                    {-999}},
        FormulaCase{"ReversedTargetRangeWithoutSet",
                    "S[5:2] = Index",
                    "Index out of bounds for S",
                    "S",
                    {-999}},
        FormulaCase{"TwoEquals",
                    "A = B = C",
                    "Syntax error: unbalanced expression (missing or multiple '=')",
                    "",
                    {}},
        FormulaCase{"NoEquals",
                    "Sig5_1",
                    "Syntax error: unbalanced expression (missing or multiple '=')",
                    "",
                    {}},
        FormulaCase{"TooShort", " a =", "Expression is to short.", "", {}},
        FormulaCase{
            "UnknownSet", "X = Nothing + 1", "Unknown signal data set: Nothing", "X", {-999}},
        FormulaCase{"TargetStartsWithADigit",
                    "5X = Sig5_1",
                    "Syntax error: the new data set's name must start with a letter",
                    "5X",
                    {-999}},
        FormulaCase{"EvaluatorError", "X = Sig5_1 + (2", "unbalanced parenthesis ", "X", {-999}}),
    [](const ::testing::TestParamInfo<FormulaCase>& info) { return info.param.name; });

TEST(FormulaResult, NewSetIsComputedWithItsFormulaAndZeroCompanions) {
  CSignalMap map;
  for (const double v : {1.0, 2.0}) map.AddRecord("Sig5_1", 5, v, 1, 2, "F", -1);
  ASSERT_EQ(map.GenerateByExpression("NewSig = Sig5_1 * 2"), 1);
  const CSignalData& made = *map.FindSignal("NewSig");
  // The formula is kept without its blanks.
  EXPECT_EQ(made.GetExpression(), "NewSig=Sig5_1*2");
  // A computed set has no signal number.
  EXPECT_EQ(made.GetId(), -1);
  EXPECT_EQ(Values(map.GetTag1Set("NewSig")), (std::vector<double>{0, 0}));
  EXPECT_EQ(Values(map.GetTag2Set("NewSig")), (std::vector<double>{0, 0}));
  EXPECT_EQ(map.GetLastGeneratedName(), "NewSig");
  EXPECT_EQ(map.GetLastGeneratedCount(), 2);
  // Computing again after the signal changed overwrites in place.
  map.FindSignal("Sig5_1")->SetValue(0, 10);
  // The inputs are now 10 and 2. The reference taken before this call must still be valid and show
  // 20 and 4, so the set's object has to be reused, not replaced.
  ASSERT_EQ(map.GenerateByExpression("NewSig = Sig5_1 * 2"), 1);
  EXPECT_EQ(Values(&made), (std::vector<double>{20, 4}));
  EXPECT_EQ(map.GetNames(), (std::vector<std::string>{"Sig5_1", "NewSig"}));
}

TEST(RenameSignal, RefusesDigitsAndTakenNamesAndFollowsWholeNamesInFormulas) {
  CSignalMap map;
  map.AddRecord("Sig5_1", 5, 1, 0, 0, "F", -1);
  // This name begins with Sig5_1. Replacing plain text in the formula would turn it into Front0,
  // so only whole names may be matched.
  map.AddRecord("Sig5_10", 5, 2, 0, 0, "F", -1);
  ASSERT_EQ(map.GenerateByExpression("NewSig = Sig5_1 * 2 + Sig5_10 + Tag1ofSig5_1"), 1);
  // Refused in turn: a leading digit, a name in use, an empty name, and a set that does not exist.
  EXPECT_EQ(map.RenameSignal("Sig5_1", "9Front"), 0);
  EXPECT_EQ(map.RenameSignal("Sig5_1", "Sig5_10"), 0);
  EXPECT_EQ(map.RenameSignal("Sig5_1", ""), 0);
  EXPECT_EQ(map.RenameSignal("Nothing", "Other"), 0);
  ASSERT_EQ(map.RenameSignal("Sig5_1", "Front"), 1);
  EXPECT_EQ(map.FindSignal("Sig5_1"), nullptr);
  EXPECT_EQ(map.FindSignal("Tag1ofSig5_1"), nullptr);
  ASSERT_NE(map.FindSignal("Front"), nullptr);
  EXPECT_EQ(map.GetTag1Set("Front"), map.FindSignal("Tag1ofFront"));
  EXPECT_EQ(map.GetTag2Set("Front"), map.FindSignal("Tag2ofFront"));
  // The companion's name inside the formula follows its signal, while Sig5_10 stays.
  EXPECT_EQ(map.FindSignal("NewSig")->GetExpression(), "NewSig=Front*2+Sig5_10+Tag1ofFront");
  // The renamed set keeps its place in the list.
  EXPECT_EQ(map.GetNames(), (std::vector<std::string>{"Front", "Sig5_10", "NewSig"}));
  // The rewritten formula must still find all its operands under their new names.
  ASSERT_EQ(map.GenerateByExpression(map.FindSignal("NewSig")->GetExpression()), 1);
}

TEST(RemoveSignal, TakesTheCompanionsAlongAndLeavesComputedSets) {
  CSignalMap map;
  map.AddRecord("Sig5_1", 5, 3, 0, 0, "F", -1);
  // N takes a copy of the value 3, so it does not need Sig5_1 afterwards.
  ASSERT_EQ(map.GenerateByExpression("N = Sig5_1"), 1);
  map.RemoveSignal("Sig5_1");
  // Removing an unknown name changes nothing.
  map.RemoveSignal("Nothing");
  EXPECT_EQ(map.FindSignal("Tag1ofSig5_1"), nullptr);
  EXPECT_EQ(map.FindSignal("Tag2ofSig5_1"), nullptr);
  EXPECT_EQ(map.GetNames(), std::vector<std::string>{"N"});
  EXPECT_EQ(Values(map.FindSignal("N")), std::vector<double>{3});
  // What is left is N with its own two companions.
  EXPECT_EQ(map.GetCount(), 3);
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_TRUE(map.GetNames().empty());
}

TEST(SignalData, SetValueReplacesInsideAndAppendsOutside) {
  CSignalData data;
  EXPECT_TRUE(data.IsAllZero());
  // Starting from 1 shows that the call writes 0 to both for an empty set.
  double low = 1, high = 1;
  data.GetMinMax(low, high);
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 0.0);
  // The set is empty, so -1 lies outside and 0 is appended. Position 7 also lies outside, and -2
  // goes to the end without filling a gap. Position 0 exists by then, so 3 replaces the first
  // value.
  data.SetValue(-1, 0.0);
  data.SetValue(7, -2.0);
  data.SetValue(0, 3.0);
  EXPECT_EQ(data.Values(), (std::vector<double>{3.0, -2.0}));
  EXPECT_FALSE(data.IsAllZero());
  data.GetMinMax(low, high);
  EXPECT_EQ(low, -2.0);
  EXPECT_EQ(high, 3.0);
}

TEST(ChoicePrefix, SearchesFromTheSecondEntryIgnoringCase) {
  const std::vector<std::string> choices = {"Index", "Sig1_1", "sig2_1", "Tag1ofSig1_1"};
  // Entry 0 is tried last: "index" still finds it once the others have failed.
  EXPECT_EQ(FindChoicePrefix(choices, "SIG2"), 2);
  EXPECT_EQ(FindChoicePrefix(choices, "Sig"), 1);
  EXPECT_EQ(FindChoicePrefix(choices, "index"), 0);
  EXPECT_EQ(FindChoicePrefix(choices, "None"), -1);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
