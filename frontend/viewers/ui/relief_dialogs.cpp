/*
 * Holds four small dialogs built on one pattern: the caller sets public members, showEvent()
 * copies them into spin boxes, and accept() copies the values back before the dialog closes.
 * DoubleField() and IntField() create the spin boxes with their limits, and AddButtons() finishes
 * each layout. The colour dialog adds a swatch per row, painted from the colour members and not
 * from the spin boxes, so a colour picked there is stored in its member at once.
 */
#include "frontend/viewers/ui/relief_dialogs.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace lumavert::fe {

namespace {

// OK and Cancel under the dialog's fields.
void AddButtons(QDialog& dialog, QLayout* fields) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // This becomes the dialog's own layout and takes over `fields`, so the dialog must not have a
  // layout yet and `fields` is created without a parent.
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(fields);
  layout->addWidget(buttons);
}

// The spin box limits a value to low..high and rounds it to `decimals`, so what is read back can
// differ from what was set.
QDoubleSpinBox* DoubleField(QWidget* parent, double low, double high, int decimals) {
  auto* field = new QDoubleSpinBox(parent);
  field->setRange(low, high);
  field->setDecimals(decimals);
  return field;
}

// setValue() beyond the limits gives the nearer limit.
QSpinBox* IntField(QWidget* parent, int low, int high) {
  auto* field = new QSpinBox(parent);
  field->setRange(low, high);
  return field;
}

}  // namespace

CReliefRotationDlg::CReliefRotationDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Give angles of rotation (degrees)"));
  auto* form = new QFormLayout;
  const char* labels[] = {"around x", "around y", "around z"};
  for (int i = 0; i < 3; ++i) {
    // The wide range leaves angles unwrapped: 370 stays 370. Three decimals are kept, so 12.3456
    // becomes 12.346.
    fields[i] = DoubleField(this, -1e9, 1e9, 3);
    form->addRow(QString::fromLatin1(labels[i]), fields[i]);
  }
  AddButtons(*this, form);
}

// Fields 0, 1 and 2 stand for x, y and z here and in accept(), in the order of the labels.
void CReliefRotationDlg::showEvent(QShowEvent* event) {
  fields[0]->setValue(x);
  fields[1]->setValue(y);
  fields[2]->setValue(z);
  QDialog::showEvent(event);
}

void CReliefRotationDlg::accept() {
  // The members are written before QDialog::accept() announces the result.
  x = fields[0]->value();
  y = fields[1]->value();
  z = fields[2]->value();
  QDialog::accept();
}

CReliefHeightDlg::CReliefHeightDlg(QWidget* parent)
    : QDialog(parent), field(IntField(this, 0, 10000)) {
  setWindowTitle(QStringLiteral("Height"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Max. heigth of peak"), field);
  AddButtons(*this, form);
}

void CReliefHeightDlg::showEvent(QShowEvent* event) {
  // A height above 10000 is shown as 10000, and OK then stores that.
  field->setValue(height);
  QDialog::showEvent(event);
}

void CReliefHeightDlg::accept() {
  height = field->value();
  QDialog::accept();
}

// The lower limit above zero means OK cannot store a zoom of 0; a member of 0 shows as 0.001.
CZoomDlg::CZoomDlg(QWidget* parent) : QDialog(parent), field(DoubleField(this, 0.001, 100.0, 3)) {
  setWindowTitle(QStringLiteral("Zoom"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Set zoom factor (0.001 to 100)"), field);
  AddButtons(*this, form);
}

void CZoomDlg::showEvent(QShowEvent* event) {
  field->setValue(zoom);
  QDialog::showEvent(event);
}

void CZoomDlg::accept() {
  zoom = field->value();
  QDialog::accept();
}

CReliefColorsDlg::CReliefColorsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Colors"));
  auto* grid = new QGridLayout;
  const char* rows[] = {"Background", "Relief"};
  for (int row = 0; row < 2; ++row) {
    grid->addWidget(new QLabel(QString::fromLatin1(rows[row]), this), row, 0);
    for (int k = 0; k < 3; ++k) {
      // The six fields lie row by row, red, green, blue: the relief's green is 1 * 3 + 1 = field
      // 4.
      fields[row * 3 + k] = IntField(this, 0, 255);
      grid->addWidget(fields[row * 3 + k], row, k + 1);
    }
    swatches[row] = new QPushButton(QStringLiteral("..."), this);
    swatches[row]->setIconSize(QSize(24, 14));
    // `row` is captured by value because the loop variable is gone when the click comes.
    connect(swatches[row], &QPushButton::clicked, this, [this, row] { PickColour(row); });
    grid->addWidget(swatches[row], row, 4);
  }
  AddButtons(*this, grid);
}

// Reads the colour member, so a new colour must be stored there before the call.
void CReliefColorsDlg::PaintSwatch(int row) {
  const Rgb colour = row == 0 ? background : relief;
  QPixmap pixmap(24, 14);
  pixmap.fill(QColor(colour.red, colour.green, colour.blue));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // A one-pixel outline reaches one pixel beyond the given size, so 23 by 13 frames the full 24 by
  // 14 pixmap.
  painter.drawRect(0, 0, 23, 13);
  swatches[row]->setIcon(QIcon(pixmap));
}

void CReliefColorsDlg::showEvent(QShowEvent* event) {
  const Rgb colours[] = {background, relief};
  for (int row = 0; row < 2; ++row) {
    fields[row * 3]->setValue(colours[row].red);
    fields[row * 3 + 1]->setValue(colours[row].green);
    fields[row * 3 + 2]->setValue(colours[row].blue);
    PaintSwatch(row);
  }
  QDialog::showEvent(event);
}

void CReliefColorsDlg::PickColour(int row) {
  // Starts from the spin boxes, so numbers typed but not yet confirmed with OK are the dialog's
  // initial colour.
  const QColor current(fields[row * 3]->value(), fields[row * 3 + 1]->value(),
                       fields[row * 3 + 2]->value());
  const QColor picked = QColorDialog::getColor(current, this);
  // Cancel in the colour dialog gives an invalid colour and changes nothing.
  if (!picked.isValid()) return;
  fields[row * 3]->setValue(picked.red());
  fields[row * 3 + 1]->setValue(picked.green());
  fields[row * 3 + 2]->setValue(picked.blue());
  (row == 0 ? background : relief) =
      Rgb{static_cast<std::uint8_t>(picked.red()), static_cast<std::uint8_t>(picked.green()),
          static_cast<std::uint8_t>(picked.blue())};
  // Comes after the assignment above, since the swatch shows the member.
  PaintSwatch(row);
}

void CReliefColorsDlg::accept() {
  // The fields are limited to 0..255, so the cast loses nothing.
  auto field = [this](int i) { return static_cast<std::uint8_t>(fields[i]->value()); };
  background = Rgb{field(0), field(1), field(2)};
  relief = Rgb{field(3), field(4), field(5)};
  QDialog::accept();
}

}  // namespace lumavert::fe
