// The input dialogs that hand their text to the engine.
#include "frontend/qt/frame_dialogs/input_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "frontend/qt/frame/vn_frame.h"
#include "frontend/window_side/engine_session.h"
#include "platform/text_encoding.h"
#include "resources/engine_message_ids.h"

namespace {

// Builds three modal input dialogs on one shared base and hands what was typed, converted to
// CP932, to the engine. Each derived constructor adds its rows, and each accept() override makes
// the text, passes it to DialogLineServices and calls QDialog::accept() only when the answer is 0;
// an early return is what keeps the dialog open. Texts the engine could not take whole are refused
// here through Refuse. The Run functions hold the dialog on the stack for one exec(), so what must
// outlast it lies outside: the breakpoint history and the caller's frame number.
std::string Cells(const QString& text) { return vplatform::Utf8ToCp932(text.toStdString()); }

}  // namespace

// Built on the first call and kept until the program ends, so one breakpoint dialog can offer the
// addresses of those before it.
ComboHistory& BreakPointHistory() {
  static ComboHistory history;
  return history;
}

TInputDialog::TInputDialog(QWidget* frame, DialogLineServices& engine,
                           const QString& object_name, const QString& title)
    : QDialog(frame), frame_(frame), engine_(engine) {
  setObjectName(object_name);
  setWindowTitle(title);
  setModal(true);
  rows_ = new QFormLayout;
  // The lambda reads help_topic_ at the time it is called: the derived constructors set the topic
  // only after this constructor has finished.
  const DialogButtons dialog_buttons = MakeDialogButtons(this, [this] { return help_topic_; });
  QHBoxLayout* buttons = DialogButtonRow(dialog_buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rows_);
  layout->addLayout(buttons);
}

void TInputDialog::showEvent(QShowEvent* event) {
  // QDialog places itself in its own showEvent, so the centring comes after it to have the last
  // word.
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

QLabel* TInputDialog::AddRow(const QString& label, QWidget* field) {
  auto* shown = new QLabel(label, this);
  shown->setBuddy(field);
  rows_->addRow(shown, field);
  return shown;
}

QLineEdit* TInputDialog::MakeEdit(int id, int limit) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::number(id));
  edit->setMaxLength(limit);
  return edit;
}

void TInputDialog::Refuse(unsigned id) {
  // For a text of line feeds and blanks alone the search gives npos, which std::min turns into the
  // text's size, so everything is erased and nothing is thrown.
  std::string text = EngineSession::StringText(id);
  // An engine message begins with a line feed and blanks.
  text.erase(0, std::min(text.find_first_not_of("\n "), text.size()));
  if (ShowMessageBoxEx)
    ShowMessageBoxEx(windowTitle(), QString::fromStdString(vplatform::Cp932ToUtf8(text)),
                     kBoxExclamationOk);
}

CodeLineDialog::CodeLineDialog(QWidget* frame, DialogLineServices& engine)
    : TInputDialog(frame, engine, QStringLiteral("CodeLineDialog"), QString()) {
  // The view is asked once, here; title, help topic and label all follow that answer for the life
  // of the dialog.
  const bool source = EngineSession::CodeViewIsSource();
  setWindowTitle(source ? QStringLiteral("行番号指定") : QStringLiteral("ｱﾄﾞﾚｽ指定"));
  set_help_topic(source ? kCodeLineSourceHelpTopic : kCodeLineAddressHelpTopic);
  edit_ = MakeEdit(101, kDialogTextLimit);
  label_ = AddRow(source ? QStringLiteral("行番号(&L)") : QStringLiteral("ｱﾄﾞﾚｽ(&A)"), edit_);
  label_->setObjectName(QStringLiteral("100"));
  edit_->setFocus();
}

void CodeLineDialog::accept() {
  std::string text = Cells(edit_->text());
  if (text.empty()) return;
  if (engine().ShowCodeAt(text.c_str()) == 0) QDialog::accept();
}

BreakPointDialog::BreakPointDialog(QWidget* frame, DialogLineServices& engine)
    : TInputDialog(frame, engine, QStringLiteral("BreakPointDialog"),
                   QStringLiteral("ﾌﾞﾚｰｸﾎﾟｲﾝﾄの設定")) {
  set_help_topic(kBreakPointHelpTopic);
  address_ = MakeHistoryComboBox(this, 100);
  pass_count_ = MakeEdit(101, kDialogTextLimit);
  command_ = MakeEdit(102, kBreakPointCommandLimit);
  AddRow(QStringLiteral("ｱﾄﾞﾚｽ(&A)"), address_);
  AddRow(QStringLiteral("ﾊﾟｽｶｳﾝﾄ(&P)"), pass_count_);
  AddRow(QStringLiteral("ｺﾏﾝﾄﾞ(&M)"), command_);
  FillComboFromHistory(address_, BreakPointHistory());
  pass_count_->setText(QStringLiteral("1"));
  // With the whole address selected, typing replaces the proposed one. lineEdit() is null for a
  // combo box that is not editable, so address_ has to stay editable.
  address_->lineEdit()->selectAll();
  address_->setFocus();
}

// Address 1000 and pass count 1 give "1000,1"; with the command r they give "1000,1,r".
std::string BreakPointDialog::BreakpointText() const {
  std::string text = Cells(address_->currentText()) + "," + Cells(pass_count_->text());
  std::string command = Cells(command_->text());
  if (!command.empty()) text += "," + command;
  return text;
}

void BreakPointDialog::accept() {
  std::string address;
  // The history calls come before the length test and the engine's answer, so they run for a
  // refused breakpoint too.
  AddComboHistory(address_, &address);
  TakeComboIntoHistory(address_, address, &BreakPointHistory());
  // The limit counts CP932 bytes of the whole text, so a kanji takes two. With address 1000 and
  // pass count 1, a command of 120 bytes makes 4+1+1+1+120 = 127 and passes; one byte more is
  // refused.
  const std::string text = BreakpointText();
  // BP would see a shorter text than the user typed: the dialog says so and keeps it open.
  if (text.size() > kBreakPointTextLimit) {
    Refuse(kIoErrorStringBase + kIoErrorStringTooLong);
    return;
  }
  if (engine().SetBreakpoint(text.c_str()) == 0) QDialog::accept();
}

HistFadrDialog::HistFadrDialog(QWidget* frame, DialogLineServices& engine, uint16_t* frame_number)
    : TInputDialog(frame, engine, QStringLiteral("HistFadrDialog"),
                   QStringLiteral("ﾌﾚｰﾑ番号へｼﾞｬﾝﾌﾟ")),
      frame_number_(frame_number) {
  set_help_topic(kHistFadrHelpTopic);
  edit_ = MakeEdit(100, kDialogTextLimit);
  AddRow(QStringLiteral("ﾌﾚｰﾑ番号(&F)"), edit_);
  edit_->setFocus();
}

void HistFadrDialog::accept() {
  std::string text = Cells(edit_->text());
  if (text.empty()) return;
  // The engine reads an address and a count; the 0 fills the address place, so a typed 25 goes out
  // as "0,25" and comes back as the count.
  text = "0," + text;
  uintptr_t number = 0;
  if (engine().ReadAddressAndCount(text.c_str(), &number) != 0) return;
  // The count the engine read is 32 bits wide; a frame number the word cannot hold is refused
  // rather than taken modulo 65536.
  if (number > 0xFFFF) {
    // An error's text has the string number one above its code.
    Refuse(kErrorBadValue + 1);
    return;
  }
  *frame_number_ = static_cast<uint16_t>(number);
  QDialog::accept();
}

bool RunCodeLineDialog(QWidget* frame, DialogLineServices& engine) {
  CodeLineDialog dialog(frame, engine);
  return dialog.exec() == QDialog::Accepted;
}

bool RunBreakPointDialog(QWidget* frame, DialogLineServices& engine) {
  BreakPointDialog dialog(frame, engine);
  return dialog.exec() == QDialog::Accepted;
}

// `frame_number` is written only on the way to OK; after a cancel the caller's word is as it was.
bool RunHistFadrDialog(QWidget* frame, DialogLineServices& engine, uint16_t* frame_number) {
  HistFadrDialog dialog(frame, engine, frame_number);
  return dialog.exec() == QDialog::Accepted;
}
