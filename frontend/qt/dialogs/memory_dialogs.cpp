// The Memory window's address and data-entry dialogs.
#include "frontend/qt/dialogs/memory_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/qt/text/cp932_text.h"
#include "platform/text_encoding.h"

namespace {

// OK, Cancel and Help in a row, below `fields`.
void LayOut(QDialog* dialog, QLayout* fields, int help_topic) {
  // Creates the buttons after the caller's input widgets; Qt's default tab order follows creation,
  // so the inputs come first.
  const DialogButtons buttons = MakeDialogButtons(dialog, [help_topic] { return help_topic; });
  auto* layout = new QVBoxLayout(dialog);
  // Gives the fields layout, which had no parent until now, to the dialog's layout.
  layout->addLayout(fields);
  layout->addLayout(DialogButtonRow(buttons));
}

// Unlike AddComboHistory, this neither cuts the text to the byte limit nor touches the box's list.
std::string BoxText(const QComboBox* box) {
  return vplatform::Utf8ToCp932(box->currentText().toStdString());
}

// Changes only the edit line; the text does not become a list entry.
void SetBoxText(QComboBox* box, const std::string& text) { box->setEditText(FromCp932(text)); }

}  // namespace

// ---- the address dialog ----

MemAdrDialog::MemAdrDialog(QWidget* frame, ComboHistory* addresses, int units, ShowFunction show)
    : QDialog(frame), frame_(frame), addresses_(addresses), show_(std::move(show)) {
  setObjectName(QStringLiteral("MemAdrDialog"));
  setWindowTitle(QStringLiteral("ｱﾄﾞﾚｽ指定"));
  setModal(true);
  address_box_ = MakeHistoryComboBox(this, 100);
  units_edit_ = new QLineEdit(this);
  units_edit_->setObjectName(QStringLiteral("101"));
  units_edit_->setMaxLength(kDialogTextLimit);
  auto* address_label = new QLabel(QStringLiteral("ｱﾄﾞﾚｽ(&A)"), this);
  address_label->setBuddy(address_box_);
  auto* units_label = new QLabel(QStringLiteral("表示列数(&C)"), this);
  units_label->setBuddy(units_edit_);
  auto* fields = new QGridLayout;
  fields->addWidget(address_label, 0, 0);
  fields->addWidget(address_box_, 0, 1);
  fields->addWidget(units_label, 1, 0);
  fields->addWidget(units_edit_, 1, 1);
  LayOut(this, fields, kMemoryAddressHelpTopic);
  // Opening.
  FillComboFromHistory(address_box_, *addresses_);
  // The column count comes from the caller at each opening and has no history.
  units_edit_->setText(QString::number(units));
  address_box_->lineEdit()->selectAll();
  address_box_->setFocus();
}

void MemAdrDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

void MemAdrDialog::accept() {
  std::string address;
  AddComboHistory(address_box_, &address);
  // Stored before `show_` is asked, so a refused address is also remembered.
  TakeComboIntoHistory(address_box_, address, addresses_);
  // An address "1000" with "16" columns is handed over as "1000,16". Neither part is checked here;
  // the callback decides.
  const std::string text = address + "," + units_edit_->text().toStdString();
  // An error (shown by the engine's status message) keeps the dialog open with the texts.
  if (show_ && show_(text)) QDialog::accept();
}

bool RunMemAdrDialog(QWidget* frame, ComboHistory* addresses, int units,
                     MemAdrDialog::ShowFunction show) {
  MemAdrDialog dialog(frame, addresses, units, std::move(show));
  // A refusal keeps exec running, so false means that the dialog was cancelled.
  return dialog.exec() == QDialog::Accepted;
}

// ---- the data-entry dialog ----

MemEnterDialog::MemEnterDialog(QWidget* frame, ComboHistory* addresses, ComboHistory* values,
                               EnterFunction enter)
    : QDialog(frame), frame_(frame), addresses_(addresses), values_(values),
      enter_(std::move(enter)) {
  setObjectName(QStringLiteral("MemEnterDialog"));
  setWindowTitle(QStringLiteral("ﾃﾞｰﾀ設定"));
  setModal(true);
  address_box_ = MakeHistoryComboBox(this, 100);
  value_box_ = MakeHistoryComboBox(this, 102);
  auto* address_label = new QLabel(QStringLiteral("ｱﾄﾞﾚｽ(&A)"), this);
  address_label->setBuddy(address_box_);
  auto* value_label = new QLabel(QStringLiteral("ﾃﾞｰﾀ(&D)"), this);
  value_label->setBuddy(value_box_);
  auto* fields = new QGridLayout;
  fields->addWidget(address_label, 0, 0);
  fields->addWidget(address_box_, 0, 1);
  fields->addWidget(value_label, 1, 0);
  fields->addWidget(value_box_, 1, 1);
  LayOut(this, fields, kMemoryEnterHelpTopic);
  // Opening: both boxes filled from their holders, their texts remembered.
  FillComboFromHistory(address_box_, *addresses_);
  FillComboFromHistory(value_box_, *values_);
  // Read back through the boxes, not copied from the holders, so that accept compares texts that
  // went through the same conversion.
  remembered_address_ = BoxText(address_box_);
  remembered_value_ = BoxText(value_box_);
  // The value is what usually changes from entry to entry, so it gets the focus and is selected
  // for overtyping.
  value_box_->lineEdit()->selectAll();
  value_box_->setFocus();
}

void MemEnterDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

void MemEnterDialog::accept() {
  std::string address = BoxText(address_box_);
  std::string value = BoxText(value_box_);
  // Pressing Enter on an unchanged pair steps on without reordering the lists. A change in either
  // box puts both texts on top: with "1000" and "00" shown, typing "FF" records "1000" and "FF".
  if (address != remembered_address_ || value != remembered_value_) {
    // The call also overwrites `address` with its cut form, so the holder and `enter_` below
    // receive the same text that the list shows.
    AddComboHistory(address_box_, &address);
    AddComboHistory(value_box_, &value);
  }
  // Runs even for an unchanged pair and before `enter_`, so the holders carry the submitted texts
  // if the entry is refused.
  TakeComboIntoHistory(address_box_, address, addresses_);
  TakeComboIntoHistory(value_box_, value, values_);
  std::string next_address;
  std::string next_value;
  // A refused entry leaves the dialog on the same entry.
  if (!enter_ || !enter_(address, value, &next_address, &next_value)) return;
  SetBoxText(address_box_, next_address);
  // Moves to the start, so that the beginning of the address is visible while the value box has
  // the focus.
  address_box_->lineEdit()->setCursorPosition(0);
  address_box_->lineEdit()->deselect();
  SetBoxText(value_box_, next_value);
  value_box_->lineEdit()->selectAll();
  value_box_->setFocus();
  // The proposed pair becomes the new reference, so taking it over unchanged does not count as an
  // edit.
  remembered_address_ = next_address;
  remembered_value_ = next_value;
  // Replaces only the current texts, which TakeComboIntoHistory had set to the submitted pair. The
  // lists stay as they are, and a dialog opened later on the same holders starts at this next
  // entry.
  addresses_->text = next_address;
  values_->text = next_value;
}

void RunMemEnterDialog(QWidget* frame, ComboHistory* addresses, ComboHistory* values,
                       MemEnterDialog::EnterFunction enter) {
  MemEnterDialog dialog(frame, addresses, values, std::move(enter));
  // This dialog's accept does not close it, so exec returns only after a rejection and its result
  // says nothing about how many values were entered.
  dialog.exec();
}
