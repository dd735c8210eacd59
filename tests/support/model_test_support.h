// Helpers for the model-language tests: parsing model text held in a test, reading the fixture
// models, and recording the message boxes that the core shows.
#pragma once

#include <string>
#include <vector>

#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/model_functions.h"
#include "frontend/scene/core/model_parser.h"

namespace lumavert::testing {

inline std::string ModelFixturePath(const std::string& name) {
  return std::string(LUMAVERT_FIXTURES_DIR) + "/models/" + name;
}

// A model read from `text` as if it were a model file.
inline fe::CModel3D ParseModelText(const std::string& text) {
  std::vector<std::string> lines;
  fe::SplitTextLines(text, lines);
  fe::CModelParser parser;
  parser.SetLines(lines);
  fe::CModel3D model;
  parser.ParseLines(model);
  return model;
}

inline fe::CModel3D LoadModelFixture(const std::string& name) {
  fe::CModel3D model;
  fe::CModelParser parser;
  parser.LoadModelFile(model, ModelFixturePath(name));
  return model;
}

// A model-file line calling function `id` with `argument` as each of its smallest (`largest`
// false) or largest number of arguments.
inline std::string CallLine(int id, bool largest, const std::string& argument) {
  int minimum = 0;
  int maximum = 0;
  fe::GetModelFunctionArity(id, minimum, maximum);
  std::string line = fe::GetModelFunctionName(id, 1);
  for (int k = 0; k < (largest ? maximum : minimum); ++k) line += " " + argument;
  return line;
}

// Records the texts of the message boxes shown while it lives.
class MessageBoxCapture {
 public:
  MessageBoxCapture()
      : previous_(
            fe::SetMessageBoxHandler([this](const std::string& text) { texts.push_back(text); })) {}
  ~MessageBoxCapture() { fe::SetMessageBoxHandler(previous_); }
  MessageBoxCapture(const MessageBoxCapture&) = delete;
  MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

  std::vector<std::string> texts;

 private:
  fe::MessageBoxHandler previous_;
};

}  // namespace lumavert::testing
