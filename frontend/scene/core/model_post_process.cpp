// Group post-processing: after a value of a group changed, the group's entries insert, append,
// repeat or remove copies of template groups, each copy with its own copies of the template's
// parameters, so that every repeated item (a surface, a layer) has values of its own.
//
// An entry is "flag,COMMAND,arg2,arg3,..." cut at every ','; the flag is an expression in which
// @OLDVAL and @NEWVAL stand for the old and new value text.
#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/base/core/text_split.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

constexpr int kMaxSurfaces = 10;
constexpr int kLastChangeableSurface = 8;

void LogPostProcess(const std::string& text) { LogMessage(kLogError, "DoPostProcess" + text); }

std::vector<std::string> SplitCommaList(const std::string& text) {
  std::vector<std::string> items;
  SplitString(text, ',', items);
  return items;
}

void AppendToCommaList(std::string& list, const std::string& item) {
  if (!list.empty()) list += ',';
  list += item;
}

// The groups a repetition copies, by name: the model's (the first of a name), else a copy made
// before in the same repetition, which is not yet among the model's groups.
class SourceIndex {
 public:
  explicit SourceIndex(const LumaLineGroupArray& groups) : groups_(groups) {
    for (int i = 0; i < groups.GetSize(); ++i) model_.emplace(groups.GetAt(i).name, i);
  }
  void AddCopy(const std::string& name, size_t index) { copies_.emplace(name, index); }
  const LumaLineGroup* Find(const std::string& name, const std::vector<LumaLineGroup>& copies) {
    if (const auto found = model_.find(name); found != model_.end()) {
      return &groups_.GetAt(found->second);
    }
    const auto copy = copies_.find(name);
    return copy == copies_.end() ? nullptr : &copies[copy->second];
  }

 private:
  const LumaLineGroupArray& groups_;
  std::unordered_map<std::string, int> model_;
  std::unordered_map<std::string, size_t> copies_;
};

}  // namespace

// One run of the entries of a group: the command interpreter with the names APPENDGRP has
// appended so far.
class CModel3D::PostProcessRun {
 public:
  PostProcessRun(CModel3D& model, std::string groupName)
      : model_(model), groupName_(std::move(groupName)) {}

  // The command of an entry whose flag held; returns the code it sets (0 for none).
  int Run(const std::vector<std::string>& fields) {
    fields_ = &fields;
    const std::string& command = fields[1];
    if (command == "INSERTGRP") return InsertGroup();
    if (command == "APPENDGRP") return AppendGroup();
    if (command == "INSGRPS") return InsertGroups();
    if (command == "REMOVEREST") return RemoveRest();
    if (command == "REMOVEGRP") return model_.RemoveGroupByName(Field(2)) != 0 ? 5 : 0;
    LogPostProcess("Unknown PostProcess (arg 1) " + command);
    return 0;
  }

 private:
  // A field the entry lacks is an empty text.
  std::string Field(size_t i) const { return i < fields_->size() ? (*fields_)[i] : std::string(); }
  bool HasField(size_t i) const { return i < fields_->size(); }

  // Evaluates field i; false (with the logged message) when it does not evaluate.
  bool Evaluate(size_t i, const std::string& message, double& value) const {
    ExpressionValue result;
    const int code = EvaluateExpression(Field(i), result, &model_.parameters_);
    if (code != kExpressionOk) {
      LogPostProcess(FormatC(message.c_str(), code) + Field(i));
      return false;
    }
    value = result.AsDouble();
    return true;
  }

  // Inserts a copy of `source` at `index` under a free name derived from the source's; returns
  // the copy's name.
  std::string InsertCopy(const LumaLineGroup& source, int index) {
    LumaLineGroup copy = source;
    copy.name = model_.groups_.MakeUniqueName(source.name);
    std::vector<LumaLineGroup>& groups = model_.groups_.Groups();
    index = std::clamp(index, 0, static_cast<int>(groups.size()));
    groups.insert(groups.begin() + index, std::move(copy));
    return groups[static_cast<size_t>(index)].name;
  }

  int InsertGroup() {
    const LumaLineGroup* source = model_.groups_.FindGroup(Field(2));
    if (source == nullptr) {
      LogPostProcess("INSERTGRP:Can't find group (arg 2) " + Field(2));
      return 0;
    }
    const std::string name = InsertCopy(*source, model_.FindGroupIndex(groupName_) + 1);
    if (HasField(3)) model_.groups_.FindGroup(name)->condition = Field(3);
    model_.CloneGroupParameters(name, 1);
    return 1;
  }

  int AppendGroup() {
    const LumaLineGroup* source = model_.groups_.FindGroup(Field(3));
    if (source == nullptr) {
      LogPostProcess("APPENDGRP:Can't find group (arg 3)" + Field(3));
      return 0;
    }
    const std::string name = InsertCopy(*source, model_.groups_.GetSize());
    double substitute = 0.0;
    // A copy whose substitution cannot be worked out stays, sharing the source's parameters.
    if (!Evaluate(2, "APPENDGRP: ParseError [%d] in arg 2 :", substitute)) return 3;
    if (HasField(4)) {
      model_.groups_.FindGroup(name)->condition = model_.MapConditionNames(Field(4), appended_);
    }
    appended_.push_back(name);
    model_.CloneGroupParameters(name, static_cast<int>(substitute));
    return 1;
  }

  int InsertGroups() {
    const std::string target = Field(2) == "@THIS" ? groupName_ : Field(2);
    const int t = model_.FindGroupIndex(target);
    if (t < 0) {
      LogPostProcess("INSGRPS: Undefined Target (arg 2): " + target);
      return 0;
    }
    double count = 0.0;
    if (!Evaluate(3, "INSGRPS.ParseError [%d] in RepeatIndex (arg 3):", count)) return 3;
    const int wanted = std::max(0, static_cast<int>(count));
    const int pairs = fields_->size() > 4 ? static_cast<int>(fields_->size() - 4) / 2 : 0;
    if (pairs == 0) return 0;

    // The repetitions stand directly after the target: groups that carry a number.
    int numbered = 0;
    for (int i = t + 1; i < model_.groups_.GetSize(); ++i, ++numbered) {
      if (model_.groups_.GetAt(i).instanceNumber < 0) break;
    }
    const int present = numbered / pairs;
    if (present == wanted) return 0;
    if (present > wanted) {
      model_.RemoveGroupsAt(t + 1 + wanted * pairs, (present - wanted) * pairs);
      return 1;
    }
    // Every copy goes to the same index: repetitions end up ascending, and the pairs of one
    // repetition in reverse order. The copies are made in that order and inserted at once.
    const int at = t + 1 + present * pairs;
    std::vector<LumaLineGroup> copies;
    GroupNamer names(model_.groups_);
    SourceIndex sources(model_.groups_);
    for (int n = wanted; n > present; --n) {
      for (int pair = 0; pair < pairs; ++pair) {
        const size_t field = 4 + 2 * static_cast<size_t>(pair);
        const LumaLineGroup* source = sources.Find(Field(field), copies);
        if (source == nullptr) {
          LogPostProcess(FormatC("INSGRPS.Can't find group (arg %zu)", field) + Field(field));
          continue;
        }
        LumaLineGroup copy = *source;
        copy.name = names.Next(source->name);
        copy.instanceNumber = n;
        copy.condition = ReplaceAll(Field(field + 1), "@@@", "_" + GetIndexPart(copy.name));
        model_.CloneGroupParameters(copy, 1);
        sources.AddCopy(copy.name, copies.size());
        copies.push_back(std::move(copy));
      }
    }
    std::vector<LumaLineGroup>& groups = model_.groups_.Groups();
    const auto where = groups.begin() + std::clamp(at, 0, static_cast<int>(groups.size()));
    groups.insert(where, std::make_move_iterator(copies.rbegin()),
                  std::make_move_iterator(copies.rend()));
    return 1;
  }

  int RemoveRest() {
    double offset = 0.0;
    if (!Evaluate(2, "REMOVEREST.ParseError [%d] in Offset (arg 2): ", offset)) return 3;
    const int from = model_.FindGroupIndex(groupName_) + std::max(1, static_cast<int>(offset));
    while (model_.groups_.GetSize() > from) model_.RemoveGroupAt(model_.groups_.GetSize() - 1);
    return 1;
  }

  CModel3D& model_;
  std::string groupName_;
  std::vector<std::string> appended_;
  const std::vector<std::string>* fields_ = nullptr;
};

int CModel3D::DoPostProcess(const std::string& groupName, const std::string& oldText,
                            const std::string& newText) {
  if (oldText == newText) return 0;
  const LumaLineGroup* group = groups_.FindGroup(groupName);
  if (group == nullptr) return -1;
  const int entries = group->GetPostProcessCount();
  if (entries == 0) return 0;
  WaitCursor wait;
  if (key_ == "GEOP,NSYS" && GetIndexNumber(groupName) > kLastChangeableSurface) {
    ShowMessageBox("The maximum number of surfaces \nis limited to" +
                   FormatC(" %d !", kMaxSurfaces));
    return -1;
  }

  PostProcessRun run(*this, groupName);
  int code = 0;
  for (int k = 0; k < entries; ++k) {
    // Entries change the group list, so the group is looked up again each time.
    group = groups_.FindGroup(groupName);
    if (group == nullptr) break;
    const std::vector<std::string> fields = SplitCommaList(group->GetPostProcess(k));
    if (fields.size() < 2) {
      LogPostProcess(FormatC("less then 2 args [%zu]", fields.size()));
      code = 2;
      continue;
    }
    const std::string flag =
        ReplaceToken(ReplaceToken(fields[0], "@OLDVAL", oldText), "@NEWVAL", newText);
    ExpressionValue value;
    const int error = EvaluateExpression(flag, value, &parameters_);
    if (error != kExpressionOk) {
      LogPostProcess(FormatC("ParseError %d in PostProcess Flag (arg 0)", error) + flag);
      code = 3;
      continue;
    }
    if (!value.IsTrue()) continue;
    const int result = run.Run(fields);
    if (result != 0) code = result;
  }
  return code;
}

void CModel3D::RemoveGroupAt(int index) { RemoveGroupsAt(index, 1); }

void CModel3D::RemoveGroupsAt(int index, int count) {
  std::vector<LumaLineGroup>& groups = groups_.Groups();
  if (index < 0 || index >= static_cast<int>(groups.size()) || count <= 0) return;
  const auto first = groups.begin() + index;
  const auto last = first + std::min(count, static_cast<int>(groups.size()) - index);
  for (auto group = first; group != last; ++group) {
    for (const std::string& name : SplitCommaList(group->newParameterNames))
      parameters_.Remove(name);
  }
  groups.erase(first, last);
}

int CModel3D::RemoveGroupByName(const std::string& groupName) {
  const int index = groups_.FindGroupIndex(groupName);
  if (index < 0) return 0;
  RemoveGroupAt(index);
  return 1;
}

void CModel3D::CloneGroupParameters(const std::string& groupName, int substitute) {
  LumaLineGroup* group = groups_.FindGroup(groupName);
  if (group != nullptr) CloneGroupParameters(*group, substitute);
}

void CModel3D::CloneGroupParameters(LumaLineGroup& group, int substitute) {
  for (LumaLine& line : group.Lines()) {
    for (int i = 0; i < line.GetParameterCount(); ++i) {
      const std::string templateName = line.GetParameterName(i);
      const CModelParameter* original = parameters_.Find(templateName);
      if (original == nullptr) continue;
      auto copy = std::make_unique<CModelParameter>(*original);
      if (copy->kind == kEnumParameter) copy->SelectFirstChoice();
      const std::string ownName = parameters_.MakeUniqueName(templateName);
      copy->SetName(ownName);
      parameters_.Add(std::move(copy));
      AppendToCommaList(group.oldParameterNames, templateName);
      AppendToCommaList(group.newParameterNames, ownName);
      line.SetParameterName(i, ownName);
    }
  }
  if (substitute != 0) group.SubstituteTokens();
}

std::string CModel3D::MapConditionNames(const std::string& text,
                                        const std::vector<std::string>& groupNames) const {
  if (text.empty() || groupNames.empty()) return text;
  std::vector<std::string> names;
  CollectExpressionVariables(text, &names);
  std::string mapped = text;
  for (const std::string& name : names) {
    for (const std::string& groupName : groupNames) {
      const LumaLineGroup* group = groups_.FindGroup(groupName);
      if (group == nullptr) continue;
      const std::vector<std::string> templates = SplitCommaList(group->oldParameterNames);
      const std::vector<std::string> own = SplitCommaList(group->newParameterNames);
      const auto at = std::find(templates.begin(), templates.end(), name);
      const auto position = static_cast<size_t>(at - templates.begin());
      if (at == templates.end() || position >= own.size()) continue;
      mapped = ReplaceAll(mapped, name, own[position]);
    }
  }
  return mapped;
}

}  // namespace lumavert::fe
