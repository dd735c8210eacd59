#include "engine/platform/processor_features.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace lumavert {
namespace {

struct Features {
  bool avx = false, avx2 = false, avx512f = false, avx512vl = false, avx512dq = false,
       avx512bw = false;
};

#if defined(__x86_64__)
// The register state the system saves on a switch (XCR0); only asked when OSXSAVE says the
// system sets it.
unsigned long long SavedRegisterState() {
  unsigned int low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<unsigned long long>(high) << 32) | low;
}

Features Probe() {
  Features f;
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  constexpr unsigned int kOsXsave = 1u << 27, kAvx = 1u << 28;
  if ((ecx & kOsXsave) == 0 || (ecx & kAvx) == 0) return f;
  const unsigned long long state = SavedRegisterState();
  // SSE and AVX registers; then the AVX-512 mask and upper registers as well.
  constexpr unsigned long long kYmmState = 0x6, kZmmState = 0xe6;
  if ((state & kYmmState) != kYmmState) return f;
  f.avx = true;
  if (__get_cpuid_max(0, nullptr) < 7) return f;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  f.avx2 = (ebx & (1u << 5)) != 0;
  if ((state & kZmmState) != kZmmState) return f;
  f.avx512f = (ebx & (1u << 16)) != 0;
  f.avx512dq = (ebx & (1u << 17)) != 0;
  f.avx512bw = (ebx & (1u << 30)) != 0;
  f.avx512vl = (ebx & (1u << 31)) != 0;
  return f;
}
#else
Features Probe() { return {}; }
#endif

}  // namespace

bool ProcessorSupports(ProcessorFeature feature) {
  static const Features f = Probe();
  switch (feature) {
    case ProcessorFeature::kAvx:
      return f.avx;
    case ProcessorFeature::kAvx2:
      return f.avx2;
    case ProcessorFeature::kAvx512F:
      return f.avx512f;
    case ProcessorFeature::kAvx512Vl:
      return f.avx512vl;
    case ProcessorFeature::kAvx512Dq:
      return f.avx512dq;
    case ProcessorFeature::kAvx512Bw:
      return f.avx512bw;
  }
  return false;
}

}  // namespace lumavert
