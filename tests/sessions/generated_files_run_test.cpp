// Generated command files, not listed ones: RapidCheck draws files from the complete examples of
// docs/command-files.md and examples/DEMO, with a line's numbers drawn across magnitudes
// (±1e-30 … ±1e19, values near the example's, angles of many turns), remarks inserted anywhere
// and lines commented out, runs each through the engine as a batch run does (ZOOM, guidance off,
// stdin at its end) and judges it without the code's own output:
//   * a run that ends with status 0 equals its twin (a commented-out line's twin: the file without
//     the line; an angle's: the angle within one turn; a remark's: the file without the remark),
//     or the option's closed form (a Gaussian's width at Z in every PROP regime, MIRR's Fresnel
//     reflectance, GRAT's grooves of whole waves, a lens's thin-lens focus), and its log and
//     data files show every value it took;
//   * a run that ends with status 1 leaves one line on stderr, naming its folder and the line
//     that holds the slip.
// Each case is logged (RC_LOG) as the lines the user changed, with the whole file, so that a
// shrunk counterexample reads as a regression row of the table at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/engine_run.h"
#include "tests/support/open_rows.h"
#include "tests/support/property.h"
#include "tests/support/reference_files.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// --- the files drawn from ------------------------------------------------------------------

struct SeedFile {
  std::string name;
  std::vector<std::string> args;  // the folder first
  std::vector<std::string> lines;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const std::vector<SeedFile>& Seeds() {
  static const std::vector<SeedFile> seeds = [] {
    std::vector<SeedFile> all;
    std::vector<ReferenceFile> files = ReferenceFiles();
    files.push_back(DemoFile());
    for (const ReferenceFile& f : files) all.push_back({f.name, f.args, SplitLines(f.commands)});
    return all;
  }();
  return seeds;
}

const SeedFile& SeedNamed(const std::string& name) {
  for (const SeedFile& seed : Seeds()) {
    if (seed.name == name) return seed;
  }
  throw std::invalid_argument("no reference file " + name);
}

// --- the column grammar (columns 1-24 the prompt, ':' in 25, the value in 26-74, '#' in 75) --

std::string Padded(const std::string& line) {
  std::string p = line;
  if (p.size() < 77) p.resize(77, ' ');
  return p;
}

bool IsValueLine(const std::string& line) {
  return line.size() >= 25 && line[24] == ':' && line[0] != '!' && line[0] != '$';
}

std::string Prompt(const std::string& line) {
  const std::string head = Padded(line).substr(0, 24);
  const std::size_t first = head.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : head.substr(first, head.find_last_not_of(' ') + 1 - first);
}

std::vector<std::string> Numbers(const std::string& line) {
  std::string field = Padded(line).substr(25, 49);
  std::replace(field.begin(), field.end(), ',', ' ');
  std::istringstream words(field);
  std::vector<std::string> numbers;
  for (std::string word; words >> word;) numbers.push_back(word);
  return numbers;
}

bool IsNumber(const std::string& word) {
  static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?)");
  return std::regex_match(word, number);
}

bool IsNumericLine(const std::string& line) {
  const std::vector<std::string> numbers = Numbers(line);
  return IsValueLine(line) && !numbers.empty() &&
         std::all_of(numbers.begin(), numbers.end(), IsNumber);
}

// The line with its value field written as `numbers`, its prompt, '#' and label kept.
std::string WithNumbers(const std::string& line, const std::vector<std::string>& numbers) {
  std::string value;
  for (const std::string& n : numbers) value += (value.empty() ? "" : " ") + n;
  std::string p = Padded(line);
  std::string field = " " + value;
  field.resize(49, ' ');
  std::string out = p.substr(0, 25) + field + p.substr(74);
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

// The index of the first line after the header's separator (0 for a file without one).
std::size_t BodyStart(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("!!!!!", 0) == 0) return i + 1;
  }
  return 0;
}

// The numbers (by position) of a line that are angles in degrees, each taken within one turn.
// The aberration azimuths, PFOC's coma azimuth, DTCT's, DISK's, MEAS's, RSCL's, XOBJ's, POLE's
// axis and GEOP's normal azimuth are among them as much as the beam's polarization and the
// elements' frames: an angle of many turns is the angle within one turn wherever it stands.
const std::map<std::string, std::set<std::size_t>>& AngleLines() {
  static const std::map<std::string, std::set<std::size_t>> angles = {
      {"Polarization RHO,ETA", {0, 1}},
      {"RA,THETA", {1}},
      {"R0,Theta", {1}},
      {"Orientation angle THETA", {0}},
      {"Grating Theta,Phi,Psi", {0, 1, 2}},
      {"Emergent Theta,Phi,Psi", {0, 1, 2}},
      {"Stack's Theta,Phi,Psi", {0, 1, 2}},
      {"Euler Theta,Phi,Psi", {0, 1, 2}},
      {"Normal Theta0,Phi0", {1}},
      {"Normal (Theta,Phi)", {1}},
      {"Inside (A0,Phi0)", {1}},
      {"Outside (A1,Phi1)", {1}},
      {"ALPHA,PHIA", {1}},
      {"BETA,PHIB", {1}},
      {"Distortion C11,Phi11", {1}},
      {"Astigmatism C22,Phi22", {1}},
      {"Coma C31,Phi31", {1}},
      {"Exposure (I0,T0,Phi0)", {2}},
      {"DCX,DCY,THETA", {2}},
      {"THETA", {0}},
      {"Theta", {0}}};
  return angles;
}

bool IsAngle(const std::string& line, std::size_t position) {
  const auto found = AngleLines().find(Prompt(line));
  return found != AngleLines().end() && found->second.count(position) > 0;
}

// A number as the engine reads it (single precision) within one turn, written back; angles so
// small that single precision keeps nothing of their sine against 1 are 0.
std::string WithinOneTurn(const std::string& number) {
  const float held = std::strtof(number.c_str(), nullptr);
  const double turn = std::fabs(held) < 1e-20f ? 0.0 : std::fmod(static_cast<double>(held), 360.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", turn);
  return text;
}

// --- a generated file and its run -------------------------------------------------------------

// A file drawn from a seed: its lines, and what was done to them, in the words a user would use.
struct GeneratedFile {
  std::string seed;
  std::vector<std::string> lines;
  std::vector<std::string> edits;  // "line 17 written as ...", "remark inserted before line 3"
};

std::ostream& operator<<(std::ostream& out, const GeneratedFile& file) {
  out << "from " << file.seed << ":";
  for (const std::string& edit : file.edits) out << "\n  " << edit;
  return out << "\n" << JoinLines(file.lines);
}

struct Outcome {
  int status = -1;
  std::string err;
  std::string log;                           // SESSION.DAT, dates and times masked
  std::map<std::string, std::string> files;  // every other file the run left, by name
  std::vector<std::string> EngineErrLines() const { return SplitLines(err); }
};

Outcome RunFile(const SeedFile& seed, const std::vector<std::string>& lines) {
  TempDir dir;
  const std::string folder = seed.args.front();
  dir.Write(folder + "/COMMAND.DAT", JoinLines(lines));
  // A scan whose $INCREMENT line is commented out or whose step is drawn 0 jumps until the
  // session's bound of jumps: 100 (the examples' scans take a few) ends it in a second, where
  // the default of 99999 held a case for many minutes. The file and its twin end alike.
  char settings[80];
  std::snprintf(settings, sizeof settings, "%-59s%-5s  %d\n", "Most jumps of a session", "JUMPS",
                100);
  dir.Write("SETTINGS.LOG", settings);
  const EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}}};
  const EngineRun run = RunEngineBinary(dir.path(), seed.args, "", options);
  Outcome outcome{run.exitStatus, run.err, {}, {}};
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "COMMAND.DAT" || name.front() == '.') continue;
    std::string text = dir.Read(folder + "/" + name);
    if (name == "SESSION.DAT" || name == "SIGNALS.DAT") text = MaskVolatile(text, dir.path());
    if (name == "SESSION.DAT") {
      outcome.log = text;
    } else {
      outcome.files[name] = text;
    }
  }
  return outcome;
}

const Outcome& OriginalOutcome(const SeedFile& seed) {
  static std::map<std::string, Outcome> originals;
  const auto found = originals.find(seed.name);
  if (found != originals.end()) return found->second;
  return originals.emplace(seed.name, RunFile(seed, seed.lines)).first->second;
}

// The numbers N of every "line N" (or "Line N") a text names.
std::set<int> NamedLines(const std::string& text) {
  static const std::regex named(R"(\b[Ll]ine (\d+)\b)");
  std::set<int> lines;
  for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
    lines.insert(std::stoi((*it)[1]));
  }
  return lines;
}

// A block of lines a text names: "line F to line L".
const std::regex& SpanPattern() {
  static const std::regex span(R"(\bline (\d+) to line (\d+)\b)");
  return span;
}

// Whether a block the text names holds line `n`.
bool SpanHolds(const std::string& text, int n) {
  for (std::sregex_iterator it(text.begin(), text.end(), SpanPattern()), end; it != end; ++it) {
    if (std::stoi((*it)[1]) <= n && n <= std::stoi((*it)[2])) return true;
  }
  return false;
}

// The text with every "line N" renumbered by `map` (N as the twin's file counts its lines).
template <typename Map>
std::string Renumbered(const std::string& text, Map map) {
  static const std::regex named(R"(\b([Ll]ine )(\d+)\b)");
  std::string out;
  std::size_t last = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
    out += text.substr(last, it->position() - last);
    out += (*it)[1].str() + std::to_string(map(std::stoi((*it)[2])));
    last = it->position() + it->length();
  }
  return out + text.substr(last);
}

// Whether a data file holds a NaN or an Infinity written as a number.
bool HoldsNonFinite(const std::string& name, const std::string& text) {
  if (name.size() < 4 || name.substr(name.size() - 4) != ".DAT") return false;
  static const std::regex nonFinite(R"(\b(nan|NaN|NAN|inf|Inf|INF|Infinity)\b)");
  return std::regex_search(text, nonFinite);
}

// The texts of every status block of a log: what the beam was after each step.
std::vector<std::string> StatusTexts(const std::string& log) {
  std::vector<std::string> texts;
  for (std::size_t at = log.find("NMAX="); at != std::string::npos;
       at = log.find("NMAX=", at + 1)) {
    texts.push_back(log.substr(at, log.find("(Environment's", at) - at));
  }
  return texts;
}

// What every run must be, whatever its file: status 0 with a normal end, every value in its log
// and every number in its data files, or status 1 with one line on stderr that names the folder
// and a line of COMMAND.DAT (returned; empty for status 0).
std::set<int> RequireAnEnd(const SeedFile& seed, const Outcome& run) {
  RC_LOG() << "status " << run.status << "\nstderr:\n" << run.err;
  RC_ASSERT(run.status == 0 || run.status == 1);
  // "(working subdirectory RUN)", or "(working subdirectory RUN, line 37 of COMMAND.DAT)".
  const auto namesFolder = [&seed](const std::string& line) {
    const std::string folder = "(working subdirectory " + seed.args.front();
    const std::size_t at = line.find(folder);
    return at != std::string::npos && at + folder.size() < line.size() &&
           (line[at + folder.size()] == ')' || line[at + folder.size()] == ',');
  };
  if (run.status == 0) {
    RC_ASSERT(run.log.find("LUMAVERT terminated normally") != std::string::npos);
    RC_ASSERT(AsteriskFields(run.log) == std::vector<std::string>{});
    for (const auto& [name, text] : run.files) RC_ASSERT(!HoldsNonFinite(name, text));
    // A warning of a run that ends well still names its folder; an empty mesh is told once, at
    // the end, not by each option that meets it.
    for (const std::string& line : run.EngineErrLines()) {
      RC_ASSERT(namesFolder(line));
      RC_ASSERT(line.find("Presently the mesh is empty") == std::string::npos);
    }
    return {};
  }
  const std::vector<std::string> lines = run.EngineErrLines();
  RC_ASSERT(lines.size() == 1u);
  RC_ASSERT(lines.front().rfind("LUMAVERT: ", 0) == 0);
  RC_ASSERT(namesFolder(lines.front()));
  const std::set<int> named = NamedLines(lines.front());
  RC_ASSERT(!named.empty());
  RC_ASSERT(run.log.find("LUMAVERT terminated after an error") != std::string::npos);
  return named;
}

// --- the generators -----------------------------------------------------------------------

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

// Powers of ten from 1e0 outwards, so that a failure shrinks towards the moderate ones.
const std::vector<int>& Exponents() {
  static const std::vector<int> exponents = [] {
    std::vector<int> e{0};
    for (int k = 1; k <= 30; ++k) {
      if (k <= 19) e.push_back(k);
      e.push_back(-k);
    }
    return e;
  }();
  return exponents;
}

// A number of any magnitude from 1e-30 to 1.8e19, either sign.
rc::Gen<double> AnyMagnitude() {
  return rc::gen::apply(
      [](std::size_t exponent, double mantissa, bool negative) {
        const double value = std::min(mantissa * std::pow(10.0, Exponents()[exponent]), 1.8e19);
        return negative ? -value : value;
      },
      rc::gen::inRange<std::size_t>(0, Exponents().size()),
      rc::gen::element(1.0, 2.0, 1.5, 3.0, 5.0, 7.5, 9.99), rc::gen::arbitrary<bool>());
}

// An angle of many turns near `original`: whole turns added (up to 1e16 of them), or an angle of
// any magnitude.
rc::Gen<double> ManyTurns(double original) {
  return rc::gen::oneOf(
      rc::gen::map(rc::gen::tuple(rc::gen::inRange(0, 17), rc::gen::inRange(1, 10),
                                  rc::gen::arbitrary<bool>()),
                   [original](const std::tuple<int, int, bool>& t) {
                     const double turns = std::get<1>(t) * std::pow(10.0, std::get<0>(t));
                     return original + (std::get<2>(t) ? -turns : turns) * 360.0;
                   }),
      AnyMagnitude());
}

// A value in place of `original`: the original itself (what a failure shrinks towards), a value
// near it (a tenth to ten times it, or a small whole number), or one of any magnitude; for an
// angle, one of many turns too.
rc::Gen<std::string> ValueFor(const std::string& original, bool angle) {
  const double value = std::strtod(original.c_str(), nullptr);
  std::vector<rc::Gen<std::string>> choices{
      rc::gen::just(original),
      rc::gen::map(rc::gen::inRange(-10, 11),
                   [value](int step) {
                     return NumberText(value == 0 ? step : value * std::pow(10.0, step / 10.0));
                   }),
      rc::gen::map(rc::gen::inRange(-3, 1001), [](int n) { return std::to_string(n); }),
      rc::gen::map(AnyMagnitude(), NumberText)};
  if (angle) choices.push_back(rc::gen::map(ManyTurns(value), NumberText));
  return rc::gen::mapcat(rc::gen::inRange<std::size_t>(0, choices.size()),
                         [choices](std::size_t k) { return choices[k]; });
}

// A seed file drawn from all of them; a failure shrinks towards the first.
const SeedFile& AnySeed() { return Seeds()[*rc::gen::inRange<std::size_t>(0, Seeds().size())]; }

// The index of a line of the file's body that `accepts`, drawn; none when no line does.
template <typename Accepts>
std::optional<std::size_t> AnyLine(const std::vector<std::string>& lines, Accepts accepts) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = BodyStart(lines); i < lines.size(); ++i) {
    if (accepts(lines[i])) candidates.push_back(i);
  }
  if (candidates.empty()) return std::nullopt;
  return candidates[*rc::gen::inRange<std::size_t>(0, candidates.size())];
}

// The remarks a user keeps in a file, each written before the line `next`: a plain one, an
// alternative value kept above its line, a line of the block kept for later, a commented-out
// block start, control line or QUIT, a separator, one past column 77 with ':' in column 25, one
// with tabs, one of UTF-8 text, one that carries a label the file's control lines name.
std::vector<std::string> RemarksBefore(const std::string& next) {
  std::vector<std::string> remarks{
      "!",
      "! A remark between the lines.",
      "!" + (IsValueLine(next) ? Padded(next).substr(1, 73) : std::string(24, ' ') + ":"),
      "!" + Padded("                    Lens: LENS").substr(1, 73) + "#",
      "!" + std::string(73, ' ') + "#",
      "!JUMP#99_IF#99,ITEM1.GT.: 1.0" + std::string(45, ' ') + "#",
      "!         End of session: QUIT" + std::string(44, ' ') + "#",
      "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!#",
      Padded("! Remember the lens note: FL 4000, see the lab book").substr(0, 74) +
          "# (kept past column 77)",
      "!\tIndented\tby tabs:\t1 2 3",
      "! \xce\xbb = 633 nm, \xce\x94z \xe2\x89\xa5 0 \xe2\x80\x94 see the lab book",
      Padded("!          old distance: 3980").substr(0, 74) + "#12",
      "!" + std::string(130, '-')};
  if (IsNumericLine(next)) {
    std::vector<std::string> other;
    for (const std::string& n : Numbers(next)) {
      other.push_back(NumberText(2 * std::strtod(n.c_str(), nullptr) + 1));
    }
    remarks.push_back("!" + WithNumbers(next, other).substr(1));
  }
  return remarks;
}

// The names of the files two runs left that differ, or that only one of them left: their
// contents are no reading for a failure's message.
std::vector<std::string> DifferingFiles(const std::map<std::string, std::string>& a,
                                        const std::map<std::string, std::string>& b) {
  std::vector<std::string> names;
  for (const auto& [name, text] : a) {
    const auto other = b.find(name);
    if (other == b.end() || other->second != text) names.push_back(name);
  }
  for (const auto& [name, text] : b) {
    if (a.count(name) == 0) names.push_back(name);
  }
  return names;
}

// A log without the rows of '*' that underline its messages, whose length follows the message's
// (a line number of one digit more).
std::string WithoutUnderlines(const std::string& log) {
  std::string out;
  for (const std::string& record : SplitLines(log)) {
    if (record.find_first_not_of(" *") != std::string::npos) out += record + "\n";
  }
  return out;
}

// The twin's and the generated run's outcomes are one: status, stderr and SESSION.DAT (each line
// number as the twin counts it) and every file byte for byte.
void RequireSameRun(const Outcome& run, const Outcome& twin, const std::vector<int>& twinLine) {
  const auto map = [&twinLine](int n) {
    return n >= 1 && n <= static_cast<int>(twinLine.size()) ? twinLine[n - 1] : n;
  };
  RC_ASSERT(run.status == twin.status);
  RC_ASSERT(Renumbered(run.err, map) == twin.err);
  RC_ASSERT(WithoutUnderlines(Renumbered(run.log, map)) == WithoutUnderlines(twin.log));
  RC_ASSERT(DifferingFiles(run.files, twin.files) == std::vector<std::string>{});
}

// Remarks inserted anywhere, before or after the separator, in a block or between blocks: the
// run is the file's without them.
TEST(GeneratedFileProperties, RemarksAnywhereChangeNothing) {
  test::CheckProperty(6, [] {
    const SeedFile& seed = AnySeed();
    GeneratedFile file{seed.name, seed.lines, {}};
    std::vector<int> original(seed.lines.size());
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<int>(i) + 1;
    const int count = *rc::gen::inRange(1, 4);
    for (int k = 0; k < count; ++k) {
      const auto at = *rc::gen::inRange<std::size_t>(0, file.lines.size() + 1);
      const std::string next = at < file.lines.size() ? file.lines[at] : "";
      const std::string remark = *rc::gen::elementOf(RemarksBefore(next));
      file.lines.insert(file.lines.begin() + at, remark);
      original.insert(original.begin() + at, -1);
      file.edits.push_back("inserted as line " + std::to_string(at + 1) + ": " + remark);
    }
    RC_LOG() << file;
    const Outcome run = RunFile(seed, file.lines);
    RequireAnEnd(seed, run);
    RequireSameRun(run, OriginalOutcome(seed), original);
  });
}

// Line `at` (0-based) of the seed commented out: the run is the one of the file without it.
void JudgeCommentedOut(const SeedFile& seed, std::optional<std::size_t> at) {
  GeneratedFile file{seed.name, seed.lines, {}};
  file.lines[*at] = "!" + file.lines[*at].substr(1);
  file.edits.push_back("line " + std::to_string(*at + 1) + " commented out: " + file.lines[*at]);
  RC_LOG() << file;
  const Outcome run = RunFile(seed, file.lines);
  RequireAnEnd(seed, run);
  std::vector<std::string> without = seed.lines;
  without.erase(without.begin() + static_cast<std::ptrdiff_t>(*at));
  std::vector<int> twinLine(seed.lines.size());
  for (std::size_t i = 0; i < twinLine.size(); ++i) {
    // The commented line itself is no line of the twin: a file's end after it is after the
    // line before it there.
    twinLine[i] = i < *at ? static_cast<int>(i) + 1 : static_cast<int>(i);
  }
  RequireSameRun(run, RunFile(seed, without), twinLine);
}

// A line commented out (a '!' over its column 1) runs as the file without that line, whatever the
// line was: a value line, a block start, an option word, a control line, QUIT.
TEST(GeneratedFileProperties, CommentedOutLineRunsAsTheFileWithoutIt) {
  test::CheckProperty(6, [] {
    const SeedFile& seed = AnySeed();
    const auto at = AnyLine(
        seed.lines, [](const std::string& line) { return !line.empty() && line[0] != '!'; });
    RC_PRE(at.has_value());
    JudgeCommentedOut(seed, at);
  });
}

// A line with one number replaced: drawn is the line, the number's place and its value.
struct NumberEdit {
  GeneratedFile file;
  std::size_t line = 0;
  std::size_t position = 0;
  std::string value;
};

NumberEdit DrawNumberEdit(bool anglesOnly) {
  const SeedFile& seed = AnySeed();
  const auto at = AnyLine(seed.lines, [anglesOnly](const std::string& line) {
    if (!IsNumericLine(line)) return false;
    if (!anglesOnly) return true;
    for (std::size_t k = 0; k < Numbers(line).size(); ++k) {
      if (IsAngle(line, k)) return true;
    }
    return false;
  });
  RC_PRE(at.has_value());
  const std::string& line = seed.lines[*at];
  const std::vector<std::string> numbers = Numbers(line);
  std::vector<std::size_t> places;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (!anglesOnly || IsAngle(line, k)) places.push_back(k);
  }
  const std::size_t k = places[*rc::gen::inRange<std::size_t>(0, places.size())];
  const double original = std::strtod(numbers[k].c_str(), nullptr);
  const std::string value =
      anglesOnly ? NumberText(*ManyTurns(original)) : *ValueFor(numbers[k], IsAngle(line, k));
  std::vector<std::string> written = numbers;
  written[k] = value;
  NumberEdit edit{{seed.name, seed.lines, {}}, *at, k, value};
  edit.file.lines[*at] = WithNumbers(line, written);
  edit.file.edits.push_back("line " + std::to_string(*at + 1) +
                            " written as: " + edit.file.lines[*at]);
  return edit;
}

// The edit of a regression row: number `position` (0-based) of line `lineNumber` of the seed
// written as `value`.
NumberEdit NumberEditOf(const std::string& seedName, int lineNumber, std::size_t position,
                        const std::string& value) {
  const SeedFile& seed = SeedNamed(seedName);
  const std::size_t at = static_cast<std::size_t>(lineNumber - 1);
  std::vector<std::string> numbers = Numbers(seed.lines.at(at));
  numbers.at(position) = value;
  NumberEdit edit{{seed.name, seed.lines, {}}, at, position, value};
  edit.file.lines[at] = WithNumbers(seed.lines[at], numbers);
  edit.file.edits.push_back("line " + std::to_string(lineNumber) +
                            " written as: " + edit.file.lines[at]);
  return edit;
}

// Lines whose value decides which lines their block reads after them: a count of layers or
// marks, a distance that is 0 or not. Another value there makes the block read other lines, and a
// refusal may then name any of them.
bool ShapesItsBlock(const std::string& line) {
  static const std::set<std::string> shaping = {"Number of layers", "Number of marks",
                                                "Propagation distance"};
  return shaping.count(Prompt(line)) > 0;
}

// A run of a file with one number changed. Status 0: an angle's run is its twin's with the angle
// within one turn (every data file and status block; the log shows the value as written). Status
// 1: the refusal names the changed line; or, where values of several lines break a rule together
// (a beam and its mesh, a lens's plane and its distance, the beam's width), another value line
// that holds one of them, never a word or a line off the file; or, for an angle, it is the twin's
// own refusal.
void JudgeNumberEdit(const NumberEdit& edit) {
  RC_LOG() << edit.file;
  const SeedFile& seed = SeedNamed(edit.file.seed);
  const Outcome run = RunFile(seed, edit.file.lines);
  const std::set<int> named = RequireAnEnd(seed, run);
  const std::vector<std::string>& lines = edit.file.lines;
  const std::string& line = lines[edit.line];
  std::optional<Outcome> twin;
  if (IsAngle(line, edit.position)) {
    std::vector<std::string> numbers = Numbers(line);
    numbers[edit.position] = WithinOneTurn(numbers[edit.position]);
    std::vector<std::string> within = lines;
    within[edit.line] = WithNumbers(line, numbers);
    RC_LOG() << "twin: line " << edit.line + 1 << " written as: " << within[edit.line] << "\n";
    twin = RunFile(seed, within);
    RC_ASSERT(twin->status == run.status);
  }
  if (run.status == 0) {
    if (!twin) return;
    RC_ASSERT(DifferingFiles(run.files, twin->files) == std::vector<std::string>{});
    RC_ASSERT(StatusTexts(run.log) == StatusTexts(twin->log));
    return;
  }
  const int changed = static_cast<int>(edit.line) + 1;
  if (named.count(changed) > 0 || ShapesItsBlock(line)) return;
  if (twin && twin->err == run.err) return;
  // A block named as "line F to line L" (where the mesh went empty and where its light came
  // from, the block that defined a system) may hold the slip; else it is the failure's context,
  // as are the warnings the run gave before it ("; earlier, Warning: ..."), and the failure's own
  // lines are judged.
  const std::string err = run.EngineErrLines().front();
  if (SpanHolds(err, changed)) return;
  const std::string own = err.substr(0, err.find("; earlier, "));
  // A data file's identifier names the files a later FMAN step loads by name: under another
  // identifier that step finds no file, and the refusal names the line that asks for it.
  const bool fileOfAnotherIdentifier =
      Prompt(line) == "File identifier" && own.find("it does not exist") != std::string::npos;
  for (const int other : NamedLines(std::regex_replace(own, SpanPattern(), ""))) {
    RC_LOG() << "names line " << other << " for the slip in line " << changed << "\n";
    RC_ASSERT(other >= 1 && other <= static_cast<int>(lines.size()));
    if (fileOfAnotherIdentifier && Prompt(lines[other - 1]).starts_with("Data-file")) continue;
    RC_ASSERT(IsNumericLine(lines[other - 1]));
  }
}

// A row's slip that the run must refuse naming it: its own line, or a block that holds it.
void JudgeRefusedAtTheSlip(const NumberEdit& edit) {
  JudgeNumberEdit(edit);
  const Outcome run = RunFile(SeedNamed(edit.file.seed), edit.file.lines);
  RC_ASSERT(run.status == 1);
  const std::string err = run.EngineErrLines().front();
  const int changed = static_cast<int>(edit.line) + 1;
  RC_ASSERT(NamedLines(err).count(changed) > 0 || SpanHolds(err, changed));
}

// Any number of any value line, of any magnitude: the run ends well and shows what it took, or
// is refused on one stderr line naming the line that holds the number.
TEST(GeneratedFileProperties, NumbersRunAsWrittenOrAreRefusedAtTheirLine) {
  test::CheckProperty(10, [] { JudgeNumberEdit(DrawNumberEdit(false)); });
}

// Angles of many turns, wherever an angle stands: the run is the angle's within one turn.
TEST(GeneratedFileProperties, AnglesOfManyTurnsRunAsWithinOneTurn) {
  test::CheckProperty(6, [] { JudgeNumberEdit(DrawNumberEdit(true)); });
}

// --- closed forms ---------------------------------------------------------------------------

// The 1-based number of the first line of `lines` whose prompt is `prompt`.
int LineOf(const std::vector<std::string>& lines, const std::string& prompt) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsValueLine(lines[i]) && Prompt(lines[i]) == prompt) return static_cast<int>(i) + 1;
  }
  throw std::invalid_argument("no line " + prompt);
}

// `file` with the value of its line `prompt` written as `values`, the edit recorded.
void SetValue(GeneratedFile& file, const std::string& prompt,
              const std::vector<std::string>& values) {
  const int number = LineOf(file.lines, prompt);
  std::string& line = file.lines[number - 1];
  line = WithNumbers(line, values);
  file.edits.push_back("line " + std::to_string(number) + " written as: " + line);
}

// Runs a file drawn for a closed form: it ends well, or is refused on one stderr line that names
// one of the lines `slips` (the drawn ones, or those the documented rule names with them).
// Returns the outcome of a run that ended well.
std::optional<Outcome> RunForClosedForm(const GeneratedFile& file,
                                        const std::vector<std::string>& slips) {
  RC_LOG() << file;
  const SeedFile& seed = SeedNamed(file.seed);
  Outcome run = RunFile(seed, file.lines);
  const std::set<int> named = RequireAnEnd(seed, run);
  if (run.status == 0) return run;
  RC_ASSERT(std::any_of(slips.begin(), slips.end(), [&](const std::string& prompt) {
    return named.count(LineOf(file.lines, prompt)) > 0;
  }));
  return std::nullopt;
}

// The blocks that put the beam's power into signal 3 and print it in SIGNALS.DAT (DTCT's
// differential module and PSIG), inserted before the file's QUIT block.
void PrintPowerBeforeQuit(GeneratedFile& file) {
  std::vector<std::string> blocks;
  for (const char* text : {"$", "                Detector: DTCT", "     Quad/Split/Phi/Diff: D",
                           "                   THETA: 0", "    ID numbers for S1,S2: 1 2", "$",
                           "         Process signals: PSIG", "                  Action: +",
                           " S(i)=S(j)+S(k)    i,j,k: 3 1 2", "                  Action: P",
                           " Print S(i)            i: 3", "                  Action: E"}) {
    blocks.push_back(Padded(text).substr(0, 74) + "#");
  }
  auto quit = std::find_if(file.lines.rbegin(), file.lines.rend(), [](const std::string& line) {
    return IsValueLine(line) && Prompt(line) == "End of session";
  });
  const auto at = file.lines.begin() + (file.lines.rend() - quit) - 2;  // the QUIT block's '$'
  file.lines.insert(at, blocks.begin(), blocks.end());
}

// The power printed as signal 3; NaN when SIGNALS.DAT holds none.
double PrintedPower(const Outcome& run) {
  const auto found = run.files.find("SIGNALS.DAT");
  if (found == run.files.end()) return NAN;
  std::istringstream in(found->second);
  for (std::string record; std::getline(in, record);) {
    std::istringstream words(record);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() == 4 && w[0] == "3") return std::strtod(w[1].c_str(), nullptr);
  }
  return NAN;
}

double LastDiam(const Outcome& run) {
  const std::vector<StatusBlock> blocks = StatusBlocks(run.log);
  return blocks.empty() ? NAN : blocks.back().diam;
}

// A value drawn near `near` (a tenth to ten times it) or of any magnitude.
rc::Gen<std::string> NearOrAny(double near) {
  return rc::gen::oneOf(
      rc::gen::map(rc::gen::inRange(-10, 11),
                   [near](int step) { return NumberText(near * std::pow(10.0, step / 10.0)); }),
      rc::gen::map(AnyMagnitude(), NumberText));
}

// The PROP example (w = 50, 256 points over 1280) carried any distance in any regime: the status
// block after PROP gives the Gaussian's width at Z, 2·w(z) = 2w·√(1 + (z/πw²)²), in the direct
// Fresnel regime while the beam stays on its mesh and in the extended one whatever Smax bounds
// its directions; the Fraunhofer regime gives the far field's 2|z|/(πw).
void JudgeGaussianWidth(const std::string& z, const std::string& regime, const std::string& smax) {
  const SeedFile& seed = SeedNamed("PROPpropagateintheenvironment_3");
  GeneratedFile file{seed.name, seed.lines, {}};
  SetValue(file, "Propagation distance", {z});
  SetValue(file, "Propagation regime", {regime});
  SetValue(file, "Smax", {smax});
  const std::optional<Outcome> run = RunForClosedForm(file, {"Propagation distance", "Smax"});
  if (!run) return;
  const double w = 50, distance = std::fabs(std::strtof(z.c_str(), nullptr));
  const double wz = w * std::hypot(1.0, distance / (kPi * w * w));
  const double diam = LastDiam(*run);
  RC_LOG() << "DIAM " << diam << ", 2w(z) " << 2 * wz << ", 2z/(pi w) " << 2 * distance / (kPi * w)
           << "\n";
  // The log shows DIAM to a tenth of a wavelength.
  if (regime == "FRNHF") {
    RC_ASSERT(std::fabs(diam - 2 * distance / (kPi * w)) <= 0.02 * 2 * distance / (kPi * w) + 0.06);
  } else {
    // DFRNL ends the run where the beam outgrows its periodic mesh (it showed a wrapped width).
    RC_ASSERT(std::fabs(diam - 2 * wz) <= 0.02 * 2 * wz + 0.06);
  }
}

TEST(PropagationProperties, GaussianWidthAtZInEveryRegime) {
  test::CheckProperty(7, [] {
    const std::string z = *NearOrAny(10000);
    const std::string regime = *rc::gen::element<std::string>("DFRNL", "XFRNL", "FRNHF");
    const std::string smax = *rc::gen::oneOf(
        rc::gen::element<std::string>("0.5", "0.3", "0", "0.9", "0.1", "0.99"),
        rc::gen::map(rc::gen::inRange(1, 100), [](int s) { return NumberText(s / 100.0); }));
    JudgeGaussianWidth(z, regime, smax);
  });
}

// The MIRR example (normal incidence, NVIRON 1) with any complex index: the reflected power is
// the Fresnel reflectance |(N − 1)/(N + 1)|² of N = |n| + i|k|.
void JudgeFresnelReflectance(const std::string& n, const std::string& k) {
  const SeedFile& seed = SeedNamed("MIRRflatmirror_1");
  GeneratedFile file{seed.name, seed.lines, {}};
  SetValue(file, "Complex index (n,k)", {n, k});
  PrintPowerBeforeQuit(file);
  const std::optional<Outcome> run = RunForClosedForm(file, {"Complex index (n,k)"});
  if (!run) return;
  const std::complex<double> mirrorIndex(std::fabs(std::strtof(n.c_str(), nullptr)),
                                         std::fabs(std::strtof(k.c_str(), nullptr)));
  const double r = std::norm((mirrorIndex - 1.0) / (mirrorIndex + 1.0));
  const double power = PrintedPower(*run);
  RC_LOG() << "reflected power " << power << ", Fresnel " << r << "\n";
  RC_ASSERT(power <= 1 + 1e-4);
  // The beam's directions (sines up to about 1/(πw) = 0.006) leave the plane wave's reflectance
  // alone only where the index stands well clear of them; a lossless metal (n = 0, the
  // permittivity -k² real and not above 0) reflects every direction whole.
  if (std::abs(mirrorIndex) >= 0.5) RC_ASSERT(std::fabs(power - r) <= 2e-6 + 1e-5 * r);
  if (mirrorIndex.real() == 0) RC_ASSERT(std::fabs(power - 1) <= 1e-5);
}

TEST(MirrorProperties, FresnelReflectanceOfAnyIndex) {
  test::CheckProperty(8, [] {
    const std::string n = *rc::gen::oneOf(NearOrAny(1.2), rc::gen::just<std::string>("0"));
    const std::string k = *rc::gen::oneOf(NearOrAny(7), rc::gen::just<std::string>("0"));
    JudgeFresnelReflectance(n, k);
  });
}

// The GRAT example in transmission with grooves of any whole number of waves deep: no grating,
// every bit of the beam's power goes on in its zero order, the beam as it was.
void JudgeWholeWaves(double depth) {
  const SeedFile& seed = SeedNamed("GRATsordersandexamples_1");
  GeneratedFile file{seed.name, seed.lines, {}};
  SetValue(file, "D,Period,Zeta", {"10", "20", NumberText(depth)});
  PrintPowerBeforeQuit(file);
  const std::optional<Outcome> run = RunForClosedForm(file, {"D,Period,Zeta"});
  if (!run) return;
  const double power = PrintedPower(*run);
  const std::vector<StatusBlock> blocks = StatusBlocks(run->log);
  RC_LOG() << "power " << power << "\n";
  RC_ASSERT(std::fabs(power - 1) <= 1e-5);
  RC_ASSERT(blocks.size() >= 2u);
  RC_ASSERT(std::fabs(blocks[1].diam - blocks[0].diam) <= 0.15);
}

TEST(GratingProperties, GroovesOfWholeWavesAreNoGrating) {
  test::CheckProperty(8, [] {
    JudgeWholeWaves(*rc::gen::oneOf(
        rc::gen::map(rc::gen::inRange(-1000, 1001), [](int n) { return double(n); }),
        rc::gen::map(AnyMagnitude(), [](double v) { return std::round(v); })));
  });
}

// The demo's perfect lens (w = 100 cut at RA 400) of any NA and FL, the plane at any Z: the
// power through the lens's aperture a = NA·FL is the Gaussian's share within it, and where the
// aperture passes the beam whole the width at Z is the thin lens's, 2·w(Z) of the beam
// q(Z) = 1/(1/(i·πw²) − 1/FL) + Z, within the 10 % the lens's stationary-phase mapping keeps.
void JudgeThinLens(const std::string& na, const std::string& fl, const std::string& z) {
  const SeedFile& seed = SeedNamed("DEMO");
  GeneratedFile file{seed.name, seed.lines, {}};
  const double focal = std::strtof(fl.c_str(), nullptr);
  SetValue(file, "NA,FL", {na, fl});
  SetValue(file, "Propagation distance", {z});
  PrintPowerBeforeQuit(file);
  // The plane a lens cannot compute is refused at FL's line (a plane before the focus) or Z's
  // (past it), or at the beam's mesh's when that strays farther from a wavelength.
  const std::optional<Outcome> run =
      RunForClosedForm(file, {"NA,FL", "Propagation distance", "LMAX,LMAY"});
  if (!run) return;
  const double w = 100, ra = 400, pixel = 10;
  const double a = std::strtof(na.c_str(), nullptr) * focal;
  // An aperture under a pixel holds the one mesh point at its centre: no lens samples it. The
  // engine forms the radius from the values as single precision reads them, so one exactly a
  // pixel (NA 2e-9, FL 5e9) may come out a rounding either side of it.
  RC_ASSERT(a >= pixel * (1 - 1e-6));
  const double inside =
      a >= ra ? 1.0 : (1 - std::exp(-2 * a * a / (w * w))) / (1 - std::exp(-2 * ra * ra / (w * w)));
  const double power = PrintedPower(*run);
  RC_LOG() << "power " << power << ", within the aperture " << inside << "\n";
  // The mesh samples the aperture's disc: its rim's pixels, 2·pixel/a of its area, may fall in or
  // out.
  RC_ASSERT(std::fabs(power - inside) <= (0.01 + 2 * pixel / a) * inside + 1e-6);
  if (a < 3 * w) return;
  // A distance typed negative is taken as its magnitude, as PROP's is.
  const std::complex<double> q = 1.0 / (1.0 / std::complex<double>(0, kPi * w * w) - 1.0 / focal) +
                                 std::fabs(static_cast<double>(std::strtof(z.c_str(), nullptr)));
  const double wz = std::sqrt(-1.0 / (kPi * (1.0 / q).imag()));
  RC_LOG() << "DIAM " << LastDiam(*run) << ", thin lens " << 2 * wz << "\n";
  // The lens's check holds its mapping's width within 10 % of the thin lens's; the width the
  // focal mesh then shows may stray from that by a part of its pixel (FL/LMAX).
  RC_ASSERT(std::fabs(LastDiam(*run) - 2 * wz) <= 0.1 * 2 * wz + 0.1 * focal / 2560);
}

TEST(LensProperties, ThinLensFocusOfAnyLens) {
  test::CheckProperty(8, [] {
    const std::string na = *NearOrAny(0.1);
    const std::string fl = *NearOrAny(4000);
    const double focal = std::strtof(fl.c_str(), nullptr);
    const std::string z = *rc::gen::oneOf(
        rc::gen::map(rc::gen::inRange(-10, 11),
                     [focal](int step) { return NumberText(focal * (1 + step / 20.0)); }),
        rc::gen::map(AnyMagnitude(), NumberText));
    JudgeThinLens(na, fl, z);
  });
}

// --- regression rows: counterexamples the properties found, shrunk -------------------------

struct RegressionRow {
  std::string name;
  // The fault the row still shows on this tree, where another change mends it: the row waits
  // for that change (skipped, saying so; LUMAVERT_OPEN_ROWS=1 runs it all the same) and is then
  // taken as it stands.
  std::string open;
  std::function<void()> judge;
};

void PrintTo(const RegressionRow& row, std::ostream* out) { *out << row.name; }

const std::vector<RegressionRow>& RegressionRows() {
  static const std::vector<RegressionRow> rows = {
      // FRNHF at a distance whose far-field mesh single precision cannot hold: refused, naming
      // the distance's line (it named the block's last line, "Scalar/Quasi-vector").
      {"FarFieldOfVanishingDistance", "", [] { JudgeGaussianWidth("7.5e-17", "FRNHF", "0.01"); }},
      {"FarFieldOfVanishingNegativeDistance", "",
       [] { JudgeGaussianWidth("-7.5e-17", "FRNHF", "0.5"); }},
      // GRAT's Ninc (or Nsub) raised above the medium's index asks for a compression the file's
      // NONE does not give: the refusal names the index's line too (it named NONE's line only).
      {"GratingNincAboveTheMedium", "",
       [] { JudgeNumberEdit(NumberEditOf("GRATsordersandexamples_1", 19, 1, "3")); }},
      {"GratingNsubAboveTheEmergentMedium", "",
       [] { JudgeNumberEdit(NumberEditOf("GRATsordersandexamples_1", 19, 0, "2")); }},
      // A commented-out QUIT: the file ends after its last line, the remark, as the twin ends
      // after the line before it.
      {"QuitCommentedOut", "",
       [] { JudgeCommentedOut(SeedNamed("PROPpropagateintheenvironment_1"), 17); }},
      // The defocus scan with its $INCREMENT line commented out jumps until the session's bound
      // of jumps, as its twin without the line does (the runs' bound is 100 jumps).
      {"ScanWithoutItsIncrement", "", [] { JudgeCommentedOut(SeedNamed("Adefocusscan_1"), 34); }},
      // The extended Fresnel regime over a distance much below the Rayleigh range landed the
      // beam on a mesh narrower than itself (Z = 3: DIAM 0.8 where 2w(z) = 100.0; Z = 300 with
      // the engine's Smax: LMAX 66.8, DIAM 68.1): refused at the distance's line, naming DFRNL.
      {"ExtendedFresnelOverAShortDistance", "", [] { JudgeGaussianWidth("3", "XFRNL", "0.5"); }},
      {"ExtendedFresnelAt300", "", [] { JudgeGaussianWidth("300", "XFRNL", "0"); }},
      {"ExtendedFresnelJustShortOfItsLandingMesh", "",
       [] { JudgeGaussianWidth("903", "XFRNL", "0.5"); }},
      {"ExtendedFresnelFromItsShortestDistance", "",
       [] { JudgeGaussianWidth("904", "XFRNL", "0.5"); }},
      {"ExtendedFresnelWithAGenerousSmax", "", [] { JudgeGaussianWidth("1e6", "XFRNL", "0.5"); }},
      {"LensApertureUnderAPixel", "", [] { JudgeThinLens("0.001", "4000", "4000"); }},
      // An aperture of exactly one pixel, whose product NA·FL single precision rounds below it.
      {"LensApertureOfOnePixel", "", [] { JudgeThinLens("2e-09", "5e+09", "4.75e+09"); }},
      // Angles of whole turns more than their twin's ran as another angle (BEAM's distortion
      // azimuth, POLE's axis, XOBJ's exposure phase went through radians before their turns were
      // taken out).
      {"DistortionAzimuthOfFiveTurns", "",
       [] { JudgeNumberEdit(NumberEditOf("Aberrations_1", 14, 1, "1800")); }},
      {"PolarizerAxisOfOneTurn", "",
       [] { JudgeNumberEdit(NumberEditOf("POLEpolarizationelement_1", 16, 1, "360")); }},
      {"ExposurePhaseOfOneTurn", "",
       [] { JudgeNumberEdit(NumberEditOf("XOBJexternalobject_1", 20, 2, "360")); }},
      {"GroovesOf50000Waves", "", [] { JudgeWholeWaves(50000); }},
      {"GroovesOf1e7Waves", "", [] { JudgeWholeWaves(1e7); }},
      {"MirrorIndexNearItsBound", "", [] { JudgeFresnelReflectance("1.5e+19", "7.5"); }},
      // A mirror of index 0 reflected nothing (0/0 at normal incidence), a lossless metal of
      // k = 2e-6 0.9756, and one of n = 1e-13, k = 2e-6 more than it received (1.00023): the
      // Fresnel quotients lost the permittivity against 1 - cos² of the angle in single precision.
      {"MirrorOfIndexZero", "", [] { JudgeFresnelReflectance("0", "0"); }},
      {"MirrorOfATinyLosslessIndex", "", [] { JudgeFresnelReflectance("0", "2e-6"); }},
      {"MirrorOfASmallLosslessIndex", "", [] { JudgeFresnelReflectance("0", "2e-4"); }},
      {"MirrorThatGainsPower", "", [] { JudgeFresnelReflectance("9.99e-14", "2e-6"); }},
      {"MirrorOfAFaintLossyIndex", "", [] { JudgeFresnelReflectance("9.99e-16", "1e-7"); }},
      // An empty mesh runs on, every result zero (MEAS's width too), and stderr says so once,
      // naming where the mesh went empty and where its light came from: at the end of a run
      // that ends well, or in the failure of an option that cannot work on it. They gave the
      // empty mesh's warning at each option, beside the failure, naming neither.
      {"GeopInADenseMedium", "",
       [] { JudgeNumberEdit(NumberEditOf("GEOPgeometricopticalsystem_1", 7, 0, "3")); }},
      {"GeopInAMediumOfIndex1584893", "",
       [] { JudgeNumberEdit(NumberEditOf("GEOPgeometricopticalsystem_1", 7, 0, "1.584893")); }},
      // The singlet in a medium of index 1.584893 is a lens of FL about 3e11 whose focus lies
      // 1.6e5 off the axis: PROP with the curvature kept outside read the pupil about that
      // centre, off the mesh, and landed no light (power 1 before, 0 after, status 0). The plane
      // at Z now ends the run at the distance's line, the focus's mesh being far too coarse for it.
      {"GeopInAMediumOfIndex1584893KeepsItsLight", "",
       [] {
         const NumberEdit edit = NumberEditOf("GEOPgeometricopticalsystem_1", 7, 0, "1.584893");
         RC_LOG() << edit.file;
         const Outcome run = RunFile(SeedNamed(edit.file.seed), edit.file.lines);
         RC_ASSERT(run.err.find("the mesh has been empty since PROP") == std::string::npos);
       }},
      // The data files written under identifier 0, FMAN loads the file of identifier 1: the
      // refusal names FMAN's line that loads it, which the property took for a neighbouring line.
      {"DataFilesUnderAnotherIdentifierThanFmanLoads", "",
       [] { JudgeNumberEdit(NumberEditOf("FMANfilemanagementoftheTEMParray_1", 31, 0, "0")); }},
      // A beam off the lens's aperture: PLOT writes no file of an empty mesh, FMAN then cannot
      // load it; the failure names the lens's block and the beam's.
      {"BeamOffTheMeshBeforeFman", "",
       [] {
         JudgeRefusedAtTheSlip(NumberEditOf("FMANfilemanagementoftheTEMParray_1", 6, 0, "1000"));
       }},
      // Refusals that named a neighbouring line only: the mesh's line (PROP's far field, GRAT's
      // landing mesh), RC's line (the bound of RA's), the system's block (its LAMBDA sets the
      // unit of TRAY's mesh) are named now.
      {"FarFieldOfAMeshOfVanishingLength", "",
       [] {
         JudgeRefusedAtTheSlip(NumberEditOf("PROPpropagateintheenvironment_2", 13, 0, "1e-30"));
       }},
      {"GratingOnAMeshOfVanishingLength", "",
       [] { JudgeRefusedAtTheSlip(NumberEditOf("GRATsordersandexamples_2", 14, 0, "1e-30")); }},
      {"SurfaceOfAVanishingRadius", "",
       [] { JudgeRefusedAtTheSlip(NumberEditOf("GEOPgeometricopticalsystem_1", 27, 0, "1e-30")); }},
      // An emergent index below the substrate's asks for the exit surface's decompression: the
      // refusal of the file's NONE named Nsub's line but not the emergent index's, the slip.
      {"EmergentIndexBelowTheSubstrate", "",
       [] { JudgeRefusedAtTheSlip(NumberEditOf("MLYRmultilayerstack_3", 24, 0, "1.191492")); }},
      // A warning on stderr (few rays crossing a system in another unit) and then a failure it
      // explains (no width of the few rays' beam) gave two lines: the failure's one line tells
      // the warning after its reason.
      {"SystemInAWavelengthOf27", "",
       [] { JudgeNumberEdit(NumberEditOf("GEOPgeometricopticalsystem_1", 22, 0, "27")); }},
      {"SystemOfAVanishingWavelength", "",
       [] { JudgeRefusedAtTheSlip(NumberEditOf("GEOPgeometricopticalsystem_1", 22, 0, "1e-30")); }},
  };
  return rows;
}

class GeneratedFileRegressions : public ::testing::TestWithParam<RegressionRow> {};

TEST_P(GeneratedFileRegressions, RunAsTheirPropertySays) {
  const RegressionRow& row = GetParam();
  if (RowWaits(row.open)) GTEST_SKIP() << "still shows " << row.open;
  test::CheckProperty(1, row.judge);
}

INSTANTIATE_TEST_SUITE_P(Shrunk, GeneratedFileRegressions, ::testing::ValuesIn(RegressionRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
