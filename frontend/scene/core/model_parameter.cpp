/*
 * Turns the text of a parameter into typed values and files parameters in a map that keeps their
 * order. CheckValue runs the text through the expression evaluator, while enum texts go through
 * CheckOption, which may rewrite the text itself. The map keeps three structures in step: owned_
 * holds the objects by address, lookup_ finds the latest one of a name, and raw links from first_
 * to last_ give the order. Add sets owner_, and from then on SetName refuses, because lookup_
 * would still hold the old name.
 */
#include "frontend/scene/core/model_parameter.h"

#include <algorithm>
#include <utility>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/text_split.h"
#include "frontend/scene/core/expression_parser.h"

namespace lumavert::fe {
namespace {

// Each conversion listed reads exactly one int, or one double in the list below. Length modifiers
// are absent, so "%ld" is rejected, as is "%s", which would read the number as a pointer.
constexpr std::string_view kIntConversions = "dioxXu";
constexpr std::string_view kDoubleConversions = "fFeEgGaA";
// Widths and precisions beyond three digits are no display format but a memory request.
constexpr std::size_t kMaxFormatDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves `i` past a run of digits that may be empty. Three digits pass; "%1000d" has four and
// fails.
bool SkipDigits(std::string_view format, std::size_t& i) {
  const std::size_t start = i;
  while (i < format.size() && IsDigit(format[i])) ++i;
  return i - start <= kMaxFormatDigits;
}

// Whether `format` is literal text with exactly one printf conversion out of `conversions` (flags,
// width and precision allowed, "%%" literal), so that handing it one value is safe.
bool IsSingleConversion(std::string_view format, std::string_view conversions) {
  int found = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // For "%%" the index now stands on the second sign, and the loop's own step leaves it behind.
    // A lone "%" at the end goes on to the bounds check below and fails.
    if (++i < format.size() && format[i] == '%') continue;
    while (i < format.size() &&
           std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
      ++i;
    }
    // A "*" width is neither digit nor conversion, so it fails below; it would make printf take a
    // second argument.
    if (!SkipDigits(format, i)) return false;
    // The increment steps over the dot. Digits after it are optional, so "%.f" passes.
    if (i < format.size() && format[i] == '.' && !SkipDigits(format, ++i)) return false;
    if (i >= format.size() || format[i] == '\0' ||
        conversions.find(format[i]) == std::string_view::npos) {
      return false;
    }
    // The scan goes on to the end of the text, since a second conversion would read an argument
    // that is not passed.
    ++found;
  }
  // Zero conversions fail too, which is how an empty format reaches the default in Format.
  return found == 1;
}

std::string Join(const std::optional<std::vector<std::string>>& items) {
  std::string joined;
  if (!items) return joined;
  for (std::size_t i = 0; i < items->size(); ++i) {
    if (i > 0) joined += ',';
    joined += (*items)[i];
  }
  return joined;
}

// Exact comparison, case included; an absent list holds nothing.
bool Holds(const std::optional<std::vector<std::string>>& items, std::string_view text) {
  return items && std::find(items->begin(), items->end(), text) != items->end();
}

}  // namespace

CModelParameter::CModelParameter() = default;

CModelParameter::CModelParameter(int kind, std::string name, std::string unit)
    : kind(kind), unit(std::move(unit)), name_(std::move(name)) {}

// The links and owner_ are left out, so a copy belongs to no map and can be renamed and added to
// another one. A new field must be entered here by hand, or copies of models lose it.
CModelParameter::CModelParameter(const CModelParameter& other)
    : lengthFlag(other.lengthFlag),
      kind(other.kind),
      unit(other.unit),
      valueText(other.valueText),
      boolValue(other.boolValue),
      intValue(other.intValue),
      doubleValue(other.doubleValue),
      vertexValue(other.vertexValue),
      vertexArray(other.vertexArray),
      options(other.options),
      codes(other.codes),
      rebuildOnChange(other.rebuildOnChange),
      heldOption_(other.heldOption_),
      name_(other.name_) {}

bool CModelParameter::SetName(std::string name) {
  if (owner_) return false;
  name_ = std::move(name);
  return true;
}

// Typed values are written only after the evaluation succeeded. Integer, truth and double are all
// filled whichever of the three kinds the parameter has, and the value text stays as written.
int CModelParameter::CheckValue(const CModelParameterMap* parameters) {
  if (kind == kStringParameter || kind == kFileParameter) return 0;
  if (kind == kEnumParameter) return CheckOption();
  ExpressionValue value;
  const int code = EvaluateExpression(valueText, value, parameters);
  if (code != kExpressionOk) {
    LogMessage(kLogError, GetLastExpressionError() + " in parameter value '" + valueText +
                              "' of parameter " + name_);
    return code;
  }
  if (kind == kVertexParameter) {
    vertexValue = value.AsVertex();
  } else if (kind != kVertexArrayParameter) {
    intValue = value.AsInt();
    boolValue = value.IsTrue();
    doubleValue = value.AsDouble();
  }
  return 0;
}

// The order of the tests matters. With options "A,B" and codes "B,A", the text "B" is a code and
// becomes option "A". Without the held mark, the next check would read "A" as a code and turn it
// into "B".
int CModelParameter::CheckOption() {
  if (kind != kEnumParameter) return 0;
  if (options) {
    // The option this check (or the declaration) made the value is held as it stands; read as a
    // code it could turn into another option at every re-check of a build.
    if (valueText == heldOption_ && Holds(options, valueText)) return 0;
    // Codes first: a command file writes the code, and a code may be another option's text.
    if (codes) {
      const auto code = std::find(codes->begin(), codes->end(), valueText);
      const auto index = static_cast<std::size_t>(code - codes->begin());
      // A code beyond the last option names nothing and selects nothing.
      if (index < options->size()) return HoldOption((*options)[index]);
    }
    // An exact option stays itself even when an earlier option begins with it.
    if (Holds(options, valueText)) return HoldOption(valueText);
    // List order decides between several matches: "re" picks "red" from "red,reddish". An empty
    // text that gets this far begins every option and so takes the first.
    for (const std::string& option : *options) {
      if (option.starts_with(valueText)) return HoldOption(option);
    }
  }
  // An enum without an option list ends here as well. The value text is left as it was.
  LogBadOption();
  return 1;
}

// Clearing the mark is what forces the fresh reading. Assigning valueText directly leaves the mark
// in place, so a text equal to the held option would skip the code look-up.
void CModelParameter::SetValueText(std::string text) {
  valueText = std::move(text);
  heldOption_.clear();
}

// `option` may be valueText itself, which makes the first assignment a harmless self-assignment.
// The constant 0 lets CheckOption return the call directly.
int CModelParameter::HoldOption(const std::string& option) {
  valueText = option;
  heldOption_ = option;
  return 0;
}

void CModelParameter::LogBadOption() const {
  LogMessage(kLogError, "Bad option: " + valueText + " for Parameter " + name_);
  LogMessage(kLogError, "Legal options are: " + JoinChoices() + " [" + JoinChoiceTexts() + "]");
}

void CModelParameter::SetChoices(std::string_view optionsText, std::string_view codesText) {
  options.emplace();
  SplitString(optionsText, ',', *options);
  // The initial text "undefined" is normally no option, so a newly declared enum starts with its
  // first one.
  if (!options->empty() && !Holds(options, valueText)) valueText = options->front();
  // Marking the default as held keeps the first CheckOption from reading it as a code.
  if (Holds(options, valueText)) heldOption_ = valueText;
  // A single short code cannot be told from no codes at all in model files; it is ignored.
  if (codesText.size() <= 2) return;
  codes.emplace();
  SplitString(codesText, ',', *codes);
}

void CModelParameter::SelectFirstChoice() {
  if (kind == kEnumParameter && options && !options->empty()) HoldOption(options->front());
}

int CModelParameter::GetChoiceCount() const {
  return options ? static_cast<int>(options->size()) : 0;
}

std::string CModelParameter::GetChoiceText(int index) const {
  if (!options) return "!?!";
  if (index < 0 || index >= GetChoiceCount()) return "???";
  return (*options)[static_cast<std::size_t>(index)];
}

std::string CModelParameter::JoinChoices() const { return Join(options); }

std::string CModelParameter::JoinChoiceTexts() const { return Join(codes); }

// The format reaches a printf-style function, so it is used only after IsSingleConversion accepts
// it for the type at hand. "%5.1f" works for a double, while "%d" there falls back to "%G". The
// copy gives the view a terminating null for c_str.
std::string CModelParameter::Format(std::string_view format) const {
  const std::string text(format);
  if (kind == kIntParameter) {
    return FormatC(IsSingleConversion(text, kIntConversions) ? text.c_str() : "%d", intValue);
  }
  if (kind == kDoubleParameter) {
    return FormatC(IsSingleConversion(text, kDoubleConversions) ? text.c_str() : "%G", doubleValue);
  }
  return valueText;
}

// With options "Yes,No" and codes "1,2", the text "No" gives " 2"; without codes it gives " N". An
// empty text gives just the blank.
std::string CModelParameter::FormatParameterValue(std::string_view value) const {
  const std::string text = value.empty() ? valueText : std::string(value);
  if (kind != kEnumParameter) return text;
  if (options && codes) {
    const auto option = std::find(options->begin(), options->end(), text);
    const auto index = static_cast<std::size_t>(option - options->begin());
    if (option != options->end() && index < codes->size()) return " " + (*codes)[index];
  }
  return " " + text.substr(0, 1);
}

CModelParameterMap::CModelParameterMap(const CModelParameterMap& other) { CopyFrom(other); }

// The self test must come first, since RemoveAll would delete the very parameters to be copied.
// Pointers to the former parameters are invalid afterwards.
CModelParameterMap& CModelParameterMap::operator=(const CModelParameterMap& other) {
  if (this == &other) return *this;
  RemoveAll();
  CopyFrom(other);
  return *this;
}

CModelParameterMap::CModelParameterMap(CModelParameterMap&& other) noexcept {
  *this = std::move(other);
}

// Moving owned_ hands over the parameters without relocating them, so the pointers in lookup_ and
// the order links stay valid. Only owner_ must be redirected, or it would point at the source map.
// The source is cleared explicitly because a moved-from container has no specified content.
CModelParameterMap& CModelParameterMap::operator=(CModelParameterMap&& other) noexcept {
  if (this == &other) return *this;
  lookup_ = std::move(other.lookup_);
  owned_ = std::move(other.owned_);
  nextSuffix_ = std::move(other.nextSuffix_);
  first_ = std::exchange(other.first_, nullptr);
  last_ = std::exchange(other.last_, nullptr);
  other.lookup_.clear();
  other.owned_.clear();
  other.nextSuffix_.clear();
  for (const auto& [address, parameter] : owned_) parameter->owner_ = this;
  return *this;
}

CModelParameterMap::~CModelParameterMap() = default;

CModelParameter* CModelParameterMap::Find(std::string_view name) {
  const auto found = lookup_.find(name);
  return found == lookup_.end() ? nullptr : found->second;
}

const CModelParameter* CModelParameterMap::Find(std::string_view name) const {
  const auto found = lookup_.find(name);
  return found == lookup_.end() ? nullptr : found->second;
}

// After adding "a" twice, Find returns the second, while iteration visits both and GetCount counts
// both. The raw pointer is taken before the unique_ptr is moved away.
CModelParameter* CModelParameterMap::Add(std::unique_ptr<CModelParameter> parameter) {
  if (!parameter) parameter = std::make_unique<CModelParameter>();
  CModelParameter* added = parameter.get();
  added->owner_ = this;
  added->previous_ = last_;
  added->next_ = nullptr;
  (last_ ? last_->next_ : first_) = added;
  last_ = added;
  lookup_.insert_or_assign(added->name_, added);
  owned_.emplace(added, std::move(parameter));
  return added;
}

// The object is deleted last because `name` may be a view of its own name, which Freed still
// reads. An older parameter of the same name does not become findable again.
void CModelParameterMap::Remove(std::string_view name) {
  const auto found = lookup_.find(name);
  if (found == lookup_.end()) return;
  CModelParameter* removed = found->second;
  lookup_.erase(found);
  Freed(name);
  Unlink(removed);
  owned_.erase(removed);
}

// If the search for "len" has reached 7, freeing "len_3" sets it back to 3. The last underscore
// splits the name, so "a_b_2" belongs to base "a_b". Nine digits at most keep std::stoi within
// int.
void CModelParameterMap::Freed(std::string_view name) {
  // MakeUniqueName writes the number as std::to_string does: digits without a leading zero.
  const std::size_t underscore = name.rfind('_');
  if (underscore == std::string_view::npos) return;
  const std::string_view digits = name.substr(underscore + 1);
  if (digits.empty() || digits.size() > 9 || digits.front() == '0' ||
      !std::all_of(digits.begin(), digits.end(), IsDigit)) {
    return;
  }
  const auto hint = nextSuffix_.find(name.substr(0, underscore));
  // Without an entry the search starts at 1 anyway.
  if (hint == nextSuffix_.end()) return;
  hint->second = std::min(hint->second, std::stoi(std::string(digits)));
}

// A missing neighbour means an end of the list, so first_ or last_ is moved instead. The object
// itself is not deleted.
void CModelParameterMap::Unlink(CModelParameter* parameter) {
  (parameter->previous_ ? parameter->previous_->next_ : first_) = parameter->next_;
  (parameter->next_ ? parameter->next_->previous_ : last_) = parameter->previous_;
  parameter->previous_ = parameter->next_ = nullptr;
}

// The name is not reserved: until it is added, the next call returns the same one. Although const,
// the call updates the mutable nextSuffix_.
std::string CModelParameterMap::MakeUniqueName(std::string_view base) const {
  if (!Find(base)) return std::string(base);
  auto hint = nextSuffix_.find(base);
  if (hint == nextSuffix_.end()) hint = nextSuffix_.emplace(std::string(base), 1).first;
  std::string name;
  // `n` refers to the stored number, so counting up also saves the position. With "x" and "x_1"
  // taken it stops at 2 and returns "x_2"; once that is added, the next search begins at 2.
  for (int& n = hint->second;; ++n) {
    name.assign(base);
    name += '_';
    name += std::to_string(n);
    if (!Find(name)) return name;
  }
}

// A copied name that is already present shadows the older parameter, as in Add.
void CModelParameterMap::CopyFrom(const CModelParameterMap& other) {
  // Copy first, then add: copying a map into itself must not chase its own new tail.
  std::vector<std::unique_ptr<CModelParameter>> copies;
  for (const CModelParameter& parameter : other) {
    copies.push_back(std::make_unique<CModelParameter>(parameter));
  }
  for (auto& copy : copies) Add(std::move(copy));
}

// Deletes all the parameters, so pointers obtained from Find or Add dangle. The suffix numbers go
// too, since every name is free again.
void CModelParameterMap::RemoveAll() {
  lookup_.clear();
  owned_.clear();
  nextSuffix_.clear();
  first_ = last_ = nullptr;
}

}  // namespace lumavert::fe
