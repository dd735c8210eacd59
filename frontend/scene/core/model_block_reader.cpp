// Reading an object's block of COMMAND.DAT back into its model: remarks, $-lines, the length unit
// of the key line and the parameter values, matched to the model's active lines by position.
// A length without unit is a number of local wavelengths and becomes millimetres by the
// expression "value/local factor*wavelength"; a length with a unit is converted from that unit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "common/text.h"
#include "common/whole_numbers.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/script_text.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

// The ':' of a key or parameter line, after the 24 columns of its prompt.
constexpr size_t kColonIndex = 24;
// The units note of a key line stands right-aligned in columns 57 to 74.
constexpr size_t kUnitsNoteIndex = 60;
constexpr size_t kHashIndex = kHashColumn - 1;

std::string FirstValueWord(const std::string& text) {
  std::vector<std::string> values;
  std::vector<int> positions;
  return CScriptText::ParseFieldsOf(text, values, positions) > 0 ? values[0] : std::string();
}

// The key line holds the option word as its first value; a value that merely contains the key
// (a PLOT title "PLOT") comes later and is no key line.
bool IsKeyLine(const std::string& text, const std::string& key) {
  return text.size() > kColonIndex && text[kColonIndex] == ':' && FirstValueWord(text) == key;
}

// The line without its closing '#' in column 75 and label, so that a value filling the field up
// to column 74 is not read with the '#' behind it.
std::string ValuePart(const std::string& text) {
  if (text.size() > kHashIndex && text[kHashIndex] == '#') return text.substr(0, kHashIndex);
  return text;
}

}  // namespace

std::string PromptOf(const std::string& line) {
  // The ':' one column off (a character typed or deleted in the prompt) still ends it.
  size_t end = std::min(line.size(), kColonIndex);
  for (const size_t colon : {kColonIndex, kColonIndex - 1, kColonIndex + 1}) {
    if (colon >= line.size() || line[colon] != ':') continue;
    end = colon;
    break;
  }
  return std::string(TrimSpaces(std::string_view(line).substr(0, end)));
}

namespace {

bool HasUnit(const std::string& value) {
  for (const char* unit : {"mm", "um", "nm"}) {
    if (value.find(unit, 1) != std::string::npos) return true;
  }
  return false;
}

// The expression that turns a length read from a command file into millimetres.
std::string LengthExpression(std::string value, const std::string& divisor, bool isDistance,
                             double wavelength) {
  const std::string times = FormatC("*%.15G", wavelength);
  const std::string per = FormatC("/%.15G", wavelength);
  // Only a number of (local) wavelengths takes the local factor; a number given in a unit is
  // already a length.
  if (!HasUnit(value) && !isDistance) value += divisor;
  value += times;
  if (value.find("mm", 1) != std::string::npos) return ReplaceAll(value, "mm", per);
  if (value.find("um", 1) != std::string::npos) return ReplaceAll(value, "um", per + "/1000");
  return ReplaceAll(value, "nm", per + "/1000000");
}

// A value field as the block writer makes it, without the blanks in front.
std::string WrittenWord(std::string_view field) { return std::string(TrimLeadingSpaces(field)); }

// Whether every value of `line` is a number: extra numbers typed on it would be dropped.
bool AllNumbers(const LumaLine& line, CModelParameterMap& parameters) {
  for (int k = 0; k < line.GetParameterCount(); ++k) {
    const CModelParameter* parameter = parameters.Find(line.GetParameterName(k));
    if (parameter == nullptr ||
        (parameter->kind != kDoubleParameter && parameter->kind != kIntParameter)) {
      return false;
    }
  }
  return true;
}

// Why a number typed where a whole number is asked names none, as the engine reads it (single
// precision, cut toward zero); nothing for a whole number or for text that is no plain number
// (an expression, which the model evaluates).
std::optional<std::string> NoWholeNumberIn(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const float value = std::strtof(begin, &end);
  if (end == begin || *end != '\0') return std::nullopt;
  switch (ReadAsWholeNumber(value)) {
    case WholeNumberRead::kNoWholePart:
      return "\"" + text + "\" has no whole part, where a whole number is asked";
    case WholeNumberRead::kTooLarge:
      return "\"" + text + "\" is too large for a whole number";
    case WholeNumberRead::kWhole:
      break;
  }
  return std::nullopt;
}

bool IsLength(const CModelParameter& parameter) {
  return parameter.kind == kDoubleParameter && parameter.lengthFlag != 0;
}

}  // namespace

std::vector<BlockLineKind> CModel3D::ClassifyBlockLines(const CScriptText& script, int first,
                                                        int last) const {
  const std::string key = GetKey();
  const std::string subkey = GetSubKey();
  std::vector<BlockLineKind> kinds;
  bool keySeen = false;
  bool opened = false;  // a line other than a remark or blank has been read
  int linesAfterKey = 0;
  for (int i = first; i < last; ++i) {
    const std::string& text = script.GetLine(i);
    BlockLineKind kind = BlockLineKind::kParameter;
    const bool blank = text.empty() || (text[0] != '!' && OnlySpaces(text));
    if (blank) {
      kind = BlockLineKind::kOther;
    } else if (text[0] == '!') {
      kind = opened ? BlockLineKind::kPlacedRemark : BlockLineKind::kRemark;
    } else if (IsUnreadLine(text)) {
      kind = BlockLineKind::kUnread;
    } else if (!keySeen && IsKeyLine(text, key)) {
      keySeen = true;
      kind = BlockLineKind::kKey;
    } else if (!subkey.empty() && keySeen && linesAfterKey == 0 && FirstValueWord(text) == subkey) {
      // The sub-key line is the first line below the key line but for remarks.
      ++linesAfterKey;
      kind = BlockLineKind::kOther;
    } else if (text[0] == '$') {
      // A $-line below the key line (pasted or moved there) is passed over where it stands, as
      // the engine passes it over; only a control line (':' in column 25) is one of the block's
      // $-lines there.
      const bool control = text.size() > kColonIndex && text[kColonIndex] == ':';
      kind = keySeen && !control ? BlockLineKind::kUnread : BlockLineKind::kDollar;
    } else if (keySeen) {
      ++linesAfterKey;
    }
    if (!blank && text[0] != '!') opened = true;
    kinds.push_back(kind);
  }
  return kinds;
}

std::vector<int> CModel3D::ParameterLinesOf(const CScriptText& script, int first, int last) const {
  const std::vector<BlockLineKind> kinds = ClassifyBlockLines(script, first, last);
  std::vector<int> lines;
  for (int i = first; i < last; ++i) {
    if (kinds[static_cast<size_t>(i - first)] == BlockLineKind::kParameter) lines.push_back(i);
  }
  return lines;
}

int CModel3D::SetLumavertPars(const CScriptText& script, int first, int last,
                              UnreadValueLine* unread, LineMatch match) {
  // The first line not taken as typed is the one named.
  const auto note = [unread](int line, std::string why) {
    if (unread == nullptr || unread->line >= 0) return;
    unread->line = line;
    unread->why = std::move(why);
  };
  dollarLines_.RemoveAll();
  remarks_.RemoveAll();
  placedLines_.clear();

  std::vector<std::string> parameterLines;
  std::vector<int> parameterLineNumbers;  // of the script, counted from 1
  std::vector<BlockLineKind> kinds = ClassifyBlockLines(script, first, last);
  // A control line below the key line (a key line pasted above a block's head) stays where it
  // stands, not moved in front of the key line: the engine takes it there for the block's next
  // value line, so no model line reads it, and it is kept as typed and named.
  std::vector<int> controlLinesBelowKey;  // of the parameter lines, counted from 0
  bool keySeen = false;
  for (BlockLineKind& kind : kinds) {
    if (kind == BlockLineKind::kKey) keySeen = true;
    if (!keySeen || kind != BlockLineKind::kDollar) continue;
    kind = BlockLineKind::kParameter;
    controlLinesBelowKey.push_back(static_cast<int>(std::count(
        kinds.begin(), kinds.begin() + (&kind - kinds.data()), BlockLineKind::kParameter)));
  }
  for (int i = first; i < last; ++i) {
    const std::string& text = script.GetLine(i);
    switch (kinds[static_cast<size_t>(i - first)]) {
      case BlockLineKind::kRemark:
        remarks_.AddLine(text);
        break;
      case BlockLineKind::kKey:
        for (const char* name : {"mm", "um", "nm", "lambda"}) {
          if (text.find(name, kUnitsNoteIndex) == std::string::npos) continue;
          unit = name;
          break;
        }
        break;
      case BlockLineKind::kDollar:
        dollarLines_.AddFromText(text).ownLabel = script.GetLineNumberTag(i);
        break;
      case BlockLineKind::kParameter:
        parameterLines.push_back(text);
        parameterLineNumbers.push_back(i + 1);
        break;
      default:
        break;
    }
  }
  if (dollarLines_.GetSize() == 0) dollarLines_.AddFromText("$  ");
  // Each parameter line is read by one of the model's lines, or left over: a line left over is
  // the user's text and stays as typed where it stood.
  enum class Use : char { kOpen, kRead, kLeftOver };
  const int lineCount = static_cast<int>(parameterLines.size());
  std::vector<Use> use(static_cast<size_t>(lineCount), Use::kOpen);
  for (const int k : controlLinesBelowKey) {
    use[static_cast<size_t>(k)] = Use::kLeftOver;
    note(parameterLineNumbers[static_cast<size_t>(k)] - 1,
         "a control line below " + key_ + "'s key line, which the engine reads as a value line");
  }
  readLines_.clear();
  const auto finish = [&](int result) {
    PlaceBlockLines(script, first, last, kinds, [&](int parameter) {
      return use[static_cast<size_t>(parameter)] == Use::kLeftOver;
    });
    NormaliseRemarks();
    return result;
  };
  if (groups_.GetSize() == 0) {
    LogMessage(kLogWarning, "SetLumavertPars end. model has no lumavert parameters");
    return finish(1);
  }
  // The parameter line a model line reads: by position the next one not read yet; by prompt the
  // first not read yet that carries the model line's prompt (none when the block has none).
  const auto pick = [&](const std::string& prompt) {
    for (int k = 0; k < lineCount; ++k) {
      if (use[static_cast<size_t>(k)] != Use::kOpen) continue;
      if (match == LineMatch::kByPosition) return k;
      if (PromptOf(parameterLines[static_cast<size_t>(k)]) == prompt) return k;
    }
    return -1;
  };

  // Texts of numbers that become parts of expressions keep every digit, so a value survives any
  // number of write and read cycles.
  std::string divisor = FormatC("/%.15G", localWavelength);
  int linesRead = 0;
  bool rebuild = false;
  bool filenameSeen = false;
  // Post-processes add and remove groups during the walk: counts and groups are read afresh.
  for (int g = 0; g < groups_.GetSize(); ++g) {
    if (!IsGroupActive(groups_.GetAt(g))) continue;
    const int linesOfGroup = groups_.GetAt(g).GetSize();
    for (int l = 0; l < linesOfGroup; ++l) {
      if (g >= groups_.GetSize() || l >= groups_.GetAt(g).GetSize()) break;
      const std::string groupName = groups_.GetAt(g).name;
      LumaLine* line = &groups_.GetAt(g).GetAt(l);
      const int at =
          pick(PromptOf(FormatPromptField(groups_.GetAt(g).ExpandComment(line->comment))));
      // A prompt the block does not show: the model keeps its value, and writes the line anew.
      if (at < 0 && match == LineMatch::kByPrompt) {
        readLines_.push_back(-1);
        continue;
      }
      const std::string text = at >= 0 ? parameterLines[static_cast<size_t>(at)] : "";
      const int lineNumber = at >= 0 ? parameterLineNumbers[static_cast<size_t>(at)] : 0;
      std::vector<std::string> values;
      std::vector<int> positions;
      CScriptText::ParseFieldsOf(ValuePart(text), values, positions);
      const int expected = std::min(line->GetParameterCount(), 3);

      if (key_ == "GRAT" && g == 0 && !filenameSeen && line->comment == "Filename") {
        filenameSeen = true;
        if (text.find("Filename") == std::string::npos) {
          LogMessage(kLogWarning, "Filename expected but '" + text.substr(0, 25) + "' found!");
          if (CModelParameter* file = parameters_.Find(line->GetParameterName(0))) {
            file->SetValueText("");
          }
          continue;
        }
        if (values.empty()) values.push_back("x");
      }
      line->label = CScriptText::LineNumberTagOf(text);
      if (at >= 0) use[static_cast<size_t>(at)] = Use::kRead;
      readLines_.push_back(lineNumber - 1);

      const int present = static_cast<int>(values.size());
      if (present != expected) {
        // The message names the line as the script numbers it, or the block's lines when it
        // ends before the line.
        const std::string where = at >= 0 ? FormatC("line: %d", lineNumber)
                                          : FormatC("no line left in lines %d-%d", first + 1, last);
        const std::string mismatch = line->comment + " number of pars do not match. " + where +
                                     FormatC(" Expected: %d Present: %d", expected, present);
        bool noted = false;
        if (at >= 0 && (present < expected || AllNumbers(*line, parameters_))) {
          note(lineNumber - 1, FormatC("%d %s expected, %d typed", expected,
                                       expected == 1 ? "value" : "values", present));
          // The caller names a line it was told of, once.
          noted = unread != nullptr && unread->line == lineNumber - 1;
        }
        if (present < expected) {
          if (noted) return finish(2);
          LogMessage(kLogError, mismatch);
          std::string list = "Present parameters: ";
          for (const std::string& value : values) list += value + ",";
          LogMessage(kLogError, list);
          return finish(2);
        }
        if (!noted) LogMessage(kLogWarning, mismatch);
      }

      for (int k = 0; k < expected; ++k) {
        // Post-processes may move the groups, so the line is found again for every value.
        line = &groups_.GetAt(g).GetAt(l);
        const std::string name = line->GetParameterName(k);
        CModelParameter* parameter = parameters_.Find(name);
        if (parameter == nullptr) {
          LogMessage(kLogError, "Cant find parameter: " + name);
          return finish(3);
        }
        const std::string& read = values[static_cast<size_t>(k)];
        // A number that reads as the model writes its value was not touched: it keeps the value
        // it stands for, not the rounded one of its text.
        if (parameter->kind == kDoubleParameter && name != "LOCLAMBDA" &&
            read == WrittenWord(FormatValueField(*parameter, "lambda", 0, ""))) {
          continue;
        }
        // A whole number is read as the engine reads it: a fraction with no whole part or a value
        // beyond int names none, and the engine refuses it.
        if (parameter->kind == kIntParameter) {
          if (const std::optional<std::string> why = NoWholeNumberIn(read)) {
            if (at >= 0) note(lineNumber - 1, *why);
            return finish(2);
          }
        }
        const std::string oldText = parameter->valueText;
        const bool changed = oldText != read;
        std::string value = read;
        if (name == "LOCLAMBDA") {
          const double factor = std::fabs(ParseLeadingDouble(value));
          localWavelength = factor == 0.0 ? 1.0 : factor;
          divisor = FormatC("/%.15G", localWavelength);
          value = FormatC("%g", localWavelength);
        } else if (IsLength(*parameter)) {
          value = LengthExpression(value, divisor, name == "distance", wavelength);
        }
        parameter->SetValueText(value);
        if (parameter->CheckValue(&parameters_) != 0) {
          parameter->SetValueText(oldText);
          if (at >= 0) note(lineNumber - 1, "\"" + read + "\" refused");
          return finish(2);
        }
        if (IsLength(*parameter)) parameter->SetValueText(FormatC("%.15G", parameter->doubleValue));
        const int post = DoPostProcess(groupName, oldText, parameter->valueText);
        parameter = parameters_.Find(name);
        if (parameter != nullptr && parameter->rebuildOnChange != 0 && (post != 0 || changed)) {
          rebuild = true;
        }
        if (g >= groups_.GetSize() || l >= groups_.GetAt(g).GetSize()) break;
      }
      if (at >= 0) ++linesRead;
    }
  }
  // Lines no model line reads (below the last one it reads: a block pasted into another, lines
  // pasted twice; or, read by prompt, a prompt the model does not ask for) are the user's text:
  // they stay as typed where they stood, and the first is named.
  // Read by prompt, the line is one asked already (read from another line) or one the model
  // does not ask for.
  const auto whyLeftOver = [&](int k) {
    if (match == LineMatch::kByPosition)
      return FormatC("%s takes %d lines", key_.c_str(), linesRead);
    const std::string prompt = PromptOf(parameterLines[static_cast<size_t>(k)]);
    for (int other = 0; other < lineCount; ++other) {
      if (use[static_cast<size_t>(other)] == Use::kRead &&
          PromptOf(parameterLines[static_cast<size_t>(other)]) == prompt) {
        return FormatC("%s reads \"%s\" from line %d", key_.c_str(), prompt.c_str(),
                       parameterLineNumbers[static_cast<size_t>(other)]);
      }
    }
    return FormatC("%s asks for no line \"%s\" here", key_.c_str(), prompt.c_str());
  };
  bool named = false;
  for (int k = 0; k < lineCount; ++k) {
    if (use[static_cast<size_t>(k)] != Use::kOpen) continue;
    use[static_cast<size_t>(k)] = Use::kLeftOver;
    if (!std::exchange(named, true))
      note(parameterLineNumbers[static_cast<size_t>(k)] - 1, whyLeftOver(k));
  }
  return finish(rebuild ? 1 : 0);
}

void CModel3D::PlaceBlockLines(const CScriptText& script, int first, int last,
                               const std::vector<BlockLineKind>& kinds,
                               const std::function<bool(int)>& leftOver) {
  // Where a line that the model does not write stands: remarks in front of the block's first
  // other line are its remark list; any later remark, any line the engine passes over and any
  // parameter line left over is kept after the block's $-lines or lines below the key line that
  // precede it, and below the key line after the prompt of the line it follows.
  placedLines_.clear();
  int keyLine = -1;
  int dollarsBeforeKey = 0;
  int linesAfterKey = 0;
  int parameter = 0;
  std::string lastPrompt;  // of the last line below the key line that is read
  std::vector<std::string> promptsSeen;
  const auto place = [&](bool remark, std::string line, bool beforeKey) {
    if (remark) {
      CRemarkList entry;
      entry.AddLine(std::move(line));
      line = entry.GetAt(0);
    }
    PlacedBlockLine placed{beforeKey, beforeKey ? dollarsBeforeKey : linesAfterKey, remark,
                           std::move(line)};
    if (keyLine >= 0 && !lastPrompt.empty()) {
      placed.afterPrompt = lastPrompt;
      placed.promptIndex =
          static_cast<int>(std::count(promptsSeen.begin(), promptsSeen.end(), lastPrompt) - 1);
    }
    placedLines_.push_back(std::move(placed));
  };
  const auto follow = [&](const std::string& text) {
    ++linesAfterKey;
    lastPrompt = PromptOf(text);
    promptsSeen.push_back(lastPrompt);
  };
  for (int i = first; i < last; ++i) {
    const std::string& text = script.GetLine(i);
    switch (kinds[static_cast<size_t>(i - first)]) {
      case BlockLineKind::kRemark:
        break;
      case BlockLineKind::kPlacedRemark:
        place(true, text, keyLine < 0);
        break;
      case BlockLineKind::kUnread:
        // Nobody reads it, but it is the user's text: it stays as typed.
        place(false, text, keyLine < 0);
        break;
      case BlockLineKind::kKey:
        keyLine = i;
        break;
      case BlockLineKind::kDollar:
        if (keyLine < 0) ++dollarsBeforeKey;
        break;
      case BlockLineKind::kParameter:
        if (leftOver(parameter++)) {
          place(false, text, false);
        } else if (keyLine >= 0) {
          follow(text);
        }
        break;
      case BlockLineKind::kOther:
        // The sub-key line counts among the lines below the key line; a blank line does not.
        if (keyLine >= 0 && !text.empty() && !OnlySpaces(text)) follow(text);
        break;
    }
  }
}

const DollarCommand* CModel3D::FindDollarLinesByLabel(int label,
                                                      std::vector<std::string>& lines) const {
  lines.clear();
  if (!IsValidLabel(label)) return nullptr;
  const DollarCommand* found = nullptr;
  for (const DollarCommand& command : dollarLines_.Commands()) {
    if (command.ownLabel != label) continue;
    lines.push_back(command.Format(kDollarDisplay));
    if (found == nullptr) found = &command;
  }
  return found;
}

const LumaLine* CModel3D::FindParameterLinesByLabel(int label, std::vector<std::string>& lines) {
  lines.clear();
  if (!IsValidLabel(label) || groups_.GetSize() == 0) return nullptr;
  const LumaLine* found = nullptr;
  for (int g = 0; g < groups_.GetSize(); ++g) {
    const LumaLineGroup& group = groups_.GetAt(g);
    if (!IsGroupActive(group)) continue;
    for (const LumaLine& line : group.Lines()) {
      if (line.label != label) continue;
      lines.push_back(FormatParameterLine(line.key, "local", group.name, 0, ""));
      if (found == nullptr) found = &line;
    }
  }
  return found;
}

std::string CModel3D::ListLabels() const {
  std::string text = dollarLines_.ListTags();
  for (const LumaLineGroup& group : groups_.Groups()) {
    if (!IsGroupActive(group)) continue;
    for (const LumaLine& line : group.Lines()) {
      if (IsValidLabel(line.label)) text += FormatC("%c%d", text.empty() ? '#' : ',', line.label);
    }
  }
  return text;
}

int CModel3D::PrintParameters(CStringTable* first, CStringTable* second) const {
  if (first == nullptr && second == nullptr) return 0;
  for (CStringTable* table : {first, second}) {
    if (table != nullptr) table->SetSize(0, 5);
  }
  for (const LumaLineGroup& group : groups_.Groups()) {
    if (!IsGroupActive(group)) continue;
    for (const LumaLine& line : group.Lines()) {
      std::vector<std::string> row = {group.name, line.key};
      for (int i = 0; i < line.GetParameterCount(); ++i) {
        const CModelParameter* parameter = parameters_.Find(line.GetParameterName(i));
        if (parameter == nullptr) {
          LogMessage(kLogError, "Parameter not found: " + line.GetParameterName(i));
          break;
        }
        switch (parameter->kind) {
          case kIntParameter:
            row.push_back(FormatC(" %d", parameter->intValue));
            break;
          case kDoubleParameter:
            row.push_back(FormatC(" %# 8.8G", parameter->doubleValue));
            break;
          case kEnumParameter:
            row.push_back(parameter->FormatParameterValue(""));
            break;
          default:
            row.push_back(parameter->valueText);
            break;
        }
      }
      for (CStringTable* table : {first, second}) {
        if (table == nullptr) continue;
        const int at = table->InsertRow(-1);
        for (size_t c = 0; c < row.size(); ++c) table->SetAt(at, static_cast<int>(c), row[c]);
      }
    }
  }
  return 0;
}

}  // namespace lumavert::fe
