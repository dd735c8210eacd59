// LUMAVERT engine entry point.
#include <cstdio>

namespace {

constexpr float kVersion = 7.9f;

void WriteBanner(std::FILE* unit) {
  std::fprintf(unit, "\n");
  std::fprintf(unit, "%28s$$$$$$$$$$$$$$$$$$$$$$$\n", "");
  std::fprintf(unit, "%28s$$$  LUMAVERT  %3.1f  $$$\n", "", kVersion);
  std::fprintf(unit, "%28s$$$$$$$$$$$$$$$$$$$$$$$\n", "");
  std::fprintf(unit, "\n");
}

}  // namespace

int main() {
  WriteBanner(stdout);
  return 0;
}
