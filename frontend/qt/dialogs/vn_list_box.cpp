// The list box with the WordStar keys.
#include "frontend/qt/dialogs/vn_list_box.h"

#include <QKeyEvent>

// Lets Ctrl with four letters work as cursor keys: keyPressEvent looks the letter up in
// WordStarKey and hands QListWidget a made-up press of the replacement, while other keys reach it
// unchanged.
VNListBox::VNListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

int VNListBox::WordStarKey(int key) {
  switch (key) {
    case Qt::Key_C: return Qt::Key_PageDown;
    case Qt::Key_E: return Qt::Key_Up;
    case Qt::Key_R: return Qt::Key_PageUp;
    case Qt::Key_X: return Qt::Key_Down;
    default: return 0;
  }
}

void VNListBox::keyPressEvent(QKeyEvent* event) {
  // Ctrl must be the only modifier left once the keypad flag is masked out, so Ctrl+Shift+E is not
  // translated.
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  int replacement = mods == Qt::ControlModifier ? WordStarKey(event->key()) : 0;
  if (replacement != 0) {
    // The key moves the selection as the plain cursor key does.
    QKeyEvent moved(QEvent::KeyPress, replacement, Qt::NoModifier, QString(),
                    event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QListWidget::keyPressEvent(&moved);
    // Copied back because Qt passes an ignored original on to the parent.
    event->setAccepted(moved.isAccepted());
    return;
  }
  QListWidget::keyPressEvent(event);
}
