// Writing an object's block of COMMAND.DAT from its model: remarks, $-lines, the key line and
// sub-key line, and one parameter line per line of every active group. Lengths are held in
// millimetres; written in "lambda" they are plain numbers in local wavelengths (the free-space
// wavelength divided by the LOCLAMBDA factor), except "distance", which stays in free-space
// wavelengths.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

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
  const bool commandFileUnit = unitText.empty() || unitText == "lambda";
  if (shownBlock_.empty() || !commandFileUnit || fullName != 0) {
    WriteOwnGroups(unitText, lines, fullName, selectedBase, objectName);
    return;
  }
  std::vector<std::string> own;
  WriteOwnGroups(unitText, own, fullName, selectedBase, objectName);
  const std::vector<std::string>& block = own == shownFor_ ? shownBlock_ : own;
  lines.insert(lines.end(), block.begin(), block.end());
}

void CModel3D::ShowBlockAsTyped(std::vector<std::string> lines) {
  ForgetBlockAsTyped();
  if (lines.empty()) return;
  WriteOwnGroups("lambda", shownFor_, 0, "", name_);
  shownBlock_ = std::move(lines);
}

void CModel3D::WriteOwnGroups(const std::string& unitText, std::vector<std::string>& lines,
                              int fullName, const std::string& selectedBase,
                              const std::string& objectName) {
  const size_t first = lines.size();
  WriteBlockHead(lines);
  WriteGroup(unitText, lines, fullName, selectedBase);
  PlaceKeptLines(lines, first);
  WarnLongLines(lines, first, objectName.empty() ? name_ : objectName);
}

void CModel3D::NormaliseRemarks() {
  // A block that opens with a line typed where nobody reads it (below its remarks, when they have
  // no heading) keeps its remarks heading where it stands, below that line; one without any gets
  // it in front.
  bool ownHeading = false;
  for (int i = 0; i < remarks_.GetSize(); ++i) {
    if (remarks_.GetLine(i).find("Remarks") != std::string::npos) ownHeading = true;
  }
  const bool headedBelow =
      !ownHeading &&
      std::any_of(placedLines_.begin(), placedLines_.end(), [](const PlacedBlockLine& line) {
        return line.beforeKey && line.remark && line.text.find("Remarks") != std::string::npos;
      });
  if (headedBelow) return;
  // A block whose head holds no remarks heading but a line typed where nobody reads it (a word
  // on its $-line, its remarks cut) gets the heading below that line, in front of its $-lines:
  // above it, the heading would put itself between the typed line and the line it followed (the
  // remarks above it, or the last line of the block above).
  const bool typedInHead =
      std::any_of(placedLines_.begin(), placedLines_.end(),
                  [](const PlacedBlockLine& line) { return line.beforeKey && !line.remark; });
  if (!ownHeading && typedInHead) {
    remarks_.WrapInPlace();
    CRemarkList heading;
    heading.NormaliseInPlace();
    for (int i = 0; i < heading.GetSize(); ++i) {
      placedLines_.push_back({true, 0, true, heading.GetAt(i)});
    }
    return;
  }
  remarks_.NormaliseInPlace();
}

void CModel3D::WriteBlockHead(std::vector<std::string>& lines) {
  NormaliseRemarks();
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

void CModel3D::PlaceKeptLines(std::vector<std::string>& lines, size_t first) const {
  if (placedLines_.empty()) return;
  // The block as written: remark list, $-lines, key line (and sub-key line), parameter lines.
  const size_t dollars = static_cast<size_t>(dollarLines_.GetSize());
  const size_t ownRemarks = static_cast<size_t>(remarks_.GetSize());
  const size_t keyAt = first + ownRemarks + dollars;
  const size_t end = lines.size();
  // Where each kept line goes, in the block as written; a line below more lines than the block
  // now has stays at its end.
  std::vector<std::pair<size_t, std::vector<std::string>>> placed;
  for (const PlacedBlockLine& line : placedLines_) {
    const size_t after = static_cast<size_t>(std::max(line.after, 0));
    size_t at = line.beforeKey ? first + ownRemarks + std::min(after, dollars)
                               : std::min(keyAt + 1 + after, end);
    // Below the line of the prompt it followed, where the block still writes one (the last
    // of that prompt when the block now writes fewer than it held).
    if (!line.beforeKey && !line.afterPrompt.empty()) {
      int seen = 0;
      for (size_t i = keyAt + 1; i < end; ++i) {
        if (PromptOf(lines[i]) != line.afterPrompt) continue;
        at = i + 1;
        if (seen++ == line.promptIndex) break;
      }
    }
    placed.emplace_back(std::min(at, end), line.remark ? CRemarkList::WrappedLines(line.text)
                                                       : std::vector<std::string>{line.text});
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> block;
  size_t next = 0;
  for (size_t i = first; i <= end; ++i) {
    for (; next < placed.size() && placed[next].first <= i; ++next) {
      block.insert(block.end(), placed[next].second.begin(), placed[next].second.end());
    }
    if (i < end) block.push_back(std::move(lines[i]));
  }
  lines.resize(first);
  lines.insert(lines.end(), std::make_move_iterator(block.begin()),
               std::make_move_iterator(block.end()));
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
    for (int l = 0; l < groups_.GetAt(g).GetSize(); ++l) {
      lines.push_back(FormatParameterLineAt(g, groups_.GetAt(g).GetAt(l).key, unitText, fullName,
                                            selectedBase));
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
  return FormatParameterLineAt(groups_.FindGroupIndex(groupName), lineKey, unitText, fullName,
                               selectedBase);
}

std::string CModel3D::FormatParameterLineAt(int groupIndex, const std::string& lineKey,
                                            const std::string& unitText, int fullName,
                                            const std::string& selectedBase) {
  if (groupIndex < 0 || groupIndex >= groups_.GetSize()) return {};
  LumaLineGroup* group = &groups_.GetAt(groupIndex);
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
