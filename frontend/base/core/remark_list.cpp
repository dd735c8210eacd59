#include "frontend/base/core/remark_list.h"

#include <algorithm>
#include <vector>

#include "common/text.h"

namespace lumavert::fe {
namespace {

constexpr const char* kHeading = "Remarks:";

}  // namespace

void CRemarkList::AddLine(std::string text) {
  text.erase(TrimTrailingWhiteSpace(text).size());
  if (!text.empty() && text.front() == '!') text.erase(0, 1);
  if (!text.empty() && text.back() == '#') text.pop_back();
  std::erase(text, '\t');
  text.erase(TrimTrailingWhiteSpace(text).size());
  entries_.push_back(std::move(text));
}

std::string CRemarkList::FormatLine(const std::string& text) {
  std::string line = "!" + text.substr(0, kTextWidth);
  line.resize(kTextWidth + 1, ' ');
  return line + "#";
}

std::string CRemarkList::GetLine(int i) const {
  const bool inside = i >= 0 && i < GetSize();
  return FormatLine(inside ? entries_[static_cast<size_t>(i)] : std::string());
}

std::vector<std::string> CRemarkList::WrappedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at == 0 || at < text.size(); at += kTextWidth) {
    lines.push_back(FormatLine(text.substr(at, kTextWidth)));
  }
  return lines;
}

void CRemarkList::NormaliseInPlace() {
  const bool headed = std::any_of(entries_.begin(), entries_.end(), [](const std::string& entry) {
    return entry.find("Remarks") != std::string::npos;
  });
  if (!headed) {
    // Below the remarks there are, so that each stays right below the line it followed.
    entries_.push_back("");
    entries_.push_back(kHeading);
  } else if (entries_.front().find("Remarks") != std::string::npos) {
    // The blank line that opens a block stands above a heading that opens its remarks.
    entries_.insert(entries_.begin(), "");
  }
  WrapLongEntries();
}

void CRemarkList::WrapLongEntries() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].size() <= kTextWidth) continue;
    std::string rest = entries_[i].substr(kTextWidth);
    entries_[i].resize(kTextWidth);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
  }
}

void CRemarkList::Normalise() {
  // Text typed on the lines above the heading (the blank line that opens the block among them)
  // is a remark like the others: it goes below the heading rather than under a second one.
  const auto heading = std::find_if(entries_.begin(), entries_.end(), [](const std::string& entry) {
    return entry.find("Remarks") != std::string::npos;
  });
  const bool inPlace = heading == entries_.begin() + 1 && OnlySpaces(entries_.front());
  if (heading != entries_.end() && !inPlace) {
    std::vector<std::string> above(entries_.begin(), heading);
    std::erase_if(above, [](const std::string& entry) { return OnlySpaces(entry); });
    std::vector<std::string> ordered{"", *heading};
    ordered.insert(ordered.end(), above.begin(), above.end());
    ordered.insert(ordered.end(), heading + 1, entries_.end());
    entries_ = std::move(ordered);
  }
  if (entries_.empty()) {
    entries_ = {"", kHeading};
  } else {
    if (!OnlySpaces(entries_.front())) entries_.insert(entries_.begin(), "");
    if (entries_.size() < 2) {
      entries_.push_back(kHeading);
    } else if (entries_[1].find("Remarks") == std::string::npos) {
      entries_.insert(entries_.begin() + 1, kHeading);
    }
  }
  WrapLongEntries();
}

}  // namespace lumavert::fe
