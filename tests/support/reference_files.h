// The complete command files the reference teaches: every fenced ```COMMAND.DAT block of
// docs/command-files.md, with the engine arguments its fence line gives, and the shipped
// example examples/DEMO. The reference's own run test runs them as they stand; the generated
// files' properties start from them.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumavert::testing {

// One fenced ```COMMAND.DAT block of the reference, with the engine arguments its fence line
// gives after the word (default: a folder RUN, ZOOM 256 101 UseRays), and the ```python blocks
// that follow it in the same section, which read its results from the folder above.
struct ReferenceFile {
  std::string name;  // the section heading it stands under, and its number there
  std::vector<std::string> args;
  std::string commands;
  std::vector<std::string> python;
  std::string section = {};  // the "### " heading above it ("GRAT — diffraction grating")
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string ReferenceCaseName(const std::string& heading, int number) {
  std::string name;
  for (char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return (name.empty() ? "Top" : name) + "_" + std::to_string(number);
}

// Every complete example of docs/command-files.md, in the order it gives them.
inline std::vector<ReferenceFile> ReferenceFiles() {
  std::vector<ReferenceFile> examples;
  std::istringstream in(
      ReadWholeFile(std::filesystem::path(LUMAVERT_SOURCE_DIR) / "docs" / "command-files.md"));
  std::string heading;
  std::string section;
  int inSection = 0;
  std::string fence;  // the info word of the open block, empty outside a block
  std::string body;
  for (std::string line; std::getline(in, line);) {
    if (fence.empty() && line.rfind("#", 0) == 0) {
      heading = line.substr(line.find_first_not_of("# "));
      if (line.rfind("### ", 0) == 0) section = heading;
      inSection = 0;
      continue;
    }
    if (line.rfind("```", 0) != 0) {
      if (!fence.empty()) body += line + "\n";
      continue;
    }
    if (fence.empty()) {
      std::istringstream words(line.substr(3));
      words >> fence;
      if (fence.empty()) fence = "text";
      if (fence == "COMMAND.DAT") {
        ReferenceFile example{ReferenceCaseName(heading, ++inSection), {}, {}, {}, section};
        for (std::string word; words >> word;) example.args.push_back(word);
        if (example.args.empty()) example.args = {"RUN", "ZOOM", "256", "101", "UseRays"};
        examples.push_back(example);
      }
      body.clear();
      continue;
    }
    if (fence == "COMMAND.DAT") examples.back().commands = body;
    if (fence == "python" && inSection > 0) examples.back().python.push_back(body);
    fence.clear();
  }
  return examples;
}

// The first example of the section whose "### " heading starts with `heading` ("GEOP", "A defocus
// scan"), its subsections' included.
inline std::string ReferenceExample(const std::string& heading) {
  for (const ReferenceFile& file : ReferenceFiles()) {
    if (file.section.rfind(heading, 0) == 0) return file.commands;
  }
  return "";
}

// examples/DEMO/COMMAND.DAT as `make demo` runs it (in its folder DEMO, without rays).
inline ReferenceFile DemoFile() {
  return {"DEMO",
          {"DEMO", "ZOOM", "256", "101", "NoRays"},
          ReadWholeFile(std::filesystem::path(LUMAVERT_SOURCE_DIR) / "examples" / "DEMO" /
                        "COMMAND.DAT"),
          {}};
}

}  // namespace lumavert::testing
