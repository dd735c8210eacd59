// Writing an object's block of COMMAND.DAT from its model: remarks, $-lines, the key line and
// sub-key line, and one parameter line per line of every active group. Lengths are held in
// millimetres; written in "lambda" they are plain numbers in local wavelengths (the free-space
// wavelength divided by the LOCLAMBDA factor), except "distance", which stays in free-space
// wavelengths.
#include <cmath>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/base/core/unit_scale.h"
#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

// The engine reads this many columns of a command-file line and drops the rest.
constexpr size_t kEngineColumns = 80;

std::string ResolveUnit(const std::string& unitText, const std::string& modelUnit) {
  if (unitText == "local") return modelUnit;
  return unitText.empty() ? std::string("lambda") : unitText;
}

void WarnLongLines(const std::vector<std::string>& lines, size_t first,
                   const std::string& objectName) {
  for (size_t i = first; i < lines.size(); ++i) {
    if (lines[i].size() <= kEngineColumns) continue;
    LogMessage(kLogWarning, FormatC("Line of %zu columns in object ", lines[i].size()) +
                                objectName + ", the engine reads 80: " + lines[i]);
  }
}

}  // namespace

void CModel3D::WriteGroups(const std::string& unitText, std::vector<std::string>& lines,
                           int fullName, const std::string& selectedBase,
                           const std::string& objectName) {
  const size_t first = lines.size();
  WriteBlockHead(lines);
  WriteGroup(unitText, lines, fullName, selectedBase);
  WarnLongLines(lines, first, objectName.empty() ? name_ : objectName);
}

void CModel3D::WriteBlockHead(std::vector<std::string>& lines) {
  remarks_.Normalise();
  for (int i = 0; i < remarks_.GetSize(); ++i) lines.push_back(remarks_.GetLine(i));
  if (dollarLines_.GetSize() == 0) dollarLines_.AddFromText("$#");
  for (const DollarCommand& command : dollarLines_.Commands()) {
    lines.push_back(command.Format(kDollarCommandFile));
  }
  lines.push_back(FormatKeyLine(GetKeyComment(), GetKey(), unit));
  if (key_.find(',') != std::string::npos) {
    lines.push_back(FormatSubkeyLine(GetSubKeyComment(), GetSubKey()));
  }
}

bool CModel3D::IsGroupActive(const LumaLineGroup& group) const {
  ExpressionValue value;
  EvaluateExpression(group.condition, value, &parameters_);
  return value.IsTrue();
}

void CModel3D::WriteGroup(const std::string& unitText, std::vector<std::string>& lines,
                          int fullName, const std::string& selectedBase) {
  for (int g = 0; g < groups_.GetSize(); ++g) {
    if (!IsGroupActive(groups_.GetAt(g))) continue;
    // Formatting never adds or removes groups or lines, so the indices stay valid.
    const std::string groupName = groups_.GetAt(g).name;
    for (int l = 0; l < groups_.GetAt(g).GetSize(); ++l) {
      lines.push_back(FormatParameterLine(groups_.GetAt(g).GetAt(l).key, unitText, groupName,
                                          fullName, selectedBase));
    }
  }
}

void CModel3D::ApplyLocalWavelength(CModelParameter& parameter) {
  const double factor = std::fabs(parameter.doubleValue);
  localWavelength = factor == 0.0 ? 1.0 : factor;
  parameter.doubleValue = localWavelength;
  parameter.SetValueText(FormatC("%g", localWavelength));
}

std::string CModel3D::FormatValueField(CModelParameter& parameter, const std::string& unitText,
                                       int fullName, const std::string& selectedBase) {
  switch (parameter.kind) {
    case kIntParameter:
      return FormatC(" %d", parameter.intValue);
    case kDoubleParameter: {
      if (parameter.lengthFlag == 0) return FormatC(" %# 8.8G", parameter.doubleValue);
      const double scale = GetUnitScale(unitText, wavelength);
      if (unitText != "lambda") {
        return FormatC(" %# 8.8G%s", scale * parameter.doubleValue, unitText.c_str());
      }
      const double factor = parameter.GetName() == "distance" ? 1.0 : localWavelength;
      return FormatC(" %# 8.8G", factor * parameter.doubleValue * scale);
    }
    case kEnumParameter:
      if (fullName != 0 && GetNamePart(parameter.GetName()) == selectedBase) {
        return parameter.valueText;
      }
      return parameter.FormatParameterValue("");
    default:
      return " " + parameter.valueText;
  }
}

std::string CModel3D::FormatParameterLine(const std::string& lineKey, const std::string& unitText,
                                          const std::string& groupName, int fullName,
                                          const std::string& selectedBase) {
  LumaLineGroup* group = groups_.FindGroup(groupName);
  if (group == nullptr) return {};
  LumaLine* line = group->FindLine(lineKey);
  if (line == nullptr) return {};
  const std::string lineUnit = ResolveUnit(unitText, unit);
  const std::string prompt = group->ExpandComment(line->comment);
  std::string text = FormatPromptField(prompt);

  // The grating's file name field must not carry a stray one- or two-character text, which the
  // engine would take for a file name.
  if (key_ == "GRAT" && prompt == "Filename" && line->GetParameterCount() > 0) {
    CModelParameter* file = parameters_.Find(line->GetParameterName(0));
    if (file != nullptr && file->valueText.size() < 3) file->SetValueText("");
  }
  for (int i = 0; i < line->GetParameterCount(); ++i) {
    const std::string& name = line->GetParameterName(i);
    CModelParameter* parameter = parameters_.Find(name);
    if (parameter == nullptr) {
      LogMessage(kLogError, "Parameter not found: " + name);
      break;
    }
    if (name == "LOCLAMBDA") ApplyLocalWavelength(*parameter);
    text += FormatValueField(*parameter, lineUnit, fullName, selectedBase);
  }

  // Labels are two digits; a larger one keeps its last two digits when they still make a label,
  // else it is left out (and logged) rather than written as a different label.
  int label = line->label;
  if (label >= kFirstLabel) {
    const int reduced = label % 100;
    if (IsValidLabel(reduced)) line->label = label = reduced;
  }
  return FinishParameterLine(text, label);
}

}  // namespace lumavert::fe
