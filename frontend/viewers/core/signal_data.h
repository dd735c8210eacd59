// The signal view's data sets: one per signal number and load of SIGNALS.DAT, each with two
// companions that hold the TAG1 and TAG2 values of its records, and data sets computed from
// others by formulas such as "NewSig = Sig1_1 + Sig2_1". One CSignalMap owns them all.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frontend/viewers/core/double_table.h"

namespace lumavert::fe {

class CSignalData : public CDoubleRow {
 public:
  CSignalData() = default;
  // Copies every field, the companion links included, and the values.
  CSignalData(const CSignalData&) = default;
  CSignalData& operator=(const CSignalData&) = default;

  // Replaces the value at `index` when it is one of the data set's; appends it otherwise
  // (negative or past the end).
  void SetValue(int index, double value);
  // Both 0.0 for an empty data set.
  void GetMinMax(double& minimum, double& maximum) const;
  // True when empty or every value is 0.0.
  bool IsAllZero() const;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& GetExpression() const { return expression_; }
  void SetExpression(std::string expression) { expression_ = std::move(expression); }
  const std::string& GetSourceFile() const { return sourceFile_; }
  void SetSourceFile(std::string file) { sourceFile_ = std::move(file); }
  // The SIGNALS.DAT signal number; -1 for a computed data set.
  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  bool IsComputed() const { return id_ < 0; }

  CSignalData* tag1 = nullptr;  // the companion "Tag1of" + name, owned by the map
  CSignalData* tag2 = nullptr;  // the companion "Tag2of" + name, owned by the map

 private:
  std::string name_ = "Index";
  std::string expression_;
  int id_ = -1;
  std::string sourceFile_;
};

// Every data set of one signal view, found by exact name. The map is walked in the order of a
// 17-bucket hash table (bucket of h = h * 33 + c over the name's signed characters, buckets 0 to
// 16, the newest entry of a bucket first), which orders the default curves and the data-set
// lists.
class CSignalMap {
 public:
  CSignalMap() = default;
  CSignalMap(const CSignalMap&) = delete;
  CSignalMap& operator=(const CSignalMap&) = delete;

  CSignalData* FindSignal(const std::string& name) const;
  CSignalData* GetTag1Set(const std::string& name) const;
  CSignalData* GetTag2Set(const std::string& name) const;

  // Writes value, TAG1 and TAG2 at `index` of the data set `name` and its companions (appending
  // past the end), making any of the three that is missing; a new main data set joins the names
  // list with `number` and `text` as its source file (number >= 0) or expression.
  void AddRecord(const std::string& name, int number, double value, double tag1, double tag2,
                 const std::string& text, int index);

  // Loads the records of SIGNALS.DAT at `path` (only those of signal `wanted` unless it is
  // negative) into the data sets "Sig<n>_<load>", or into `name` when it is not empty. 0 when the
  // file cannot be opened (logged; a box too for whole-file loads), else 1.
  int ReadSignalsFile(const std::string& path, bool emptyFirst, int wanted,
                      const std::string& name);
  // Reads signal `number` of the file `source` into `name`, or computes `name` by the formula
  // `source` when `number` is negative; the data set afterwards, or none.
  CSignalData* LoadSignals(const std::string& name, int number, const std::string& source);
  // Computes "target[a:b] = right-hand side" over data sets; 1 on success, else 0 with the
  // reason in GetLastError().
  int GenerateByExpression(const std::string& formula);

  void RemoveSignal(const std::string& name);
  // 1 when `oldName` became `newName` (a free name starting with a letter), else 0.
  int RenameSignal(const std::string& oldName, const std::string& newName);
  // Deletes every data set and empties the names list; the load counter stays.
  void RemoveAll();

  // "Index", then every data set's name (companions included) in the walk order.
  std::vector<std::string> DataSetChoices() const;

  // Every data set in the walk order.
  std::vector<CSignalData*> Walk() const;
  // The names of the main data sets, in the order they were made.
  const std::vector<std::string>& GetNames() const { return names_; }
  const std::string& GetLastError() const { return lastError_; }
  const std::string& GetLastGeneratedName() const { return lastGeneratedName_; }
  int GetLastGeneratedCount() const { return lastGeneratedCount_; }
  int GetLoadCounter() const { return loadCounter_; }
  int GetCount() const;

  static constexpr int kBuckets = 17;
  // The bucket of a name in the walk order.
  static int BucketOf(const std::string& name);

 private:
  struct Entry {
    std::string key;
    std::unique_ptr<CSignalData> data;
  };
  // The data set filed under `key`: made, named and filed when missing.
  CSignalData& FileCompanion(const std::string& key, double value, int index);
  void File(const std::string& key, std::unique_ptr<CSignalData> data);
  // Takes the entry out of its bucket without deleting its data set.
  std::unique_ptr<CSignalData> Unfile(const std::string& key);
  Entry* FindEntry(const std::string& key) const;

  // Each bucket's entries, the most recently filed first.
  std::array<std::vector<Entry>, kBuckets> buckets_;
  std::vector<std::string> names_;
  std::string lastError_;
  std::string lastGeneratedName_;
  int lastGeneratedCount_ = 0;
  int loadCounter_ = 0;
};

// The entry of `choices` that a drop-down list's string search selects for `name`: the first one
// that begins with `name` ignoring case, searched from the second entry on and then the first;
// -1 when none does.
int FindChoicePrefix(const std::vector<std::string>& choices, const std::string& name);

}  // namespace lumavert::fe
