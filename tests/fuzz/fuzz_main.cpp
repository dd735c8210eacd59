// libFuzzer's side of one harness: the target is chosen when the executable is built.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_targets.h"

#ifndef LUMAVERT_FUZZ_TARGET
#error "LUMAVERT_FUZZ_TARGET names the target this executable runs"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const lumavert::fuzz::FuzzTarget* target =
      lumavert::fuzz::FindFuzzTarget(LUMAVERT_FUZZ_TARGET);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz target named %s\n", LUMAVERT_FUZZ_TARGET);
    std::abort();
  }
  if (const lumavert::fuzz::Finding finding = target->run(data, size)) {
    std::fprintf(stderr, "FINDING in %s: %s\n", LUMAVERT_FUZZ_TARGET, finding->c_str());
    std::abort();
  }
  return 0;
}
