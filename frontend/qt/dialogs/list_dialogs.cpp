// The module list and the history or symbol list.
#include "frontend/qt/dialogs/list_dialogs.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/text/cp932_text.h"

// Shows a modal list and reports the row chosen in it. The base class builds the widgets and
// records the current row in accept, which OK and a double click both reach; the derived
// constructors then fill the list and preselect a row. The Run functions turn the outcome into an
// optional, empty when the dialog was cancelled or no row was current.
ListChoiceDialog::ListChoiceDialog(QWidget* frame, const QString& object_name,
                                   const QString& title, const QString& label, int help_topic)
    : QDialog(frame), frame_(frame) {
  setObjectName(object_name);
  setWindowTitle(title);
  setModal(true);
  list_ = new VNListBox(this);
  list_->setObjectName(QStringLiteral("100"));
  list_->setMinimumSize(360, 240);
  // An empty label gives no caption widget at all, which is how the history and symbol list opens.
  QLabel* caption = label.isEmpty() ? nullptr : new QLabel(label, this);
  if (caption) caption->setBuddy(list_);
  const DialogButtons dialog_buttons = MakeDialogButtons(this, [help_topic] { return help_topic; });
  // Calls the virtual accept, so a double click records the row just as OK does.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  QHBoxLayout* buttons = DialogButtonRow(dialog_buttons);
  auto* layout = new QVBoxLayout(this);
  if (caption) layout->addWidget(caption);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  list_->setFocus();
}

void ListChoiceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CenterDialogOnFrame(this, frame_);
  // The derived constructors select a row before the list has its final size, so the scrolling to
  // it waits until the dialog is shown.
  if (QListWidgetItem* item = list_->currentItem()) list_->scrollToItem(item);
}

void ListChoiceDialog::accept() {
  // Read before the dialog closes. It is -1 when no row is current, as with an empty list, and the
  // dialog still ends as accepted.
  result_row_ = list_->currentRow();
  QDialog::accept();
}

ModuleDialog::ModuleDialog(QWidget* frame, const std::vector<std::string>& names, int current)
    : ListChoiceDialog(frame, QStringLiteral("ModuleDialog"), QStringLiteral("ﾓｼﾞｭｰﾙ"),
                       QStringLiteral("ﾓｼﾞｭｰﾙ名(&M)"), kModuleHelpTopic) {
  for (const std::string& name : names) list()->addItem(FromCp932(name));
  // A position outside the list, such as -1, is ignored and preselects nothing.
  if (current >= 0 && current < list()->count()) list()->setCurrentRow(current);
}

HistSymExtDialog::HistSymExtDialog(QWidget* frame, bool history,
                                   const std::vector<std::string>& entries)
    : ListChoiceDialog(frame, QStringLiteral("HistSymExtDialog"),
                       history ? QStringLiteral("ｺﾏﾝﾄﾞ履歴") : QStringLiteral("ｼﾝﾎﾞﾙ拡張"),
                       QString(), history ? kHistoryHelpTopic : kSymbolHelpTopic),
      entries_(entries) {
  // A fixed-width font keeps the padded numbers and the texts after them in columns.
  list()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const int count = static_cast<int>(entries.size());
  for (int i = 0; i < count; ++i) {
    QString shown = FromCp932(entries[static_cast<size_t>(i)]);
    // Three entries get the numbers 3, 2 and 1, each padded to three places. The entry is appended
    // rather than passed through the format, so a percent sign in it stays as it is.
    if (history) shown = QString::asprintf("%3d: ", count - i) + shown;
    list()->addItem(shown);
  }
  // Starts history on its bottom row, numbered 1, and symbols on their top row.
  if (count > 0) list()->setCurrentRow(history ? count - 1 : 0);
}

std::optional<std::string> HistSymExtDialog::chosen() const {
  // Rows map one to one to entries_, so the list must not be sorted or filtered without changing
  // this lookup.
  if (result() != QDialog::Accepted || result_row() < 0 ||
      result_row() >= static_cast<int>(entries_.size()))
    return std::nullopt;
  return entries_[static_cast<size_t>(result_row())];
}

std::optional<int> RunModuleDialog(QWidget* frame, const std::vector<std::string>& names,
                                   int current) {
  ModuleDialog dialog(frame, names, current);
  // OK on a list without a current row is accepted with row -1, which must not reach the caller as
  // a position.
  if (dialog.exec() != QDialog::Accepted || dialog.result_row() < 0) return std::nullopt;
  return dialog.result_row();
}

std::optional<std::string> RunHistSymExtDialog(QWidget* frame, bool history,
                                               const std::vector<std::string>& entries) {
  HistSymExtDialog dialog(frame, history, entries);
  // The return value is not needed, because chosen checks the dialog's stored result.
  dialog.exec();
  return dialog.chosen();
}
