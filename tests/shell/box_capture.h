// Records the texts of the message boxes the shell core shows while it lives, instead of showing
// them, and puts the previous handler back at the end.
#pragma once

#include <string>
#include <vector>

#include "frontend/shell/core/message_box.h"

namespace lumavert::fe {

class BoxCapture {
 public:
  BoxCapture()
      : previous_(SetMessageBoxHandler([this](const std::string& t) { texts.push_back(t); })) {}
  ~BoxCapture() { SetMessageBoxHandler(previous_); }
  BoxCapture(const BoxCapture&) = delete;
  BoxCapture& operator=(const BoxCapture&) = delete;

  std::vector<std::string> texts;

 private:
  MessageBoxHandler previous_;
};

}  // namespace lumavert::fe
