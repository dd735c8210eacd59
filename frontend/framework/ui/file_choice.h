// The file dialogs of the views and their dialogs, described as data so that a test can
// answer them: a title, the filter entries, the default suffix and the folder to start in.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace lumavert::fe {

struct FileChoice {
  QString title;
  QStringList filters;  // "Ini files *.ini (*.ini)", ...
  QString defaultSuffix;
  QString folder;        // where the dialog starts
  QString proposedName;  // the file name offered first
  bool save = false;     // a save dialog, asking before an existing file is overwritten
};

// Answers a file choice: the chosen path, or an empty text when cancelled.
using FileChooser = std::function<QString(QWidget* parent, const FileChoice& choice)>;

// Shows the choice in a QFileDialog.
QString ShowFileDialog(QWidget* parent, const FileChoice& choice);

}  // namespace lumavert::fe
