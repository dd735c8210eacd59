/*
 * Keeps groups of lines with named parameters and finds groups, lines and parameters by a linear
 * search for the exact name. The array's add methods go down from group to line to parameter and
 * log an error when a step finds nothing. Adding a name that already exists changes nothing but
 * the log, while an empty group name or line key is replaced by a generated one. Each successful
 * add of a line or group also records its name, which GetGroupText relies on.
 */
#include "frontend/base/core/luma_line.h"

#include <algorithm>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/base/core/text_split.h"

namespace lumavert::fe {
namespace {

// The base itself, else the first of base_1, base_2, ... that `taken` does not claim.
template <typename Taken>
std::string MakeUnique(const std::string& base, Taken taken) {
  if (!taken(base)) return base;
  // With LIN and LIN_1 taken, the result is LIN_2. Nothing is reserved, so a second call before
  // the name is added gives the same one.
  for (int n = 1;; ++n) {
    std::string candidate = base + FormatC("_%d", n);
    if (!taken(candidate)) return candidate;
  }
}

// Index of the first element whose `field` equals `value`, or -1.
template <typename Range, typename Field>
int IndexOf(const Range& range, const std::string& value, Field field) {
  const auto found = std::find_if(range.begin(), range.end(),
                                  [&](const auto& element) { return field(element) == value; });
  return found == range.end() ? -1 : static_cast<int>(found - range.begin());
}

// Checks only for the -1 of IndexOf, so any other index must be in range. The pointer lasts until
// the vector reallocates or the element moves.
template <typename T>
T* ElementOrNull(std::vector<T>& elements, int index) {
  return index < 0 ? nullptr : &elements[static_cast<size_t>(index)];
}

}  // namespace

// ---- LumaLine ----

LumaLine::LumaLine(std::string key, std::string comment)
    : key(std::move(key)), comment(std::move(comment)) {}

int LumaLine::FindParameter(const std::string& name) const {
  return IndexOf(names_, name, [](const std::string& s) -> const std::string& { return s; });
}

void LumaLine::AddParameter(const std::string& name, const std::string& value) {
  // The first value wins; a repeated name is only a warning here, whereas repeated lines and
  // groups are errors.
  if (FindParameter(name) >= 0) {
    LogMessage(kLogWarning, "Duplicate LumaParameter: " + name);
    return;
  }
  // Both vectors grow together, because one index addresses a name and its value.
  names_.push_back(name);
  values_.push_back(value);
}

const std::string& LumaLine::GetParameterName(int i) const {
  // An index out of range yields the key of the line itself, not an empty text.
  return IsIndex(i) ? names_[static_cast<size_t>(i)] : key;
}

bool LumaLine::SetParameterName(int i, const std::string& name) {
  if (!IsIndex(i)) return false;
  const int other = FindParameter(name);
  // Finding the name at i itself is no clash, so renaming a parameter to its present name
  // succeeds.
  if (other >= 0 && other != i) return false;
  names_[static_cast<size_t>(i)] = name;
  return true;
}

const std::string& LumaLine::GetParameterValue(int i) const {
  // The method returns a reference, so the empty fallback must outlive the call.
  static const std::string kNone;
  return IsIndex(i) ? values_[static_cast<size_t>(i)] : kNone;
}

// ---- LumaLineGroup ----

LumaLineGroup::LumaLineGroup(std::string name, std::string condition)
    : name(std::move(name)), condition(std::move(condition)) {}

int LumaLineGroup::FindLineIndex(const std::string& key) const {
  return IndexOf(lines_, key, [](const LumaLine& line) -> const std::string& { return line.key; });
}

LumaLine* LumaLineGroup::FindLine(const std::string& key) {
  return ElementOrNull(lines_, FindLineIndex(key));
}

std::string LumaLineGroup::MakeUniqueLineName(const std::string& base) const {
  return MakeUnique(base, [this](const std::string& key) { return FindLineIndex(key) >= 0; });
}

void LumaLineGroup::AddLine(std::string key, const std::string& comment) {
  if (key.empty()) key = MakeUniqueLineName("LIN");
  // A refused line leaves lastLineKey at the last line that was really added.
  if (FindLineIndex(key) >= 0) {
    LogMessage(kLogError, "Duplicated Line: " + key);
    return;
  }
  lines_.emplace_back(key, comment);
  lastLineKey = key;
}

std::string LumaLineGroup::GetPostProcess(int i) const {
  if (i < 0 || i >= GetPostProcessCount()) return {};
  return postProcess_[static_cast<size_t>(i)];
}

// True only when both lists are given and equally long, which lets SubstituteTokens use one index
// for both. The output vectors may be filled even when the result is false.
bool LumaLineGroup::SplitNameLists(std::vector<std::string>& newNames,
                                   std::vector<std::string>& oldNames) const {
  if (newParameterNames.empty() || oldParameterNames.empty()) return false;
  SplitString(newParameterNames, ',', newNames);
  SplitString(oldParameterNames, ',', oldNames);
  return newNames.size() == oldNames.size();
}

void LumaLineGroup::SubstituteTokens() {
  std::vector<std::string> newNames;
  std::vector<std::string> oldNames;
  if (!SplitNameLists(newNames, oldNames)) return;
  // The pairs are applied one after another, so a later pair also sees what an earlier one put in:
  // with old names A,B and new names B,C, an A ends up as C.
  for (size_t i = 0; i < oldNames.size(); ++i) {
    condition = ReplaceToken(condition, oldNames[i], newNames[i]);
    for (std::string& entry : postProcess_) entry = ReplaceToken(entry, oldNames[i], newNames[i]);
  }
}

std::string LumaLineGroup::ExpandComment(const std::string& comment) const {
  // Instance number 3 is written as "03".
  const std::string withInstance = ReplaceAll(comment, "@@@", FormatC("%.2d", instanceNumber));
  // A name index read as the largest int must not overflow when it is counted on.
  const long long nameIndex = static_cast<long long>(GetIndexNumber(name)) + 1;
  return ReplaceAll(withInstance, "@NAMEINDEX", FormatC("%.2lld", nameIndex));
}

// ---- LumaLineGroupArray ----

int LumaLineGroupArray::FindGroupIndex(const std::string& name) const {
  return IndexOf(groups_, name,
                 [](const LumaLineGroup& group) -> const std::string& { return group.name; });
}

LumaLineGroup* LumaLineGroupArray::FindGroup(const std::string& name) {
  return ElementOrNull(groups_, FindGroupIndex(name));
}

const LumaLineGroup* LumaLineGroupArray::FindGroup(const std::string& name) const {
  // The cast only reuses the other overload, which changes nothing, and the result is const again.
  return const_cast<LumaLineGroupArray*>(this)->FindGroup(name);
}

std::string LumaLineGroupArray::MakeUniqueName(const std::string& base) const {
  // Copies all group names on each call; for a run of new names, one GroupNamer kept alive does
  // that once.
  return GroupNamer(*this).Next(base);
}

void LumaLineGroupArray::AddGroup(std::string name, const std::string& condition) {
  if (name.empty()) name = MakeUniqueName("GRP");
  if (FindGroupIndex(name) >= 0) {
    LogMessage(kLogError, "Duplicated Group: " + name);
    return;
  }
  groups_.emplace_back(name, condition);
  lastGroupName_ = name;
}

void LumaLineGroupArray::AddUniqueGroup(const std::string& condition) {
  // The name is free when it is made, so AddGroup does not hit its duplicate branch.
  AddGroup(MakeUniqueName("GRP"), condition);
}

void LumaLineGroupArray::AddLumaLine(const std::string& group, const std::string& key,
                                     const std::string& comment) {
  LumaLineGroup* found = FindGroup(group);
  if (found == nullptr) {
    LogMessage(kLogError, "AddLumaLine: LumaLineGroup " + group + " does not exist!");
    return;
  }
  // An empty key is passed on, and AddLine then generates one.
  found->AddLine(key, comment);
}

void LumaLineGroupArray::AddLumaParameter(const std::string& group, const std::string& line,
                                          const std::string& name, const std::string& value) {
  LumaLineGroup* found = FindGroup(group);
  if (found == nullptr) {
    LogMessage(kLogError, "AddLumaParameter: LumaLineGroup " + group + " does not exist!");
    return;
  }
  LumaLine* target = found->FindLine(line);
  if (target == nullptr) {
    LogMessage(kLogError, "AddLumaParameter: LumaLine " + line + " of LumaLineGroup " + group +
                              " does not exist!");
    return;
  }
  target->AddParameter(name, value);
}

std::string LumaLineGroupArray::GetGroupText(const std::string& group) const {
  // An empty argument means the group added last. The result is the key of the last line added to
  // the group, and empty if the group is not found or has had no line added.
  const LumaLineGroup* found = FindGroup(group.empty() ? lastGroupName_ : group);
  return found == nullptr ? std::string() : found->lastLineKey;
}

// ---- GroupNamer ----

GroupNamer::GroupNamer(const LumaLineGroupArray& groups) {
  taken_.reserve(groups.Groups().size());
  for (const LumaLineGroup& group : groups.Groups()) taken_.insert(group.name);
}

std::string GroupNamer::Next(const std::string& base) {
  // The insert both tests the name and claims it, so successive calls never return the same name.
  if (taken_.insert(base).second) return base;
  // The counter is kept per base, so a search resumes where the last one stopped. With GRP and
  // GRP_1 taken, the first call returns GRP_2 and leaves n at 2; the next finds GRP_2 claimed and
  // returns GRP_3.
  int& n = nextSuffix_.try_emplace(base, 1).first->second;
  for (;; ++n) {
    std::string candidate = base + FormatC("_%d", n);
    if (taken_.insert(candidate).second) return candidate;
  }
}

}  // namespace lumavert::fe
