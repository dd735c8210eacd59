// CSplashDlg: the start picture faded in on a frameless window, one blend step every 15 ms by the
// SplashSchedule; a mouse click ends it at once.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>

#include "frontend/shell/core/splash_schedule.h"

namespace lumavert::fe {

class CSplashDlg : public QDialog {
 public:
  static constexpr int kTickMs = 15;

  explicit CSplashDlg(QWidget* parent = nullptr);

  const SplashSchedule& Schedule() const { return schedule_; }
  // One step of the fade, as the timer runs it.
  void Tick();
  // The picture: the program's name and version on a dark ground.
  static QImage StartPicture();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  SplashSchedule schedule_;
  QImage picture_;
  QTimer timer_;
};

}  // namespace lumavert::fe
