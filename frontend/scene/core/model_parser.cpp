/*
 * Reads a model file line by line and applies each line to a CModel3D. LoadModelFile passes the
 * text through SetLines, which numbers it, and ParseLines, which hands each line to
 * ParseModelLine; there it is tried as a declaration, then as a function alias, then as "mm".
 * Faults are collected from the errors logged while a line is parsed, not from return codes. Names
 * used by "dlin" lines wait in lineParameters_ until the last line is read. One parser can load
 * many files, as the alias map is built once and the per-file state is cleared.
 */
#include "frontend/scene/core/model_parser.h"

#include <algorithm>
#include <array>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"
#include "frontend/base/core/text_split.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_functions.h"

namespace lumavert::fe {
namespace {

// Keywords that declare a parameter of one kind from exactly a name and a value.
struct SimpleDeclaration {
  const char* keyword;
  int kind;
};

// "leng" and "double" share a kind; ParseDeclaration tells them apart by keyword to set the length
// flag.
constexpr std::array<SimpleDeclaration, 8> kSimpleDeclarations = {{
    {"int", kIntParameter},
    {"bool", kBoolParameter},
    {"leng", kDoubleParameter},
    {"double", kDoubleParameter},
    {"string", kStringParameter},
    {"file", kFileParameter},
    {"vertex", kVertexParameter},
    {"vertexarray", kVertexArrayParameter},
}};

bool InRange(int n, int minimum, int maximum) { return n >= minimum && n <= maximum; }

// Lines of the named group; -1 when there is no such group.
int LineCount(CModel3D& model, const std::string& group) {
  // The -1 keeps a missing group distinct from an empty one, which has 0 lines.
  const LumaLineGroup* found = model.FindGroup(group);
  return found ? found->GetSize() : -1;
}

}  // namespace

CModelParser::CModelParser() { BuildMnemonicMap(); }

void CModelParser::BuildMnemonicMap() {
  aliases_.clear();
  for (int id = 1; id <= kModelFunctionCount; ++id) {
    const std::string alias = GetModelFunctionName(id, 1);
    // emplace leaves an existing entry alone and reports the clash. The map then stays without
    // this id and the ones after it.
    if (!aliases_.emplace(alias, id).second) {
      ShowMessageBox("Internal error: duplicated function mnemonic '" + alias + "'");
      return;
    }
  }
}

// A return of 0 means only that the file was read; its errors are in the fault list. On 1 the
// fault list is still that of the previous load, so test the result first.
int CModelParser::LoadModelFile(CModel3D& model, const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) {
    ShowMessageBox("Can't open file " + path);
    return 1;
  }
  SetLines(lines);
  ParseLines(model);
  return 0;
}

void CModelParser::SetLines(const std::vector<std::string>& lines) {
  lines_.clear();
  faults_.clear();
  // Numbers count from 1 in the original file, before blank lines are dropped. If the second of
  // three lines is blank, the stored numbers are 1 and 3.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string trimmed(TrimSpaces(lines[i]));
    if (!trimmed.empty()) lines_.push_back({static_cast<int>(i) + 1, std::move(trimmed)});
  }
}

void CModelParser::ParseLines(CModel3D& model) {
  lineParameters_.clear();
  for (const NumberedLine& line : lines_) {
    currentLine_ = line.number;
    model.sourceLine = line.number;
    // Made anew in each pass, so that the collected errors belong to this line alone. It must
    // exist before ParseModelLine runs.
    const LoggedErrors errors;
    ParseModelLine(line.text, model);
    // Lines are visited in ascending order, so faults_ stays sorted, which the binary search in
    // CheckLineParameters needs.
    if (!errors.Texts().empty()) faults_.push_back({line.number, errors.Texts()});
  }
  // Runs before sourceLine goes back to 0 and outside the error collection of the loop, so it
  // enters its faults itself.
  CheckLineParameters(model);
  model.sourceLine = 0;
}

void CModelParser::CheckLineParameters(CModel3D& model) {
  // A parameter may be declared below the line that writes it, so the names are checked once
  // the whole file is read; each line that names an undeclared one is a faulty line.
  for (const auto& [line, name] : lineParameters_) {
    if (model.FindParameter(name) != nullptr) continue;
    const std::string text =
        "(dlin) unknown parameter " + name + FormatC(" line: %d model:", line) + model.GetName();
    LogMessage(kLogError, text);
    const auto at = std::lower_bound(
        faults_.begin(), faults_.end(), line,
        [](const ModelLineFault& fault, int number) { return fault.line < number; });
    if (at != faults_.end() && at->line == line) {
      at->errors.push_back(text);
    } else {
      faults_.insert(at, {line, {text}});
    }
  }
  lineParameters_.clear();
}

// Returns 0 for success and for ignored lines, 1 for an error. A line of one character is skipped
// without a message. Declarations are tried first, so a function alias spelled like a declaration
// keyword would not be reached.
int CModelParser::ParseModelLine(const std::string& line, CModel3D& model) {
  if (line.size() < 2) return 0;
  std::vector<std::string> tokens;
  if (SplitTokens(line, tokens) == 0) return 0;
  const std::string& keyword = tokens.front();
  if (keyword == "!" || keyword == ";") return 0;
  const std::vector<std::string> args(tokens.begin() + 1, tokens.end());
  bool handled = false;
  // The separate flag is needed because a result of 0 can mean both a successful declaration and a
  // keyword that is none.
  const int result = ParseDeclaration(keyword, args, model, handled);
  if (handled) return result;
  if (const auto alias = aliases_.find(keyword); alias != aliases_.end()) {
    return ParseFunctionCall(alias->second, keyword, args, model);
  }
  if (keyword == "mm") {
    // Name and description are required; further arguments are ignored.
    if (args.size() < 2) return ReportWrongCount(keyword, static_cast<int>(args.size()), model);
    model.SetName(args[0]);
    model.SetDescription(args[1]);
    return 0;
  }
  LogMessage(kLogError,
             model.GetName() + " unknown command: " + keyword + FormatC(" line %d", currentLine_));
  return 1;
}

int CModelParser::ParseDeclaration(const std::string& keyword, const std::vector<std::string>& args,
                                   CModel3D& model, bool& handled) {
  handled = true;
  const int n = static_cast<int>(args.size());
  for (const SimpleDeclaration& declaration : kSimpleDeclarations) {
    if (keyword != declaration.keyword) continue;
    // Exactly a name and a value; the value is stored as text and not evaluated here.
    if (n != 2) return ReportWrongCount(keyword, n, model);
    CModelParameter* parameter = model.AddParameter(declaration.kind, args[0], "", args[1], "");
    if (keyword == "leng") parameter->lengthFlag = 1;
    return 0;
  }
  if (keyword == "secke") {
    if (n != 1) return ReportWrongCount(keyword, n, model);
    model.SetSecke(args[0]);
    return 0;
  }
  if (keyword == "enum") {
    if (!InRange(n, 2, 3)) return ReportWrongCount(keyword, n, model);
    // The position that carries the value in the simple declarations carries the option list here,
    // with the codes, if given, behind it.
    model.AddParameter(kEnumParameter, args[0], "", args[1], n == 3 ? args[2] : "");
    return 0;
  }
  if (keyword == "sfc") {
    if (n < 1) return ReportWrongCount(keyword, n, model);
    model.SetSfc(args[0]);
    return 0;
  }
  if (keyword == "roc") {
    if (n < 1) return ReportWrongCount(keyword, n, model);
    // Looked up at once, unlike the names on "dlin" lines, which may be declared later.
    CModelParameter* parameter = model.FindParameter(args[0]);
    if (parameter == nullptr) {
      // Nothing to mark: the name must be declared on an earlier line.
      LogMessage(kLogError, "(roc) unknown parameter " + args[0] +
                                FormatC(" line: %d model:", currentLine_) + model.GetName());
      return 1;
    }
    parameter->rebuildOnChange = 1;
    return 0;
  }
  if (keyword == "dgrp") {
    if (!InRange(n, 1, 2)) return ReportWrongCount(keyword, n, model);
    model.AddGroup(args[0], n == 2 ? args[1] : "");
    return 0;
  }
  if (keyword == "ppost") {
    if (!InRange(n, 1, 2)) return ReportWrongCount(keyword, n, model);
    model.AddPostProcess(args[0], n == 2 ? args[1] : "");
    return 0;
  }
  if (keyword == "dlin") {
    // Two arguments go to AddLine and the remaining one to three name parameters.
    if (!InRange(n, 3, 5)) return ReportWrongCount(keyword, n, model);
    // Taken before AddLine, because a refusal shows only in an unchanged count. If the group had 2
    // lines and has 3 afterwards, the line was added; if it still has 2, the parameters are
    // dropped.
    const int linesBefore = LineCount(model, model.Groups().GetLastGroupName());
    const std::string group = model.AddLine(args[0], args[1], "");
    // A line that was refused (no group yet, or a key the group already has) takes no
    // parameters: they would land on another line.
    if (LineCount(model, group) == linesBefore) return 0;
    for (int k = 2; k < n; ++k) {
      model.AddLineParameter(args[k], "%G", group, "");
      // Remembers the line number with the name, so that a later complaint can point back to this
      // line.
      lineParameters_.emplace_back(currentLine_, args[k]);
    }
    return 0;
  }
  // Tells ParseModelLine to go on with aliases and "mm".
  handled = false;
  return 0;
}

// Checks only the number of arguments, both limits included; a call with a wrong number is not
// added to the model.
int CModelParser::ParseFunctionCall(int id, const std::string& alias,
                                    const std::vector<std::string>& args, CModel3D& model) {
  int minimum = 0;
  int maximum = 0;
  GetModelFunctionArity(id, minimum, maximum);
  const int n = static_cast<int>(args.size());
  if (!InRange(n, minimum, maximum)) {
    LogMessage(kLogError, "ERROR - Function " + GetModelFunctionName(id, 0) + " (" + alias + ")" +
                              " has " +
                              FormatC(" argmin: %d argmax: %d args: %d", minimum, maximum, n) +
                              " arguments ! model: " + model.GetName());
    return 1;
  }
  // The line number is handed over along with the call, since currentLine_ moves on with the next
  // line.
  model.AddFunctionCall(id, args, currentLine_);
  return 0;
}

// The constant 1 lets callers log and fail in a single return statement.
int CModelParser::ReportWrongCount(const std::string& keyword, int count,
                                   const CModel3D& model) const {
  LogMessage(kLogError, "(" + keyword + ")" +
                            FormatC(" wrong no of args: %d line: %d model:", count, currentLine_) +
                            model.GetName());
  return 1;
}

}  // namespace lumavert::fe
