// The relief view's dialogs: orientation angles, height, zoom and the two colours. Each holds its
// values in public fields, shows them when it opens and takes them back on OK; the spin boxes
// carry the ranges the values may have.
#pragma once

#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <array>

#include "frontend/base/core/rgb.h"

namespace lumavert::fe {

class CReliefRotationDlg : public QDialog {
 public:
  explicit CReliefRotationDlg(QWidget* parent = nullptr);
  void showEvent(QShowEvent* event) override;
  void accept() override;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  std::array<QDoubleSpinBox*, 3> fields{};
};

class CReliefHeightDlg : public QDialog {
 public:
  explicit CReliefHeightDlg(QWidget* parent = nullptr);
  void showEvent(QShowEvent* event) override;
  void accept() override;

  int height = 100;
  QSpinBox* field = nullptr;
};

class CZoomDlg : public QDialog {
 public:
  explicit CZoomDlg(QWidget* parent = nullptr);
  void showEvent(QShowEvent* event) override;
  void accept() override;
  // Whether a value passes the dialog's check (0.001 to 100).
  static bool Accepts(double value) { return value >= 0.001 && value <= 100.0; }

  double zoom = 1.0;
  QDoubleSpinBox* field = nullptr;
};

class CReliefColorsDlg : public QDialog {
 public:
  explicit CReliefColorsDlg(QWidget* parent = nullptr);
  void showEvent(QShowEvent* event) override;
  void accept() override;

  Rgb background;
  Rgb relief;
  // Red, green and blue of the background (0..2) and of the relief (3..5).
  std::array<QSpinBox*, 6> fields{};
  std::array<QPushButton*, 2> swatches{};

 private:
  void PickColour(int row);
  void PaintSwatch(int row);
};

}  // namespace lumavert::fe
