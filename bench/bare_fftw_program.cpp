// The yardstick of the engine's start-up: a C++ program that links only libstdc++ and FFTW (single
// precision, with threads, as the engine does), writes a line through iostream and exits.
// bench_whole_run starts it side by side with the engine.
#include <fftw3.h>

#include <iostream>

int main() {
  // Both libraries are used, so that the linker keeps them and the loader maps them.
  const bool threads = fftwf_init_threads() != 0;
  std::cout << fftwf_version << (threads ? " with threads" : "") << '\n';
  return 0;
}
