/*
 * Fills an object's template piece by piece: parameters with evaluated values, function calls that
 * are recorded without being run, and groups with their lines. Expressions are evaluated against
 * the parameters held so far, so what an expression uses has to be declared before it. A call
 * copies the function condition current at that moment, and a line without a named group goes to
 * the last group, which makes the order of calls part of the result. Failed expressions and
 * missing arrays or groups are logged, not returned as codes.
 */
#include "frontend/scene/core/model3d.h"

#include <memory>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/scene/core/expression_parser.h"
#include "frontend/scene/core/model_functions.h"

namespace lumavert::fe {
namespace {

// Without a comma find gives npos, and substr then takes the whole text.
std::string BeforeComma(const std::string& text) { return text.substr(0, text.find(',')); }

// The test is needed because npos + 1 wraps to 0, which would return the whole text. The split is
// at the first comma: "A,B,C" gives "B,C".
std::string AfterComma(const std::string& text) {
  const std::string::size_type comma = text.find(',');
  return comma == std::string::npos ? std::string() : text.substr(comma + 1);
}

// Stores an evaluated value as a parameter of `kind` holds it.
void StoreValue(CModelParameter& parameter, int kind, const ExpressionValue& value) {
  // Writes the one field that belongs to the kind; the value text and the other fields stay as
  // they are.
  switch (kind) {
    case kIntParameter:
      parameter.intValue = value.AsInt();
      break;
    case kDoubleParameter:
      parameter.doubleValue = value.AsDouble();
      break;
    case kBoolParameter:
      parameter.boolValue = value.IsTrue();
      break;
    case kVertexParameter:
      parameter.vertexValue = value.AsVertex();
      break;
    default:
      break;
  }
}

// Afterwards the array exists and is empty, the state AddVertexToArray needs.
void ResetVertexArray(CModelParameter& parameter) {
  if (parameter.vertexArray) {
    parameter.vertexArray->clear();
  } else {
    parameter.vertexArray.emplace();
  }
}

// Why the last evaluation failed and where in its text: "syntax error at column 3".
std::string ExpressionErrorReason() {
  // Reads the error left by the latest evaluation, so it has to be called before another one. The
  // position counts from 0, the message from 1.
  const ExpressionError error = GetLastExpressionErrorDetails();
  return std::string(TrimTrailingSpaces(error.text)) +
         FormatC(" at column %zu", error.position + 1);
}

}  // namespace

std::string CModel3D::SourceLineText() const {
  return sourceLine > 0 ? FormatC(" line: %d", sourceLine) : std::string();
}

std::string CModel3D::GetKey() const { return BeforeComma(key_); }
std::string CModel3D::GetSubKey() const { return AfterComma(key_); }
std::string CModel3D::GetKeyComment() const { return BeforeComma(keyComment_); }
std::string CModel3D::GetSubKeyComment() const { return AfterComma(keyComment_); }

int CModel3D::SetParameter(std::string_view name, const std::string& text) {
  CModelParameter* parameter = parameters_.Find(name);
  if (parameter == nullptr) return 1;
  parameter->SetValueText(text);
  return 0;
}

std::string CModel3D::GetParameterString(std::string_view name) const {
  const CModelParameter* parameter = parameters_.Find(name);
  return parameter ? parameter->valueText : "0";
}

double CModel3D::GetParameterDouble(std::string_view name) const {
  const CModelParameter* parameter = parameters_.Find(name);
  return parameter ? ParseLeadingDouble(parameter->valueText) : 0.0;
}

CModelParameter* CModel3D::AddParameter(int kind, const std::string& name, const std::string& unit,
                                        const std::string& value, const std::string& codes) {
  CModelParameter* parameter = parameters_.Find(name);
  if (parameter == nullptr) {
    parameter = parameters_.Add(std::make_unique<CModelParameter>(kind, name, unit));
  } else {
    LogMessage(kLogWarning, "Duplicate Parameter: " + name + " in model: " + name_);
  }
  if (kind == kStringParameter || kind == kFileParameter) {
    parameter->valueText = value;
    return parameter;
  }
  if (kind == kEnumParameter) {
    parameter->SetChoices(value, codes);
    return parameter;
  }
  // An empty value leaves an already declared parameter's text and typed value as they were.
  if (value.empty()) return parameter;
  parameter->valueText = value;
  if (kind == kVertexArrayParameter) {
    ResetVertexArray(*parameter);
    // The vertices come later through AddVertexToArray; the text given here is not kept.
    parameter->valueText = "0";
    return parameter;
  }
  ExpressionValue result;
  // On failure the text stays but no typed value is stored, and the caller still gets the
  // parameter.
  if (EvaluateExpression(value, result, &parameters_) != kExpressionOk) {
    LogMessage(kLogError, "while parsing expression " + value + " of " + name + " (" +
                              ExpressionErrorReason() + ")" + SourceLineText() + " model:" + name_);
    return parameter;
  }
  StoreValue(*parameter, kind, result);
  return parameter;
}

int CModel3D::CheckParameters(const std::string& name) {
  CModelParameter* start = parameters_.GetFirst();
  if (name.size() > 1) start = parameters_.Find(name);
  int result = 0;
  for (CModelParameter* parameter = start; parameter != nullptr; parameter = parameter->GetNext()) {
    const int check = parameter->CheckValue(&parameters_);
    // A failed check does not stop the walk: results 0, 3, 0, 2 return 2.
    if (check != 0) result = check;
    // Without this, vertices added by the next run would be appended to those of the last one.
    if (parameter->kind == kVertexArrayParameter) ResetVertexArray(*parameter);
  }
  return result;
}

void CModel3D::AddVertexToArray(const std::string& arrayName, const std::string& expression,
                                const CVertex& vertex) {
  CModelParameter* parameter = parameters_.Find(arrayName);
  if (parameter == nullptr) {
    LogMessage(kLogError, "Can't find VertexArray " + arrayName);
    return;
  }
  if (!parameter->vertexArray) {
    LogMessage(kLogError, "No VertexArray " + arrayName + " defined");
    return;
  }
  // With an expression the vertex argument is ignored; one that fails to evaluate adds nothing,
  // leaving the array an entry short.
  if (expression.empty()) {
    parameter->vertexArray->push_back(vertex);
    return;
  }
  ExpressionValue result;
  if (EvaluateExpression(expression, result, &parameters_) != kExpressionOk) {
    LogMessage(kLogError, "AddVertexToArray. parse error in " + expression);
    return;
  }
  parameter->vertexArray->push_back(result.AsVertex());
}

CFunktion* CModel3D::AddFunctionCall(int id, std::vector<std::string> arguments, int line) {
  CFunktion& call = functions_.emplace_back();
  call.functionId = id;
  call.arguments = std::move(arguments);
  call.condition = functionCondition_;
  call.line = line;
  // The key is set whatever the call's condition says, since that is merely stored here; a later
  // key call replaces the text of an earlier one.
  if (id == kLumaKey) key_ = call.GetArgument(0);
  if (id == kLumaComment) keyComment_ = call.GetArgument(0);
  return &call;
}

std::string CModel3D::AddGroup(const std::string& condition, const std::string& name) {
  if (name.empty()) {
    groups_.AddUniqueGroup(condition);
  } else {
    groups_.AddGroup(name, condition);
  }
  // The name is read back from the list because AddUniqueGroup chooses it itself.
  const int count = groups_.GetSize();
  return count > 0 ? groups_.GetAt(count - 1).name : std::string();
}

std::string CModel3D::AddLine(const std::string& key, const std::string& text,
                              const std::string& group) {
  const std::string target = group.empty() ? groups_.GetLastGroupName() : group;
  groups_.AddLumaLine(target, key, text);
  return target;
}

std::string CModel3D::AddLineParameter(const std::string& name, const std::string& value,
                                       const std::string& group, const std::string& line) {
  const std::string targetGroup = group.empty() ? groups_.GetLastGroupName() : group;
  // The group has to be settled first, because the default line is looked up in it.
  const std::string targetLine = line.empty() ? groups_.GetGroupText(targetGroup) : line;
  groups_.AddLumaParameter(targetGroup, targetLine, name, value);
  return name;
}

void CModel3D::AddPostProcess(const std::string& text, const std::string& group) {
  const std::string target = group.empty() ? groups_.GetLastGroupName() : group;
  // A missing group is not created: the entry is dropped after the message.
  LumaLineGroup* found = groups_.FindGroup(target);
  if (found == nullptr) {
    LogMessage(kLogError, "AddPostProcess: Can't find group " + target);
    return;
  }
  found->AddPostProcess(text);
}

}  // namespace lumavert::fe
