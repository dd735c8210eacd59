/*
 * Builds, writes, checks and reads the text of a system file. For writing, the models supply the
 * parameter lines and AppendSurfaceBlocks puts a surface line before each surface's own; the text
 * is complete before the file is touched. For reading, every line must pass the layout check
 * before the caller gets any. Both directions depend on the same column positions, so the format
 * of the surface line and the checks must change together.
 */
#include "frontend/scene/core/system_file.h"

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {
namespace {

constexpr size_t kSystemLines = 2;
constexpr size_t kColonIndex = kPromptWidth;
// Columns count from 1 and string indexes from 0.
constexpr size_t kHashIndex = kHashColumn - 1;
constexpr size_t kShownColumns = 80;
constexpr const char* kSurfaceLineStart = "**** Surface #";

bool IsParameterLine(const std::string& line) {
  // The length test must come first, as it guards the indexing after it.
  return line.size() > kHashIndex && line[kColonIndex] == ':' && line[0] != '!' && line[0] != '$' &&
         line.find('#', kHashIndex) != std::string::npos;
}

bool FitsAt(size_t index, const std::string& line) {
  // A surface line is itself a parameter line, so it has to be excluded here by name, while the
  // later lines admit it through IsParameterLine.
  if (index < kSystemLines) return IsParameterLine(line) && !IsSurfaceLine(line);
  return line.empty() || IsParameterLine(line);
}

}  // namespace

bool IsSurfaceLine(const std::string& line) {
  return line.starts_with(kSurfaceLineStart) && IsParameterLine(line);
}

std::string FormatSurfaceLine(int number, const std::string& typeLetter) {
  // The text before the letter takes 26 characters with a two-digit number, and the field is
  // padded or cut to exactly 48, so '#' lands at index 74. A third digit would shift the colon and
  // '#' by one.
  return FormatC("**** Surface #%.2d:   Type: %-48.48s#", number, typeLetter.c_str());
}

std::string SurfaceTypeLetter(const std::string& key) {
  if (key == "Destination") return "D";
  if (key == "Aperture") return "A";
  if (key == "Mirror") return "M";
  if (key == "Glass") return "G";
  return {};
}

void AppendSurfaceBlocks(const CObjectList& objects, std::vector<std::string>& lines,
                         const SurfaceTypeLineFormat& typeLine) {
  // Declared outside the loop so that it carries over: Mirror, an unknown key and Glass as objects
  // 1 to 3 give the lines M #02, M #02 again and G #04.
  std::string surfaceLine;
  for (int i = 1; i < objects.GetCount(); ++i) {
    CModel3D& model = objects.GetAt(i)->GetModel();
    const std::string letter = SurfaceTypeLetter(model.GetKey());
    if (!letter.empty()) surfaceLine = typeLine(i + 1, model.GetKey(), letter);
    lines.push_back(surfaceLine);
    model.WriteGroup("lambda", lines, 0, "");
  }
}

std::vector<std::string> FormatSystemFile(CModel3D& systemModel, const CObjectList& objects) {
  std::vector<std::string> lines;
  systemModel.WriteGroup("lambda", lines, 0, "");
  // Only cuts: a model that writes fewer lines gets no empty ones added.
  if (lines.size() > kSystemLines) lines.resize(kSystemLines);
  AppendSurfaceBlocks(objects, lines,
                      [](int number, const std::string&, const std::string& letter) {
                        return FormatSurfaceLine(number, letter);
                      });
  return lines;
}

SystemFileWrite WriteSystemFile(const std::string& path, CModel3D* systemModel,
                                const CObjectList& objects) {
  // The model is looked for before anything is written, so a failure leaves an old file whole.
  if (systemModel == nullptr) return SystemFileWrite::kNoSystemModel;
  FileWriteFailure failure;
  if (WriteTextLinesAtomically(path, FormatSystemFile(*systemModel, objects), &failure)) {
    return SystemFileWrite::kWritten;
  }
  const std::string reason = WriteFailureReason(path, failure);
  ShowMessageBox("Can't create file " + path + (reason.empty() ? "" : "\n" + reason));
  return SystemFileWrite::kCannotCreate;
}

int FindLineOutOfLayout(const std::vector<std::string>& lines) {
  // Index 0 names no existing line here, so a caller must test for an empty list before using it.
  if (lines.empty()) return 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!FitsAt(i, lines[i])) return static_cast<int>(i);
  }
  return -1;
}

bool ReadSystemFile(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  // Read into a local vector, so that the caller's lines stay empty on each failing path.
  std::vector<std::string> read;
  if (!ReadTextLines(path, read)) {
    ShowMessageBox("Can't open file " + path);
    return false;
  }
  const int wrong = FindLineOutOfLayout(read);
  if (wrong < 0) {
    lines = std::move(read);
    return true;
  }
  // Must precede the access to read[wrong], which would be out of bounds for an empty file.
  if (read.empty()) {
    ShowMessageBox("Not a system file of the system view: " + path + " is empty.");
    return false;
  }
  std::string shown = read[static_cast<size_t>(wrong)];
  // Keeps the message box readable when the file has very long lines.
  if (shown.size() > kShownColumns) shown = shown.substr(0, kShownColumns) + "...";
  ShowMessageBox("Not a system file of the system view: " + path +
                 FormatC(", line %d does not fit: ", wrong + 1) + shown);
  return false;
}

}  // namespace lumavert::fe
