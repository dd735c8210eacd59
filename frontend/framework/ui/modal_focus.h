// Keyboard focus across modal dialogs. When a modal dialog (a message box, a file dialog, a
// settings or parameter dialog) closes, the window it was opened over becomes the active window
// again and the widget that had the focus before the dialog opened has it again.
//
// Without this the desktop decides: a window manager that does not hand the activation back to
// the dialog's parent (or no window manager at all) leaves the application without an active
// window. Keys still reach the main window, whose last focus widget takes them, but shortcuts
// (Ctrl+S, Ctrl+O) act only in an active window: they did nothing, and the letters went to
// whichever view last had the focus, not necessarily the one the user works in.
//
// One keeper watches every widget of the application: a window with a modality that is shown
// records where the focus was, and the same window hidden gives it back, before the code that
// ran the dialog goes on (so a view that code opens or activates next keeps its own focus).
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace lumavert::fe {

class ModalFocusKeeper : public QObject {
 public:
  // `fallback` names the widget to focus when no widget had the focus before a dialog (the active
  // view of the main window); it may return null.
  explicit ModalFocusKeeper(std::function<QWidget*()> fallback, QObject* parent = nullptr);
  ~ModalFocusKeeper() override;

  // The modal windows open now, innermost last.
  int OpenDialogs() const { return static_cast<int>(open_.size()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct OpenDialog {
    QPointer<QWidget> dialog;
    QPointer<QWidget> focus;   // the widget that had the focus before it
    QPointer<QWidget> window;  // the window that was active before it
  };

  void OnFocusChanged(QWidget* old, QWidget* now);
  void OnModalShown(QWidget* dialog);
  void OnModalHidden(QWidget* dialog);
  void Restore(const OpenDialog& entry);
  // The widget that had the focus last, in another window than `dialog`; none.
  QWidget* LastFocusOutside(const QWidget* dialog) const;

  static constexpr std::size_t kRecentFocusKept = 8;

  std::function<QWidget*()> fallback_;
  std::vector<OpenDialog> open_;
  // The widgets that had the focus last, the latest at the back, each once.
  std::vector<QPointer<QWidget>> recentFocus_;
};

// Whether `widget` is a window that blocks others while it is shown.
bool IsModalWindow(const QWidget* widget);

}  // namespace lumavert::fe
