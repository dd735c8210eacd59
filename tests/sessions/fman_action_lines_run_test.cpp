// FMAN's lines in a command file, through the engine binary. The reference's FMAN example (load
// IX01, add IY01, save SUMI as data and as a picture) with one line dropped, doubled, blanked or
// replaced used to end with status 0: the action reader took the first letter of whatever value
// line came next, a letter FMAN does not know did nothing, S did nothing in a Zoom run, and a
// blank name line was passed over, so the next action's letter became the name (T.DAT). Each
// mutant now ends the run with status 1, naming the line where the file stopped making sense,
// before the files it would have got wrong are written; the example as written still runs.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using Lines = std::vector<std::string>;

// The lines of the first COMMAND.DAT example in the reference's FMAN section.
Lines FmanExample() {
  std::ifstream in(std::string(LUMAVERT_SOURCE_DIR) + "/docs/command-files.md");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  const std::size_t section = doc.find("\n### FMAN");
  const std::string fence = "```COMMAND.DAT\n";
  const std::size_t start = doc.find(fence, section) + fence.size();
  std::istringstream body(doc.substr(start, doc.find("```", start) - start));
  Lines lines;
  for (std::string line; std::getline(body, line);) lines.push_back(line);
  return lines;
}

// The index of the `nth` line (0 the first) that holds `part`; fails the test when there is none.
std::size_t IndexOf(const Lines& lines, const std::string& part, int nth = 0) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(part) != std::string::npos && nth-- == 0) return i;
  }
  ADD_FAILURE() << "no line holds " << part;
  return 0;
}

std::string WithoutLineEnd(const std::string& record) {
  return record.substr(0, record.find('\n'));
}

// Mutations of the example; each returns the index of the line the run must end at.
using Mutation = std::function<std::size_t(Lines&)>;

// Replaces the line that holds `part`; the run ends there, or at the line `endsAt` when given.
Mutation Replace(const std::string& part, const std::string& name, const std::string& value,
                 const std::string& endsAt = "") {
  return [=](Lines& lines) {
    const std::size_t at = IndexOf(lines, part);
    lines[at] = WithoutLineEnd(KeyLine(name, value));
    return endsAt.empty() ? at : IndexOf(lines, endsAt);
  };
}

// Drops the line that holds `part`; the run ends at the line `endsAt` of what is left.
Mutation Drop(const std::string& part, const std::string& endsAt) {
  return [=](Lines& lines) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(IndexOf(lines, part)));
    return IndexOf(lines, endsAt);
  };
}

// Writes the line that holds `part` twice; the run ends at the copy.
Mutation Double(const std::string& part) {
  return [=](Lines& lines) {
    const std::size_t at = IndexOf(lines, part);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, lines[at]);
    return at + 1;
  };
}

// A display (D) with the letter line `letter` put before "Action: F"; the run ends at the
// letter's line.
Mutation DisplayBeforeF(const std::string& letter) {
  return [=](Lines& lines) {
    const std::size_t at = IndexOf(lines, "Action: F");
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 {WithoutLineEnd(KeyLine("Action", "D")),
                  WithoutLineEnd(KeyLine("Color or Gray-scale", letter))});
    return at + 1;
  };
}

struct FmanCase {
  std::string name;
  Mutation mutate;      // empty: the example as written, which runs to a normal end
  std::string message;  // what SESSION.DAT says before it names the line
  std::vector<std::string> absent;
};

void PrintTo(const FmanCase& c, std::ostream* out) { *out << c.name; }

const std::string kBlank = "ABORT: Blank value where a word is read, in ";
const std::string kNoAction = "ABORT: An FMAN action is one of the letters S,L,A,B,C,D,F,T,Q, in ";

class FmanLines : public ::testing::TestWithParam<FmanCase> {};

TEST_P(FmanLines, RunAsWrittenOrEndNamingTheLine) {
  const FmanCase& c = GetParam();
  Lines lines = FmanExample();
  ASSERT_GT(lines.size(), 40u);
  const std::size_t endsAt = c.mutate ? c.mutate(lines) : 0;
  std::string commands;
  for (const std::string& line : lines) commands += line + "\n";
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", commands);
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "UseRays"});
  const std::string log = ReadSessionLog(dir, "RUN");
  if (!c.mutate) {
    EXPECT_EQ(run.exitStatus, 0) << log;
    EXPECT_TRUE(dir.Exists("RUN/SUMI.DAT"));
    EXPECT_TRUE(dir.Exists("RUN/SUMI.TIF"));
    return;
  }
  EXPECT_EQ(run.exitStatus, 1) << log;
  const std::size_t said = log.find(c.message);
  ASSERT_NE(said, std::string::npos) << c.message << "\n" << log;
  const std::string named = "line " + std::to_string(endsAt + 1) + " of COMMAND.DAT";
  const std::size_t at = log.find(named, said);
  ASSERT_NE(at, std::string::npos) << named << "\n" << log;
  const std::string quoted(TrimTrailingSpaces(lines[endsAt]));
  EXPECT_NE(log.find(quoted, at), std::string::npos) << quoted << "\n" << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos);
  for (const std::string& file : c.absent) EXPECT_FALSE(dir.Exists("RUN/" + file)) << file;
}

INSTANTIATE_TEST_SUITE_P(
    Example, FmanLines,
    ::testing::Values(
        FmanCase{"AsWritten", {}, "", {}},
        FmanCase{"NameAfterFBlank",
                 Replace("Saving TEMP in data-file", "Saving TEMP in data-file", ""),
                 kBlank,
                 {"T.DAT", "SUMI.DAT", "SUMI.TIF"}},
        FmanCase{"ActionTDropped",
                 Drop("Action: T", "Saving TEMP in TIFF-file"),
                 kNoAction,
                 {"SUMI.TIF"}},
        FmanCase{
            "ActionFBlank", Replace("Action: F", "Action", ""), kBlank, {"SUMI.DAT", "SUMI.TIF"}},
        FmanCase{"LoadNameDoubled",
                 Double("Data-file loaded to TEMP"),
                 kNoAction,
                 {"SUMI.DAT", "SUMI.TIF"}},
        FmanCase{
            "DataFileNameDoubled", Double("Saving TEMP in data-file"), kNoAction, {"SUMI.TIF"}},
        FmanCase{"WeightDoubled", Double("Weight Factor"), kNoAction, {"SUMI.DAT", "SUMI.TIF"}},
        FmanCase{"ActionXForF", Replace("Action: F", "Action", "X"), kNoAction, {"SUMI.DAT"}},
        // A recorded S replays as nothing (SESSION.DAT says so); F's name is then no action.
        FmanCase{"ActionSForF",
                 Replace("Action: F", "Action", "S", "Saving TEMP in data-file"),
                 "not opened, a Zoom run opens no shell",
                 {"SUMI.DAT"}},
        FmanCase{
            "ActionWithAWord", Replace("Action: F", "Action", "F SUMI"), kNoAction, {"SUMI.DAT"}},
        FmanCase{"DisplayLetterBlank", DisplayBeforeF(""), kBlank, {"SUMI.DAT"}},
        FmanCase{"DisplayWordNeitherCNorG",
                 DisplayBeforeF("SUMI"),
                 "ABORT: FMAN's display is in C (colour) or G (grey), in ",
                 {"SUMI.DAT"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
