// A test that needs file permissions to hold (a read-only folder, a folder one may not enter)
// cannot see them as root, who may write and enter anywhere; CI runs the tests as root. While a
// WithoutRootRights lives, a process running as root acts on files as the unprivileged user
// 65534: its real and effective user and group become that user's and its supplementary groups
// are dropped, all restored at the end. For any other user it changes nothing. The folders the test
// works in must let that user in (a TempDir is the owner's only: open it with LetEveryoneIn).
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace lumavert::testing {

// The user the tests' engine runs and permission checks use in place of root.
constexpr uid_t kUnprivilegedUser = 65534;

class WithoutRootRights {
 public:
  WithoutRootRights() {
    if (::geteuid() != 0) return;
    groups_.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
    if (::getgroups(static_cast<int>(groups_.size()), groups_.data()) < 0) groups_.clear();
    group_ = ::getegid();
    // The groups first: once the user has changed, they can no longer be set.
    // The real IDs too, since access() asks about them; the saved ones stay root's, so that
    // root's rights can be taken back.
    if (::setgroups(0, nullptr) != 0 ||
        ::setresgid(kUnprivilegedUser, kUnprivilegedUser, group_) != 0 ||
        ::setresuid(kUnprivilegedUser, kUnprivilegedUser, 0) != 0) {
      Restore();
      throw std::runtime_error("root's rights could not be set aside");
    }
    dropped_ = true;
  }
  ~WithoutRootRights() {
    if (dropped_) Restore();
  }
  WithoutRootRights(const WithoutRootRights&) = delete;
  WithoutRootRights& operator=(const WithoutRootRights&) = delete;

  // Whether root's rights were set aside (false for any other user).
  bool dropped() const { return dropped_; }

 private:
  void Restore() {
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(group_, group_, group_) != 0 ||
        ::setgroups(groups_.size(), groups_.data()) != 0) {
      std::terminate();  // the rest of the tests would run with the wrong rights
    }
  }

  std::vector<gid_t> groups_;
  gid_t group_ = 0;
  bool dropped_ = false;
};

// Lets every user enter and read `folder` (not write it), so that the unprivileged user reaches
// what a test prepared inside.
inline void LetEveryoneIn(const std::filesystem::path& folder) {
  if (::chmod(folder.c_str(), 0755) != 0) throw std::runtime_error("chmod failed");
}

}  // namespace lumavert::testing
