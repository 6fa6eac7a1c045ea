// The I/O window's list scroll bar.
#include "iowin/window/io_scroll_bar.h"

#include <QKeyEvent>

// A mouse-driven bar that starts hidden with an empty range; keys and focus pass through callbacks
// its owner may leave unset.
TIOscrlbar::TIOscrlbar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setObjectName(QStringLiteral("ioScrollBar"));
  setRange(0, 0);
  hide();
}

void TIOscrlbar::keyPressEvent(QKeyEvent* event) {
  if (pane_keys) pane_keys(event);
  // Accepted even without a callback, so the key does not travel on to the parent widget.
  event->accept();
}

void TIOscrlbar::focusInEvent(QFocusEvent* event) {
  QScrollBar::focusInEvent(event);
  if (QWidget* target = pane ? pane() : nullptr) target->setFocus(Qt::OtherFocusReason);
}

void ShowIoScrollBar(TIOscrlbar* bar) {
  bar->setVisible(bar->visible != 0);
  bar->update();
}
