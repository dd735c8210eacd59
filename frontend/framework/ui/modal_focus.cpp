#include "frontend/framework/ui/modal_focus.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>

namespace lumavert::fe {

bool IsModalWindow(const QWidget* widget) {
  return widget != nullptr && widget->isWindow() && widget->windowModality() != Qt::NonModal;
}

ModalFocusKeeper::ModalFocusKeeper(std::function<QWidget*()> fallback, QObject* parent)
    : QObject(parent), fallback_(std::move(fallback)) {
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
  if (QWidget* focus = QApplication::focusWidget()) recentFocus_.push_back(focus);
}

ModalFocusKeeper::~ModalFocusKeeper() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

void ModalFocusKeeper::OnFocusChanged(QWidget* /*old*/, QWidget* now) {
  if (now == nullptr) return;
  std::erase_if(recentFocus_,
                [now](const QPointer<QWidget>& each) { return each == nullptr || each == now; });
  recentFocus_.push_back(now);
  if (recentFocus_.size() > kRecentFocusKept) recentFocus_.erase(recentFocus_.begin());
}

QWidget* ModalFocusKeeper::LastFocusOutside(const QWidget* dialog) const {
  for (auto each = recentFocus_.rbegin(); each != recentFocus_.rend(); ++each) {
    if (*each != nullptr && (*each)->window() != dialog) return *each;
  }
  return nullptr;
}

bool ModalFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!IsModalWindow(widget)) return false;
  if (type == QEvent::Show) {
    OnModalShown(widget);
  } else {
    OnModalHidden(widget);
  }
  return false;
}

void ModalFocusKeeper::OnModalShown(QWidget* dialog) {
  const auto known = std::find_if(open_.begin(), open_.end(), [dialog](const OpenDialog& entry) {
    return entry.dialog == dialog;
  });
  if (known != open_.end()) return;
  OpenDialog entry;
  entry.dialog = dialog;
  QWidget* focus = QApplication::focusWidget();
  // The dialog may have taken the focus already; then the widget that had it last counts.
  if (focus == nullptr || focus->window() == dialog) focus = LastFocusOutside(dialog);
  if (focus != nullptr && focus->window() != dialog) entry.focus = focus;
  QWidget* active = QApplication::activeWindow();
  if (active == dialog) active = nullptr;
  entry.window = active != nullptr ? active : (focus != nullptr ? focus->window() : nullptr);
  // With no window active before (none had been activated yet), the window it was opened over.
  if (entry.window == nullptr && dialog->parentWidget() != nullptr) {
    entry.window = dialog->parentWidget()->window();
  }
  if (entry.window == dialog) entry.window = nullptr;
  open_.push_back(entry);
}

void ModalFocusKeeper::OnModalHidden(QWidget* dialog) {
  const auto found = std::find_if(open_.begin(), open_.end(), [dialog](const OpenDialog& entry) {
    return entry.dialog == dialog;
  });
  if (found == open_.end()) return;
  const OpenDialog entry = *found;
  open_.erase(found);
  // Dialogs that went without being hidden leave nothing to give back.
  std::erase_if(open_, [](const OpenDialog& each) { return each.dialog == nullptr; });
  Restore(entry);
}

void ModalFocusKeeper::Restore(const OpenDialog& entry) {
  QWidget* focus = entry.focus;
  if (focus != nullptr && !focus->isVisible()) focus = nullptr;
  if (focus == nullptr && fallback_) focus = fallback_();
  if (focus != nullptr && !focus->isVisible()) focus = nullptr;
  QWidget* window = focus != nullptr ? focus->window() : entry.window.data();
  if (window == nullptr || !window->isVisible()) return;
  // Asked even of a window that is active now: the dialog's own activation may still be on its
  // way from the window system, and would otherwise leave no window active once it arrives.
  window->activateWindow();
  if (focus != nullptr) focus->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace lumavert::fe
