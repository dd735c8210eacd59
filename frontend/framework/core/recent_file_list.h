// The recent-file list of the File menu: at most a fixed number of full paths, the latest first.
// Storage is the owner's business (the application keeps it in its profile); the list only orders.
#pragma once

#include <string>
#include <vector>

namespace lumavert::fe {

class CRecentFileList {
 public:
  explicit CRecentFileList(int size = 8) : size_(size) {}

  // Puts `path` first; an entry with the same path moves up instead of appearing twice. Empty
  // paths are ignored.
  void Add(const std::string& path);
  // Removes entry `index`; another index does nothing.
  void Remove(int index);
  // Replaces the entries (empty ones dropped, the list cut to its size).
  void Assign(const std::vector<std::string>& paths);

  int GetCount() const { return static_cast<int>(paths_.size()); }
  // Entry `index`; empty outside 0 to count - 1.
  std::string Get(int index) const;
  const std::vector<std::string>& Entries() const { return paths_; }

 private:
  int size_;
  std::vector<std::string> paths_;
};

}  // namespace lumavert::fe
