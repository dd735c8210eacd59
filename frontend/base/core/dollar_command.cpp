#include "frontend/base/core/dollar_command.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/unit_scale.h"

namespace lumavert::fe {
namespace {

constexpr int kUnset = -1;
// The engine reads label and item numbers as unsigned 16-bit values; a longer run of digits is
// held at the top of that range instead of wrapping round, so it can never pass for a valid label.
constexpr int kLargestNumber = 65535;

constexpr std::array<std::string_view, 5> kRelations = {".EQ.", ".GT.", ".LT.", ".GE.", ".LE."};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of the head, as both the fields and the check of what a line holds read it: a number
// (a run of digits, or the placeholder formatting writes for an unset field, read as kUnset) or
// a word (a run of letters). Characters between runs are no part of either.
struct HeadRun {
  bool number;
  int value;  // a number's value; 0 for a word
  size_t start;
  size_t end;  // the index just behind the run
};

// Whether the run of '?' from `start` to `end` is the placeholder that formatting writes for an
// unset field: "??" as a label (behind '#') or "?" as an item (behind "ITEM"). Any other '?' is
// no field at all; in particular a '?' typed as the MAKE operator must not shift the later labels
// and items into the wrong fields.
bool IsPlaceholder(const std::string& copy, size_t start, size_t end) {
  const size_t length = end - start;
  if (length == 2 && start >= 1 && copy[start - 1] == '#') return true;
  return length == 1 && start >= 4 && copy.compare(start - 4, 4, "ITEM") == 0;
}

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The digit runs, placeholders and words of the head, up to `limit`.
std::vector<HeadRun> ScanHead(const std::string& copy, size_t limit) {
  std::vector<HeadRun> runs;
  size_t i = 0;
  while (i < limit) {
    const char c = copy[i];
    size_t end = i;
    if (c == '?') {
      while (end < limit && copy[end] == '?') ++end;
      if (IsPlaceholder(copy, i, end)) runs.push_back({true, kUnset, i, end});
    } else if (IsDigit(c)) {
      long long number = 0;
      for (; end < limit && IsDigit(copy[end]); ++end) {
        number = std::min<long long>(number * 10 + (copy[end] - '0'), kLargestNumber);
      }
      runs.push_back({true, static_cast<int>(number), i, end});
    } else if (IsLetter(c)) {
      while (end < limit && IsLetter(copy[end])) ++end;
      runs.push_back({false, 0, i, end});
    } else {
      ++end;
    }
    i = end;
  }
  return runs;
}

std::string UpperCaseWithoutBlanks(std::string_view text) {
  std::string copy;
  for (const char c : text) {
    if (c != ' ') copy.push_back(UpperAscii(c));
  }
  return copy;
}

int TypeOf(const std::string& copy) {
  switch (copy[1]) {
    case 'I':
      return kDollarIncrement;
    case 'J':
      return kDollarJump;
    case 'T':
      return kDollarTags;
    case 'M':
      return copy.size() > 2 && copy[2] == 'A' ? kDollarMake : kDollarMultiply;
    default:
      return kDollarNone;
  }
}

int RelationOf(const std::string& copy) {
  for (size_t i = 0; i < kRelations.size(); ++i) {
    if (copy.find(kRelations[i], 1) != std::string::npos) return static_cast<int>(i) + 1;
  }
  return kRelationNone;
}

// Where the 1st to 4th number of the head go, by type.
std::array<int DollarCommand::*, 4> FieldOrder(int type) {
  switch (type) {
    case kDollarJump:
      return {&DollarCommand::firstLabel, &DollarCommand::secondLabel, &DollarCommand::firstItem,
              &DollarCommand::secondItem};
    case kDollarTags:
    case kDollarMake:
      return {&DollarCommand::firstLabel, &DollarCommand::firstItem, &DollarCommand::secondLabel,
              &DollarCommand::secondItem};
    default:
      return {&DollarCommand::firstLabel, &DollarCommand::firstItem, &DollarCommand::firstItem,
              &DollarCommand::secondItem};
  }
}

std::string KeepValueCharacters(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (IsDigit(c) || std::string_view("E-.UNM").find(c) != std::string_view::npos) {
      kept.push_back(c);
    }
  }
  return kept;
}

// How many numbers the head of a kind holds: labels and items.
size_t NumbersOfKind(int type) {
  switch (type) {
    case kDollarJump:
      return 3;
    case kDollarTags:
    case kDollarMake:
      return 4;
    default:
      return 2;
  }
}

// Whether the compact copy of a line of a spelt kind holds nothing but what its fixed form
// writes again: its kind word, the words ITEM, IF and BY, a JUMP's relation between its dots, a
// MAKE's operator, no more numbers than the kind takes, and as its value a number with a length
// unit (a TAGS or MAKE line has no value). A word or number typed anywhere else would be lost
// when the line is written in its fixed form, so the line stays as typed.
bool HoldsOnlyItsFields(const std::string& copy, int type) {
  const size_t colon = copy.find(':');
  const size_t headEnd = colon == std::string::npos ? copy.size() : colon;
  const std::vector<HeadRun> runs = ScanHead(copy, headEnd);
  const auto numbers =
      std::count_if(runs.begin(), runs.end(), [](const HeadRun& r) { return r.number; });
  if (static_cast<size_t>(numbers) > NumbersOfKind(type)) return false;
  for (const HeadRun& run : runs) {
    // The kind word stands right behind the '$'.
    if (run.number || run.start <= 1) continue;
    const size_t i = run.start;
    const size_t end = run.end;
    const std::string word = copy.substr(i, end - i);
    const bool relation = type == kDollarJump && word.size() == 2 && copy[i - 1] == '.' &&
                          end < headEnd && copy[end] == '.';
    const bool makeOperator = type == kDollarMake && word.size() == 1 && IsDigit(copy[i - 1]);
    if (word != "ITEM" && word != "IF" && word != "BY" && !relation && !makeOperator) return false;
  }
  if (colon == std::string::npos) return true;
  // The value field, up to the '#' in front of the own label.
  const size_t hash = copy.find('#', colon + 1);
  std::string value =
      copy.substr(colon + 1, (hash == std::string::npos ? copy.size() : hash) - colon - 1);
  for (const std::string_view unitName : {"LAMBDA", "MM", "UM", "NM"}) {
    if (const size_t at = value.rfind(unitName);
        at != std::string::npos && at > 0 && at + unitName.size() == value.size()) {
      value.erase(at);
      break;
    }
  }
  const bool valued = type == kDollarIncrement || type == kDollarMultiply || type == kDollarJump;
  return value.find_first_not_of(valued ? "0123456789+-.E?" : "?") == std::string::npos;
}

}  // namespace

DollarCommand::DollarCommand(std::string_view text, double wavelengthMm)
    : ownLabel(kUnset),
      firstLabel(kUnset),
      secondLabel(kUnset),
      firstItem(kUnset),
      secondItem(kUnset),
      wavelength(wavelengthMm) {
  const std::string copy = UpperCaseWithoutBlanks(text);
  ParseFields(copy);
  // Only a blank $-line and the five kinds (or the start of a kind's word, as "$I#12,ITEM1") are
  // written in the fixed form; any other text stays as typed, so that no word of it is lost.
  size_t wordEnd = 1;
  while (wordEnd < copy.size() && copy[wordEnd] >= 'A' && copy[wordEnd] <= 'Z') ++wordEnd;
  const std::string word = copy.substr(std::min<size_t>(1, copy.size()), wordEnd - 1);
  static constexpr std::array<std::string_view, 5> kKinds = {"INCREMENT", "MULTIPLY", "MAKE",
                                                             "JUMP", "TAGS"};
  // A blank line holds nothing but its marks and its own label.
  std::string marks = copy.substr(std::min<size_t>(1, copy.size()));
  if (const size_t hash = marks.rfind('#');
      hash != std::string::npos &&
      marks.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
    marks.erase(hash);
  }
  const bool blank = marks.find_first_not_of(":#") == std::string::npos;
  const bool kind = !word.empty() &&
                    std::any_of(kKinds.begin(), kKinds.end(),
                                [&word](std::string_view each) { return each.starts_with(word); });
  const bool spelt = blank || (kind && HoldsOnlyItsFields(copy, type));
  if (!spelt) typed = std::string(TrimTrailingWhiteSpace(text));
}

void DollarCommand::ParseFields(const std::string& copy) {
  if (copy.size() < 2) return;
  type = TypeOf(copy);
  if (type == kDollarNone) return;
  if (type == kDollarJump) relation = RelationOf(copy);
  if (copy.size() < 3) return;

  const size_t colon = copy.find(':');
  const size_t headEnd = colon == std::string::npos ? copy.size() : colon;
  std::vector<HeadRun> fields = ScanHead(copy, headEnd);
  std::erase_if(fields, [](const HeadRun& run) { return !run.number; });
  const std::array<int DollarCommand::*, 4> order = FieldOrder(type);
  for (size_t i = 0; i < fields.size() && i < order.size(); ++i) this->*order[i] = fields[i].value;
  if (type == kDollarMake && fields.size() >= 2 && fields[1].end + 1 < copy.size()) {
    makeOperator = copy[fields[1].end];
  }

  if (colon != std::string::npos) {
    const size_t hash = copy.find('#', colon + 1);
    const size_t valueEnd = hash == std::string::npos ? copy.size() : hash;
    ParseValue(KeepValueCharacters(std::string_view(copy).substr(colon + 1, valueEnd - colon - 1)));
  }
  if (type == kDollarMake &&
      std::string_view("+-/*=ELSCTelsct").find(makeOperator) == std::string_view::npos) {
    makeOperator = '~';
  }
}

void DollarCommand::ParseValue(std::string_view text) {
  std::string lower = LowerCase(text);
  double factor = 1.0;
  for (const std::string_view unitName : {"mm", "um", "nm"}) {
    if (lower.find(unitName, 1) == std::string::npos) continue;
    for (size_t at = lower.find(unitName); at != std::string::npos; at = lower.find(unitName, at)) {
      lower.erase(at, unitName.size());
    }
    factor = UnitsPerWavelength(unitName, wavelength);
    break;
  }
  value = ParseLeadingDouble(lower) / factor;
}

bool DollarCommand::IsValued() const {
  return type == kDollarIncrement || type == kDollarMultiply || type == kDollarJump;
}

bool DollarCommand::IsJumpTagsOrMake() const {
  return type == kDollarJump || type == kDollarTags || type == kDollarMake;
}

bool DollarCommand::IsTagsOrMake() const { return type == kDollarTags || type == kDollarMake; }

std::string DollarCommand::FormatLabel(int label) {
  return IsValidLabel(label) ? FormatC("%d", label) : "??";
}

std::string DollarCommand::FormatItem(int item) {
  return item >= 1 && item <= 3 ? FormatC("%d", item) : "?";
}

std::string DollarCommand::FormatRelation(int relation) {
  const bool known = relation >= kRelationEq && relation <= kRelationLe;
  return known ? std::string(kRelations[static_cast<size_t>(relation - 1)]) : ".XX.";
}

std::string DollarCommand::FormatHead() const {
  const std::string label1 = FormatLabel(firstLabel);
  const std::string item1 = FormatItem(firstItem);
  switch (type) {
    case kDollarIncrement:
      return FormatC("$INCREMENT#%2.2s,ITEM%1.1s...BY:", label1.c_str(), item1.c_str());
    case kDollarMultiply:
      return FormatC("$MULTIPLY#%2.2s,ITEM%1.1s....BY:", label1.c_str(), item1.c_str());
    case kDollarJump:
      return FormatC("$JUMP#%2.2s_IF#%2.2s,ITEM%1.1s%4.4s:", label1.c_str(),
                     FormatLabel(secondLabel).c_str(), item1.c_str(),
                     FormatRelation(relation).c_str());
    case kDollarTags:
      return FormatC("$TAGS#%2.2s,ITEM%1.1s_#%2.2s,ITEM%1.1s:", label1.c_str(), item1.c_str(),
                     FormatLabel(secondLabel).c_str(), FormatItem(secondItem).c_str());
    case kDollarMake:
      return FormatC("$MAKE#%2.2s,ITEM%1.1s%c#%2.2s,ITEM%1.1s:", label1.c_str(), item1.c_str(),
                     makeOperator, FormatLabel(secondLabel).c_str(),
                     FormatItem(secondItem).c_str());
    default:
      return FormatC("$%-24.24s", " ");
  }
}

std::string DollarCommand::Format(int mode) const {
  if (!typed.empty() && (mode == kDollarCommandFile || mode == kDollarDisplay)) return typed;
  std::string valueText;
  if (mode == kDollarCommandFile) {
    valueText = FormatC(" %G", value);
  } else {
    valueText = FormatC(" %G ", value * UnitsPerWavelength(unit, wavelength));
    if (unit != "lambda") valueText += unit;
  }
  if (mode == kDollarValue) return IsValued() ? valueText : std::string();

  const std::string head = FormatHead();
  if (mode == kDollarHead) return head;
  const std::string tail =
      IsValued() ? FormatC("%-49.49s#", valueText.c_str()) : FormatC("%49.49s#", " ");
  const std::string line = head + tail;
  return line + (mode == kDollarCommandFile ? WriteLabelSuffix(ownLabel, line)
                                            : FormatLabelSuffix(ownLabel));
}

DollarCommand& DollarCommandArray::AddFromText(std::string_view text) {
  commands_.emplace_back(text, 1.0);
  return commands_.back();
}

DollarCommand* DollarCommandArray::GetAt(int i) {
  if (i < 0 || i >= GetSize()) return nullptr;
  return &commands_[static_cast<size_t>(i)];
}

std::string DollarCommandArray::ListTags() const {
  std::string tags;
  for (const DollarCommand& command : commands_) {
    if (!IsValidLabel(command.ownLabel)) continue;
    tags += FormatC("%c%d", tags.empty() ? '#' : ',', command.ownLabel);
  }
  return tags;
}

}  // namespace lumavert::fe
