/*
 * Asks for a folder, starting at the caller's current one, and changes that string only on a
 * choice, since Qt returns an empty string on cancel.
 */
#include "frontend/shell/ui/folder_dialog.h"

#include <QFileDialog>

#include "frontend/base/core/settings_dialog_fields.h"

namespace lumavert::fe {

bool CFolderDialog::DoModal() {
  const QString chosen = QFileDialog::getExistingDirectory(parent_, QStringLiteral("Choose folder"),
                                                           QString::fromStdString(folder_));
  if (chosen.isEmpty()) return false;
  folder_ = FolderWithoutTrailingSlash(chosen.toStdString());
  return true;
}

}  // namespace lumavert::fe
