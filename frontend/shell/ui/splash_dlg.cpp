/*
 * Fades a fixed picture in by painting it translucently again and again on a window that Qt does
 * not erase between paints. The timer calls Tick, Tick advances the schedule and asks for a
 * repaint, and paintEvent blends with the schedule's present alpha, until the schedule runs out
 * and the dialog accepts itself.
 */
#include "frontend/shell/ui/splash_dlg.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace lumavert::fe {

CSplashDlg::CSplashDlg(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(StartPicture()) {
  setFixedSize(picture_.size());
  // Stops Qt from clearing the window before a paint; a cleared window would lose the blends so
  // far.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Needs the fixed size set above, as rect() gives the offset to the middle.
    move(screen->availableGeometry().center() - rect().center());
  }
  connect(&timer_, &QTimer::timeout, this, &CSplashDlg::Tick);
  timer_.start(kTickMs);
}

QImage CSplashDlg::StartPicture() {
  QImage image(374, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient ground(0, 0, 0, image.height());
  ground.setColorAt(0, QColor(10, 20, 60));
  ground.setColorAt(1, QColor(0, 90, 140));
  painter.fillRect(image.rect(), ground);
  painter.setPen(QColor(255, 230, 120));
  QFont title(QStringLiteral("DejaVu Sans"), 28, QFont::Bold);
  painter.setFont(title);
  painter.drawText(QRect(0, 40, image.width(), 60), Qt::AlignCenter, QStringLiteral("LUMAVERT"));
  painter.setPen(Qt::white);
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
  painter.drawText(QRect(0, 110, image.width(), 40), Qt::AlignCenter,
                   QStringLiteral("LumavertGUI - simulation of coherent light"));
  return image;
}

void CSplashDlg::Tick() {
  if (schedule_.Tick()) {
    update();
    return;
  }
  timer_.stop();
  hide();
  accept();
}

void CSplashDlg::paintEvent(QPaintEvent*) {
  // Each step blends the picture once more over what is on the window, so it fades in.
  QPainter painter(this);
  // An alpha of 51 gives opacity 0.2, so that paint keeps 80% of what is there.
  painter.setOpacity(schedule_.Alpha() / 255.0);
  painter.drawImage(0, 0, picture_);
}

void CSplashDlg::mousePressEvent(QMouseEvent* event) {
  // The middle button leaves the fade running.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    timer_.stop();
    accept();
  }
}

}  // namespace lumavert::fe
