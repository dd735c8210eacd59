/*
 * Turns the start values of a ray list into text lines and back. Storing formats the whole list
 * before the file is written. Loading reads all lines before it clears the list, then judges each
 * line by itself, so a bad line costs only its own ray and LoadRays still returns true, even with
 * no ray loaded.
 */
#include "frontend/scene/core/ray_file.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"
#include "frontend/base/core/text_split.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/ray.h"

namespace lumavert::fe {
namespace {

constexpr int kRayValues = 5;

// Looks at the first character only. A first token such as "+1" fails, and LoadRays then passes
// over the line without a warning.
bool StartsLikeANumber(const std::string& token) {
  const char c = token.empty() ? '\0' : token[0];
  return (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The number that starts the token (0 when none does), as the standard conversion reads it; false
// for a value no ray can have: not a number, infinite, or beyond the range of doubles.
bool ReadRayValue(std::string_view token, double& value) {
  value = ParseLeadingDouble(token);
  // from_chars accepts no leading plus sign, so it is taken off for the range check below.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  double parsed = 0.0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), parsed);
  // Only a range error refuses the token here, as with "1e999". A token that from_chars cannot
  // parse at all passes with the value found above.
  return std::isfinite(value) && result.ec != std::errc::result_out_of_range;
}

}  // namespace

std::string FormatRayLine(double x, double y, double z, double theta, double phi) {
  // %G keeps six significant digits, so 1234567 is written as 1.23457E+06 and a reloaded ray can
  // differ slightly from the stored one.
  return FormatC("%G %G %G %G %G ", x, y, z, theta, phi);
}

bool StoreRays(const std::string& path, const CRayList& rays) {
  std::vector<std::string> lines;
  for (int i = 0; i < rays.GetCount(); ++i) {
    const CRay& ray = *rays.GetAt(i);
    lines.push_back(FormatRayLine(ray.x, ray.y, ray.z, ray.theta, ray.phi));
  }
  FileWriteFailure failure;
  if (WriteTextLinesAtomically(path, lines, &failure)) return true;
  const std::string reason = WriteFailureReason(path, failure);
  ShowMessageBox("Can't open file " + path + (reason.empty() ? "" : "\n" + reason));
  return false;
}

bool LoadRays(const std::string& path, CRayList& rays) {
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) {
    ShowMessageBox("Can't open file " + path);
    return false;
  }
  // Destroys the old rays with their trees, so pointers into them are invalid from here on.
  rays.RemoveAll();
  for (size_t n = 0; n < lines.size(); ++n) {
    std::vector<std::string> tokens;
    if (SplitTokens(lines[n], tokens) != kRayValues || !StartsLikeANumber(tokens[0])) continue;
    double values[kRayValues];
    bool usable = true;
    for (int k = 0; k < kRayValues; ++k) {
      // The call stands left of && so that it runs for all five tokens, even after one was
      // refused.
      usable = ReadRayValue(tokens[static_cast<size_t>(k)], values[k]) && usable;
    }
    if (!usable) {
      LogGeometryMessage(kLogWarning, FormatC("Ray file %s, line %zu: a value is no finite "
                                              "number; the line is skipped: ",
                                              path.c_str(), n + 1) +
                                          lines[n]);
      continue;
    }
    rays.Append(std::make_unique<CRay>(values[0], values[1], values[2], values[3], values[4]));
  }
  return true;
}

}  // namespace lumavert::fe
