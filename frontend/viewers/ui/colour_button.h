// A push button that shows a colour as a filled swatch and opens the colour dialog on it when
// clicked; after OK the colour is replaced and the button repainted.
#pragma once

#include <QColor>
#include <QPushButton>

namespace lumavert::fe {

class ColourButton : public QPushButton {
 public:
  explicit ColourButton(const QString& text = QString(), QWidget* parent = nullptr);

  const QColor& colour() const { return colour_; }
  void setColour(const QColor& colour);
  // Opens the colour dialog on the colour; true after OK.
  bool chooseColour();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_ = Qt::black;
};

}  // namespace lumavert::fe
