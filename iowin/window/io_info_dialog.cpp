// The detail pane's input dialog.
#include "iowin/window/io_info_dialog.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "frontend/qt/window_dump/window_dump.h"

// Runs a small modal editor whose outcome is the result of exec(): TIOEdit turns Enter, Esc, Up
// and Down into calls on its window, and the dialog closes as accepted only through CmOk. TIOEdit
// casts that window without a test, so it may live only inside an IOinputDialog.
TIOEdit::TIOEdit(QWidget* parent) : QLineEdit(parent) { setFrame(false); }

void TIOEdit::keyPressEvent(QKeyEvent* event) {
  auto* dialog = static_cast<IOinputDialog*>(window());
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
      dialog->reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter and Ctrl+Enter (the line feed) both confirm like the OK button.
      dialog->CmOk();
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

IOinputDialog::IOinputDialog(QWidget* parent, const QRect& place, const QFont& font,
                             const QString& text, int max_length,
                             std::function<bool(const QString&)> check)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), check_(std::move(check)) {
  setObjectName(QStringLiteral("IOinputDialog"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  edit_ = new TIOEdit(this);
  edit_->setObjectName(QStringLiteral("IOinputEdit"));
  edit_->setFont(font);
  edit_->setMaxLength(max_length);
  edit_->setText(text);
  edit_->selectAll();
  edit_->setFixedSize(place.size());
  layout->addWidget(edit_);
  // The dialog grows by the 1-pixel layout margin on each side, so the edit itself covers `place`
  // exactly: 90 by 16 gives a dialog of 92 by 18.
  setGeometry(place.adjusted(-1, -1, 1, 1));
  edit_->setFocus();
}

void IOinputDialog::CmOk() {
  // An empty check_ accepts whatever was typed.
  if (check_ && !check_(edit_->text())) {
    Beep();
    return;
  }
  accept();
}
