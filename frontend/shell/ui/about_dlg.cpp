/*
 * Builds the whole About box in the constructor: the labels and the version list are created
 * first, then arranged in nested layouts with the OK button at the bottom. ProductLine is static,
 * so the text can be had without a dialog.
 */
#include "frontend/shell/ui/about_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "frontend/base/core/app_settings.h"
#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {

QString CAboutDlg::ProductLine(int configuration) {
  // The configuration holds both version parts in one number: 79 gives 79 / 10 = 7 and 79 % 10 =
  // 9, shown as 7.9.
  return QString::fromStdString(
      "LumavertGUI " + AppSettings::GetVersionText() +
      FormatC("     Configured for LUMAVERT %d.%d", configuration / 10, configuration % 10));
}

CAboutDlg::CAboutDlg(int configuration, QWidget* parent)
    : QDialog(parent),
      product_(new QLabel(ProductLine(configuration), this)),
      build_(new QLabel(QStringLiteral(__DATE__ "  " __TIME__), this)),
      versions_(new QListWidget(this)) {
  setWindowTitle(QStringLiteral("LumavertGUI"));
  auto* icon = new QLabel(this);
  icon->setPixmap(windowIcon().pixmap(32, 32));
  setMinimumWidth(360);
  versions_->clear();
  versions_->addItem(
      QString::fromStdString(AppSettings::GetVersionText() + " - Qt front end for Linux"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  auto* lines = new QVBoxLayout;
  lines->addWidget(product_);
  lines->addWidget(build_);
  top->addLayout(lines, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(versions_);
  layout->addWidget(buttons);
  // Room for three rows plus 8 pixels; the row height is measured from row 0, so an item must have
  // been added before.
  versions_->setMaximumHeight(versions_->sizeHintForRow(0) * 3 + 8);
}

}  // namespace lumavert::fe
