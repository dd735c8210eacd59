/*
 * Keeps named rows of numbers in a hash table and fills them from four-column text lines or from
 * formulas over rows already stored. Both ways end in AddRecord, which writes a value and its two
 * tag values at the same index of three data sets. The table owns the sets, while tag1 and tag2
 * are plain pointers into it, so removing or renaming a main set must take its companions along.
 * Walk order follows the hash and the order of filing, so changes to either reorder what callers
 * list.
 */
#include "frontend/viewers/core/signal_data.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/base/core/text_split.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/model_parameter.h"

namespace lumavert::fe {

namespace {

// A companion is found by prefix plus main name, so adding, removing, renaming and formula
// rewriting all depend on these two strings.
const std::string kTag1Prefix = "Tag1of";
const std::string kTag2Prefix = "Tag2of";
constexpr const char* kIndexName = "Index";

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsNameCharacter(char c) {
  // The cast matters because isalnum is undefined for negative char values.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Every occurrence of `name` that stands as a whole name (no letter, digit or '_' on either side)
// replaced by `replacement`.
std::string ReplaceWholeName(const std::string& text, const std::string& name,
                             const std::string& replacement) {
  if (name.empty()) return text;
  std::string result;
  std::size_t from = 0;
  // Resumes one character after each hit, so a rejected hit cannot hide an overlapping one; hits
  // inside text already replaced fall to the `at < from` test. Replacing Sig1_1 by A turns
  // "Sig1_1+Sig1_10" into "A+Sig1_10".
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    const bool startsName = at == 0 || !IsNameCharacter(text[at - 1]);
    const bool endsName = end == text.size() || !IsNameCharacter(text[end]);
    if (at < from || !startsName || !endsName) continue;
    result.append(text, from, at - from).append(replacement);
    from = end;
  }
  return result.append(text, from);
}

// The complete lines of a text file; a last line without its line end is still being written
// and left out. Line ends are LF, CR-LF or a lone CR.
bool ReadCompleteLines(const std::string& path, std::vector<std::string>& lines) {
  // A directory opens as a stream whose first read throws instead of reading as empty.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the LF of a CR-LF pair, which would otherwise yield an extra empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return true;
}

// One variable of a formula's right-hand side while GenerateByExpression runs. Row j reads element
// first + j, and span is how many rows its range offers. Both pointers are borrowed, from the
// signal map and from the local parameter map.
struct Operand {
  std::string listed;  // the name as the formula writes it, with its range
  std::string plain;   // the name without its range
  int first = 0;
  int span = 0;
  CSignalData* data = nullptr;  // none for "Index"
  CModelParameter* parameter = nullptr;
};

}  // namespace

void CSignalData::SetValue(int index, double value) {
  if (index >= 0 && index < GetSize()) {
    (*this)[index] = value;
  } else {
    Add(value);
  }
}

void CSignalData::GetMinMax(double& minimum, double& maximum) const {
  minimum = maximum = 0.0;
  // minmax_element returns the end iterator for an empty range, which must not be dereferenced.
  if (IsEmpty()) return;
  const auto [low, high] = std::minmax_element(begin(), end());
  minimum = *low;
  maximum = *high;
}

bool CSignalData::IsAllZero() const {
  return std::all_of(begin(), end(), [](double v) { return v == 0.0; });
}

// The signed char cast gives bytes above 127 the same bucket whether plain char is signed or not,
// and the unsigned sum wraps without undefined behaviour. "AB" gives 65 * 33 + 66 = 2211, and 2211
// % 17 is bucket 1.
int CSignalMap::BucketOf(const std::string& name) {
  std::uint32_t h = 0;
  for (const char c : name) {
    h = h * 33u +
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  }
  return static_cast<int>(h % kBuckets);
}

CSignalMap::Entry* CSignalMap::FindEntry(const std::string& key) const {
  // The const_cast lets const lookups return a changeable entry. An Entry pointer lasts only until
  // its bucket is next changed, whereas the data set it owns stays at its address.
  auto& bucket = const_cast<std::vector<Entry>&>(buckets_[static_cast<std::size_t>(BucketOf(key))]);
  for (Entry& entry : bucket) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

void CSignalMap::File(const std::string& key, std::unique_ptr<CSignalData> data) {
  auto& bucket = buckets_[static_cast<std::size_t>(BucketOf(key))];
  // Shifting entries moves only their unique_ptrs, so the tag1 and tag2 links of other sets stay
  // valid.
  bucket.insert(bucket.begin(), Entry{key, std::move(data)});
}

// The caller becomes the owner: dropping the result deletes the data set. Null when nothing is
// filed under `key`.
std::unique_ptr<CSignalData> CSignalMap::Unfile(const std::string& key) {
  auto& bucket = buckets_[static_cast<std::size_t>(BucketOf(key))];
  for (auto it = bucket.begin(); it != bucket.end(); ++it) {
    if (it->key != key) continue;
    std::unique_ptr<CSignalData> data = std::move(it->data);
    bucket.erase(it);
    return data;
  }
  return nullptr;
}

CSignalData* CSignalMap::FindSignal(const std::string& name) const {
  const Entry* entry = FindEntry(name);
  return entry != nullptr ? entry->data.get() : nullptr;
}

CSignalData* CSignalMap::GetTag1Set(const std::string& name) const {
  const CSignalData* data = FindSignal(name);
  return data != nullptr ? data->tag1 : nullptr;
}

CSignalData* CSignalMap::GetTag2Set(const std::string& name) const {
  const CSignalData* data = FindSignal(name);
  return data != nullptr ? data->tag2 : nullptr;
}

// Companions are counted too, so a signal with both of them adds three.
int CSignalMap::GetCount() const {
  int count = 0;
  for (const auto& bucket : buckets_) count += static_cast<int>(bucket.size());
  return count;
}

std::vector<CSignalData*> CSignalMap::Walk() const {
  std::vector<CSignalData*> all;
  for (const auto& bucket : buckets_) {
    for (const Entry& entry : bucket) all.push_back(entry.data.get());
  }
  return all;
}

std::vector<std::string> CSignalMap::DataSetChoices() const {
  // "Index" has no stored data set; formulas understand it as the running row number.
  std::vector<std::string> choices = {kIndexName};
  for (const auto& bucket : buckets_) {
    for (const Entry& entry : bucket) choices.push_back(entry.data->GetName());
  }
  return choices;
}

CSignalData& CSignalMap::FileCompanion(const std::string& key, double value, int index) {
  if (CSignalData* existing = FindSignal(key)) {
    existing->SetValue(index, value);
    return *existing;
  }
  auto data = std::make_unique<CSignalData>();
  // A new set starts with this value at position 0, whatever `index` says.
  data->Add(value);
  data->SetName(key);
  // Taken before the pointer is moved into the table; the object itself does not move, so the
  // reference stays good.
  CSignalData& made = *data;
  File(key, std::move(data));
  return made;
}

void CSignalMap::AddRecord(const std::string& name, int number, double value, double tag1,
                           double tag2, const std::string& text, int index) {
  // Companions come first because a new main set stores their addresses.
  CSignalData& first = FileCompanion(kTag1Prefix + name, tag1, index);
  CSignalData& second = FileCompanion(kTag2Prefix + name, tag2, index);
  if (CSignalData* existing = FindSignal(name)) {
    // Number and text are ignored for a set that already exists; it keeps its id and origin.
    existing->SetValue(index, value);
    return;
  }
  auto data = std::make_unique<CSignalData>();
  data->Add(value);
  data->SetName(name);
  data->tag1 = &first;
  data->tag2 = &second;
  data->SetId(number);
  if (number >= 0) {
    data->SetSourceFile(text);
  } else {
    data->SetExpression(text);
  }
  File(name, std::move(data));
  names_.push_back(name);
}

int CSignalMap::ReadSignalsFile(const std::string& path, bool emptyFirst, int wanted,
                                const std::string& name) {
  std::vector<std::string> lines;
  // Reading comes before emptying, so a file that cannot be opened leaves the present data sets
  // alone.
  if (!ReadCompleteLines(path, lines)) {
    LogMessage(kLogError, "SignalMap: Can't open file " + path);
    if (wanted < 0) ShowMessageBox("Can't open file " + path);
    return 0;
  }
  WaitCursor wait;
  if (emptyFirst) {
    RemoveAll();
    loadCounter_ = 0;
  }
  // Every load that opens its file takes a new number, even one for a single signal, so default
  // names of two loads differ: signal 3 becomes Sig3_1, then Sig3_2.
  ++loadCounter_;
  const std::string suffix = FormatC("_%d", loadCounter_);
  bool found = false;
  for (const std::string& line : lines) {
    std::vector<std::string> tokens;
    if (SplitTokens(line, tokens) != 4) continue;
    // Skips headings and other text lines. As a sign is refused too, records from a file do not
    // get the negative id that marks computed sets.
    if (tokens[0].empty() || tokens[0][0] < '0' || tokens[0][0] > '9') continue;
    const int number = ParseLeadingInt(tokens[0]);
    if (wanted >= 0 && number != wanted) continue;
    found = true;
    const std::string target = name.empty() ? "Sig" + tokens[0] + suffix : name;
    // The index -1 is outside every set, so SetValue appends and the records keep their file
    // order.
    AddRecord(target, number, ParseLeadingDouble(tokens[1]), ParseLeadingDouble(tokens[2]),
              ParseLeadingDouble(tokens[3]), path, -1);
  }
  if (!found) {
    LogMessage(kLogError, FormatC("Signal %d not found in file %s", wanted, path.c_str()));
  }
  return 1;
}

CSignalData* CSignalMap::LoadSignals(const std::string& name, int number,
                                     const std::string& source) {
  if (number < 0) {
    if (GenerateByExpression(source) == 0) {
      LogMessage(kLogError, name + "=" + source + " " + lastError_);
    }
  } else {
    ReadSignalsFile(source, false, number, name);
  }
  // Looks up `name`, not the formula's own target, so the two must agree for the new set to be
  // returned.
  return FindSignal(name);
}

// Works out the row count n first, then evaluates the right-hand side once per row and writes
// through AddRecord. Errors found before the loop leave all data sets as they were.
int CSignalMap::GenerateByExpression(const std::string& formula) {
  std::string text = formula;
  std::erase(text, ' ');
  // The shortest formula has a one-letter target, '=' and one character, as in "a=1".
  if (text.size() < 3) {
    lastError_ = "Expression is to short.";
    return 0;
  }
  lastError_.clear();
  std::vector<std::string> pieces;
  if (SplitString(text, '=', pieces) != 2) {
    lastError_ = "Syntax error: unbalanced expression (missing or multiple '=')";
    return 0;
  }
  const std::string& right = pieces[1];
  int targetFirst = 0, targetLast = 0, kind = kNoIndex;
  const std::string target = ParseIndexRange(pieces[0], targetFirst, targetLast, kind);
  if (target.empty() || !IsAsciiLetter(target[0])) {
    lastError_ = "Syntax error: the new data set's name must start with a letter";
    return 0;
  }
  // Set before the operands are checked, so it also names the target of a formula that fails
  // later.
  lastGeneratedName_ = target;
  const long long targetSpan = static_cast<long long>(targetLast) - targetFirst;
  constexpr long long kUnlimited = 99999999;
  // The large start value means "no limit yet"; each data set then lowers it. With sets of 10 and
  // 8 values and no target range, n goes to 10, then 8.
  long long n = targetSpan > 0 ? targetSpan : kUnlimited;

  std::vector<std::string> listed;
  CollectExpressionVariables(right, &listed);
  // Each operand, with its own range, is its own parameter, named as the formula writes it: two
  // ranges of one data set are two different operands.
  CModelParameterMap parameters;
  std::vector<Operand> operands;
  for (const std::string& name : listed) {
    Operand operand{name};
    int last = 0, rangeKind = kNoIndex;
    operand.plain = ParseIndexRange(name, operand.first, last, rangeKind);
    operand.span = last - operand.first;
    if (operand.plain != kIndexName) {
      operand.data = FindSignal(operand.plain);
      if (operand.data == nullptr) {
        lastError_ = "Unknown signal data set: " + operand.plain;
        return 0;
      }
      const int count = operand.data->GetSize();
      if (rangeKind == kNoIndex) {
        // Without a range the operand offers its whole data set from element 0.
        operand.first = 0;
        operand.span = count;
      } else if (operand.first < 0 || operand.span < 0 || last > count) {
        // The end of a range is exclusive, so it may equal the count. This check and the minimum
        // below keep each GetAt in the loop within the set.
        lastError_ = "Index out of bounds for " + operand.plain;
        return 0;
      }
      n = std::min<long long>(n, operand.span);
    } else if (rangeKind == kNoIndex) {
      // A plain Index counts from 0. One with a range counts from its first number, and its end
      // does not limit n.
      operand.first = 0;
    }
    // Named as listed, range included, because the evaluator gets the right-hand side unchanged
    // and looks its variables up in this map.
    operand.parameter =
        parameters.Add(std::make_unique<CModelParameter>(kDoubleParameter, name, ""));
    operands.push_back(operand);
  }
  if (n >= kUnlimited) {
    // Without a data set to count, the target's range alone gives the number of rows.
    if (targetSpan < 0 || targetFirst < 0) {
      lastError_ = "Index out of bounds for " + target;
      return 0;
    }
    n = targetSpan;
  }
  // Reached by an empty source set, or by a formula such as "a=1" whose target has no positive
  // range.
  if (n <= 0) {
    lastError_ = "New data set is empty. (Size=0) ";
    return 0;
  }
  lastGeneratedCount_ = static_cast<int>(n);
  for (int j = 0; j < lastGeneratedCount_; ++j) {
    for (Operand& operand : operands) {
      // Operands are read afresh for every row, so a formula that uses its own target sees the
      // values written by earlier rows.
      const int at = operand.first + j;
      operand.parameter->doubleValue =
          operand.data != nullptr ? operand.data->GetAt(at) : static_cast<double>(at);
    }
    ExpressionValue value;
    if (EvaluateExpression(right, value, &parameters) != 0) {
      lastError_ = GetLastExpressionError();
      // Rows before the failing one stay written.
      return 0;
    }
    // The zero tags keep the companions in step with the main set. For a new target with first
    // index 5, each index lies past the end, so the values are appended from position 0.
    AddRecord(target, -1, value.AsDouble(), 0.0, 0.0, right, targetFirst + j);
  }
  // Replaces the bare right-hand side with the whole formula, without spaces, which
  // GenerateByExpression can take again.
  if (CSignalData* made = FindSignal(target)) made->SetExpression(text);
  return 1;
}

void CSignalMap::RemoveSignal(const std::string& name) {
  // Leaves before the companions are touched when there is no such set. Formulas of other sets
  // that mention the name are not changed.
  if (FindSignal(name) == nullptr) return;
  Unfile(kTag1Prefix + name);
  Unfile(kTag2Prefix + name);
  std::erase(names_, name);
  Unfile(name);
}

int CSignalMap::RenameSignal(const std::string& oldName, const std::string& newName) {
  if (newName.empty() || FindSignal(newName) != nullptr || !IsAsciiLetter(newName[0])) return 0;
  // The name decides the bucket, so the set must be taken out and filed anew; it then comes first
  // in its new bucket.
  std::unique_ptr<CSignalData> data = Unfile(oldName);
  if (data == nullptr) return 0;
  for (const std::string& prefix : {kTag1Prefix, kTag2Prefix}) {
    CSignalData* companion = prefix == kTag1Prefix ? data->tag1 : data->tag2;
    if (companion == nullptr) continue;
    // Must precede SetName, since the companion's present name is the key it is filed under. The
    // object keeps its address, so the main set's link holds.
    std::unique_ptr<CSignalData> moved = Unfile(companion->GetName());
    companion->SetName(prefix + newName);
    if (moved != nullptr) File(prefix + newName, std::move(moved));
  }
  data->SetName(newName);
  File(newName, std::move(data));
  const auto entry = std::find(names_.begin(), names_.end(), oldName);
  // Replaced in place, so the order of creation is kept.
  if (entry != names_.end()) *entry = newName;
  for (CSignalData* other : Walk()) {
    // Companions carry the id -1 as well, but their empty expression excludes them.
    if (!other->IsComputed() || other->GetExpression().empty()) continue;
    // Includes the renamed set itself, whose formula gets its new target name. Whole-name matching
    // leaves Tag1ofSig1_1 alone when Sig1_1 is replaced, hence the two further passes.
    std::string expression = ReplaceWholeName(other->GetExpression(), oldName, newName);
    expression = ReplaceWholeName(expression, kTag1Prefix + oldName, kTag1Prefix + newName);
    expression = ReplaceWholeName(expression, kTag2Prefix + oldName, kTag2Prefix + newName);
    other->SetExpression(expression);
  }
  return 1;
}

void CSignalMap::RemoveAll() {
  // Deletes the data sets, so pointers obtained earlier from FindSignal or Walk must not be used
  // afterwards.
  for (auto& bucket : buckets_) bucket.clear();
  names_.clear();
}

int FindChoicePrefix(const std::vector<std::string>& choices, const std::string& name) {
  const auto begins = [&name](const std::string& choice) {
    return StartsWithIgnoringCase(choice, name);
  };
  const int count = static_cast<int>(choices.size());
  for (int k = 1; k <= count; ++k) {
    // Three choices are tried in the order 1, 2, 0. An empty list never enters the loop, so there
    // is no remainder by zero.
    const int i = k % count;
    if (begins(choices[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

}  // namespace lumavert::fe
