// CModelLibrary: the models of one model directory, read from its model files ("*.m3d") in name
// order without regard to case, and a key map from option key to model name through which a
// command-file block finds the model that serves it. A key served by models with subkeys maps to
// "?", and "KEY,SUBKEY" to the model's name; "QUIT" always maps to "QUIT".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_parser.h"

namespace lumavert::fe {

// A model file that read with errors, and the lines that gave them.
struct FaultyModelFile {
  std::string path;
  std::string model;
  std::vector<ModelLineFault> faults;
};

// The text of the box that lists the faulty model files of one load: each file with its model and
// the lines that gave errors (the first message of each line).
std::string FaultyModelFilesText(const std::vector<FaultyModelFile>& files);

class CModelLibrary {
 public:
  // Appends one model per model file of `directory` that can be opened and reads without errors,
  // in sorted order, and rebuilds the key map. A file that cannot be opened is shown in the
  // message box "Errors while loading <path>" and skipped; the files whose lines logged errors are
  // listed together in one box, with their models and lines, and their models are left out; a
  // directory without model files is shown in the message box "Can't find directory
  // <directory>". Returns 0.
  int Load(const std::string& directory);
  void InitKeyMap();

  // The model at `index`, null outside 0 to count - 1.
  CModel3D* GetModel(int index);
  // The first model with exactly this name, else null.
  CModel3D* FindModel(const std::string& name);
  // The model for a block with this key and subkey; null for "QUIT" (silently) and for a key
  // without model (logged). Only the marker "?" of the key map sends the look-up on to
  // "KEY,SUBKEY", so a model with a one-letter name is still found.
  CModel3D* FindModelForKey(const std::string& key, const std::string& subkey);

  int GetSize() const { return static_cast<int>(models_.size()); }
  void RemoveAll() { models_.clear(); }
  std::vector<CModel3D>& Models() { return models_; }
  const std::vector<CModel3D>& Models() const { return models_; }
  const std::map<std::string, std::string>& GetKeyMap() const { return keyMap_; }

 private:
  std::vector<CModel3D> models_;
  std::map<std::string, std::string> keyMap_;
};

}  // namespace lumavert::fe
