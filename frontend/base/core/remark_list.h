// The remark lines at the top of an object's block in COMMAND.DAT: "!" in column 1, free text,
// "#" in column 75. Entries hold the text alone, never the "!" and "#".
#pragma once

#include <string>
#include <vector>

namespace lumavert::fe {

class CRemarkList {
 public:
  static constexpr size_t kTextWidth = 73;

  // Appends the entry of a remark line as read: trailing white space, a leading '!', a closing '#'
  // and every tab are dropped. An empty result is appended too.
  void AddLine(std::string text);

  // The command-file line of entry i, "!%-73.73s#"; an index outside the list gives the line of an
  // empty text.
  std::string GetLine(int i) const;

  // The written form: a blank first entry, a heading containing "Remarks" (else "Remarks:" is
  // inserted) and no entry longer than 73 characters (longer ones are cut at exactly 73 and the
  // rest goes on in the next entry). Normalising twice changes nothing the second time.
  void Normalise();
  // The written form of a block read from a command file, where every remark stays where it
  // stood: a list without a heading gets the blank entry and "Remarks:" behind its entries, a
  // heading in front gets the blank entry above it, a list with a heading further down keeps its
  // order; long entries are wrapped as Normalise wraps them.
  void NormaliseInPlace();
  // Long entries wrapped as NormaliseInPlace wraps them, and no heading added: for a list whose
  // heading goes below a line that follows its entries.
  void WrapInPlace() { WrapLongEntries(); }
  // The command-file lines of one entry: "!%-73.73s#", a longer text going on in the next lines,
  // so that nothing of it is cut off.
  static std::vector<std::string> WrappedLines(const std::string& text);

  static std::string FormatLine(const std::string& text);

  int GetSize() const { return static_cast<int>(entries_.size()); }
  const std::string& GetAt(int i) const { return entries_.at(static_cast<size_t>(i)); }
  void RemoveAll() { entries_.clear(); }
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  void WrapLongEntries();

  std::vector<std::string> entries_;
};

}  // namespace lumavert::fe
