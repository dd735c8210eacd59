// The script view's step that sets the multilayer example's number of layers: the example's
// count deleted, the new one typed at column 27 of the `Number of layers` line one character at a
// time, and the caret moved down off the line, where the block is read. The model then copies
// its layer groups once per layer, each with parameters of its own, and the view shows and the
// file saves three lines a layer; the step's time should grow about linearly with the count.
// The counters give the lines shown and saved after the step.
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

// `replace`: the example's count is deleted first; else the count is typed in front of it with a
// blank, as the script view's edit property types a value ("1e3 1", a line of two values that
// the view keeps as typed, after the model has read the first).
void TypeCount(benchmark::State& state, bool replace) {
  const std::string text = MultilayerExample();
  const std::string count = std::to_string(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    lumavert::testing::ShippedModelDocument document;
    if (text.empty() || !document.Open(text)) {
      state.SkipWithError("the multilayer example does not open");
      return;
    }
    lumavert::fe::ScriptViewModel view;
    lumavert::testing::ScriptViewAdapter adapter(view);
    view.Bind(*document.document, &adapter);
    document.document->AddView(&adapter);
    const std::vector<std::string>& lines = view.Text().Lines();
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("Number of layers:") != std::string::npos;
    });
    if (line == lines.end()) {
      state.SkipWithError("no `Number of layers` line");
      return;
    }
    const int at = static_cast<int>(line - lines.begin());
    view.Text().ClearSelection();
    view.Editor().MoveCaret({at, 26}, false);
    if (replace) view.Editor().KeyDown(lumavert::fe::ScriptKey::kDelete);  // the example's 1
    state.ResumeTiming();
    for (const char c : replace ? count : count + " ") view.Editor().Char(c);
    view.Editor().KeyDown(lumavert::fe::ScriptKey::kDown);  // the block is read as the caret leaves
    state.PauseTiming();
    state.counters["shown"] = static_cast<double>(view.Text().GetSize());
    document.document->RemoveView(&adapter);
    const std::string saved = document.Save();
    state.counters["saved"] = static_cast<double>(std::count(saved.begin(), saved.end(), '\n'));
    state.ResumeTiming();
  }
}
void TypeLayerCount(benchmark::State& state) { TypeCount(state, true); }
void TypeLayerCountBeforeTheOldOne(benchmark::State& state) { TypeCount(state, false); }

BENCHMARK(TypeLayerCountBeforeTheOldOne)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TypeLayerCount)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
