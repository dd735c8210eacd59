// Entry points of the fuzzing harnesses: each takes one input as raw bytes and feeds it to one of
// the engine's readers, or to a whole engine run as its command file.
//
// The same entry points serve libFuzzer (tests/fuzz/fuzz_main.cpp, one executable per target)
// and the GoogleTest replay of the seed corpora and regression inputs, so a finding made under
// clang is checked by every ordinary test run.
//
// An entry point returns a finding as text (an engine run that ended with the internal-error
// status) and nothing otherwise; sanitizer reports and exceptions escaping a reader are findings
// by themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumavert::fuzz {

using Finding = std::optional<std::string>;
using EntryPoint = Finding (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
  std::string_view name;  // the executable is fuzz_<name>, its corpus tests/fuzz/corpus/<name>
  EntryPoint run;
};

// Every target, in a fixed order.
std::span<const FuzzTarget> FuzzTargets();

// The target of that name; nullptr when there is none.
const FuzzTarget* FindFuzzTarget(std::string_view name);

// How many $JUMP control lines a fuzzed engine run may take (JUMPS of the SETTINGS.LOG the
// harness writes) before the engine ends it with an abort, status 1: a scan that jumps for ever is
// a fault of its file, not of the engine. Every turn of such a loop may carry out whole options (a
// ray conversion, a propagation), so the budget stays far below the engine's default and the
// longest loop ends well inside the fuzzer's timeout even on a loaded machine.
inline constexpr int kFuzzJumpBudget = 20;

}  // namespace lumavert::fuzz
