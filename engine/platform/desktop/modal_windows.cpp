/*
 * Builds the Qt windows for message boxes and dialogs and carries the user's actions back to the
 * engine. A DialogWindow keeps no control values of its own: its constructor derives the pixel
 * size of a dialog unit from the font, makes the widgets, then fills them from the Dialog. After
 * that a widget signal goes through UserChange to one of the Dialog's user calls, and Refresh
 * copies the resulting state to the widgets. Close ends this cycle once, with its id as the
 * result.
 */
#include "engine/platform/desktop/modal_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <sstream>

#include "engine/platform/graphics_canvas.h"

namespace lumavert {
namespace {

QMessageBox::StandardButton StandardButtonOf(BoxAnswer answer) {
  switch (answer) {
    case kBoxOk:
      return QMessageBox::Ok;
    case kBoxCancel:
      return QMessageBox::Cancel;
    case kBoxRetry:
      return QMessageBox::Retry;
    case kBoxYes:
      return QMessageBox::Yes;
    case kBoxNo:
      return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kInformation:
      return QMessageBox::Information;
    case BoxIcon::kWarning:
      return QMessageBox::Warning;
    case BoxIcon::kStop:
      return QMessageBox::Critical;
    case BoxIcon::kQuestion:
      return QMessageBox::Question;
    case BoxIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Arial 10": a family and a point size; the family mapped to an installed one as the graphics
// text is.
QFont DialogFont(const std::string& description) {
  std::istringstream words(description);
  std::string family, word;
  int points = 10;
  // A word that starts with a digit sets the size, and the others are joined with spaces into the
  // family: "Times New Roman 12" gives "Times New Roman" at 12 points. Without such a word the
  // size stays 10; sizes below 6 become 6.
  while (words >> word) {
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
      points = std::max(6, std::atoi(word.c_str()));
    } else {
      family += (family.empty() ? "" : " ") + word;
    }
  }
  FontChoice choice;
  choice.family = family;
  QFont font(Text(InstalledFamilyFor(choice)));
  font.setPointSize(points);
  return font;
}

}  // namespace

// Qt deletes the box with its parent; with a null parent that is left to the caller.
QMessageBox* MakeMessageBox(const MessageBoxRequest& box, QWidget* parent) {
  auto* messageBox = new QMessageBox(parent);
  messageBox->setWindowTitle(Text(box.title));
  messageBox->setText(Text(box.text));
  messageBox->setIcon(IconOf(box.icon));
  const BoxAnswer defaultAnswer = DefaultAnswer(box);
  for (const BoxButton& button : ButtonsOf(box.buttons)) {
    QPushButton* made = messageBox->addButton(StandardButtonOf(button.answer));
    if (button.answer == defaultAnswer) messageBox->setDefaultButton(made);
  }
  return messageBox;
}

// Each answer of the request is turned back into its Qt button and compared with the clicked one,
// so box must be the request the message box was made from.
BoxAnswer AnswerOf(const QMessageBox& messageBox, const MessageBoxRequest& box) {
  const QAbstractButton* clicked = messageBox.clickedButton();
  for (const BoxButton& button : ButtonsOf(box.buttons)) {
    if (clicked != nullptr && clicked == messageBox.button(StandardButtonOf(button.answer))) {
      return button.answer;
    }
  }
  return DefaultAnswer(box);
}

// Keeps a reference to the dialog, which must outlive the window. The font is set before Build so
// that the child widgets inherit it, the units before the first call of Pixels, and Refresh needs
// the widgets that Build registers.
DialogWindow::DialogWindow(Dialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog), font_(DialogFont(dialog.dialogTemplate().font)) {
  setFont(font_);
  // Dialog units: a quarter of the font's average character width across, an eighth of its
  // height down.
  const QFontMetricsF metrics(font_);
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // An alphabet 312 pixels wide averages 6 pixels for each of its 52 letters, so a unit is 1.5
  // pixels across; a font 16 pixels high gives 2 pixels down.
  unitX_ = metrics.horizontalAdvance(alphabet) / alphabet.size() / 4.0;
  unitY_ = metrics.height() / 8.0;
  const DialogTemplate& t = dialog.dialogTemplate();
  setWindowTitle(Text(t.title));
  setFixedSize(Pixels(0, 0, t.width, t.height).size());
  Build();
  Refresh();
}

// Position and size are rounded separately, halves away from zero: at 1.5 pixels a unit, 7 units
// are 10.5 and become 11.
QRect DialogWindow::Pixels(int x, int y, int width, int height) const {
  const auto px = [this](int units) { return static_cast<int>(std::lround(units * unitX_)); };
  const auto py = [this](int units) { return static_cast<int>(std::lround(units * unitY_)); };
  return {px(x), py(y), px(width), py(height)};
}

QWidget* DialogWindow::ControlWidget(int id) const {
  const auto found = widgets_.find(id);
  return found == widgets_.end() ? nullptr : found->second;
}

void DialogWindow::Build() {
  const DialogTemplate& t = dialog_.dialogTemplate();
  // Frames first, so that the controls they surround stay above them.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ControlTemplate& control : t.controls) {
      const bool frame = control.kind == ControlKind::kGroupBox;
      if (frame != (pass == 0)) continue;
      QWidget* widget = MakeWidget(control);
      // A control with a negative id still gets a widget but is not registered, so Refresh leaves
      // it as it was made.
      if (control.id >= 0) {
        widget->setObjectName(QStringLiteral("control%1").arg(control.id));
        widgets_[control.id] = widget;
      }
    }
  }
}

QWidget* DialogWindow::MakeWidget(const ControlTemplate& control) {
  const int id = control.id;
  QRect place = Pixels(control.x, control.y, control.width, control.height);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kStatic: {
      auto* label = new QLabel(Text(control.label), this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::kGroupBox:
      widget = new QGroupBox(Text(control.label), this);
      break;
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(this);
      // textEdited reports the user's edits but not setText, so what Refresh writes does not come
      // back as a user change.
      connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        UserChange([&] { return dialog_.UserEditText(id, text.toStdString()); });
      });
      widget = edit;
      break;
    }
    case ControlKind::kComboEdit:
    case ControlKind::kDropList: {
      auto* box = new QComboBox(this);
      const bool editable = control.kind == ControlKind::kComboEdit;
      box->setEditable(editable);
      if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, id](const QString& text) {
          UserChange([&] { return dialog_.UserEditText(id, text.toStdString()); });
        });
      }
      connect(box, &QComboBox::activated, this, [this, id](int index) {
        // Qt counts entries from 0, the Dialog from 1, where 0 means that nothing is selected.
        UserChange([&] { return dialog_.UserSelect(id, index + 1); });
      });
      // The template's height includes the dropped-down list; the box itself is one line.
      place.setHeight(std::max(box->sizeHint().height(), Pixels(0, 0, 0, 14).height()));
      widget = box;
      break;
    }
    case ControlKind::kCheckBox: {
      auto* check = new QCheckBox(Text(control.label), this);
      connect(check, &QCheckBox::clicked, this, [this, id](bool checked) {
        UserChange([&] { return dialog_.UserSetChecked(id, checked); });
      });
      widget = check;
      break;
    }
    case ControlKind::kSpin: {
      auto* arrows = new QWidget(this);
      auto* layout = new QVBoxLayout(arrows);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(0);
      for (const int step : {1, -1}) {
        auto* arrow = new QToolButton(arrows);
        arrow->setObjectName(step > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrow->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(arrow);
        connect(arrow, &QToolButton::clicked, this, [this, id, step] {
          UserChange([&] {
            // The step starts from the Dialog's position, as the arrows hold none. UserSetPosition
            // limits it: in a range of 1 to 5, up from 5 asks for 6 and stays at 5.
            return dialog_.UserSetPosition(id, dialog_.GetInteger(id).value_or(0) + step);
          });
        });
      }
      widget = arrows;
      break;
    }
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton: {
      auto* button = new QPushButton(Text(control.label), this);
      const bool isDefault = control.kind == ControlKind::kDefaultPushButton;
      button->setDefault(isDefault);
      button->setAutoDefault(isDefault);
      connect(button, &QPushButton::clicked, this, [this, id] { Close(id); });
      widget = button;
      break;
    }
  }
  widget->setGeometry(place);
  return widget;
}

// The result of change is ignored: after a refusal, Refresh puts the old value back into the
// widget. The other controls are refreshed too, since a callback may have altered them. Once the
// dialog is closed, late signals no longer reach the Dialog.
template <typename Change>
void DialogWindow::UserChange(Change change) {
  if (closed_) return;
  change();
  Refresh();
}

void DialogWindow::RefreshList(QComboBox& box, int id) {
  const std::vector<std::string>& entries = dialog_.Entries(id);
  bool same = box.count() == static_cast<int>(entries.size());
  for (int i = 0; same && i < box.count(); ++i) same = box.itemText(i) == Text(entries[i]);
  if (!same) {
    box.clear();
    for (const std::string& entry : entries) box.addItem(Text(entry));
  }
  if (box.isEditable()) {
    const QString text = Text(dialog_.GetText(id));
    // Setting the index may rewrite the edit line, so the Dialog's text is compared and restored
    // afterwards. A text that matches no entry gives index -1.
    box.setCurrentIndex(box.findText(text));
    if (box.lineEdit()->text() != text) box.lineEdit()->setText(text);
  } else {
    // Position 3 becomes index 2, and 0 becomes -1, which Qt shows as no selection.
    box.setCurrentIndex(dialog_.GetInteger(id).value_or(0) - 1);
  }
}

void DialogWindow::Refresh() {
  for (const ControlTemplate& control : dialog_.dialogTemplate().controls) {
    QWidget* widget = ControlWidget(control.id);
    if (widget == nullptr) continue;
    const QSignalBlocker blocker(widget);
    widget->setEnabled(dialog_.IsEnabled(control.id));
    switch (control.kind) {
      case ControlKind::kStatic:
        static_cast<QLabel*>(widget)->setText(Text(dialog_.GetText(control.id)));
        break;
      case ControlKind::kGroupBox:
        static_cast<QGroupBox*>(widget)->setTitle(Text(dialog_.GetText(control.id)));
        break;
      case ControlKind::kEdit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        const QString text = Text(dialog_.GetText(control.id));
        // setText moves the cursor to the end, so an unchanged text is left alone; otherwise
        // typing in the middle of a line would lose its place after each key.
        if (edit->text() != text) edit->setText(text);
        break;
      }
      case ControlKind::kComboEdit:
      case ControlKind::kDropList: {
        auto* box = static_cast<QComboBox*>(widget);
        // The line edit is an object of its own, which blocking the combo box does not cover. A
        // plain drop list has none, and QSignalBlocker accepts the null pointer.
        const QSignalBlocker lineBlocker(box->lineEdit());
        RefreshList(*box, control.id);
        break;
      }
      case ControlKind::kCheckBox:
        static_cast<QCheckBox*>(widget)->setChecked(dialog_.GetLogical(control.id));
        break;
      // Only the enabled state is refreshed here; the Dialog refuses texts for these kinds, so
      // button labels stay as made.
      case ControlKind::kSpin:
      case ControlKind::kPushButton:
      case ControlKind::kDefaultPushButton:
        break;
    }
  }
}

// closed_ is set before done, so nothing that done sets off can close the dialog a second time or
// change the Dialog through UserChange.
void DialogWindow::Close(int id) {
  if (closed_) return;
  closed_ = true;
  done(id);
}

// Goes through Close because QDialog's own reject would report 0 instead of Cancel's code and
// leave closed_ unset.
void DialogWindow::reject() { Close(static_cast<int>(kBoxCancel)); }

}  // namespace lumavert
