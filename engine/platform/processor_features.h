// Which vector instructions this processor and its operating system run, asked once, when first
// needed. GCC's __builtin_cpu_supports would do the same, but some of its questions link a copy of
// the compiler's processor probe into the program, which then runs at every start, before main,
// in every run; in a virtual machine each of its CPUID instructions is a trip to the host.
#pragma once

namespace lumavert {

enum class ProcessorFeature { kAvx, kAvx2, kAvx512F, kAvx512Vl, kAvx512Dq, kAvx512Bw };

// True when the processor has the instructions and the system saves their registers; false on
// other processors than x86-64.
bool ProcessorSupports(ProcessorFeature feature);

}  // namespace lumavert
