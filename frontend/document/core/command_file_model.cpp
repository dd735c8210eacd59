#include "frontend/document/core/command_file_model.h"

#include <algorithm>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/remark_list.h"
#include "frontend/base/core/text_file.h"
#include "frontend/base/core/unit_scale.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {
namespace {

constexpr int kKeyColumn = 25;
// The header's boxes are 38 characters wide, 34 inside the "@@" marks.
constexpr int kBoxInside = 34;
// Only the first lines of a file can hold the header's wavelength.
constexpr int kWavelengthLines = 10;

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(std::max(n, 0)), c); }

std::string BoxLine(const std::string& inside) {
  return "!" + Repeat(' ', 18) + inside + Repeat(' ', 17) + "#";
}

std::string BlankRemark() { return FormatC("!%73.73s#", " "); }

std::string SyntaxLine(const char* head, const char* value) {
  return FormatC("$%23.23s: %-48.48s#", head, value);
}

constexpr const char* kSyntaxHeading = "Syntax of $ commands";

std::string LocalTime(std::time_t time, const char* format) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[128] = {};
  std::strftime(text, sizeof(text), format, &local);
  return text;
}

}  // namespace

CCommandFileModel::CCommandFileModel() : clock([] { return std::time(nullptr); }) {}

void CCommandFileModel::WriteHeader(CScriptText* text) {
  std::vector<std::string>& lines = (text != nullptr ? *text : script).Lines();
  // The header names the wavelength in the unit the document shows it in, millimetres by
  // default.
  const std::string shownUnit = unit.empty() ? std::string("mm") : unit;
  const std::string w = FormatC(
      "Wavelength: %G %s", wavelength * GetUnitScale(shownUnit, wavelength), shownUnit.c_str());
  const int width = static_cast<int>(w.size());
  const int before = std::max(1, (kBoxInside - width) / 2);
  const int after = std::max(1, kBoxInside - before - width);

  lines.push_back("!" + Repeat('@', 73) + "#");
  lines.push_back(BoxLine(
      FormatC("@@ LUMAVERTGUI %d.%d File COMMAND.DAT @@", engineVersion / 10, engineVersion % 10)));
  lines.push_back(BoxLine(LocalTime(clock(), "@@ Date: %m/%d/%Y     Time: %H:%M @@")));
  lines.push_back(BoxLine("@@" + Repeat(' ', kBoxInside) + "@@"));
  lines.push_back(BoxLine("@@" + Repeat(' ', before) + w + Repeat(' ', after) + "@@"));
  lines.push_back(BoxLine(Repeat('@', 38)));
  lines.push_back(BlankRemark());
  if (!headerRemarks.empty()) {
    for (const std::string& remark : headerRemarks) {
      // A remark longer than a line goes on in the next, so no text is cut off.
      for (size_t at = 0; at == 0 || at < remark.size(); at += CRemarkList::kTextWidth) {
        lines.push_back(CRemarkList::FormatLine(remark.substr(at, CRemarkList::kTextWidth)));
      }
    }
    lines.push_back(BlankRemark());
  }
  lines.insert(lines.end(), headerLines.begin(), headerLines.end());
  lines.push_back(FormatC("!%23.23s: %-48.48s#", kSyntaxHeading, " "));
  lines.push_back(BlankRemark());
  lines.push_back(SyntaxLine("INCREMENT#??,ITEM?...BY", "??"));
  lines.push_back(BlankRemark());
  lines.push_back(SyntaxLine("MULTIPLY#??,ITEM?....BY", "??"));
  lines.push_back(BlankRemark());
  if (engineVersion > 78) {
    lines.push_back(SyntaxLine("MAKE#??,ITEM?~#??,ITEM?", "??"));
    lines.push_back(BlankRemark());
  }
  lines.push_back(SyntaxLine("JUMP#??_IF#??,ITEM?.GT.", "??"));
  lines.push_back(BlankRemark());
  lines.push_back(SyntaxLine("TAGS#??,ITEM?_#??,ITEM?", " "));
  lines.push_back(BlankRemark());
  lines.push_back("!" + Repeat('!', 73) + "#");
  lines.insert(lines.end(), headerTail.begin(), headerTail.end());
}

void CCommandFileModel::CollectHeaderRemarks(const CScriptText& text, int end) {
  if (end < 0) {
    end = text.GetSize();
    for (int i = 0; i < text.GetSize(); ++i) {
      if (keys.MatchKeyAt(text, i, kKeyColumn) < 0 && BlockWordOf(text, i).empty()) continue;
      end = text.FindBlockStart(i);
      break;
    }
  }
  headerRemarks.clear();
  headerLines.clear();
  headerTail.clear();
  end = std::min(end, text.GetSize());
  for (int i = 0; i < end; ++i) {
    if (!text.IsSeparatorLine(i)) continue;
    for (int tail = i + 1; tail < end; ++tail) headerTail.push_back(text.GetLine(tail));
    end = i + 1;
    break;
  }
  // Blank remarks count only between two kept remarks; those next to the header's own lines are
  // its spacing.
  std::vector<std::string> blanks;
  bool afterRemark = false;
  for (int i = 0; i < std::min(end, text.GetSize()); ++i) {
    const std::string& line = text.GetLine(i);
    CRemarkList entry;
    entry.AddLine(line);
    const std::string body = entry.GetSize() > 0 ? entry.GetAt(0) : std::string();
    const bool blank = OnlySpaces(body);
    const bool frame = line.empty() || line[0] != '!' || text.IsSeparatorLine(i) ||
                       line.find("@@") != std::string::npos ||
                       body.find(std::string(kSyntaxHeading) + ":") != std::string::npos;
    if (line.empty() || line[0] != '!') {
      // The header's own $-lines are written again; text typed that nobody reads stays as
      // typed. (A value line there, such as a block's line whose key line was broken, is no
      // header line: its object keeps the value.)
      const bool typedDollar = line[0] == '$' && !DollarCommand(line).typed.empty();
      if (typedDollar || IsUnreadLine(line)) headerLines.push_back(line);
    }
    if (frame) {
      blanks.clear();
      afterRemark = false;
    } else if (blank) {
      if (afterRemark) blanks.push_back(body);
    } else {
      headerRemarks.insert(headerRemarks.end(), blanks.begin(), blanks.end());
      blanks.clear();
      headerRemarks.push_back(body);
      afterRemark = true;
    }
  }
}

void CCommandFileModel::WriteTrailer(CObjectList& objects, CScriptText* text) {
  std::vector<std::string>& lines = (text != nullptr ? *text : script).Lines();
  if (objects.globalDollarLines.GetSize() == 0) objects.globalDollarLines.AddFromText("$#");
  const std::vector<DollarCommand>& commands = objects.globalDollarLines.Commands();
  const int dollars = static_cast<int>(commands.size());
  for (int d = 0; d <= dollars; ++d) {
    for (const PlacedBlockLine& kept : trailerLines) {
      if (std::clamp(kept.after, 0, dollars) != d) continue;
      if (!kept.remark) {
        lines.push_back(kept.text);
        continue;
      }
      for (std::string& line : CRemarkList::WrappedLines(kept.text)) {
        lines.push_back(std::move(line));
      }
    }
    if (d < dollars) lines.push_back(commands[static_cast<size_t>(d)].Format(kDollarCommandFile));
  }
  lines.push_back(typedQuitLine.empty() ? FormatC("%24.24s: %-48.48s#", kTrailerHeading, "QUIT")
                                        : typedQuitLine);
  const std::string closing = "!" + Repeat('@', 73) + "#";
  const bool closed = std::any_of(linesAfterQuit.begin(), linesAfterQuit.end(),
                                  [](const std::string& line) { return IsClosingLine(line); });
  lines.insert(lines.end(), linesAfterQuit.begin(), linesAfterQuit.end());
  if (!closed) lines.push_back(closing);
}

void CCommandFileModel::BuildLines(CObjectList& objects, const std::string& unitText,
                                   CScriptText* text) {
  CScriptText& target = text != nullptr ? *text : script;
  target.RemoveAll();
  WriteHeader(&target);
  for (int i = 0; i < objects.GetCount(); ++i) {
    CMesh* object = objects.GetAt(i);
    if (object->model == nullptr) continue;
    object->model->WriteGroups(unitText, target.Lines(), 0, "", object->objectName);
  }
  WriteTrailer(objects, &target);
}

bool CCommandFileModel::WriteFile(const std::string& path, CObjectList& objects) {
  BuildLines(objects, "", nullptr);
  FileWriteFailure failure;
  lastWriteFailure_.clear();
  if (WriteTextLinesAtomically(path, script.Lines(), &failure)) return true;
  lastWriteFailure_ = WriteFailureReason(path, failure);
  ShowMessageBox("Can't write file " + path +
                 (lastWriteFailure_.empty() ? "" : "\n" + lastWriteFailure_) +
                 "\nNothing was saved.");
  return false;
}

bool CCommandFileModel::ReadFile(const std::string& path, CModelLibrary& library,
                                 CObjectList& objects, std::vector<std::string>* skipped) {
  script.RemoveAll();
  if (!ReadTextLines(path, script.Lines())) {
    ShowMessageBox("Can't open file " + path);
    return false;
  }
  CollectHeaderRemarks(script);
  // A file holds what the user wrote: blocks beyond the list's limit stay as typed.
  std::vector<std::string> keysSkipped = BuildObjectsFromScript(library, objects, nullptr, true);
  if (skipped != nullptr) *skipped = std::move(keysSkipped);
  return true;
}

int CCommandFileModel::ReadWavelength(const std::string& path, double& wavelengthOut,
                                      std::string& unitText) {
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return -1;
  static constexpr std::string_view kLabel = "Wavelength:";
  const int count = std::min(static_cast<int>(lines.size()), kWavelengthLines);
  for (int i = 0; i < count; ++i) {
    const size_t at = lines[static_cast<size_t>(i)].find(kLabel);
    if (at == std::string::npos) continue;
    const size_t restAt = at + kLabel.size() + 1;
    std::string rest = restAt < lines[static_cast<size_t>(i)].size()
                           ? lines[static_cast<size_t>(i)].substr(restAt)
                           : std::string();
    std::erase(rest, '@');
    std::erase(rest, '!');
    rest = std::string(TrimLeadingSpaces(rest));
    const size_t blank = rest.find(' ');
    const std::string number = blank == std::string::npos ? std::string() : rest.substr(0, blank);
    bool found = false;
    if (!number.empty() && ParseLeadingDouble(number) > 0.0) {
      wavelengthOut = ParseLeadingDouble(number);
      found = true;
    }
    for (const char* name : {"mm", "um", "nm"}) {
      if (rest.find(std::string(" ") + name + " ") == std::string::npos) continue;
      unitText = name;
      break;
    }
    return found ? 1 : 0;
  }
  return 0;
}

CMesh* CCommandFileModel::BuildNewObject(CObjectList& objects, CModelLibrary& library, int first,
                                         int end, const std::string& key, const std::string& subkey,
                                         const CScriptText& text, CMesh* behind) {
  CModel3D* model = library.FindModelForKey(key, subkey);
  CMesh* object =
      model != nullptr ? objects.InsertNewObject(model, behind, false, objectDistance) : nullptr;
  if (object == nullptr) {
    LogMessage(kLogError, "can not build new mesh-object from key " + key);
    return nullptr;
  }
  LogMessage(kLogInfo, "BuildNewObject: " + object->objectName + " from model " + model->GetName());
  CModel3D& own = object->GetModel();
  own.wavelength = wavelength;
  own.localWavelength = modelFactor;
  const int result = own.SetLumavertPars(text, first, end);
  if (result > 1) LogMessage(kLogError, FormatC("SetLumavertPars returns error %d", result));
  if (result == 1) {
    // The new values may change the mesh; it is built again where the object stood, facing the
    // same way and at the zoom it was inserted with.
    RebuildInPlace(*object);
    object->flags |= MeshFlag::Ortho;
  }
  return object;
}

void CCommandFileModel::BuildBlock(CModelLibrary& library, CObjectList& objects,
                                   const CScriptText& text, int first, int end,
                                   const std::string& key, const std::string& subkey,
                                   BlockWalk& walk) {
  if (key == "QUIT") return;
  const bool full = objects.GetCount() >= objects.maxObjects;
  if (full && walk.holdBeyondLimit && walk.previous != nullptr) {
    // No object can take the block: its lines are kept as typed, never dropped.
    if (walk.heldFrom < 0) walk.heldFrom = first;
    walk.heldEnd = std::max(walk.heldEnd, end);
    return;
  }
  if (full) {
    walk.refusedAtLimit = true;
    LogMessage(kLogError, "the list is full: no object for the block of key " + key);
  }
  CMesh* object =
      full ? nullptr
           : BuildNewObject(objects, library, first, end, key, subkey, text, walk.previous);
  if (object == nullptr) {
    // Only this block is lost; the blocks after it still give their objects.
    const auto& keyMap = library.GetKeyMap();
    const auto found = keyMap.find(key);
    const bool bySubkey = found != keyMap.end() && found->second == "?";
    walk.skipped.push_back(bySubkey ? key + "," + subkey : key);
    return;
  }
  walk.previous = object;
  ++walk.built;
  if (walk.names != nullptr) walk.names->push_back(object->objectName);
}

std::string LayOutKeyLine(const std::string& line) {
  constexpr size_t kColon = kKeyColumn - 1;
  // The key field and the units field of a key line, the value field of the QUIT line.
  constexpr size_t kKeyWidth = 30;
  constexpr size_t kUnitsWidth = 18;
  constexpr size_t kValueWidth = kKeyWidth + kUnitsWidth;
  const size_t hash = line.rfind('#');
  if (line.size() <= kKeyColumn || line[kColon] != ':' || hash == std::string::npos ||
      hash < kKeyColumn) {
    return line;
  }
  const std::string heading(TrimSpaces(std::string_view(line).substr(0, kColon)));
  const std::string value = line.substr(kKeyColumn, hash - kKeyColumn);
  const std::string label = line.substr(hash + 1);
  const size_t units = value.find(kUnitsField);
  if (units == std::string::npos) {
    const std::string key(TrimSpaces(value));
    if (key.size() > kValueWidth) return line;
    return FormatC("%24.24s: %-48.48s#", heading.c_str(), key.c_str()) + label;
  }
  const std::string key(TrimSpaces(std::string_view(value).substr(0, units)));
  const std::string note(TrimSpaces(std::string_view(value).substr(units)));
  if (key.size() > kKeyWidth || note.size() > kUnitsWidth) return line;
  return FormatC("%24.24s: %-30.30s%18.18s#", heading.c_str(), key.c_str(), note.c_str()) + label;
}

bool IsTrailerKeyLine(const std::string& line) {
  constexpr size_t kColon = kKeyColumn - 1;
  if (line.size() < kKeyColumn + 1 || line[kColon] != ':') return false;
  return TrimSpaces(std::string_view(line).substr(0, kColon)) == kTrailerHeading;
}

bool HoldsTextTypedIntoTheQuitLine(const std::string& line) {
  if (line.empty() || line[0] == '!' || line[0] == '$' || line.find("QUIT", 1) == std::string::npos)
    return false;
  // Blanks moved or a character of the QUIT line deleted leave the rest of its characters in
  // their order: that line is the QUIT line laid out anew. Any other character was typed.
  const std::string own = std::string(kTrailerHeading) + ":QUIT";
  size_t next = 0;
  for (const char c : line.substr(0, line.rfind('#'))) {
    if (c == ' ') continue;
    while (next < own.size() && own[next] != c) ++next;
    if (next == own.size()) return true;
    ++next;
  }
  return false;
}

bool IsDisplacedQuitLine(const CScriptText& text, int line) {
  const std::string& s = text.GetLine(line);
  if (IsTrailerKeyLine(s) || !HoldsTextTypedIntoTheQuitLine(s)) return false;
  // Nobody reads it (no ':' in or next to column 25): it stays as typed.
  if (IsUnreadLine(s)) return true;
  // Else QUIT is the word behind its ':',
  const size_t colon = s.find(':');
  const size_t word = s.find_first_not_of(' ', colon + 1);
  if (word == std::string::npos || s.compare(word, 4, "QUIT") != 0 ||
      (word + 4 < s.size() && s[word + 4] != ' ' && s[word + 4] != '#')) {
    return false;
  }
  // and the line stands where the QUIT line does, behind a $-line (remarks between them aside),
  // or holds the QUIT line's heading among what was typed: not a value line that names a QUIT
  // file under a prompt of its own.
  int above = line - 1;
  while (above > 0 && !text.GetLine(above).empty() && text.GetLine(above)[0] == '!') --above;
  const std::string& before = text.GetLine(above);
  if (!before.empty() && before[0] == '$') return true;
  const std::string own = kTrailerHeading;
  size_t next = 0;
  for (const char c : s.substr(0, colon)) {
    if (next < own.size() && c == own[next]) ++next;
    while (next < own.size() && own[next] == ' ') ++next;
  }
  return next == own.size();
}

bool IsDisplacedQuitLineTheEngineReads(const CScriptText& text, int line) {
  constexpr size_t kColon = kKeyColumn - 1;
  const std::string& s = text.GetLine(line);
  return IsDisplacedQuitLine(text, line) && s.size() > kColon && s[kColon] == ':';
}

bool ReadsAsTheQuitLine(const CScriptText& text, int line) {
  const std::string& s = text.GetLine(line);
  return !s.empty() && s[0] != '!' && s[0] != '$' && s.find("QUIT", 1) != std::string::npos &&
         !IsDisplacedQuitLine(text, line);
}

bool IsQuitLineToLayOutAnew(const CScriptText& text, int line) {
  constexpr size_t kColon = kKeyColumn - 1;
  const std::string& s = text.GetLine(line);
  return ReadsAsTheQuitLine(text, line) && !HoldsTextTypedIntoTheQuitLine(s) &&
         (s.size() <= kColon || s[kColon] != ':');
}

bool BehindTrailerKeyLine(const CScriptText& text, int line) {
  for (int above = std::min(line, text.GetSize()) - 1; above >= 0; --above) {
    if (IsTrailerKeyLine(text.GetLine(above))) return true;
  }
  return false;
}

namespace {

// BlockWordOf's word, behind the QUIT line too.
std::string BlockWordAsWritten(const CScriptText& text, int line) {
  const std::string& s = text.GetLine(line);
  constexpr size_t kColon = kKeyColumn - 1;
  if (s.size() < kKeyColumn + 1 || s[0] == '$' || s[0] == '!' || s[kColon] != ':') return {};
  if (IsDisplacedQuitLine(text, line)) return {};
  const size_t first = s.find_first_not_of(' ', kKeyColumn);
  if (IsTrailerKeyLine(s)) {
    // The QUIT line opens the trailer whatever was typed over its key.
    if (first == std::string::npos || s[first] == '#') return kBlankKeyWord;
    return s.substr(first, s.find_first_of(" #", first) - first);
  }
  if (first == std::string::npos || s[first] == '#') return {};
  const size_t units = s.find(kUnitsField, kKeyColumn);
  if (units != std::string::npos) {
    // A key line whose key was deleted still opens its block.
    return units == first ? std::string(kBlankKeyWord)
                          : s.substr(first, s.find(' ', first) - first);
  }
  if (first + 4 > s.size()) return {};
  const std::string word = s.substr(first, 4);
  const bool capitals = std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  if (!capitals || (first + 4 < s.size() && s[first + 4] != ' ' && s[first + 4] != '#')) return {};
  if (line == 0) return {};
  const std::string& before = text.GetLine(line - 1);
  const bool opener =
      !before.empty() && before[0] == '$' && before.find_first_not_of(' ', 1) == before.find('#');
  return opener ? word : std::string();
}

}  // namespace

std::string BlockWordOf(const CScriptText& text, int line) {
  // The lines above are looked at only for a line that has a word: a loop over every line of a
  // long script stays linear.
  std::string word = BlockWordAsWritten(text, line);
  if (!word.empty() && BehindTrailerKeyLine(text, line)) return {};
  return word;
}

// Blocks whose word no loaded model registers are not blocks to the key search: their lines
// would vanish from the document without a word. They are reported with the skipped blocks.
void CCommandFileModel::ReportUnknownBlocks(const CScriptText& text, BlockWalk& walk) {
  for (int i = 0; i < text.GetSize(); ++i) {
    const std::string word = BlockWordOf(text, i);
    if (word.empty() || keys.MatchKeyAt(text, i, kKeyColumn) >= 0) continue;
    if (walk.heldFrom >= 0 && i >= walk.heldFrom && i < walk.heldEnd) continue;
    if (std::find(enclosingKeys.begin(), enclosingKeys.end(), word) != enclosingKeys.end())
      continue;
    LogMessage(kLogError,
               "no model for the block of key " + word + " in line " + std::to_string(i + 1));
    walk.skipped.push_back(word);
  }
}

void CCommandFileModel::BuildBlocks(CModelLibrary& library, CObjectList& objects,
                                    const CScriptText& text, BlockWalk& walk) {
  WaitCursor wait;
  int from = 0;
  for (;;) {
    int start = 0;
    int keyLine = 0;
    int end = 0;
    if (keys.FindKeyLine(text, 0, start, keyLine, end, from, 1)) {
      BuildBlock(library, objects, text, start, end, keys.GetCurrentKey(), keys.GetCurrentSubkey(),
                 walk);
      from = end;
      continue;
    }
    walk.lastSearch = from;
    // A last block that no QUIT line closes ends with the text.
    for (int i = std::max(from, 0); i < text.GetSize(); ++i) {
      if (keys.MatchKeyAt(text, i, kKeyColumn) < 0) continue;
      const std::string key = keys.GetCurrentKey();
      if (key == "QUIT") break;
      LogMessage(kLogWarning, "missing QUIT: the block of key " + key + " ends with the text");
      BuildBlock(library, objects, text, text.FindBlockStart(i), text.GetSize(), key,
                 text.GetSubkey(i), walk);
      walk.lastSearch = text.GetSize();
      break;
    }
    ReportUnknownBlocks(text, walk);
    HoldBlocksBeyondTheLimit(objects, text, walk);
    // Blocks refused for the limit are told once, not once each.
    if (walk.refusedAtLimit) ShowMessageBox(objects.LimitMessage());
    return;
  }
}

void CCommandFileModel::HoldBlocksBeyondTheLimit(CObjectList& objects, const CScriptText& text,
                                                 BlockWalk& walk) {
  if (walk.heldFrom < 0 || walk.previous == nullptr || walk.previous->model == nullptr) return;
  const int from = std::clamp(walk.heldFrom, 0, text.GetSize());
  const int end = std::clamp(walk.heldEnd, from, text.GetSize());
  CModel3D& model = *walk.previous->model;
  std::vector<std::string> lines;
  model.WriteGroups("lambda", lines, 0, "", walk.previous->objectName);
  for (int i = from; i < end; ++i) lines.push_back(text.GetLine(i));
  model.ShowBlockAsTyped(std::move(lines));
  LogMessage(kLogWarning, FormatC("the list holds at most %d objects: the blocks from line %d on "
                                  "are kept as typed behind ",
                                  objects.maxObjects, from + 1) +
                              walk.previous->objectName);
  TellTheLimitOnce(objects);
}

void CCommandFileModel::TellTheLimitOnce(const CObjectList& objects) {
  if (limitTold) return;
  limitTold = true;
  ShowMessageBox(objects.LimitMessage());
}

std::vector<std::string> CCommandFileModel::BuildObjectsFromScript(CModelLibrary& library,
                                                                   CObjectList& objects,
                                                                   CScriptText* text,
                                                                   bool holdBeyondLimit) {
  const CScriptText& source = text != nullptr ? *text : script;
  BlockWalk walk;
  walk.holdBeyondLimit = holdBeyondLimit;
  BuildBlocks(library, objects, source, walk);
  int first = walk.lastSearch;
  if (walk.built == 0 && walk.skipped.empty()) {
    // Without object blocks the search began at the top: the $-lines of the header's syntax
    // box are no global $-lines, so the collection starts after the header's separator.
    for (int i = 0; i < source.GetSize(); ++i) {
      if (!source.IsSeparatorLine(i)) continue;
      first = i + 1;
      break;
    }
  }
  CollectDollarLines(objects, source, first);
  return walk.skipped;
}

int CCommandFileModel::BuildObjectsFromLines(CModelLibrary& library, CObjectList& objects,
                                             CScriptText* text, CMesh* behind,
                                             std::vector<std::string>* names,
                                             std::vector<std::string>* skipped) {
  BlockWalk walk;
  walk.previous = behind;
  walk.names = names;
  BuildBlocks(library, objects, text != nullptr ? *text : script, walk);
  if (skipped != nullptr) *skipped = walk.skipped;
  return walk.built;
}

void CCommandFileModel::CollectDollarLines(CObjectList& objects, const CScriptText& text,
                                           int firstLine) {
  objects.globalDollarLines.RemoveAll();
  trailerLines.clear();
  linesAfterQuit.clear();
  int dollars = 0;
  for (int i = std::max(firstLine, 0); i < text.GetSize(); ++i) {
    const std::string& line = text.GetLine(i);
    // A remark that names QUIT is no trailer; it stays where it stands among the $-lines.
    if (!line.empty() && line[0] == '!') {
      CRemarkList entry;
      entry.AddLine(line);
      trailerLines.push_back({true, dollars, true, entry.GetAt(0)});
      continue;
    }
    if (ReadsAsTheQuitLine(text, i)) {
      // Words typed behind the QUIT line's key stay as typed: the line is written as it stands.
      if (IsTrailerKeyLine(line) && HoldsTextTypedIntoTheQuitLine(line)) typedQuitLine = line;
      // Nobody reads what follows the QUIT line; it stays as it stands.
      for (int after = i + 1; after < text.GetSize(); ++after) {
        linesAfterQuit.push_back(text.GetLine(after));
      }
      break;
    }
    if (line.empty() || line[0] != '$') {
      // A line the engine passes over (or one it would refuse there) stays as typed.
      if (!OnlySpaces(line)) trailerLines.push_back({true, dollars, false, line});
      continue;
    }
    objects.globalDollarLines.AddFromText(line).ownLabel = text.GetLineNumberTag(i);
    ++dollars;
  }
}

bool IsClosingLine(const std::string& line) { return line.rfind("!" + Repeat('@', 20), 0) == 0; }

void RegisterModelKeys(CKeyRegistry& keys, CModelLibrary& library) {
  keys.RemoveAllKeys();
  keys.SetKey("QUIT", keys.keyStyleIndex, "");
  for (CModel3D& model : library.Models()) {
    keys.SetKey(model.GetKey(), keys.keyStyleIndex, model.GetSecke());
  }
}

void RegisterKeyHeadings(CKeyRegistry& keys, CModelLibrary& library) {
  keys.AddHeading("QUIT", kTrailerHeading);
  for (CModel3D& model : library.Models()) {
    keys.AddHeading(model.GetKey(), model.GetKeyComment());
    for (int g = 0; g < model.Groups().GetSize(); ++g) {
      const LumaLineGroup& group = model.Groups().GetAt(g);
      for (const LumaLine& line : group.Lines())
        keys.AddValueHeading(group.ExpandComment(line.comment));
    }
  }
}

}  // namespace lumavert::fe
