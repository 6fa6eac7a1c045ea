// The find dialog.
#include "frontend/qt/dialogs/find_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frontend/qt/dialogs/dialog_base.h"

// Asks for a search text and a direction and writes both back through the caller's pointers, which
// must outlive the dialog. The constructor turns the direction word into button states, clears it
// and fills the box from the Find history; accept stores the text in that history and sets the
// word again. After Cancel the word therefore stays 0. FindDialogText reads the same history, so
// it follows the last OK.
FindDialog::FindDialog(QWidget* frame, uint16_t* direction, std::string* text)
    : QDialog(frame), frame_(frame), direction_(direction), text_(text) {
  setObjectName(QStringLiteral("FindDialog"));
  setWindowTitle(QStringLiteral("文字列検索"));
  setModal(true);
  auto* label = new QLabel(QStringLiteral("文字列(&F)"), this);
  text_box_ = MakeHistoryComboBox(this, 100);
  label->setBuddy(text_box_);
  auto* group = new QGroupBox(QStringLiteral("方向(&X)"), this);
  group->setObjectName(QStringLiteral("101"));
  towards_start_ = new QRadioButton(QStringLiteral("先頭へ(&U)"), group);
  towards_start_->setObjectName(QStringLiteral("102"));
  towards_end_ = new QRadioButton(QStringLiteral("最後へ(&D)"), group);
  towards_end_->setObjectName(QStringLiteral("103"));
  auto* group_layout = new QHBoxLayout(group);
  group_layout->addWidget(towards_start_);
  group_layout->addWidget(towards_end_);
  // Both directions start disabled, as in the resource; opening enables what the word allows.
  towards_start_->setEnabled(false);
  towards_end_->setEnabled(false);

  const DialogButtons dialog_buttons = MakeDialogButtons(this, [] { return kFindHelpTopic; });

  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(text_box_, 1);
  QHBoxLayout* buttons = DialogButtonRow(dialog_buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(group);
  layout->addLayout(buttons);

  // Opening.
  towards_end_->setEnabled(true);
  towards_start_->setEnabled((*direction_ & kSearchForwardOnlyBit) == 0);
  // A word of 0x8001 leaves only the towards-end button enabled and checks it; 0x0000 enables both
  // and checks towards-start.
  if (*direction_ & kSearchForwardBit) towards_end_->setChecked(true);
  else towards_start_->setChecked(true);
  *direction_ = 0;
  FillComboFromHistory(text_box_, FindHistory());
  text_box_->lineEdit()->selectAll();
  text_box_->setFocus();
}

void FindDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Done on show and not in the constructor, because Qt has sized the dialog from its layout by
  // now.
  CenterDialogOnFrame(this, frame_);
}

void FindDialog::accept() {
  std::string text;
  AddComboHistory(text_box_, &text);
  TakeComboIntoHistory(text_box_, text, &FindHistory());
  *text_ = text;
  // By this point the empty text is already in the history and in the caller's string; only the
  // result and the direction word are those of a Cancel.
  if (text.empty()) {
    reject();
    return;
  }
  *direction_ = towards_end_->isChecked() ? 1 : 0;
  QDialog::accept();
}

bool RunFindDialog(QWidget* frame, uint16_t* direction, std::string* text) {
  FindDialog dialog(frame, direction, text);
  return dialog.exec() == QDialog::Accepted;
}

// The reference is to the live history, so its content changes with the next OK; copy it to keep
// an older text.
const std::string& FindDialogText() { return FindHistory().text; }
