// Records the texts of the message boxes the shell core shows while it lives, instead of showing
// them, and puts the previous handlers back at the end.
#pragma once

#include <string>
#include <vector>

#include "frontend/base/core/message_box.h"

namespace lumavert::testing {

class BoxCapture {
 public:
  BoxCapture()
      : previous_(fe::SetMessageBoxHandler([this](const std::string& t) { texts.push_back(t); })),
        previousTitled_(
            fe::SetTitledMessageBoxHandler([this](const std::string& title, const std::string& t) {
              titles.push_back(title);
              texts.push_back(t);
            })) {}
  ~BoxCapture() {
    fe::SetMessageBoxHandler(previous_);
    fe::SetTitledMessageBoxHandler(previousTitled_);
  }
  BoxCapture(const BoxCapture&) = delete;
  BoxCapture& operator=(const BoxCapture&) = delete;

  std::vector<std::string> texts;
  // The titles of the boxes that carried one of their own.
  std::vector<std::string> titles;

 private:
  fe::MessageBoxHandler previous_;
  fe::TitledMessageBoxHandler previousTitled_;
};

}  // namespace lumavert::testing
