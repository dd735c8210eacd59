// A model's named, typed parameters. Each keeps the text that a model file, a COMMAND.DAT block or
// the user wrote (itself an expression) and, once checked, the typed value the text yields. The
// text is what files receive. A CModelParameterMap finds parameters by exact name and keeps them
// in the order in which they were added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

class CModelParameterMap;

enum ModelParameterKind : int {
  kIntParameter = 1,
  kDoubleParameter = 2,  // also `leng`, with the length flag set
  kBoolParameter = 3,
  kVertexParameter = 4,
  kVertexArrayParameter = 5,
  kStringParameter = 6,
  kFileParameter = 7,
  kEnumParameter = 8,
};

class CModelParameter {
 public:
  // Kind 2, name "whow!", unit and value text "undefined", no lists, everything else 0.
  CModelParameter();
  // Value text "undefined", the rest as above.
  CModelParameter(int kind, std::string name, std::string unit);
  // Copies every field but the links of the map order; the lists become lists of its own.
  CModelParameter(const CModelParameter& other);
  // No assignment: it would rename a parameter behind its map's back.
  CModelParameter& operator=(const CModelParameter& other) = delete;
  ~CModelParameter() = default;

  const std::string& GetName() const { return name_; }
  // Renames a parameter that belongs to no map; a filed parameter keeps its name, since the map
  // finds it under the name it was added with.
  bool SetName(std::string name);

  // Checks the value text and stores the typed value: kinds 1 to 3 evaluate it against
  // `parameters` and store integer, truth and double; kind 4 stores the vertex; kind 5 only
  // evaluates; kinds 6 and 7 need nothing; kind 8 runs CheckOption. Returns 0, the evaluator's
  // error code, or 1 for a bad option. A failure is logged and keeps the former typed values.
  int CheckValue(const CModelParameterMap* parameters);
  // Kind 8: makes the value text the option that it names: through its code, else exactly, else
  // as the first option it begins. 0 when it is or has become an option, 1 (logged) when not.
  // Other kinds: 0. The option so chosen (or chosen by SetChoices) is held: checking it again
  // keeps it, also when its text is another option's code, so the re-checks of every build never
  // swap it. A text given through SetValueText is read afresh, codes first.
  int CheckOption();
  // A value text from outside (a command file, the user): the next check reads it afresh, so a
  // code that equals the held option's text still selects its own option.
  void SetValueText(std::string text);
  // Fills the options (and, from a codes text longer than two characters, the codes) from
  // comma-separated texts; a value text that is no option becomes the first option.
  void SetChoices(std::string_view options, std::string_view codes);
  void SelectFirstChoice();
  int GetChoiceCount() const;
  // Option `index`; "!?!" without options, "???" outside 0 to count - 1.
  std::string GetChoiceText(int index) const;
  std::string JoinChoices() const;      // options joined with ","
  std::string JoinChoiceTexts() const;  // codes joined with ","

  // Display text: kind 1 the integer by `format` ("%d" when empty), kind 2 the double ("%G"
  // when empty), other kinds the value text. A format that is not one conversion of the right
  // type falls back to the default. Always the C locale.
  std::string Format(std::string_view format) const;
  // The value as a command-file line writes it behind its prompt (`value` empty: the value
  // text). Kind 8 gives a blank and the option's code, or a blank and its first character.
  std::string FormatParameterValue(std::string_view value) const;

  CModelParameter* GetPrevious() const { return previous_; }
  CModelParameter* GetNext() const { return next_; }

  int lengthFlag = 0;  // 1 for a `leng` parameter
  int kind = kDoubleParameter;
  std::string unit = "undefined";
  std::string valueText = "undefined";
  bool boolValue = false;
  std::int32_t intValue = 0;
  double doubleValue = 0.0;
  CVertex vertexValue;
  std::optional<std::vector<CVertex>> vertexArray;
  std::optional<std::vector<std::string>> options;
  std::optional<std::vector<std::string>> codes;  // paired with options by position
  int rebuildOnChange = 0;                        // `roc`: a changed value needs a new mesh

 private:
  friend class CModelParameterMap;

  void LogBadOption() const;
  int HoldOption(const std::string& option);

  std::string heldOption_;  // the option the value text was last made, empty for none
  std::string name_ = "whow!";
  CModelParameter* previous_ = nullptr;
  CModelParameter* next_ = nullptr;
  const CModelParameterMap* owner_ = nullptr;
};

class CModelParameterMap {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CModelParameter;
    using difference_type = std::ptrdiff_t;
    using pointer = CModelParameter*;
    using reference = CModelParameter&;

    Iterator() = default;
    explicit Iterator(CModelParameter* at) : at_(at) {}
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    Iterator& operator++() {
      at_ = at_->GetNext();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    CModelParameter* at_ = nullptr;
  };

  CModelParameterMap() = default;
  // Copies are deep: the copy owns copies of the parameters, in the same order.
  CModelParameterMap(const CModelParameterMap& other);
  CModelParameterMap& operator=(const CModelParameterMap& other);
  CModelParameterMap(CModelParameterMap&& other) noexcept;
  CModelParameterMap& operator=(CModelParameterMap&& other) noexcept;
  ~CModelParameterMap();

  CModelParameter* Find(std::string_view name);
  const CModelParameter* Find(std::string_view name) const;
  // Files the parameter (a new one when none is given) under its name, appends it to the order
  // and owns it. A parameter already filed under that name is no longer found but stays in the
  // order, still owned.
  CModelParameter* Add(std::unique_ptr<CModelParameter> parameter = nullptr);
  // Deletes the parameter found under `name`, linking its neighbours past it; an unknown name
  // does nothing.
  void Remove(std::string_view name);
  // `base` when unused, else the first free of base_1, base_2, ... A model copies its groups'
  // parameters once per repeated item, so the search starts where the last one for `base` ended
  // (every name below it was taken then); a Remove of base_n moves that start back to n.
  std::string MakeUniqueName(std::string_view base) const;
  // Appends copies of the other map's parameters in its order; present ones stay.
  void CopyFrom(const CModelParameterMap& other);
  void RemoveAll();

  CModelParameter* GetFirst() const { return first_; }
  CModelParameter* GetLast() const { return last_; }
  // Parameters in the order (shadowed ones included).
  std::size_t GetCount() const { return owned_.size(); }
  Iterator begin() const { return Iterator(first_); }
  Iterator end() const { return Iterator(); }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void Unlink(CModelParameter* parameter);
  // A name freed: the search for its base starts no later than its number.
  void Freed(std::string_view name);

  std::unordered_map<std::string, CModelParameter*, NameHash, std::equal_to<>> lookup_;
  // Every parameter, also a shadowed one, by its address: a Remove finds it without a search.
  std::unordered_map<const CModelParameter*, std::unique_ptr<CModelParameter>> owned_;
  // Per base, the first n of base_n that MakeUniqueName tries: base_1 to base_(n-1) are taken.
  mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> nextSuffix_;
  CModelParameter* first_ = nullptr;
  CModelParameter* last_ = nullptr;
};

}  // namespace lumavert::fe
