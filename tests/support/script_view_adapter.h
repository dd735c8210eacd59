// The document's side of a script view, as the view widget wires it, for the tests and the
// benchmarks that drive the script view's core without the widget.
#pragma once

#include <string>
#include <vector>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/script_view_model.h"

namespace lumavert::testing {

// Hands the view's edits over, names the lines a save would not write as typed, and shows the
// file after a save.
class ScriptViewAdapter : public fe::DocumentView {
 public:
  explicit ScriptViewAdapter(fe::ScriptViewModel& model) : model_(model) {}
  void OnUpdate(fe::DocumentView*, long, void*) override {}
  bool CommitPendingEdits() override {
    model_.Deactivate();
    return true;
  }
  std::vector<std::string> DescribeUnsavedLines() override { return model_.DescribeUnsavedLines(); }
  void OnDocumentSaved() override { model_.AfterSave(); }

 private:
  fe::ScriptViewModel& model_;
};

}  // namespace lumavert::testing
