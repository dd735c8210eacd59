// Generated command files for the properties of remarks and typed lines: a command file another
// program or the front end wrote, with remarks (each carrying a token of its own) inserted at
// drawn lines below the header - after the last block and after the QUIT line among them - and a
// header remark that ends in an option word. Where a remark stands is its anchor: the key lines
// above it and the value lines between the last of them and it.
#pragma once

#include <rapidcheck.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "tests/support/command_file_documents.h"

namespace lumavert::testing {

// Whether opening the file logged a block whose values its model could not read.
inline bool ReadWithErrors(const ShippedModelDocument& document) {
  for (const std::string& message : document.log.Messages()) {
    if (message.find("SetLumavertPars returns error") != std::string::npos) return true;
  }
  return false;
}

// The files the properties start from: the demo as the front end saves it and every foreign
// file that the shipped models read whole (no block left without an object, no value refused:
// a block read with errors is written with its model's defaults, a known open fault).
inline const std::vector<NamedCommandFile>& RemarkPropertyBases() {
  static const std::vector<NamedCommandFile> bases = [] {
    std::vector<NamedCommandFile> files;
    for (const NamedCommandFile& file : ForeignCommandFiles()) {
      ShippedModelDocument document;
      if (!document.Open(file.text) || !document.document->GetSkippedBlocks().empty() ||
          ReadWithErrors(document)) {
        continue;
      }
      if (file.name == "ExamplesDemo") files.push_back({"FrontEndDemo", document.Save()});
      files.push_back(file);
    }
    return files;
  }();
  return bases;
}

inline bool IsValueLine(const std::string& line) {
  return line.size() > 24 && line[24] == ':' && line[0] != '!' && line[0] != '$';
}

// The line index of the separator that ends the header, -1 when there is none.
inline int SeparatorLine(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("!!!!!", 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Whether `line` is an option's key line: a value line whose value is an option word.
inline bool IsOptionKeyLine(const std::string& line) {
  static const std::vector<std::string> kOptions = {
      "BEAM", "LENS", "PROP", "PLOT", "SAVE", "STOR", "READ", "INTF", "XTRC", "MASK", "CSYS",
      "RSCL", "FLTR", "DTCT", "PSIG", "MEAS", "WAVE", "MODE", "POLE", "BIPR", "MIRR", "XOBJ",
      "RAYS", "FMAN", "FDTD", "GRAT", "MLYR", "DISK", "GEOP", "QUIT", "HELP"};
  if (!IsValueLine(line)) return false;
  const size_t first = line.find_first_not_of(' ', 25);
  if (first == std::string::npos) return false;
  const std::string word = line.substr(first, line.find_first_of(" #", first) - first);
  return std::find(kOptions.begin(), kOptions.end(), word) != kOptions.end();
}

// The prompt of value line `line` as the anchors compare it: blanks and zeros aside, so that
// "Mark # 1" and "Mark #01" are one prompt.
inline std::string PromptOf(const std::string& line) {
  std::string prompt = line.substr(0, 24);
  std::erase_if(prompt, [](char c) { return c == ' ' || c == '0'; });
  return prompt;
}

// The prompts of the value lines in the command files other programs wrote: a line that holds
// one of them whole still names the value it held, whatever moved its ':'.
inline const std::vector<std::string>& KnownPrompts() {
  static const std::vector<std::string> prompts = [] {
    std::vector<std::string> found;
    for (const NamedCommandFile& file : ForeignCommandFiles()) {
      for (const std::string& line : LinesOf(file.text)) {
        if (IsValueLine(line)) found.push_back(PromptOf(line));
      }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }();
  return prompts;
}

// `line`, or the value line it is with its ':' one column off (a blank deleted in front of it,
// or typed there), laid out in its columns again. A key line is one still: the front end's key
// search finds the key from column 26 on, so that line still opens its block. Another value line
// is one where its prompt stands whole: the front end reads it as that value and lays it out
// again when it rewrites its block. A prompt a letter of which was deleted names no value, and
// such a line is left as it stands.
inline std::string LaidOutLine(const std::string& line) {
  if (line.empty() || line[0] == '!' || line[0] == '$' || IsValueLine(line)) return line;
  std::string moved = line;
  if (line.size() > 24 && line[23] == ':' && line[24] == ' ') {
    moved.insert(moved.begin(), ' ');
  } else if (line.size() > 25 && line[25] == ':' && line[0] == ' ') {
    moved.erase(moved.begin());
  } else {
    return line;
  }
  return IsOptionKeyLine(moved) ||
                 std::binary_search(KnownPrompts().begin(), KnownPrompts().end(), PromptOf(moved))
             ? moved
             : line;
}

// Where line `at` stands: the key lines above it, the prompt of the nearest value line above it
// (empty right below a key line), and the $-lines and remarks headings between that line and it.
struct Anchor {
  int keys = 0;
  std::string prompt;
  int dollars = 0;
  int headings = 0;
  bool operator==(const Anchor&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Anchor& a) {
  return os << "(" << a.keys << " keys, below \"" << a.prompt << "\", " << a.dollars << " $-lines, "
            << a.headings << " headings)";
}

inline Anchor AnchorOf(const std::vector<std::string>& lines, int at) {
  Anchor anchor;
  bool afterValue = false;  // the nearest line above that is no remark is a value line
  for (int i = 0; i < at && i < static_cast<int>(lines.size()); ++i) {
    const std::string line = LaidOutLine(lines[static_cast<size_t>(i)]);
    if (lumavert::OnlySpaces(line)) continue;
    if (line[0] == '!') {
      if (line.rfind("!Remarks", 0) == 0) ++anchor.headings;
      continue;
    }
    if (line[0] == '$') {
      // Headings the front end adds in front of a block's $-line are no move.
      ++anchor.dollars;
      anchor.headings = 0;
    }
    if (IsValueLine(line)) {
      if (!afterValue && IsOptionKeyLine(line)) {
        ++anchor.keys;
        anchor.prompt.clear();
      } else {
        anchor.prompt = PromptOf(line);
      }
      anchor.dollars = 0;
      anchor.headings = 0;
    }
    afterValue = IsValueLine(line);
  }
  // Above the first block the front end writes its own header: only the order counts there.
  if (anchor.keys == 0) anchor = Anchor{};
  return anchor;
}

// The anchor of each line that holds `token`, in text order.
inline std::vector<Anchor> AnchorsOf(const std::vector<std::string>& lines,
                                     const std::string& token) {
  std::vector<Anchor> anchors;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(token) != std::string::npos) {
      anchors.push_back(AnchorOf(lines, static_cast<int>(i)));
    }
  }
  return anchors;
}

struct RemarkDocument {
  std::string base;
  std::string text;
  std::vector<std::string> tokens;  // one per inserted remark
  std::string description;          // as the user would write it down
};

inline const std::vector<std::string>& OptionWords() {
  static const std::vector<std::string> words = {"BEAM", "LENS", "PLOT", "PROP", "GEOP",
                                                 "PFOC", "QUIT", "$",    "NSYS", "TRAY"};
  return words;
}

// A base file with 0 to 5 remarks inserted below the header (a drawn line index, the file's end
// among them) and, drawn, a header remark ending in an option word.
inline rc::Gen<RemarkDocument> GenRemarkDocument(
    const std::vector<NamedCommandFile>& bases = RemarkPropertyBases()) {
  return rc::gen::exec([&bases] {
    const NamedCommandFile& base =
        bases[static_cast<size_t>(*rc::gen::inRange<int>(0, static_cast<int>(bases.size())))];
    std::vector<std::string> lines = LinesOf(base.text);
    RemarkDocument document{base.name, {}, {}, "base " + base.name + "\n"};
    const int separator = SeparatorLine(lines);
    const int count = *rc::gen::inRange(0, 6);
    for (int n = 0; n < count; ++n) {
      const int first = separator + 1;
      const int size = static_cast<int>(lines.size());
      // Weighted towards the end: after the last value line, the QUIT line and the file's end.
      const int at = *rc::gen::oneOf(rc::gen::inRange(first, size + 1),
                                     rc::gen::inRange(std::max(first, size - 4), size + 1));
      const std::string token = "note" + std::to_string(n) + "x";
      lines.insert(lines.begin() + at, RemarkLine("   " + token + " stays where it stood"));
      document.tokens.push_back(token);
      document.description += "remark " + token + " inserted as line " + std::to_string(at + 1) +
                              " (after \"" + (at > 0 ? lines[static_cast<size_t>(at - 1)] : "") +
                              "\")\n";
    }
    if (separator > 0 && *rc::gen::arbitrary<bool>()) {
      const std::string word = *rc::gen::elementOf(OptionWords());
      // Among the header's remarks: below the blank line under the title box.
      int box = -1;
      for (int i = 0; i < separator; ++i) {
        if (lines[static_cast<size_t>(i)].find("@@") != std::string::npos) box = i;
      }
      const int at = box + 2;
      if (at < separator && lines[static_cast<size_t>(at - 1)].rfind("!", 0) == 0 &&
          lines[static_cast<size_t>(at - 1)].find("@@") == std::string::npos) {
        lines.insert(lines.begin() + at, RemarkLine("   headnote of " + word));
        document.tokens.push_back("headnote of " + word);
        document.description += "header remark ending in " + word + " inserted as line " +
                                std::to_string(at + 1) + "\n";
      }
    }
    document.text = TextOf(lines);
    return document;
  });
}

}  // namespace lumavert::testing
