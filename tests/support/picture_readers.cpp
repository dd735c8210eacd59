#include "tests/support/picture_readers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/numpy_check.h"

namespace lumavert::testing {
namespace {

// Standard output of a command and its exit status.
std::pair<std::string, int> Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  const int status = pclose(pipe);
  return {out, status};
}

void Missing(const std::string& what) {
  if (InContinuousIntegration()) {
    ADD_FAILURE() << what << " is missing (scripts/install-deps installs it)";
  } else {
    std::cout << "[  SKIPPED ] " << what << " is missing: the picture was not read by it\n";
  }
}

std::vector<int> Numbers(const std::string& text, int base) {
  std::vector<int> values;
  std::istringstream in(text);
  std::string word;
  while (in >> word) values.push_back(static_cast<int>(std::stol(word, nullptr, base)));
  return values;
}

}  // namespace

std::optional<std::vector<int>> PillowGreyPixels(const std::filesystem::path& file) {
  std::string python;
  for (const std::string candidate : {"/usr/bin/python3", "python3"}) {
    if (Capture(candidate + " -c 'import PIL' 2>/dev/null").second == 0) {
      python = candidate;
      break;
    }
  }
  if (python.empty()) {
    Missing("Pillow (python3-pil)");
    return std::nullopt;
  }
  const auto [out, status] =
      Capture(python +
              " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
              "assert im.mode == \"L\", im.mode; print(*im.getdata())' '" +
              file.string() + "' 2>&1");
  if (status != 0) {
    ADD_FAILURE() << "Pillow refused " << file << ":\n" << out;
    return std::nullopt;
  }
  return Numbers(out, 10);
}

std::optional<std::vector<int>> LibtiffStripBytes(const std::filesystem::path& file) {
  if (Capture("command -v tiffinfo >/dev/null 2>&1").second != 0) {
    Missing("tiffinfo (libtiff-tools)");
    return std::nullopt;
  }
  const auto [out, status] = Capture("tiffinfo -d '" + file.string() + "' 2>/dev/null");
  const std::size_t strip = out.find("Strip 0:");
  if (status != 0 || strip == std::string::npos) {
    ADD_FAILURE() << "libtiff refused " << file << ":\n" << out;
    return std::nullopt;
  }
  return Numbers(out.substr(out.find('\n', strip) + 1), 16);
}

}  // namespace lumavert::testing
