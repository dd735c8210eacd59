// Document prompts with scripted answers, recording what was asked, for tests of documents, the
// document manager and the application.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/framework/core/document.h"

namespace lumavert::testing {

class ScriptedPrompts : public fe::DocumentPrompts {
 public:
  fe::PromptAnswer AskYesNoCancel(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  std::optional<std::string> AskSavePath(const std::string& proposal) override {
    proposals.push_back(proposal);
    return savePath;
  }
  std::optional<std::string> AskOpenPath(const std::string&) override { return openPath; }

  fe::PromptAnswer answer = fe::PromptAnswer::kCancel;
  std::optional<std::string> savePath;
  std::optional<std::string> openPath;
  std::vector<std::string> questions;  // the Yes/No/Cancel texts
  std::vector<std::string> proposals;  // the paths the save dialog was opened on
};

}  // namespace lumavert::testing
