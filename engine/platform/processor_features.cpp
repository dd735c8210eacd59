#include "engine/platform/processor_features.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace lumavert {
namespace {

// Whether each ProcessorFeature is there, in the order of the enumeration.
using Features = std::array<bool, 6>;

bool& Has(Features& f, ProcessorFeature feature) { return f[static_cast<std::size_t>(feature)]; }

#if defined(__x86_64__)
// The register state the system saves on a switch (XCR0); only asked when OSXSAVE says the
// system sets it.
unsigned long long SavedRegisterState() {
  unsigned int low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<unsigned long long>(high) << 32) | low;
}

Features Probe() {
  Features f{};
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  constexpr unsigned int kOsXsave = 1u << 27, kAvx = 1u << 28;
  if ((ecx & kOsXsave) == 0 || (ecx & kAvx) == 0) return f;
  const unsigned long long state = SavedRegisterState();
  // SSE and AVX registers; then the AVX-512 mask and upper registers as well.
  constexpr unsigned long long kYmmState = 0x6, kZmmState = 0xe6;
  if ((state & kYmmState) != kYmmState) return f;
  Has(f, ProcessorFeature::kAvx) = true;
  if (__get_cpuid_max(0, nullptr) < 7) return f;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  Has(f, ProcessorFeature::kAvx2) = (ebx & (1u << 5)) != 0;
  if ((state & kZmmState) != kZmmState) return f;
  Has(f, ProcessorFeature::kAvx512F) = (ebx & (1u << 16)) != 0;
  Has(f, ProcessorFeature::kAvx512Dq) = (ebx & (1u << 17)) != 0;
  Has(f, ProcessorFeature::kAvx512Bw) = (ebx & (1u << 30)) != 0;
  Has(f, ProcessorFeature::kAvx512Vl) = (ebx & (1u << 31)) != 0;
  return f;
}
#else
Features Probe() { return {}; }
#endif

}  // namespace

bool ProcessorSupports(ProcessorFeature feature) {
  static const Features f = Probe();
  return f[static_cast<std::size_t>(feature)];
}

}  // namespace lumavert
