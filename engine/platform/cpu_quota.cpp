/*
 * Turns the kernel's CPU quota files into a whole number of processors. The text of
 * /proc/self/cgroup gives the group's path, the walk from that group up to the mount reads the
 * quota files of each level, and the smallest result wins, because a parent's limit binds its
 * children too. Version 2 is tried first and version 1 after it. Failures to open or parse a file
 * become an empty optional, which the walk treats as a level without a quota.
 */
#include "engine/platform/cpu_quota.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"

namespace lumavert {
namespace {

// The whole trimmed text must be a number: "100000\n" passes, while "max" and "12x" give nothing.
std::optional<long long> WholeNumber(std::string_view text) {
  text = TrimWhiteSpace(text);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Zero and negative values mean no quota, which covers v1's -1. The division rounds up: 150000
// over 100000 gives 249999 / 100000 = 2. The cap of 2^20 keeps the result within int.
std::optional<int> Processors(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  return static_cast<int>(std::max(1LL, std::min((quota + period - 1) / period, 1LL << 20)));
}

std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cgroup path of a /proc/self/cgroup line of the hierarchy that `wanted` accepts: "0::/a/b"
// for v2 (an empty controller list), "4:cpu,cpuacct:/a/b" for v1's cpu controller.
template <typename Wanted>
std::optional<std::string> CgroupPath(std::string_view procSelfCgroup, Wanted wanted) {
  std::istringstream lines{std::string(procSelfCgroup)};
  for (std::string line; std::getline(lines, line);) {
    // Without a colon, first + 1 wraps round to 0 and the second search fails as well, so the
    // check after both is enough.
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    if (wanted(std::string_view(line).substr(first + 1, second - first - 1))) {
      // Everything after the second colon is the path, so colons inside the path are kept.
      return line.substr(second + 1);
    }
  }
  return std::nullopt;
}

// Compares whole names between commas, so "cpuacct,cpu" matches but "cpuset" does not.
bool HasCpuController(std::string_view controllers) {
  while (!controllers.empty()) {
    const std::size_t comma = controllers.find(',');
    if (controllers.substr(0, comma) == "cpu") return true;
    if (comma == std::string_view::npos) break;
    controllers.remove_prefix(comma + 1);
  }
  return false;
}

// Walks from `leaf` (below `mount`) up to `mount`, keeping the smallest quota `read` finds.
template <typename Read>
std::optional<int> SmallestOnTheWayUp(const std::filesystem::path& mount, std::string_view leaf,
                                      Read read) {
  std::optional<int> smallest;
  // The leading slash has to go: joining a mount with the absolute path "/a/b" would drop the
  // mount and give "/a/b".
  std::filesystem::path relative = std::filesystem::path(std::string(leaf)).relative_path();
  for (;;) {
    if (const std::optional<int> quota = read(mount / relative)) {
      smallest = smallest ? std::min(*smallest, *quota) : *quota;
    }
    // Tested after the read, so the mount itself is visited too: "/a/b" reads mount/a/b, mount/a
    // and then mount.
    if (relative.empty()) break;
    relative = relative.parent_path();
  }
  return smallest;
}

}  // namespace

std::optional<int> ProcessorsOfCpuMax(std::string_view text) {
  text = TrimWhiteSpace(text);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::optional<long long> quota = WholeNumber(text.substr(0, blank));
  const std::optional<long long> period = WholeNumber(text.substr(blank + 1));
  if (!quota || !period) return std::nullopt;  // "max": no quota
  return Processors(*quota, *period);
}

std::optional<int> ProcessorsOfCfsQuota(std::string_view quota, std::string_view period) {
  const std::optional<long long> q = WholeNumber(quota);
  const std::optional<long long> p = WholeNumber(period);
  if (!q || !p) return std::nullopt;
  return Processors(*q, *p);
}

std::optional<int> CgroupProcessorQuota(const std::filesystem::path& root,
                                        std::string_view procSelfCgroup) {
  // The "0::" line alone does not show that `root` is a v2 mount; the file cgroup.controllers
  // does. When v2 yields no quota, the search goes on with v1 below.
  if (const auto path = CgroupPath(procSelfCgroup, [](std::string_view c) { return c.empty(); });
      path && std::filesystem::exists(root / "cgroup.controllers")) {
    if (const auto quota = SmallestOnTheWayUp(root, *path, [](const std::filesystem::path& dir) {
          const std::optional<std::string> text = ReadText(dir / "cpu.max");
          return text ? ProcessorsOfCpuMax(*text) : std::nullopt;
        })) {
      return quota;
    }
  }
  const auto path = CgroupPath(procSelfCgroup, HasCpuController);
  if (!path) return std::nullopt;
  // The controllers' order in the directory name varies. The first directory that exists decides,
  // even when no quota is found in it.
  for (const char* mount : {"cpu", "cpu,cpuacct", "cpuacct,cpu"}) {
    if (!std::filesystem::is_directory(root / mount)) continue;
    return SmallestOnTheWayUp(root / mount, *path, [](const std::filesystem::path& dir) {
      const std::optional<std::string> quota = ReadText(dir / "cpu.cfs_quota_us");
      const std::optional<std::string> period = ReadText(dir / "cpu.cfs_period_us");
      return quota && period ? ProcessorsOfCfsQuota(*quota, *period) : std::nullopt;
    });
  }
  return std::nullopt;
}

std::optional<int> ProcessorQuota() {
  // The static is initialized once, even when several threads call at the same time; a quota
  // changed later is not noticed.
  static const std::optional<int> quota = [] {
    const std::optional<std::string> self = ReadText("/proc/self/cgroup");
    return self ? CgroupProcessorQuota("/sys/fs/cgroup", *self) : std::nullopt;
  }();
  return quota;
}

}  // namespace lumavert
