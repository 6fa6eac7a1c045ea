// The detail pane's input dialog: a one-line editor in a thin-bordered popup over the cell being
// edited. OK (the default button, Enter, or Ctrl+Enter in the edit) checks the text and ends
// the dialog only when the check accepts it, beeping and staying open otherwise; Esc, Up and
// Down in the edit cancel.
#pragma once
#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <functional>

class TIOEdit : public QLineEdit {
 public:
  explicit TIOEdit(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class IOinputDialog : public QDialog {
 public:
  // `place`: the edit's rectangle in screen coordinates; `text` (UTF-8) starts selected; the
  // check returns true to accept the text (UTF-8).
  IOinputDialog(QWidget* parent, const QRect& place, const QFont& font, const QString& text,
                int max_length, std::function<bool(const QString&)> check);

  TIOEdit* edit() const { return edit_; }
  // OK: checks the text, beeps and stays open when it is refused.
  void CmOk();

 private:
  TIOEdit* edit_;
  std::function<bool(const QString&)> check_;
};
