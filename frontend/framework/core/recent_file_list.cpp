/*
 * Keeps recent paths newest first, without empty entries or duplicates, and cut to size_.
 */
#include "frontend/framework/core/recent_file_list.h"

#include <algorithm>

namespace lumavert::fe {

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  // Removing an old entry first makes a reopened file move to the front: adding c to a, b, c gives
  // c, a, b.
  std::erase(paths_, path);
  paths_.insert(paths_.begin(), path);
  if (static_cast<int>(paths_.size()) > size_) paths_.resize(size_);
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= GetCount()) return;
  paths_.erase(paths_.begin() + index);
}

void CRecentFileList::Assign(const std::vector<std::string>& paths) {
  paths_.clear();
  for (const std::string& path : paths) {
    // Skipped entries take no place, and of duplicates the first keeps its position.
    if (path.empty() || std::find(paths_.begin(), paths_.end(), path) != paths_.end()) continue;
    if (GetCount() == size_) break;
    paths_.push_back(path);
  }
}

std::string CRecentFileList::Get(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return paths_[index];
}

}  // namespace lumavert::fe
