// The modal windows of the desktop backend: message boxes and the engine's dialogs. Both run in
// the GUI thread and report their answer through `finished` with the engine's codes.
//
// A dialog is drawn from its template: each control kind as its widget (a label, a group box, a
// line edit, an editable or a plain combo box, a check box, a pair of up-down arrows, a push
// button), placed from dialog units by the character size of the template's font. Every change
// the user makes goes through the Dialog's user calls, so the option's callbacks and refusals
// act as they do on the terminal, and every widget is then refreshed from the Dialog. A push
// button closes the dialog with its id; the window's close box and Escape close it with Cancel's
// id, 2. Each control's widget is named "control<id>".
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <map>

#include "engine/platform/dialog.h"
#include "engine/platform/message_box.h"

class QComboBox;

namespace lumavert {

// A box for the request, not yet shown.
QMessageBox* MakeMessageBox(const MessageBoxRequest& box, QWidget* parent);
// The answer of the button that closed the box; the default answer when none did.
BoxAnswer AnswerOf(const QMessageBox& messageBox, const MessageBoxRequest& box);

class DialogWindow : public QDialog {
 public:
  DialogWindow(Dialog& dialog, QWidget* parent);

  const DialogTemplate& Template() const { return dialog_.dialogTemplate(); }
  QWidget* ControlWidget(int id) const;
  // Pixels of a rectangle in dialog units.
  QRect Pixels(int x, int y, int width, int height) const;

  void reject() override;

 private:
  void Build();
  QWidget* MakeWidget(const ControlTemplate& control);
  void Refresh();
  void RefreshList(QComboBox& box, int id);
  void Close(int id);
  // A user change: taken by the Dialog (which may refuse it), then shown back.
  template <typename Change>
  void UserChange(Change change);

  Dialog& dialog_;
  QFont font_;
  double unitX_ = 1.5;  // pixels per horizontal dialog unit
  double unitY_ = 2.0;  // pixels per vertical dialog unit
  std::map<int, QWidget*> widgets_;
  bool closed_ = false;
};

}  // namespace lumavert
