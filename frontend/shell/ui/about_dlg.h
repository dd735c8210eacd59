// CAboutDlg: the About box - the product line with version and configuration, the build date and
// time, and the version list.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>

namespace lumavert::fe {

class CAboutDlg : public QDialog {
 public:
  CAboutDlg(int configuration, QWidget* parent = nullptr);

  // "LumavertGUI 1.190     Configured for LUMAVERT 7.9"
  static QString ProductLine(int configuration);

  QLabel* ProductLabel() const { return product_; }
  QListWidget* VersionList() const { return versions_; }

 private:
  QLabel* product_;
  QLabel* build_;
  QListWidget* versions_;
};

}  // namespace lumavert::fe
