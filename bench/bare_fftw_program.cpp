// The yardstick of the engine's start-up: a C++ program that links only libstdc++ and FFTW (single
// precision, with threads, as the engine does), writes a line through iostream and exits.
// bench_whole_run starts it side by side with the engine.
#include <fftw3.h>

#include <iostream>

int main() {
  // Both FFTW libraries are referenced, so that the linker keeps them and the loader maps them;
  // nothing is planned or started, as nothing is when the engine starts.
  int (*volatile initThreads)() = fftwf_init_threads;
  std::cout << fftwf_version << (initThreads != nullptr ? " with threads" : "") << '\n';
  return 0;
}
