// The inspect-or-watch dialog.
#include "frontend/qt/dialogs/watch_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for one expression and remembers past answers: the constructor fills the combo box from a
// history shared by both uses of the dialog, and accept() stores the entry there and in the
// caller's string. The history is created on the first call and lives until the program ends.
ComboHistory& WatchStringHistory() {
  static ComboHistory history;
  return history;
}

InsWatchString::InsWatchString(QWidget* frame, int inspect, std::string* text)
    : QDialog(frame), frame_(frame), text_(text) {
  // Cleared up front, so the caller finds an empty string after a cancel.
  text_->clear();
  setObjectName(QStringLiteral("InsWatchString"));
  setWindowTitle(inspect ? QStringLiteral("ｲﾝｽﾍﾟｸﾄ設定") : QStringLiteral("ｳｫｯﾁ設定"));
  setModal(true);
  label_ = new QLabel(inspect ? QStringLiteral("ｲﾝｽﾍﾟｸﾄ(&I)") : QStringLiteral("ｳｫｯﾁ(&W)"), this);
  label_->setObjectName(QStringLiteral("100"));
  text_box_ = MakeHistoryComboBox(this, 101);
  label_->setBuddy(text_box_);

  const int topic = inspect ? kInspectStringHelpTopic : kWatchStringHelpTopic;
  const DialogButtons dialog_buttons = MakeDialogButtons(this, [topic] { return topic; });
  auto* top = new QHBoxLayout;
  top->addWidget(label_);
  top->addWidget(text_box_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(DialogButtonRow(dialog_buttons));

  // Filled before the selection is made, so typing replaces whatever text the box then shows.
  FillComboFromHistory(text_box_, WatchStringHistory());
  text_box_->lineEdit()->selectAll();
  text_box_->setFocus();
}

void InsWatchString::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

// The caller's string is written before QDialog::accept() ends exec(), so it must outlive the
// dialog.
void InsWatchString::accept() {
  std::string text;
  AddComboHistory(text_box_, &text);
  TakeComboIntoHistory(text_box_, text, &WatchStringHistory());
  *text_ = text;
  QDialog::accept();
}

bool RunInsWatchString(QWidget* frame, int inspect, std::string* text) {
  InsWatchString dialog(frame, inspect, text);
  return dialog.exec() == QDialog::Accepted;
}
