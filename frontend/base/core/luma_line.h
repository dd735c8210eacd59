// A model's command-file parameter lines: each LumaLine names the model parameters whose values
// one line of COMMAND.DAT carries; lines are gathered in named LumaLineGroups, each written only
// while its condition holds; a LumaLineGroupArray holds the groups of one model.
//
// Records are held by value; a returned pointer stays valid until the owning array changes size.
// Copies are deep and complete: a copied group keeps both name lists, so it maps the names of its
// template just as the original does.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lumavert::fe {

class LumaLine {
 public:
  LumaLine() = default;
  LumaLine(std::string key, std::string comment);

  // Index of the parameter with that name, or -1.
  int FindParameter(const std::string& name) const;
  // Appends a name with its value; a name already in the line is logged as a warning and the
  // first value kept.
  void AddParameter(const std::string& name, const std::string& value);

  int GetParameterCount() const { return static_cast<int>(names_.size()); }
  // Parameter name i, or the line's key for an index outside the list.
  const std::string& GetParameterName(int i) const;
  // Renames parameter i; false (nothing changed) for an index outside the list or a name that
  // another parameter of the line already has. Unlike the reading accessor it never touches the
  // key.
  bool SetParameterName(int i, const std::string& name);
  // Value text i, or an empty text for an index outside the list.
  const std::string& GetParameterValue(int i) const;

  int label = -1;  // 10 to 99 are written; -1 for none
  std::string key = "???";
  std::string comment = "comment???";  // the prompt of columns 1 to 24

 private:
  bool IsIndex(int i) const { return i >= 0 && i < GetParameterCount(); }

  std::vector<std::string> names_;
  std::vector<std::string> values_;
};

class LumaLineGroup {
 public:
  LumaLineGroup() = default;
  LumaLineGroup(std::string name, std::string condition);

  int FindLineIndex(const std::string& key) const;
  LumaLine* FindLine(const std::string& key);
  // The base when no line has it as key, else the first free of base_1, base_2, ...
  std::string MakeUniqueLineName(const std::string& base) const;
  // Appends a line; an empty key becomes a unique "LIN" name; a key already present is logged as
  // an error and nothing changes.
  void AddLine(std::string key, const std::string& comment);

  void AddPostProcess(const std::string& text) { postProcess_.push_back(text); }
  // Post-process entry i, or an empty text.
  std::string GetPostProcess(int i) const;
  int GetPostProcessCount() const { return static_cast<int>(postProcess_.size()); }

  // Replaces the template's names by the copy's, as whole tokens, in the condition and then in
  // every post-process entry.
  void SubstituteTokens();

  // The line's prompt text: "@@@" becomes the instance number and "@NAMEINDEX" the number after
  // the last '_' of the group name plus 1, both "%.2d".
  std::string ExpandComment(const std::string& comment) const;

  int GetSize() const { return static_cast<int>(lines_.size()); }
  LumaLine& GetAt(int i) { return lines_.at(static_cast<size_t>(i)); }
  const LumaLine& GetAt(int i) const { return lines_.at(static_cast<size_t>(i)); }
  std::vector<LumaLine>& Lines() { return lines_; }
  const std::vector<LumaLine>& Lines() const { return lines_; }

  std::string name = "new group";
  std::string condition = "1";
  std::string newParameterNames;  // comma-separated, in line and item order
  std::string oldParameterNames;  // the template's names at the same positions
  std::string lastLineKey;
  int instanceNumber = -1;  // -1 for a group as declared; copies count from there

 private:
  // The two name lists split, or empty when they are unusable.
  bool SplitNameLists(std::vector<std::string>& newNames, std::vector<std::string>& oldNames) const;

  std::vector<LumaLine> lines_;
  std::vector<std::string> postProcess_;
};

class LumaLineGroupArray {
 public:
  int FindGroupIndex(const std::string& name) const;
  LumaLineGroup* FindGroup(const std::string& name);
  const LumaLineGroup* FindGroup(const std::string& name) const;
  // The base when no group has it as name, else the first free of base_1, base_2, ...
  std::string MakeUniqueName(const std::string& base) const;

  // Appends a group; an empty name becomes a unique "GRP" name; a name already present is logged
  // as an error and nothing changes. The new group's name becomes the last group name.
  void AddGroup(std::string name, const std::string& condition);
  void AddUniqueGroup(const std::string& condition);
  void AddLumaLine(const std::string& group, const std::string& key, const std::string& comment);
  void AddLumaParameter(const std::string& group, const std::string& line, const std::string& name,
                        const std::string& value);
  // The last line key of the group (an empty name means the last group added); empty when the
  // group does not exist.
  std::string GetGroupText(const std::string& group) const;

  int GetSize() const { return static_cast<int>(groups_.size()); }
  LumaLineGroup& GetAt(int i) { return groups_.at(static_cast<size_t>(i)); }
  const LumaLineGroup& GetAt(int i) const { return groups_.at(static_cast<size_t>(i)); }
  std::vector<LumaLineGroup>& Groups() { return groups_; }
  const std::vector<LumaLineGroup>& Groups() const { return groups_; }
  const std::string& GetLastGroupName() const { return lastGroupName_; }

 private:
  std::vector<LumaLineGroup> groups_;
  std::string lastGroupName_;
};

// The names MakeUniqueName gives groups added one after another, each name given counted as
// taken: the names of the array are gathered once, and the search for a base goes on from the
// number where it ended, so that a thousand copies of one group cost a thousand tries.
class GroupNamer {
 public:
  explicit GroupNamer(const LumaLineGroupArray& groups);
  std::string Next(const std::string& base);

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, int> nextSuffix_;  // base_1 to base_(n-1) are taken
};

}  // namespace lumavert::fe
