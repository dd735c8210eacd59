#include "frontend/scene/core/model_library.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/text.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/scene/core/model_parser.h"

namespace lumavert::fe {
namespace {

namespace fs = std::filesystem;

// Case-blind order; names differing only in case keep a fixed order among themselves.
bool NameLess(const std::string& a, const std::string& b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return LowerAscii(x) == LowerAscii(y);
  });
  if (ia == a.end() || ib == b.end()) return a.size() != b.size() ? a.size() < b.size() : a < b;
  return LowerAscii(*ia) < LowerAscii(*ib);
}

bool IsModelFileName(const std::string& name) { return EndsWithIgnoringCase(name, ".m3d"); }

// Names of the entries of `directory` that look like model files, whatever they are (one that
// is no readable file is reported when it is read); empty when the directory cannot be read.
std::vector<std::string> ModelFileNames(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (IsModelFileName(name)) names.push_back(name);
  }
  return names;
}

// The logged text of a fault without its own mention of the line, which the box names in front
// of it: " line N" or " line: N", N the fault's line.
std::string WithoutLineNumber(std::string text, int line) {
  for (const std::string& mention :
       {" line: " + std::to_string(line), " line " + std::to_string(line)}) {
    for (std::size_t at = text.find(mention); at != std::string::npos;
         at = text.find(mention, at + 1)) {
      const std::size_t end = at + mention.size();
      if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) continue;
      text.erase(at, mention.size());
      return text;
    }
  }
  return text;
}

}  // namespace

int CModelLibrary::Load(const std::string& directory) {
  std::vector<std::string> names = ModelFileNames(directory);
  if (names.empty()) {
    ShowMessageBox("Can't find directory " + directory);
    InitKeyMap();
    return 0;
  }
  std::sort(names.begin(), names.end(), NameLess);
  CModelParser parser;
  std::vector<FaultyModelFile> faulty;
  for (const std::string& name : names) {
    const std::string path = (fs::path(directory) / name).string();
    models_.emplace_back();
    if (parser.LoadModelFile(models_.back(), path) != 0) {
      models_.pop_back();
      ShowMessageBox("Errors while loading " + path);
      continue;
    }
    if (parser.Faults().empty()) continue;
    // A model that read only in part would build and write something else than its file says.
    faulty.push_back({path, models_.back().GetName(), parser.Faults()});
    LogMessage(kLogWarning, "Model " + faulty.back().model + " of " + path +
                                " is not offered: its file has errors.");
    models_.pop_back();
  }
  if (!faulty.empty()) ShowMessageBox(FaultyModelFilesText(faulty));
  // Rebuilt after a failed file too: the models that did load must be found by their keys.
  InitKeyMap();
  return 0;
}

std::string FaultyModelFilesText(const std::vector<FaultyModelFile>& files) {
  constexpr std::size_t kLinesShownPerFile = 8;
  std::string text = "Errors in model files; these models are not offered:\n";
  for (const FaultyModelFile& file : files) {
    text += "\n" + file.path + " (model " + file.model + "):\n";
    const std::size_t shown = std::min(file.faults.size(), kLinesShownPerFile);
    for (std::size_t i = 0; i < shown; ++i) {
      const ModelLineFault& fault = file.faults[i];
      text += "  line " + std::to_string(fault.line) + ": " +
              WithoutLineNumber(fault.errors.front(), fault.line) + "\n";
    }
    if (file.faults.size() > shown) {
      text += "  and " + std::to_string(file.faults.size() - shown) + " more lines\n";
    }
  }
  return text + "\nThe log names every error.";
}

void CModelLibrary::InitKeyMap() {
  keyMap_.clear();
  keyMap_["QUIT"] = "QUIT";
  for (const CModel3D& model : models_) {
    const std::string key = model.GetKey();
    const std::string subkey = model.GetSubKey();
    if (subkey.empty()) {
      keyMap_[key] = model.GetName();
    } else {
      keyMap_[key] = "?";
      keyMap_[key + "," + subkey] = model.GetName();
    }
  }
}

CModel3D* CModelLibrary::GetModel(int index) {
  if (index < 0 || index >= GetSize()) return nullptr;
  return &models_[static_cast<std::size_t>(index)];
}

CModel3D* CModelLibrary::FindModel(const std::string& name) {
  const auto found = std::find_if(models_.begin(), models_.end(),
                                  [&](const CModel3D& model) { return model.GetName() == name; });
  return found == models_.end() ? nullptr : &*found;
}

CModel3D* CModelLibrary::FindModelForKey(const std::string& key, const std::string& subkey) {
  if (key == "QUIT") return nullptr;
  CModel3D* model = nullptr;
  if (const auto entry = keyMap_.find(key); entry != keyMap_.end()) {
    std::string name = entry->second;
    if (name == "?") {
      const auto sub = keyMap_.find(key + "," + subkey);
      name = sub == keyMap_.end() ? std::string() : sub->second;
    }
    if (!name.empty()) model = FindModel(name);
  }
  if (model == nullptr) LogMessage(kLogError, "model not found for key " + key + " " + subkey);
  return model;
}

}  // namespace lumavert::fe
