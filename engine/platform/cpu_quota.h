// The processors a control group's CPU quota gives the process. A container (or a systemd unit)
// may allow fewer CPUs' worth of time than the processors it lets the process run on; threads
// beyond the quota only wait for their share, and the kernel pool's helpers, which stay awake
// briefly between loops, would spend it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace lumavert {

// Whole processors of a cgroup v2 `cpu.max` text ("QUOTA PERIOD", or "max PERIOD" for none):
// the quota over the period rounded up, at least 1; nothing when unlimited or unreadable.
std::optional<int> ProcessorsOfCpuMax(std::string_view text);

// The same for cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us (a quota of -1 is none).
std::optional<int> ProcessorsOfCfsQuota(std::string_view quota, std::string_view period);

// The smallest quota on the way from the process's own cgroup up to the root, as
// `procSelfCgroup` (the text of /proc/self/cgroup) names it below the cgroup file systems
// mounted at `root` (cgroup v2 there, or v1's cpu controller in root/cpu or root/cpu,cpuacct);
// nothing when no quota is set or none can be read.
std::optional<int> CgroupProcessorQuota(const std::filesystem::path& root,
                                        std::string_view procSelfCgroup);

// The quota of this process, read once from /sys/fs/cgroup.
std::optional<int> ProcessorQuota();

}  // namespace lumavert
