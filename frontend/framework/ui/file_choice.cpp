/*
 * Builds a modal file dialog from a FileChoice, runs it to the end and returns one path.
 */
#include "frontend/framework/ui/file_choice.h"

#include <QFileDialog>

namespace lumavert::fe {

QString ShowFileDialog(QWidget* parent, const FileChoice& choice) {
  QFileDialog dialog(parent, choice.title, choice.folder);
  dialog.setNameFilters(choice.filters);
  dialog.setDefaultSuffix(choice.defaultSuffix);
  dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!choice.proposedName.isEmpty()) dialog.selectFile(choice.proposedName);
  // Cancelling and accepting without a file both end in the empty text that stands for no choice.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace lumavert::fe
