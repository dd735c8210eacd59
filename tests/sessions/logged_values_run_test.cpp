// SESSION.DAT is the run's record: every value a command-file run takes is written there so that
// it reads back, in the width of its field (in an E form where the fixed form has no room), and
// never as a field of asterisks. Every number the demo reads, and every number the blocks of a
// few reference examples read (POLE, MIRR, GRAT, MLYR, PROP), is set in turn to 1000, -180, 1e9,
// -1e9, 1e19 and -1e19. A distance is set in the example carried by a distance (with the regime
// lines a distance other than 0 asks for), GRAT's and MLYR's indices in the example that answers
// the compression questions an index other than the environment's asks: the value decides how
// its run ends, not a line the example leaves out. Each row says what the run does with its value:
// it takes it, ends with status 0 and shows it on the log record that logs its line (read back to
// the precision it is written with), or it refuses it, ends with status 1 and names the changed
// line of COMMAND.DAT with the refusal's words. Numbers of 1e30, which no element takes, end the
// run naming their line, POLE's included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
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
namespace LUMAVERT_UNITY_ID {

// --- what each row expects ---

// The rows whose value the run refuses: the row of block `word`'s line `prompt` whose item
// `item` (0: any) is set to one of `values` (empty: any of them) ends the run with `message` in
// its log, naming line `line` of the file (0: the changed line itself). The first entry that fits
// a row holds; every other row is taken. A refusal that names another line is the block's check
// of its values together (made once its last line is read), or the file's next line, which the
// changed value makes a question it does not answer.
struct Refusal {
  const char* word;
  const char* prompt;
  int item;
  const char* values;  // separated by blanks
  const char* message;
  int line = 0;
};

constexpr const char* kNegative = "-180 -1e9 -1e19";
constexpr const char* kHuge = "1e19 -1e19";

const std::vector<Refusal>& Refusals() {
  static const std::vector<Refusal> table = {
      {"BEAM", "Index of environment", 0, kNegative, "The environment's index is below 1"},
      {"BEAM", "BCX,BCY", 0, "1e9 -1e9 1e19 -1e19", "its centre lies off the mesh"},
      {"BEAM", "1/e radii Rmin,Rmax", 0, kNegative, "A 1/e radius Rmin or Rmax is not positive"},
      {"BEAM", "RA,THETA", 1, kNegative, "The aperture radius RA is not positive"},
      {"BEAM", "NMAX,NMAY", 0, "1000 1e9", "Array dimensions exceed upper bound NDIM"},
      {"BEAM", "NMAX,NMAY", 0, "-180 -1e9", "Mesh parameters are out of bound"},
      {"BEAM", "NMAX,NMAY", 0, kHuge, "is too large for a whole number"},
      {"BEAM", "LMAX,LMAY", 0, kNegative, "Mesh parameters are out of bound"},
      // A pixel of 3.9e6 under the beam's aperture of 400 holds one mesh point of it.
      {"BEAM", "LMAX,LMAY", 0, "1e9 1e19", "is too coarse to sample the beam"},
      {"LENS", "NA,FL", 1, "", "do not define a focusing lens"},
      // A distance whose propagation no mesh can sample: its guide count leaves the integers.
      {"LENS", "Propagation distance", 0, kHuge, "more than a count of points can hold"},
      {"LENS", "NA,FL", 2, kNegative, "do not define a focusing lens"},
      // A focal length past single precision's integers leaves the focus beyond any mesh's reach:
      // the guide count grows with |Z - FL|, and FL is the larger.
      {"LENS", "NA,FL", 2, "1e19", "Focal length FL=9.99999998E+18 asks for a mesh of NGUIDE="},
      // A plane at Z the lens's mesh cannot hold: a weak lens's (FL 1e9) before its focus, named
      // at FL; a strong lens's (FL 1000) far past it, and any lens's at 1e9, named at Z.
      {"LENS", "NA,FL", 2, "1e9", "The plane at Z=4000.00000 behind the lens of FL=1.00000000E+09"},
      {"LENS", "NA,FL", 2, "1000", "The plane at Z=4000.00000 behind the lens of FL=1000.00000",
       30},
      {"LENS", "Propagation distance", 0, "1e9 -1e9",
       "The plane at Z=1.00000000E+09 behind the lens of FL=4000.00000"},
      // The demo's beam through a lens 180 off the origin: its focus lands within 1.6 radii of
      // the focal mesh's edge (200 either side), beyond which 5e-4 of its light falls. A lens 1000
      // or 1e9 off lies beyond the beam, whose light does not reach its aperture.
      {"LENS", "LCX,LCY", 0, "-180", "leaves its light about X="},
      {"PLOT", "File identifier", 0, "1000 -180 1e9 -1e9", "Unacceptable value"},
      {"PLOT", "File identifier", 0, kHuge, "is too large for a whole number"},
      {"POLE", "RA,THETA", 1, kNegative, "is not greater than zero"},
      {"POLE", "ALPHA,PHIA", 1, "", "The amplitude ALPHA="},
      {"POLE", "BETA,PHIB", 1, "", "The amplitude BETA="},
      {"MIRR", "Normal Theta0,Phi0", 1, "", "does not face the beam (90 < Theta0 <= 180)"},
      {"MIRR", "Emergent Theta,Phi,Psi", 1, "1000 1e9 -1e9 1e19 -1e19",
       "Unacceptable deviation of beam direction from Z'"},
      {"MIRR", "Propagation distance", 0, kHuge, "more than a count of points can hold"},
      // Within the guide count, but the light the mirror lands beyond its mesh would spread over
      // more than a landing mesh may hold.
      {"MIRR", "Propagation distance", 0, "1e9 -1e9", "spreads the light beyond what a landing"},
      {"GRAT", "Parameters: A,B,C", 0, "", "break A <= B <= C <= D, A < D, D - A <= Period", 17},
      {"GRAT", "D,Period,Zeta", 1, "", "break A <= B <= C <= D, A < D, D - A <= Period"},
      {"GRAT", "D,Period,Zeta", 2, kNegative, "break A <= B <= C <= D, A < D, D - A <= Period"},
      {"GRAT", "D,Period,Zeta", 2, "1e9 1e19", "its orders cannot be resolved by any mesh"},
      {"GRAT", "AL,AG", 0, "", "lie outside -1 to 1"},
      {"GRAT", "Nsub,Ninc", 0, kNegative, "Nsub below 1 or Ninc below the environment's index"},
      {"GRAT", "Nsub,Ninc", 1, "1e9 1e19", "its orders cannot be resolved by any mesh"},
      {"GRAT", "Propagation distance", 0, kHuge, "more than a count of points can hold"},
      {"MLYR", "Normalize by LAMBDA", 0, kNegative, "The vacuum wavelength LAMBDA is not positive"},
      {"MLYR", "Nsub", 0, kNegative, "is below the bound of 1"},
      {"MLYR", "Nsub", 0, "1e9 1e19", "meets the substrate (Nsub="},
      {"MLYR", "Number of layers", 0, "1000 1e9 -180 -1e9", "layers (from 0 to 50)"},
      {"MLYR", "Number of layers", 0, kHuge, "is too large for a whole number"},
      {"MLYR", "Thickness", 0, kNegative, "A negative layer thickness"},
      {"MLYR", "Ninc", 0, kNegative, "is below the bound of the environment's index"},
      // Within the guide count, but the light the stack lands beyond its mesh would spread over
      // more than a landing mesh may hold.
      {"MLYR", "Propagation distance", 0, "1e9 -1e9", "spreads the light beyond what a landing"},
      {"MLYR", "Propagation distance", 0, kHuge, "more than a count of points can hold"},
      {"PROP", "Propagation distance", 0, kHuge, "more than a count of points can hold"},
      // Within the guide count, but DFRNL's periodic mesh cannot hold the beam there.
      {"PROP", "Propagation distance", 0, "1e9 -1e9", "cannot be carried by DFRNL on this mesh"},
  };
  return table;
}

// Where the log shows item k of a line: on the first record after the block's heading that
// holds `label` followed by at least `nth` numbers, the nth of them. An empty label: the run
// reads the number and does not log it (a linear plot's logarithmic scale, MIRR's Smax at
// Z = 0, the emergent medium's index where GRAT and MLYR do not ask for it).
struct Place {
  const char* label;
  int nth = 1;
};

struct LoggedLine {
  const char* word;
  const char* prompt;
  std::vector<Place> items;
};

// The heading each block's part of the log starts with.
const std::vector<std::pair<std::string, std::string>> kHeadings = {
    {"BEAM", "INCIDENT AMPLITUDE DISTRIBUTION"},
    {"LENS", "LENS ACTION"},
    {"PLOT", "PLOTTING ROUTINE"},
    {"POLE", "POLARIZATION ELEMENT"},
    {"MIRR", "FLAT MIRROR"},
    {"GRAT", "DIFFRACTION GRATING"},
    {"MLYR", "MULTILAYER"},
    {"PROP", "PROPAGATION IN ENVIRONMENT"}};

const std::vector<LoggedLine>& LoggedLines() {
  static const std::vector<LoggedLine> table = {
      {"BEAM", "Index of environment", {{"index of refraction="}}},
      {"BEAM", "BCX,BCY", {{"BCX="}, {"BCY="}}},
      {"BEAM", "1/e radii Rmin,Rmax", {{"RMIN="}, {"RMAX="}}},
      {"BEAM", "RA,THETA", {{"RA="}, {"THETA="}}},
      {"BEAM", "Polarization RHO,ETA", {{"Rho="}, {"Eta="}}},
      {"BEAM", "NMAX,NMAY", {{"NMAX="}, {"NMAY="}}},
      {"BEAM", "LMAX,LMAY", {{"LMAX="}, {"LMAY="}}},
      {"LENS", "LCX,LCY", {{"LCX="}, {"LCY="}}},
      {"LENS", "NA,FL", {{"NA="}, {"FL="}}},
      {"LENS", "Propagation distance", {{"Propagation distance="}}},
      {"PLOT", "Logarithmic SCALE", {{""}}},
      {"PLOT", "Xmin,Xmax", {{"Xmin="}, {"Xmax="}}},
      {"PLOT", "Ymin,Ymax", {{"Ymin="}, {"Ymax="}}},
      {"PLOT", "File identifier", {{"stored in I"}}},
      {"POLE", "ACX,ACY", {{"ACX="}, {"ACY="}}},
      {"POLE", "RA,THETA", {{"RA="}, {"THETA="}}},
      {"POLE", "ALPHA,PHIA", {{"(ALPHA,PHIA)=", 1}, {"(ALPHA,PHIA)=", 2}}},
      {"POLE", "BETA,PHIB", {{"(BETA,PHIB)=", 1}, {"(BETA,PHIB)=", 2}}},
      {"MIRR", "Complex index (n,k)", {{"(n,k)=", 1}, {"(n,k)=", 2}}},
      {"MIRR", "Normal Theta0,Phi0", {{"mirror normal:", 1}, {"mirror normal:", 2}}},
      {"MIRR",
       "Emergent Theta,Phi,Psi",
       {{"Emergent coordinates:", 1}, {"Emergent coordinates:", 2}, {"Emergent coordinates:", 3}}},
      {"MIRR", "Propagation distance", {{"Propagation distance="}}},
      {"MIRR", "Smax", {{""}}},
      {"GRAT", "Parameters: A,B,C", {{"A=", 1}, {"B=", 1}, {"C=", 1}}},
      {"GRAT", "D,Period,Zeta", {{"D=", 1}, {"Period=", 1}, {"Zeta=", 1}}},
      {"GRAT", "AL,AG", {{"AL=", 1}, {"AG=", 1}}},
      {"GRAT", "Nsub,Ninc", {{"Substrate's refractive index="}, {"medium of incidence="}}},
      {"GRAT", "Emergent environment's n", {{""}}},
      {"GRAT",
       "Grating Theta,Phi,Psi",
       {{"Grating coordinates:", 1}, {"Grating coordinates:", 2}, {"Grating coordinates:", 3}}},
      {"GRAT",
       "Emergent Theta,Phi,Psi",
       {{"Emergent coordinates:", 1}, {"Emergent coordinates:", 2}, {"Emergent coordinates:", 3}}},
      {"GRAT", "Propagation distance", {{"Propagation distance="}}},
      {"MLYR", "Normalize by LAMBDA", {{"layer thicknesses:"}}},
      {"MLYR", "Nsub", {{"Substrate:", 1}}},
      {"MLYR", "Number of layers", {{"Layer#"}}},
      {"MLYR", "n,k", {{"Layer# 1:", 1}, {"Layer# 1:", 2}}},
      {"MLYR", "Thickness", {{"Thickness="}}},
      {"MLYR", "Ninc", {{"Medium of incidence:", 1}}},
      {"MLYR", "Emergent environment's n", {{""}}},
      {"MLYR",
       "Stack's Theta,Phi,Psi",
       {{"Multilayer coordinates:", 1},
        {"Multilayer coordinates:", 2},
        {"Multilayer coordinates:", 3}}},
      {"MLYR",
       "Emergent Theta,Phi,Psi",
       {{"Emergent coordinates:", 1}, {"Emergent coordinates:", 2}, {"Emergent coordinates:", 3}}},
      {"MLYR", "Propagation distance", {{"Propagation distance="}}},
      {"PROP", "Propagation distance", {{"Propagation distance="}}},
  };
  return table;
}

// How the log shows a value it takes: an element's distance and the mirror's n and k (which the
// mirror takes by magnitude) by their magnitude (PROP's distance with its sign, "(Backward)"), a
// negative Rho plus 360.
double Shown(const std::string& word, const std::string& prompt, std::size_t item, double value) {
  if (prompt == "Propagation distance" && word == "PROP") return value;
  if (prompt == "Propagation distance" || prompt == "Complex index (n,k)") return std::fabs(value);
  if (prompt == "Polarization RHO,ETA" && item == 1 && value < 0) return value + 360;
  return value;
}

// --- the rows ---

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

// One value of one item of one line: the file it makes and what its run should do.
struct Row {
  std::string name;
  std::string commands;
  std::string value;
  const Refusal* refusal;  // none: taken
  Place place;             // where the log shows it when taken
  std::string heading;     // the heading of its block's part of the log
  double shown;            // the value as the log shows it
};

// The rows of one value line of one file, which share one case.
struct LineCase {
  std::string name;
  int line;  // 1-based, in COMMAND.DAT
  std::vector<Row> rows;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const Refusal* RefusalOf(const std::string& word, const std::string& prompt, std::size_t item,
                         const std::string& value) {
  for (const Refusal& r : Refusals()) {
    if (r.word != word || r.prompt != prompt || (r.item != 0 && r.item != int(item))) continue;
    std::istringstream values(r.values);
    bool among = std::string_view(r.values).empty();
    for (std::string v; !among && values >> v;) among = v == value;
    if (among) return &r;
  }
  return nullptr;
}

Place PlaceOf(const std::string& word, const std::string& prompt, std::size_t item, double value) {
  // The radii are logged the smaller first: an Rmin above the file's Rmax of 100 shows as RMAX.
  if (prompt == "1/e radii Rmin,Rmax" && item == 1 && value > 100) return {"RMAX="};
  for (const LoggedLine& line : LoggedLines()) {
    if (line.word == word && line.prompt == prompt && item <= line.items.size()) {
      return line.items[item - 1];
    }
  }
  throw std::logic_error("no log place for " + word + " " + prompt);
}

std::string HeadingOf(const std::string& word) {
  for (const auto& [w, heading] : kHeadings) {
    if (w == word) return heading;
  }
  throw std::logic_error("no heading for " + word);
}

struct Seed {
  std::string name;
  std::string commands;
  std::string word;  // the option whose block's numbers are changed; empty: every number
  // The lines of that block whose numbers are changed; empty: every line no other seed of the
  // block names here.
  std::vector<std::string> only = {};
};

// The reference's `word` example carried by its distance: the regime lines a distance other than
// the example's 0 asks for stand after its distance line (PROP's after its curvature line, which
// its block reads first), so that the distance a row writes decides how the run ends, not the
// lines the example leaves out.
std::string Carried(const std::string& word) {
  const std::string example = ReferenceExample(word);
  const std::string regime = KeyLine("Propagation regime", "DFRNL") + KeyLine("Smax", "0.5");
  if (word == "PROP") {
    return WithLine(example, "Multiply curvature (Y/N)",
                    KeyLine("Multiply curvature (Y/N)", "N") +
                        KeyLine("Reposition beam (Y/N)", "N") + regime +
                        KeyLine("Scalar/Quasi-vector", "SC"));
  }
  return WithLine(example, "Propagation distance", KeyLine("Propagation distance", "0") + regime);
}

// The reference's `word` example with BEAM for the compression questions, which an index other
// than the environment's asks and the example answers with the NONE of an unasked question: the
// index a row writes decides how the run ends.
std::string Compressed(const std::string& word) {
  return WithValue(WithValue(ReferenceExample(word), "Compress incident", "BEAM"),
                   "Decompress emergent", "BEAM");
}

std::vector<LineCase> Cases() {
  const std::vector<Seed> seeds = {
      {"Demo", DemoCommands(), ""},
      {"Pole", ReferenceExample("POLE"), "POLE"},
      {"Mirror", ReferenceExample("MIRR"), "MIRR"},
      {"Grating", ReferenceExample("GRAT"), "GRAT"},
      {"GratingCarried", Carried("GRAT"), "GRAT", {"Propagation distance"}},
      {"GratingCompressed", Compressed("GRAT"), "GRAT", {"Nsub,Ninc"}},
      {"Multilayer", ReferenceExample("MLYR"), "MLYR"},
      {"MultilayerCarried", Carried("MLYR"), "MLYR", {"Propagation distance"}},
      {"MultilayerCompressed", Compressed("MLYR"), "MLYR", {"Ninc"}},
      {"PropagationCarried", Carried("PROP"), "PROP", {"Propagation distance"}},
  };
  // Whether another seed of block `word` changes the line `prompt`.
  const auto namedElsewhere = [&seeds](const Seed& seed, const std::string& prompt) {
    return std::any_of(seeds.begin(), seeds.end(), [&](const Seed& other) {
      return &other != &seed && other.word == seed.word &&
             std::find(other.only.begin(), other.only.end(), prompt) != other.only.end();
    });
  };
  const std::vector<std::string> values = {"1000", "-180", "1e9", "-1e9", "1e19", "-1e19"};
  std::vector<LineCase> cases;
  for (const Seed& seed : seeds) {
    const std::vector<std::string> lines = Lines(seed.commands);
    std::string word;  // the option word of the block being read
    bool blockStart = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.rfind("$", 0) == 0) {
        blockStart = true;
        continue;
      }
      if (!IsValueLine(line)) continue;
      if (blockStart) {
        word = TrimSpaces(std::string_view(line).substr(26, 48));
        blockStart = false;
        continue;
      }
      if (!seed.word.empty() && word != seed.word) continue;
      const auto items = NumberItems(line);
      if (items.empty()) continue;
      const std::string prompt(TrimSpaces(std::string_view(line).substr(0, 24)));
      const bool changed = seed.only.empty() ? !namedElsewhere(seed, prompt)
                                             : std::find(seed.only.begin(), seed.only.end(),
                                                         prompt) != seed.only.end();
      if (!changed) continue;
      LineCase c{seed.name + "_L" + std::to_string(i + 1) + "_" + CaseNamePart(prompt),
                 static_cast<int>(i + 1),
                 {}};
      for (std::size_t k = 1; k <= items.size(); ++k) {
        for (const std::string& value : values) {
          const double number = std::strtod(value.c_str(), nullptr);
          c.rows.push_back({prompt + " item " + std::to_string(k) + " = " + value,
                            WithItem(lines, i, items[k - 1], value), value,
                            RefusalOf(word, prompt, k, value), PlaceOf(word, prompt, k, number),
                            HeadingOf(word), Shown(word, prompt, k, number)});
        }
      }
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

// --- the checks ---

// The numbers of a record, from `from` on, as written.
std::vector<std::string> Numbers(const std::string& record, std::size_t from) {
  static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([EeDd][-+]?\d+)?)");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(record.begin() + from, record.end(), number);
       it != std::sregex_iterator(); ++it) {
    found.push_back(it->str());
  }
  return found;
}

// The number the log writes at `place`, after `heading`; empty when there is none.
std::string LoggedAt(const std::string& log, const std::string& heading, const Place& place) {
  std::istringstream in(log.substr(std::min(log.size(), log.find(heading))));
  for (std::string record; std::getline(in, record);) {
    const std::size_t at = record.find(place.label);
    if (at == std::string::npos) continue;
    const std::vector<std::string> numbers =
        Numbers(record, at + std::string_view(place.label).size());
    if (static_cast<int>(numbers.size()) >= place.nth) return numbers[place.nth - 1];
  }
  return "";
}

// A row the run refuses: status 1 (checked by the caller), the refusal's words and the line it
// names in its log, and the end block of an error.
void ExpectRefused(const TempDir& dir, const std::string& folder, const Row& row, int changed) {
  SCOPED_TRACE(row.name + ": refused");
  const std::string log = ReadSessionLog(dir, folder);
  const int line = row.refusal->line != 0 ? row.refusal->line : changed;
  ExpectInOrder(log, {row.refusal->message, "line " + std::to_string(line) + " of COMMAND.DAT"});
  ExpectEndBlock(log, 1);
}

// A row the run takes: a normal end, and the value read back from the record that logs it.
void ExpectTaken(const TempDir& dir, const std::string& folder, const Row& row) {
  SCOPED_TRACE(row.name + ": taken");
  const std::string log = ReadSessionLog(dir, folder);
  ExpectEndBlock(log, 0);
  if (std::string_view(row.place.label).empty()) return;
  const std::string shown = LoggedAt(log, row.heading, row.place);
  EXPECT_TRUE(ReadsBackAs(shown, row.shown, 1e-6))
      << "\"" << shown << "\" after \"" << row.place.label << "\", not " << row.shown << "\n"
      << log;
}

class LoggedValues : public ::testing::TestWithParam<LineCase> {};

// The rows a run takes go in one run over as many working subdirectories (argument 1 takes up
// to 20), each with its own SESSION.DAT, and one refused row after them, where that run ends; a
// refusal ends a run, so every other refused row has a run of its own.
TEST_P(LoggedValues, ShowTheValueOnItsRecordOrEndTheRunNamingItsLine) {
  const LineCase& c = GetParam();
  TempDir dir;
  std::vector<std::pair<std::string, const Row*>> taken, refused;
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const std::string folder = "V" + std::to_string(i + 1);
    dir.Write(folder + "/COMMAND.DAT", c.rows[i].commands);
    (c.rows[i].refusal != nullptr ? refused : taken).emplace_back(folder, &c.rows[i]);
  }
  const auto run = [&](const std::vector<std::pair<std::string, const Row*>>& rows, int status) {
    std::string folders;
    for (const auto& row : rows) folders += (folders.empty() ? "" : ",") + row.first;
    const EngineRun engine = RunEngineBinary(dir.path(), {folders, "ZOOM", "256", "101", "NoRays"});
    EXPECT_EQ(engine.exitStatus, status) << folders << "\n" << engine.err;
    EXPECT_EQ(AsteriskFields(engine.out), std::vector<std::string>{});
  };
  for (std::size_t i = 1; i < refused.size(); ++i) {
    run({refused[i]}, 1);
    ExpectRefused(dir, refused[i].first, *refused[i].second, c.line);
  }
  std::vector<std::pair<std::string, const Row*>> batch = taken;
  if (!refused.empty()) batch.push_back(refused.front());
  run(batch, refused.empty() ? 0 : 1);
  for (const auto& [folder, row] : taken) ExpectTaken(dir, folder, *row);
  if (!refused.empty()) ExpectRefused(dir, refused.front().first, *refused.front().second, c.line);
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
  RunCommandFileCase({c.name,
                      commands,
                      1,
                      {"is no value a run can use",
                       "in line " + std::to_string(LineNumber(commands, c.prompt, c.occurrence)) +
                           " of COMMAND.DAT"}},
                     dir);
}

INSTANTIATE_TEST_SUITE_P(Values, PolarizationElementBeyondEveryElement,
                         ::testing::Values(BeyondEveryElement{"ACX", "ACX,ACY", 1, "1e30 0"},
                                           BeyondEveryElement{"ACY", "ACX,ACY", 1, "0 1e30"},
                                           BeyondEveryElement{"RA", "RA,THETA", 2, "1e30 0"},
                                           BeyondEveryElement{"THETA", "RA,THETA", 2, "1000 1e30"},
                                           BeyondEveryElement{"PHIA", "ALPHA,PHIA", 1, "1 1e30"},
                                           BeyondEveryElement{"PHIB", "BETA,PHIB", 1, "1 -1e30"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
