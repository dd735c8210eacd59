/*
 * Runs outside programs through popen and turns the numbers they print into pixels, palettes and
 * strip bytes. PillowOutput finds an interpreter and runs a short program, whose text the two
 * Pillow readers parse; LibtiffStripBytes takes tiffinfo's hex dump instead. A missing tool or a
 * refused file yields nullopt after being reported, so callers must test the result before using
 * it.
 */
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
  // A status of 0 means a normal exit with code 0; the callers here test for nothing finer.
  const int status = pclose(pipe);
  return {out, status};
}

// Outside CI this prints a notice rather than calling GTEST_SKIP, so the running test goes on.
void Missing(const std::string& what) {
  if (InContinuousIntegration()) {
    ADD_FAILURE() << what << " is missing (scripts/install-deps installs it)";
  } else {
    std::cout << "[  SKIPPED ] " << what << " is missing: the picture was not read by it\n";
  }
}

// Splits at white space: in base 16 the text "ff 0a" becomes 255 and 10. std::stol throws on a
// word that does not start with a number.
std::vector<int> Numbers(const std::string& text, int base) {
  std::vector<int> values;
  std::istringstream in(text);
  std::string word;
  while (in >> word) values.push_back(static_cast<int>(std::stol(word, nullptr, base)));
  return values;
}

}  // namespace

namespace {

// What a Pillow program prints about the file, nothing after a skip or a recorded failure.
std::optional<std::string> PillowOutput(const std::filesystem::path& file,
                                        const std::string& program) {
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
  // The program travels inside single quotes, so it must not contain one itself. Joining stderr to
  // stdout puts Python's traceback into the failure message.
  const auto [out, status] =
      Capture(python + " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); " +
              program + "' '" + file.string() + "' 2>&1");
  if (status != 0) {
    ADD_FAILURE() << "Pillow refused " << file << ":\n" << out;
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::vector<int>> PillowGreyPixels(const std::filesystem::path& file) {
  const std::optional<std::string> out =
      PillowOutput(file, "assert im.mode == \"L\", im.mode; print(*im.getdata())");
  if (!out) return std::nullopt;
  return Numbers(*out, 10);
}

std::optional<PalettePicture> PillowPalettePicture(const std::filesystem::path& file) {
  // Three printed lines carry size, palette and pixels, in that order. For mode L the palette is
  // made up as 0 0 0, 1 1 1 and so on to 255 255 255, 768 numbers like a full one.
  const std::optional<std::string> out =
      PillowOutput(file,
                   // Pillow opens a picture whose palette is the identity grey scale as "L".
                   "assert im.mode in (\"P\", \"L\"), im.mode; print(im.width, im.height); "
                   "print(*(im.getpalette() if im.mode == \"P\" else "
                   "[i for i in range(256) for _ in range(3)])); print(*im.getdata())");
  if (!out) return std::nullopt;
  std::istringstream lines(*out);
  std::string size, palette, pixels;
  std::getline(lines, size);
  std::getline(lines, palette);
  std::getline(lines, pixels);
  PalettePicture picture;
  std::istringstream(size) >> picture.width >> picture.height;
  picture.palette = Numbers(palette, 10);
  picture.indices = Numbers(pixels, 10);
  // PalettePicture::Index reads indices[y * width + x], so the count must match the size for
  // lookups inside the picture to stay in range.
  if (picture.indices.size() != static_cast<std::size_t>(picture.width) * picture.height) {
    ADD_FAILURE() << "Pillow read " << picture.indices.size() << " pixels of " << file
                  << ", a picture of " << picture.width << " x " << picture.height;
    return std::nullopt;
  }
  return picture;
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
  // The bytes begin on the line after the strip's heading, which keeps the heading's words out of
  // Numbers.
  return Numbers(out.substr(out.find('\n', strip) + 1), 16);
}

}  // namespace lumavert::testing
