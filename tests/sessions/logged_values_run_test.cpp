// SESSION.DAT is the run's record: every value a command-file run takes is written there so that
// it reads back, in the width of its field (in an E form where the fixed form has no room), and
// never as a field of asterisks. Every number the demo reads, and every number the blocks of a
// few reference examples read (POLE, MIRR, GRAT, MLYR, PROP), is set in turn to 1000, -180, 1e9,
// -1e9, 1e19 and -1e19: a run that takes the value ends with status 0 and logs it readably; a
// run that refuses it ends with status 1 naming a line of COMMAND.DAT. Numbers of 1e30, which no
// element takes, end the run naming their line, POLE's included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "tests/support/case_names.h"
#include "tests/support/command_file_edits.h"
#include "tests/support/command_file_runs.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/read_back.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsValueLine(const std::string& line) {
  return line.size() > 26 && line[24] == ':' && line[0] != '!' && line[0] != '$';
}

// Where the items of a value line that read as numbers stand, as (start, length).
std::vector<std::pair<std::size_t, std::size_t>> NumberItems(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> items;
  const std::size_t end = std::min<std::size_t>(line.size(), 74);
  for (std::size_t at = 26; at < end;) {
    if (line[at] == ' ' || line[at] == ',') {
      ++at;
      continue;
    }
    std::size_t stop = at;
    while (stop < end && line[stop] != ' ' && line[stop] != ',') ++stop;
    const std::string item = line.substr(at, stop - at);
    char* left = nullptr;
    std::strtod(item.c_str(), &left);
    if (left == item.c_str() + item.size()) items.emplace_back(at, stop - at);
    at = stop;
  }
  return items;
}

struct LoggedValueCase {
  std::string name;
  std::string commands;
  double logged;  // the value as SESSION.DAT shows it
  bool shown;     // whether the run logs it at all
};

// How the log shows item `item` (1-based) of the line named `prompt` set to `value`: a distance
// by its magnitude, a negative Rho plus 360. Three numbers are read and not used here, so not
// logged: a linear plot's logarithmic scale, MIRR's Smax at Z = 0, and the emergent medium's
// index where GRAT and MLYR do not ask for it.
std::pair<double, bool> Logged(const std::string& prompt, std::size_t item, double value) {
  if (prompt == "Logarithmic SCALE" || prompt == "Smax" || prompt == "Emergent environment's n") {
    return {value, false};
  }
  if (prompt == "Propagation distance") return {std::fabs(value), true};
  if (prompt == "Polarization RHO,ETA" && item == 1 && value < 0) return {value + 360, true};
  return {value, true};
}

void PrintTo(const LoggedValueCase& c, std::ostream* out) { *out << c.name; }

// The file with item `item` of line `index` (0-based) set to `value`, its label kept.
std::string WithItem(const std::vector<std::string>& lines, std::size_t index,
                     std::pair<std::size_t, std::size_t> item, const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != index) {
      text += lines[i] + "\n";
      continue;
    }
    const std::string& line = lines[i];
    std::string values = line.substr(26, std::min<std::size_t>(line.size(), 74) - 26);
    values.replace(item.first - 26, item.second, value);
    const std::string label = line.size() > 75 ? line.substr(75) : "";
    text += KeyLine(std::string(TrimSpaces(std::string_view(line).substr(0, 24))),
                    std::string(TrimTrailingSpaces(values)), std::string(TrimSpaces(label)));
  }
  return text;
}

struct Seed {
  std::string name;
  std::string commands;
  std::string word;  // the option whose block's numbers are changed; empty: every number
};

std::vector<LoggedValueCase> Cases() {
  const std::vector<Seed> seeds = {
      {"Demo", DemoCommands(), ""},
      {"Pole", ReferenceExample("POLE"), "POLE"},
      {"Mirror", ReferenceExample("MIRR"), "MIRR"},
      {"Grating", ReferenceExample("GRAT"), "GRAT"},
      {"Multilayer", ReferenceExample("MLYR"), "MLYR"},
      {"Propagation", ReferenceExample("PROP"), "PROP"},
  };
  const std::vector<std::string> values = {"1000", "-180", "1e9", "-1e9", "1e19", "-1e19"};
  std::vector<LoggedValueCase> cases;
  for (const Seed& seed : seeds) {
    const std::vector<std::string> lines = Lines(seed.commands);
    bool inBlock = seed.word.empty();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (!seed.word.empty() && line.rfind("$", 0) == 0) inBlock = false;
      if (!IsValueLine(line)) continue;
      if (!seed.word.empty() && TrimSpaces(std::string_view(line).substr(26, 48)) == seed.word) {
        inBlock = true;
        continue;
      }
      if (!inBlock) continue;
      const auto items = NumberItems(line);
      for (std::size_t k = 0; k < items.size(); ++k) {
        const std::string prompt(TrimSpaces(std::string_view(line).substr(0, 24)));
        for (const std::string& value : values) {
          const auto [logged, shown] = Logged(prompt, k + 1, std::strtod(value.c_str(), nullptr));
          cases.push_back({seed.name + "_L" + std::to_string(i + 1) + "_" + CaseNamePart(prompt) +
                               "_" + std::to_string(k + 1) + "_" + CaseNamePart(value),
                           WithItem(lines, i, items[k], value), logged, shown});
        }
      }
    }
  }
  return cases;
}

// Whether a number of the log, read back to the precision it is written with, is `value`.
bool LogShows(const std::string& log, double value) {
  static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([EeDd][-+]?\d+)?)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), number); it != std::sregex_iterator();
       ++it) {
    if (ReadsBackAs(it->str(), value, 1e-6)) return true;
  }
  return false;
}

class LoggedValues : public ::testing::TestWithParam<LoggedValueCase> {};

TEST_P(LoggedValues, ReadBackOrEndTheRunNamingALine) {
  const LoggedValueCase& c = GetParam();
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", c.commands);
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"});
  const std::string log = dir.Read("RUN/SESSION.DAT");
  ASSERT_TRUE(run.exitStatus == 0 || run.exitStatus == 1) << run.exitStatus << "\n" << log;
  EXPECT_EQ(AsteriskFields(log), std::vector<std::string>{}) << log;
  EXPECT_EQ(AsteriskFields(run.out), std::vector<std::string>{});
  ExpectEndBlock(log, run.exitStatus);
  if (run.exitStatus == 1) {
    EXPECT_NE(log.find(" of COMMAND.DAT"), std::string::npos) << log;
    return;
  }
  if (c.shown) EXPECT_TRUE(LogShows(log, c.logged)) << c.logged << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(EveryNumber, LoggedValues, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The line of `commands` that holds the `occurrence`-th line named `name`, 1-based.
int LineNumber(const std::string& commands, const std::string& name, int occurrence) {
  const std::size_t start = NamedLine(commands, name, occurrence).first;
  return 1 + static_cast<int>(std::count(commands.begin(), commands.begin() + start, '\n'));
}

struct BeyondEveryElement {
  std::string name;
  std::string prompt;
  int occurrence;
  std::string value;
};

void PrintTo(const BeyondEveryElement& c, std::ostream* out) { *out << c.name; }

class PolarizationElementBeyondEveryElement : public ::testing::TestWithParam<BeyondEveryElement> {
};

TEST_P(PolarizationElementBeyondEveryElement, EndsTheRunNamingItsLine) {
  const BeyondEveryElement& c = GetParam();
  const std::string pole = ReferenceExample("POLE");
  const std::string commands = WithValue(pole, c.prompt, c.value, c.occurrence);
  TempDir dir;
  const std::string log = RunCommandFileCase(
      {c.name,
       commands,
       1,
       {"is no value a run can use",
        "in line " + std::to_string(LineNumber(commands, c.prompt, c.occurrence)) +
            " of COMMAND.DAT"}},
      dir);
  EXPECT_EQ(AsteriskFields(log), std::vector<std::string>{}) << log;
}

INSTANTIATE_TEST_SUITE_P(Values, PolarizationElementBeyondEveryElement,
                         ::testing::Values(BeyondEveryElement{"ACX", "ACX,ACY", 1, "1e30 0"},
                                           BeyondEveryElement{"ACY", "ACX,ACY", 1, "0 1e30"},
                                           BeyondEveryElement{"RA", "RA,THETA", 2, "1e30 0"},
                                           BeyondEveryElement{"THETA", "RA,THETA", 2, "1000 1e30"},
                                           BeyondEveryElement{"PHIA", "ALPHA,PHIA", 1, "1 1e30"},
                                           BeyondEveryElement{"PHIB", "BETA,PHIB", 1, "1 -1e30"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumavert::testing
