/*
 * Resolves a path against the disk one component at a time, each match becoming the directory
 * searched for the next. Look-ups for reading need the whole walk to succeed, while the path for
 * writing also accepts one that stopped early.
 */
#include "engine/platform/file_lookup.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "common/text.h"

namespace lumavert {
namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// The entry of `directory` that matches `component`, exactly or ignoring case.
std::optional<fs::path> MatchComponent(const fs::path& directory, const fs::path& component) {
  const fs::path exact = directory / component;
  if (Exists(exact)) return exact;
  const std::string wanted = component.string();
  std::vector<std::string> candidates;
  std::error_code error;
  // A relative name starts with an empty directory, which cannot be listed, so "." stands in for
  // it. An unreadable directory sets the error and simply yields no match.
  fs::directory_iterator entries(directory.empty() ? fs::path(".") : directory, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (EqualIgnoringCase(name, wanted) && Exists(directory / name)) candidates.push_back(name);
  }
  if (candidates.empty()) return std::nullopt;
  // Directory order is unspecified, so the smallest name is taken to keep the choice repeatable.
  return directory / *std::min_element(candidates.begin(), candidates.end());
}

bool IsKeptAsGiven(const fs::path& component) {
  return component.empty() || component == "." || component == "..";
}

// Matches the components of `name` in turn. From the first component without
// a match on, the rest is appended as given and the walk is incomplete.
struct Walk {
  fs::path resolved;
  bool complete = true;
};

Walk WalkPath(const fs::path& name) {
  Walk walk{name.root_path()};
  const fs::path relative = name.relative_path();
  for (auto it = relative.begin(); it != relative.end(); ++it) {
    if (IsKeptAsGiven(*it)) {
      walk.resolved /= *it;
      continue;
    }
    auto match = MatchComponent(walk.resolved, *it);
    if (!match) {
      walk.complete = false;
      // Continues with the same iterator: if "/data" exists but "new" does not, "/data/new/F.DAT"
      // keeps "new/F.DAT" as spelled.
      for (; it != relative.end(); ++it) walk.resolved /= *it;
      return walk;
    }
    walk.resolved = *match;
  }
  return walk;
}

}  // namespace

std::optional<fs::path> FindExistingPath(const fs::path& name) {
  if (name.empty()) return std::nullopt;
  Walk walk = WalkPath(name);
  // The root, "." and ".." are added without a look at the disk, so the result is checked once
  // more.
  if (!walk.complete || !Exists(walk.resolved)) return std::nullopt;
  return walk.resolved;
}

bool ExistsIgnoringCase(const fs::path& name) { return FindExistingPath(name).has_value(); }

fs::path ResolvePathForWriting(const fs::path& name) { return WalkPath(name).resolved; }

}  // namespace lumavert
