// Every message number the engine's code shows has an entry in the catalogue.
//
// The engine's sources are read as tokens. A function takes a message number at an argument
// position when that parameter reaches ShowMessage, directly or through another such function;
// a function whose result is shown returns a message number in its return statements. The
// literal numbers at those positions, and the integer constants named there, are what the code
// shows. A number the catalogue lacks would do nothing when shown, silently.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/message_catalogue.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

enum class Kind { kIdent, kNumber, kPunct };

struct Token {
  Kind kind;
  std::string text;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Tokens of a C++ source without comments, preprocessor lines, strings and characters.
std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  bool lineStart = true;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#' && lineStart) {  // up to the end of the line, continuations included
      while (i < s.size() && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
      continue;
    }
    lineStart = false;
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) i = s.size();
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      i = i == std::string::npos ? s.size() : i + 2;
      continue;
    }
    if (IsIdentStart(c)) {
      std::size_t j = i;
      while (j < s.size() && IsIdentChar(s[j])) ++j;
      const std::string word = s.substr(i, j - i);
      if (j < s.size() && s[j] == '"' && word.back() == 'R') {  // a raw string
        const std::size_t open = s.find('(', j);
        const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
        i = s.find(close, open);
        i = i == std::string::npos ? s.size() : i + close.size();
        continue;
      }
      if (j < s.size() && (s[j] == '"' || s[j] == '\'') &&
          (word == "u8" || word == "u" || word == "U" || word == "L")) {
        i = j;  // the prefix of a string or character
        continue;
      }
      tokens.push_back({Kind::kIdent, word});
      i = j;
      continue;
    }
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != c) j += s[j] == '\\' ? 2 : 1;
      i = j + 1;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      std::size_t j = i;
      while (j < s.size()) {
        const char d = s[j];
        if (IsIdentChar(d) || d == '.' || d == '\'') {
          ++j;
        } else if ((d == '+' || d == '-') && std::strchr("eEpP", s[j - 1]) != nullptr &&
                   s.compare(i, 2, "0x") != 0) {
          ++j;
        } else {
          break;
        }
      }
      tokens.push_back({Kind::kNumber, s.substr(i, j - i)});
      i = j;
      continue;
    }
    if (s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0) {
      tokens.push_back({Kind::kPunct, s.substr(i, 2)});
      i += 2;
      continue;
    }
    tokens.push_back({Kind::kPunct, std::string(1, c)});
    ++i;
  }
  return tokens;
}

// A plain decimal integer literal: its value, else -1.
int IntegerValue(const Token& token) {
  if (token.kind != Kind::kNumber) return -1;
  std::string digits = token.text;
  while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U' || digits.back() == 'l' ||
                             digits.back() == 'L')) {
    digits.pop_back();
  }
  if (digits.empty() || digits.size() > 6 || (digits.size() > 1 && digits[0] == '0')) return -1;
  for (char d : digits) {
    if (!std::isdigit(static_cast<unsigned char>(d))) return -1;
  }
  return std::stoi(digits);
}

using Range = std::pair<std::size_t, std::size_t>;  // [first, last) token indices

// The index of the bracket that closes the one at `open`, or the end.
std::size_t Closing(const std::vector<Token>& t, std::size_t open) {
  const std::string& o = t[open].text;
  const std::string c = o == "(" ? ")" : o == "[" ? "]" : "}";
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (t[i].kind != Kind::kPunct) continue;
    if (t[i].text == o) ++depth;
    if (t[i].text == c && --depth == 0) return i;
  }
  return t.size();
}

// The arguments between the parentheses at `open` and `close`, split at top-level commas.
std::vector<Range> Arguments(const std::vector<Token>& t, std::size_t open, std::size_t close) {
  std::vector<Range> args;
  if (close == open + 1) return args;
  int depth = 0;
  std::size_t start = open + 1;
  for (std::size_t i = open + 1; i < close; ++i) {
    const std::string& x = t[i].text;
    if (t[i].kind != Kind::kPunct) continue;
    if (x == "(" || x == "[" || x == "{") ++depth;
    if (x == ")" || x == "]" || x == "}") --depth;
    if (x == "," && depth == 0) {
      args.push_back({start, i});
      start = i + 1;
    }
  }
  args.push_back({start, close});
  return args;
}

// The name of a parameter that can hold a message number (a plain int), else "".
std::string NumberParameter(const std::vector<Token>& t, Range r) {
  std::vector<std::string> words;
  for (std::size_t i = r.first; i < r.second && t[i].text != "="; ++i) {
    if (t[i].kind == Kind::kIdent) {
      words.push_back(t[i].text);
    } else if (t[i].text != "&") {
      return "";
    }
  }
  if (words.size() < 2 || words.back() == "int") return "";
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] != "int" && words[i] != "const") return "";
  }
  return words.back();
}

struct Function {
  std::string name;
  std::vector<std::string> parameters;
  Range body;
};

struct Call {
  std::string name;
  std::vector<Range> arguments;
};

struct Source {
  std::string path;
  std::vector<Token> tokens;
  std::vector<Function> functions;  // definitions, named lambdas included
  std::vector<Call> calls;
  std::map<std::string, int> constants;  // `int NAME = 123;`
};

const std::set<std::string> kNotFunctions = {"if",      "for",           "while",    "switch",
                                             "catch",   "return",        "sizeof",   "decltype",
                                             "alignof", "static_assert", "requires", "noexcept"};

Source Parse(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Source source{path.string(), Tokenize(text.str()), {}, {}, {}};
  const std::vector<Token>& t = source.tokens;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].kind == Kind::kIdent && t[i + 1].text == "=" && i + 3 < t.size() &&
        IntegerValue(t[i + 2]) >= 0 && t[i + 3].text == ";" && i > 0 && t[i - 1].text == "int") {
      source.constants[t[i].text] = IntegerValue(t[i + 2]);
    }
    if (t[i + 1].text != "(") continue;
    std::string name;
    if (t[i].kind == Kind::kIdent && kNotFunctions.count(t[i].text) == 0) {
      name = t[i].text;
    } else if (t[i].text == "]") {  // `name = [captures](parameters) { ... }`
      std::size_t open = i;
      for (int depth = 0; open > 0; --open) {
        if (t[open].text == "]") ++depth;
        if (t[open].text == "[" && --depth == 0) break;
      }
      if (open >= 2 && t[open - 1].text == "=" && t[open - 2].kind == Kind::kIdent) {
        name = t[open - 2].text;
      }
    }
    if (name.empty()) continue;
    const std::size_t close = Closing(t, i + 1);
    if (close >= t.size()) continue;
    const std::vector<Range> args = Arguments(t, i + 1, close);
    // A definition: the parameter list, then qualifiers or a trailing return type, then a body.
    std::size_t k = close + 1;
    while (k < t.size() && t[k].text != "{" && t[k].text != ";" && t[k].text != "," &&
           t[k].text != ")" && t[k].text != "=" && t[k].text != "?" && t[k].text != ":" &&
           (t[k].kind == Kind::kIdent || t[k].text == "->" || t[k].text == "::" ||
            t[k].text == "&" || t[k].text == "<" || t[k].text == ">" || t[k].text == "*")) {
      ++k;
    }
    if (t[i].kind == Kind::kIdent) source.calls.push_back({name, args});
    if (k < t.size() && t[k].text == "{" &&
        (k == close + 1 || t[k - 1].kind == Kind::kIdent || t[k - 1].text == ">" ||
         t[k - 1].text == "&" || t[k - 1].text == "*")) {
      Function f{name, {}, {k, Closing(t, k)}};
      for (const Range& r : args) f.parameters.push_back(NumberParameter(t, r));
      source.functions.push_back(f);
    }
  }
  return source;
}

// The tokens of an argument that give its value: outside the arguments of calls and subscripts,
// and not an object whose member is taken.
std::vector<std::size_t> ValueTokens(const std::vector<Token>& t, Range r) {
  std::vector<std::size_t> tokens;
  int skipped = 0;  // depth inside calls and subscripts
  std::vector<bool> opened;
  for (std::size_t i = r.first; i < r.second; ++i) {
    const std::string& x = t[i].text;
    if (t[i].kind == Kind::kPunct && (x == "(" || x == "[" || x == "{")) {
      const bool call = x == "[" || (x == "(" && i > r.first &&
                                     (t[i - 1].kind == Kind::kIdent || t[i - 1].text == ">"));
      opened.push_back(call);
      skipped += call ? 1 : 0;
      continue;
    }
    if (t[i].kind == Kind::kPunct && (x == ")" || x == "]" || x == "}")) {
      if (!opened.empty()) {
        skipped -= opened.back() ? 1 : 0;
        opened.pop_back();
      }
      continue;
    }
    if (skipped > 0) continue;
    if (i + 1 < r.second && (t[i + 1].text == "." || t[i + 1].text == "->" ||
                             t[i + 1].text == "(" || t[i + 1].text == "[")) {
      continue;
    }
    if (i > r.first && (t[i - 1].text == "." || t[i - 1].text == "->" || t[i - 1].text == "::")) {
      continue;
    }
    tokens.push_back(i);
  }
  return tokens;
}

bool Mentions(const std::vector<Token>& t, Range r, const std::string& name) {
  for (std::size_t i : ValueTokens(t, r)) {
    if (t[i].kind == Kind::kIdent && t[i].text == name) return true;
  }
  return false;
}

// The function an argument calls when the argument is that call and nothing else.
std::string CalledBy(const std::vector<Token>& t, Range r) {
  std::size_t i = r.first;
  while (i + 2 < r.second && t[i].kind == Kind::kIdent && t[i + 1].text == "::") i += 2;
  if (i + 1 < r.second && t[i].kind == Kind::kIdent && t[i + 1].text == "(" &&
      Closing(t, i + 1) + 1 == r.second) {
    return t[i].text;
  }
  return "";
}

// The functions whose results a local variable of `body` takes: `name = F(...)`,
// `auto [.., name, ..] = F(...)`, or `for (int name : list)` with `list = F(...)`.
std::set<std::string> SourcesOf(const std::vector<Token>& t, Range body, const std::string& name,
                                int depth = 0) {
  std::set<std::string> sources;
  auto calledAfter = [&](std::size_t i) {  // `= F(` at i
    if (i + 1 >= body.second || t[i].text != "=") return;
    std::size_t j = i + 1;
    while (j + 2 < body.second && t[j].kind == Kind::kIdent && t[j + 1].text == "::") j += 2;
    if (j + 1 < body.second && t[j].kind == Kind::kIdent && t[j + 1].text == "(") {
      sources.insert(t[j].text);
    }
  };
  for (std::size_t i = body.first; i + 2 < body.second; ++i) {
    if (t[i].kind != Kind::kIdent || t[i].text != name) continue;
    std::size_t j = i + 1;
    while (j + 1 < body.second && (t[j].text == "," || t[j].kind == Kind::kIdent)) ++j;
    if (j > i + 1 && t[j].text == "]") {
      calledAfter(j + 1);
    } else if (t[i + 1].text == "=") {
      calledAfter(i + 1);
    } else if (t[i + 1].text == ":" && t[i + 2].kind == Kind::kIdent && depth == 0) {
      sources.merge(SourcesOf(t, body, t[i + 2].text, depth + 1));
    }
  }
  return sources;
}

// Where a message number is given: function name -> argument positions.
using Takers = std::map<std::string, std::set<std::size_t>>;

struct Scan {
  Takers takers;
  std::set<std::string> valued;  // functions whose result is shown as a message number
  std::map<int, std::vector<std::string>> shown;  // number -> where it is given
};

Scan ScanEngine(const std::filesystem::path& root) {
  std::vector<Source> sources;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
      sources.push_back(Parse(entry.path()));
    }
  }
  Scan scan;
  // ShowMessage itself, and the kernels' callback that hands a step's note to it.
  scan.takers["ShowMessage"] = {1};
  scan.takers["notice"] = {0};
  for (bool grown = true; grown;) {
    grown = false;
    auto add = [&](const std::string& name, std::size_t position) {
      grown |= scan.takers[name].insert(position).second;
    };
    for (const Source& source : sources) {
      const std::vector<Token>& t = source.tokens;
      for (const Function& f : source.functions) {
        for (std::size_t i = f.body.first; i + 1 < f.body.second; ++i) {
          if (t[i].kind != Kind::kIdent || t[i + 1].text != "(") continue;
          const auto taker = scan.takers.find(t[i].text);
          if (taker == scan.takers.end()) continue;
          const std::vector<Range> args = Arguments(t, i + 1, Closing(t, i + 1));
          for (std::size_t position : taker->second) {
            if (position >= args.size()) continue;
            const Range arg = args[position];
            for (std::size_t p = 0; p < f.parameters.size(); ++p) {
              if (!f.parameters[p].empty() && Mentions(t, arg, f.parameters[p])) add(f.name, p);
            }
            const std::string called = CalledBy(t, arg);
            if (!called.empty()) grown |= scan.valued.insert(called).second;
            for (std::size_t j : ValueTokens(t, arg)) {
              if (t[j].kind != Kind::kIdent) continue;
              for (const std::string& source : SourcesOf(t, f.body, t[j].text)) {
                grown |= scan.valued.insert(source).second;
              }
            }
          }
        }
        if (scan.valued.count(f.name) == 0) continue;
        for (std::size_t i = f.body.first; i < f.body.second; ++i) {
          if (t[i].text != "return") continue;
          std::size_t end = i;
          while (end < f.body.second && t[end].text != ";") ++end;
          for (std::size_t p = 0; p < f.parameters.size(); ++p) {
            if (!f.parameters[p].empty() && Mentions(t, {i + 1, end}, f.parameters[p])) {
              add(f.name, p);
            }
          }
        }
      }
    }
  }
  // The numbers: literals and named integer constants at the takers' positions, and in the
  // return statements of the functions whose result is shown.
  for (const Source& source : sources) {
    const std::vector<Token>& t = source.tokens;
    const std::string where = std::filesystem::relative(source.path, root).string();
    auto collect = [&](Range r, const std::string& via) {
      for (std::size_t j : ValueTokens(t, r)) {
        int value = IntegerValue(t[j]);
        if (value < 0 && t[j].kind == Kind::kIdent && source.constants.count(t[j].text) != 0) {
          value = source.constants.at(t[j].text);
        }
        if (value > 0) scan.shown[value].push_back(where + " (" + via + ")");
      }
    };
    for (const Call& call : source.calls) {
      const auto taker = scan.takers.find(call.name);
      if (taker == scan.takers.end()) continue;
      for (std::size_t position : taker->second) {
        if (position >= call.arguments.size()) continue;
        collect(call.arguments[position], call.name);
      }
    }
    for (const Function& f : source.functions) {
      if (scan.valued.count(f.name) == 0) continue;
      for (std::size_t i = f.body.first; i < f.body.second; ++i) {
        if (t[i].text != "return") continue;
        std::size_t end = i;
        while (end < f.body.second && t[end].text != ";") ++end;
        collect({i + 1, end}, "return of " + f.name);
      }
      for (std::size_t i = f.body.first; i + 1 < f.body.second; ++i) {
        if (t[i].text == "push_back" && t[i + 1].text == "(") {
          collect({i + 2, Closing(t, i + 1)}, "list of " + f.name);
        }
      }
    }
  }
  return scan;
}

const Scan& EngineScan() {
  static const Scan scan = ScanEngine(std::filesystem::path(LUMAVERT_SOURCE_DIR) / "engine");
  return scan;
}

TEST(MessageNumbersTest, EveryNumberTheEngineShowsHasAnEntry) {
  const Scan& scan = EngineScan();
  for (const auto& [number, places] : scan.shown) {
    EXPECT_NE(FindMessage(number), nullptr) << number << " is shown from " << places.front();
  }
}

// The scan must see the ways the engine shows messages, or the check above proves nothing:
// literal calls, numbers chosen by a condition, a number handed on through a function of its
// own, a named constant, and a function that returns the number to show.
TEST(MessageNumbersTest, ScanFollowsNumbersThroughTheEnginesHelpers) {
  const Scan& scan = EngineScan();
  EXPECT_GT(scan.shown.size(), 200u);
  EXPECT_GT(scan.takers.size(), 10u);
  for (const char* helper : {"ShowTitle", "ShowHeading", "RefuseStoredBeam", "Notify"}) {
    EXPECT_NE(scan.takers.count(helper), 0u) << helper;
  }
  EXPECT_NE(scan.valued.count("RayRefusalMessage"), 0u);
}

// Every entry carries actions: one without any would be shown as nothing.
TEST(MessageNumbersTest, EveryEntryCarriesActions) {
  for (std::span<const MessageEntry> table : MessageTables()) {
    for (const MessageEntry& entry : table) EXPECT_FALSE(entry.steps.empty()) << entry.id;
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
