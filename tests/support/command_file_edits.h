// The shipped example's COMMAND.DAT, and one-line changes to a command file, for tests that run
// a file with one slip in it: a line's value rewritten, a line dropped or replaced.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/text.h"
#include "tests/support/command_lines.h"
#include "tests/support/reference_files.h"

namespace lumavert::testing {

// examples/DEMO/COMMAND.DAT as shipped.
inline std::string DemoCommands() {
  std::ifstream in(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the `occurrence`-th line whose prompt (columns 1-24, blanks trimmed) is `name` starts
// and ends (after its line end).
inline std::pair<std::size_t, std::size_t> NamedLine(const std::string& text,
                                                     const std::string& name, int occurrence = 1) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    const std::string line = text.substr(start, end - start);
    if (line.size() > 24 && TrimSpaces(std::string_view(line).substr(0, 24)) == name &&
        --occurrence == 0) {
      return {start, end};
    }
    start = end;
  }
  throw std::invalid_argument("no line named " + name);
}

// The text with that line written as `record` (its line end included).
inline std::string WithLine(std::string text, const std::string& name, const std::string& record,
                            int occurrence = 1) {
  const auto [start, end] = NamedLine(text, name, occurrence);
  return text.replace(start, end - start, record);
}

// The text with that line's value replaced, its label kept.
inline std::string WithValue(const std::string& text, const std::string& name,
                             const std::string& value, int occurrence = 1) {
  const auto [start, end] = NamedLine(text, name, occurrence);
  std::string line = text.substr(start, end - start);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const std::string label =
      line.size() > 75 ? std::string(TrimSpaces(std::string_view(line).substr(75))) : "";
  return WithLine(text, name, KeyLine(name, value, label), occurrence);
}

// The text without that line.
inline std::string WithoutLine(const std::string& text, const std::string& name,
                               int occurrence = 1) {
  return WithLine(text, name, "", occurrence);
}

// The demo's beam block (w = 100, 256 points over 2560) and its lens block, each from its "$"
// line up to the next block's.
struct DemoBlocksText {
  std::string beam, lens;
};
inline DemoBlocksText DemoBlocks() {
  const std::string demo = DemoCommands();
  const std::size_t beamAt = demo.find(BlockStart());
  const std::size_t lensAt = demo.find(BlockStart(), beamAt + 1);
  const std::size_t plotAt = demo.find(BlockStart(), lensAt + 1);
  return {demo.substr(beamAt, lensAt - beamAt), demo.substr(lensAt, plotAt - lensAt)};
}

// `demo` with `text` inserted before its closing QUIT block.
inline std::string DemoBeforeQuit(const std::string& text,
                                  const std::string& demo = DemoCommands()) {
  const std::size_t at = demo.rfind(Quit());
  return demo.substr(0, at) + text + demo.substr(at);
}

// The demo as a defocus scan: the lens block's "$" line carries the label 20, the distance line
// starts at 3980 with `distanceLabel`, and `controls` stand before QUIT (from line 41).
inline std::string DemoScan(const std::string& controls, const std::string& distanceLabel = "12") {
  const std::string lens = BlockStart() + KeyLine("Lens", "LENS");
  std::string demo = DemoCommands();
  demo = WithLine(demo, "Propagation distance",
                  KeyLine("Propagation distance", "3980", distanceLabel));
  demo.replace(demo.find(lens), lens.size(),
               HashColumnRecord("$", "20") + "\n" + KeyLine("Lens", "LENS"));
  return DemoBeforeQuit(controls, demo);
}

}  // namespace lumavert::testing
