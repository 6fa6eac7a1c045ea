// The data inspector's range and change dialogs.
#include "frontend/qt/dialogs/ins_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "frontend/qt/text/cp932_text.h"

// Runs the inspector's two text prompts on one shared base class that differs only in titles, help
// topic, history, starting text and operation. On OK the base records the text in the history,
// passes it to the operation and closes only if that returns true. Each history is a
// function-local static, so the pointer a dialog keeps to it stays valid while the dialog runs.
ComboHistory& InsRngHistory() {
  static ComboHistory history;
  return history;
}

ComboHistory& InsChgHistory() {
  static ComboHistory history;
  return history;
}

InspectorInputDialog::InspectorInputDialog(QWidget* frame, const QString& object_name,
                                           const QString& title, const QString& label_text,
                                           int help_topic, ComboHistory* history,
                                           const std::string& text,
                                           InspectorTextOperation operation)
    : QDialog(frame), frame_(frame), history_(history), operation_(std::move(operation)) {
  setObjectName(object_name);
  setWindowTitle(title);
  setModal(true);
  auto* label = new QLabel(label_text, this);
  text_box_ = MakeHistoryComboBox(this, 100);
  label->setBuddy(text_box_);

  const DialogButtons dialog_buttons = MakeDialogButtons(this, [help_topic] { return help_topic; });

  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(text_box_, 1);
  QHBoxLayout* buttons = DialogButtonRow(dialog_buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  FillComboFromHistory(text_box_, *history_);
  // Replaces the text that the history has just put in the edit line: the range dialog shows the
  // caller's range, the change dialog an empty line, while the list still offers the old entries.
  text_box_->setEditText(FromCp932(text));
  // With everything selected, the first key typed replaces the preset text.
  text_box_->lineEdit()->selectAll();
  text_box_->setFocus();
}

void InspectorInputDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
}

void InspectorInputDialog::accept() {
  std::string text;
  AddComboHistory(text_box_, &text);
  // Saved before the operation runs, so a refused text is also kept in the history and can be
  // picked again.
  TakeComboIntoHistory(text_box_, text, history_);
  // An empty operation counts as a refusal, since calling an empty std::function would throw; the
  // dialog then ends only through Cancel or Esc.
  if (operation_ && operation_(text)) QDialog::accept();
}

InsRngDialog::InsRngDialog(QWidget* frame, const std::string& range,
                           InspectorTextOperation set_range)
    : InspectorInputDialog(frame, QStringLiteral("InsRngDialog"), QStringLiteral("範囲指定"),
                           QStringLiteral("範囲(&R)"), kInsRngHelpTopic, &InsRngHistory(), range,
                           std::move(set_range)) {}

InsChgDialog::InsChgDialog(QWidget* frame, InspectorTextOperation change_value)
    : InspectorInputDialog(frame, QStringLiteral("InsChgDialog"), QStringLiteral("ﾃﾞｰﾀ変更"),
                           QStringLiteral("ﾃﾞｰﾀ(&D)"), kInsChgHelpTopic, &InsChgHistory(), "",
                           std::move(change_value)) {}

bool RunInsRngDialog(QWidget* frame, const std::string& range, InspectorTextOperation set_range) {
  InsRngDialog dialog(frame, range, std::move(set_range));
  // A refused text does not end exec, so false means that the user gave up, not that one attempt
  // failed.
  return dialog.exec() == QDialog::Accepted;
}

bool RunInsChgDialog(QWidget* frame, InspectorTextOperation change_value) {
  InsChgDialog dialog(frame, std::move(change_value));
  return dialog.exec() == QDialog::Accepted;
}
