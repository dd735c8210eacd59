// CFolderDialog: the folder chooser behind every "Browse..." button. On OK the caller's folder
// string holds the chosen folder without a trailing '/' (except the root "/").
#pragma once

#include <QWidget>
#include <string>

namespace lumavert::fe {

class CFolderDialog {
 public:
  CFolderDialog(std::string& folder, QWidget* parent = nullptr)
      : folder_(folder), parent_(parent) {}

  // True when a folder was chosen; the folder string is left alone otherwise.
  bool DoModal();

 private:
  std::string& folder_;
  QWidget* parent_;
};

}  // namespace lumavert::fe
