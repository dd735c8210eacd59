// The script view's step that sets the multilayer example's number of layers: the example's
// count deleted, the new one typed at column 27 of the `Number of layers` line one character at a
// time, and the caret moved down off the line, where the block is read. The model then copies
// its layer groups once per layer, each with parameters of its own, and the view shows and the
// file saves three lines a layer; the step's time should grow about linearly with the count.
// The counters give the lines shown and saved after the step. Beside it, the caret moved through
// large files while a key word is broken (MoveCaret...), and without one for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/document/core/script_view_model.h"
#include "tests/support/command_file_documents.h"
#include "tests/support/script_view_adapter.h"

namespace {

std::string MultilayerExample() {
  for (const auto& file : lumavert::testing::ForeignCommandFiles()) {
    if (file.name == "Reference_MLYRmultilayerstack_1") return file.text;
  }
  return {};
}

// A command file opened in the script view's core, the view bound to the document.
struct OpenedScript {
  explicit OpenedScript(const std::string& text) : adapter(view) {
    opened = !text.empty() && document.Open(text);
    if (!opened) return;
    view.Bind(*document.document, &adapter);
    document.document->AddView(&adapter);
  }
  ~OpenedScript() { Close(); }
  void Close() {
    if (opened) document.document->RemoveView(&adapter);
    opened = false;
  }
  // The first line holding `part`, -1 when none does.
  int LineOf(const std::string& part) {
    const std::vector<std::string>& lines = view.Text().Lines();
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(part) != std::string::npos;
    });
    return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
  }
  lumavert::testing::ShippedModelDocument document;
  lumavert::fe::ScriptViewModel view;
  lumavert::testing::ScriptViewAdapter adapter;
  bool opened = false;
};

// `replace`: the example's count is deleted first; else the count is typed in front of it with a
// blank, as the script view's edit property types a value ("1e3 1", a line of two values that
// the view keeps as typed, after the model has read the first).
void TypeCount(benchmark::State& state, bool replace) {
  const std::string text = MultilayerExample();
  const std::string count = std::to_string(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    OpenedScript script(text);
    if (!script.opened) {
      state.SkipWithError("the multilayer example does not open");
      return;
    }
    lumavert::fe::ScriptViewModel& view = script.view;
    const int at = script.LineOf("Number of layers:");
    if (at < 0) {
      state.SkipWithError("no `Number of layers` line");
      return;
    }
    view.Text().ClearSelection();
    view.Editor().MoveCaret({at, 26}, false);
    if (replace) view.Editor().KeyDown(lumavert::fe::ScriptKey::kDelete);  // the example's 1
    state.ResumeTiming();
    for (const char c : replace ? count : count + " ") view.Editor().Char(c);
    view.Editor().KeyDown(lumavert::fe::ScriptKey::kDown);  // the block is read as the caret leaves
    state.PauseTiming();
    state.counters["shown"] = static_cast<double>(view.Text().GetSize());
    script.Close();
    const std::string saved = script.document.Save();
    state.counters["saved"] = static_cast<double>(std::count(saved.begin(), saved.end(), '\n'));
    state.ResumeTiming();
  }
}
void TypeLayerCount(benchmark::State& state) { TypeCount(state, true); }
void TypeLayerCountBeforeTheOldOne(benchmark::State& state) { TypeCount(state, false); }

// The shipped demo with its lens block repeated until the file holds `blocks` object blocks.
std::string DemoOfBlocks(int blocks) {
  std::vector<std::string> lines =
      lumavert::testing::LinesOf(lumavert::testing::ReadSourceFile("examples/DEMO/COMMAND.DAT"));
  const auto lens = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Lens: LENS") != std::string::npos;
  });
  const auto plot = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Plot distribution: PLOT") != std::string::npos;
  });
  if (lens == lines.end() || plot == lines.end() || lens >= plot) return {};
  // The lens block, from its key line down to the $-line in front of the plot's.
  const std::vector<std::string> block(lens, plot);
  const auto at = static_cast<size_t>(plot - lines.begin());
  std::vector<std::string> repeated;
  for (int i = 3; i < blocks; ++i) repeated.insert(repeated.end(), block.begin(), block.end());
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), repeated.begin(), repeated.end());
  return lumavert::testing::TextOf(lines);
}

// The caret moved down through a large file a line at a time while a key word is broken (a
// character deleted from it), so that its key line names no model: every move to another line
// runs the script sync on the line left. `layers` > 0: the multilayer example with that many
// layers typed (three lines a layer), its beam's key word broken; else the demo of `blocks`
// object blocks, its first lens's. The time is per move.
void MoveCaret(benchmark::State& state, const std::string& text, int layers,
               const std::string& keyWord, bool keepKey = false) {
  OpenedScript script(text);
  if (!script.opened) {
    state.SkipWithError("the file does not open");
    return;
  }
  lumavert::fe::ScriptViewModel& view = script.view;
  const auto lineOf = [&](const std::string& part) { return script.LineOf(part); };
  if (layers > 0) {
    const int count = lineOf("Number of layers:");
    if (count < 0) {
      state.SkipWithError("no `Number of layers` line");
      return;
    }
    view.Text().ClearSelection();
    view.Editor().MoveCaret({count, 26}, false);
    view.Editor().KeyDown(lumavert::fe::ScriptKey::kDelete);
    for (const char c : std::to_string(layers)) view.Editor().Char(c);
    view.Editor().KeyDown(lumavert::fe::ScriptKey::kDown);
  }
  const int keyLine = lineOf(": " + keyWord);
  if (keyLine < 0) {
    state.SkipWithError("no key line");
    return;
  }
  if (!keepKey) {
    view.Text().ClearSelection();
    view.Editor().MoveCaret({keyLine, 27}, false);
    view.Editor().KeyDown(lumavert::fe::ScriptKey::kDelete);  // its second letter
    view.Editor().KeyDown(lumavert::fe::ScriptKey::kDown);
    if (view.Text().GetLine(keyLine).find(": " + keyWord) != std::string::npos) {
      state.SkipWithError("the key word is not broken");
      return;
    }
  }
  for (auto _ : state) {
    const int size = view.Text().GetSize();
    const int line = view.Editor().GetCaret().line;
    if (line + 1 < size) {
      view.Editor().KeyDown(lumavert::fe::ScriptKey::kDown);
    } else {
      view.Editor().KeyDown(lumavert::fe::ScriptKey::kUp);
      view.Editor().MoveCaret({keyLine + 1, 0}, false);
    }
  }
  state.counters["lines"] = static_cast<double>(view.Text().GetSize());
  state.counters["objects"] =
      static_cast<double>(script.document.document->GetObjects().GetCount());
}
// The front end holds at most 30 objects: the demo of 30 blocks is its largest file of blocks.
void MoveCaretThroughBlocksWhileAKeyNamesNoModel(benchmark::State& state) {
  MoveCaret(state, DemoOfBlocks(static_cast<int>(state.range(0))), 0, "LENS");
}
void MoveCaretThroughLayersWhileAKeyNamesNoModel(benchmark::State& state) {
  MoveCaret(state, MultilayerExample(), static_cast<int>(state.range(0)), "BEAM");
}

// The same moves with every key line naming its model, for comparison.
void MoveCaretThroughLayers(benchmark::State& state) {
  MoveCaret(state, MultilayerExample(), static_cast<int>(state.range(0)), "BEAM", true);
}
BENCHMARK(MoveCaretThroughLayers)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(MoveCaretThroughBlocksWhileAKeyNamesNoModel)
    ->Arg(3)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(MoveCaretThroughLayersWhileAKeyNamesNoModel)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

BENCHMARK(TypeLayerCountBeforeTheOldOne)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TypeLayerCount)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
