// What the input and list dialogs share.
#include "frontend/qt/dialogs/dialog_base.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtGlobal>
#include <algorithm>
#include <cassert>
#include <utility>

#include "frontend/qt/text/cp932_text.h"
#include "platform/text_encoding.h"

namespace {
// Supplies the parts that the input and list dialogs are assembled from: centring, history combo
// boxes, the button row and the help route. A dialog loads a history with FillComboFromHistory; on
// OK, AddComboHistory normalises the typed text and moves it to the top of the box's list, and
// TakeComboIntoHistory then copies that list back, so the two must run in that order. Histories
// hold CP932 bytes while the boxes hold Qt strings, and each crossing converts. The help pointer
// and the Find history are shared by the whole process.
DialogHelp* g_dialog_help = nullptr;
}  // namespace

// The pointer is borrowed and nothing here deletes it, so the installed object must stay alive
// until another one, or nullptr, replaces it.
DialogHelp* InstallDialogHelp(DialogHelp* help) { return std::exchange(g_dialog_help, help); }

void OpenDialogHelp(int topic) {
  assert(g_dialog_help && "no dialog help installed");
  // With NDEBUG the assert above compiles to nothing, and this test is then what prevents a call
  // through a null pointer.
  if (!g_dialog_help) {
    qCritical("no dialog help installed: help topic %d not opened", topic);
    return;
  }
  g_dialog_help->Open(topic);
}

QPoint CenteredDialogPosition(const QRect& frame, QSize dialog, QSize screen) {
  // The divisions round towards zero, as C's do.
  int x = frame.left() + (frame.width() - dialog.width()) / 2;
  // For a frame at top 100 with height 600 and a dialog 200 high, y is 100 + 400 / 2 = 300.
  int y = frame.top() + (frame.height() - dialog.height()) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // The far-edge limits run after the zero limits and therefore win: a dialog 1400 wide on a 1280
  // screen gets x = -120.
  if (x + dialog.width() > screen.width()) x = screen.width() - dialog.width();
  if (y + dialog.height() > screen.height()) y = screen.height() - dialog.height();
  return QPoint(x, y);
}

void CenterDialogOnFrame(QDialog* dialog, const QWidget* frame) {
  if (!dialog || !frame) return;
  QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
  QSize screen_size = screen ? screen->geometry().size() : QSize(1280, 1024);
  QSize size = dialog->frameGeometry().size();
  // A dialog without a usable size yet is centred by the size its layout asks for.
  if (size.isEmpty()) size = dialog->sizeHint();
  dialog->move(CenteredDialogPosition(frame->frameGeometry(), size, screen_size));
}

ComboHistory& FindHistory() {
  static ComboHistory history;
  return history;
}

QComboBox* MakeHistoryComboBox(QWidget* parent, int id) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::number(id));
  box->setEditable(true);
  // Qt would otherwise add the typed text to the list itself on Enter, bypassing the duplicate and
  // length handling in AddComboHistory.
  box->setInsertPolicy(QComboBox::NoInsert);
  // The editable box's own completer would finish a typed "100880" as the entry "100880,21".
  box->setCompleter(nullptr);
  // This limit counts characters of the Qt string, not bytes: 29 double-byte characters pass it
  // but need 58 bytes in CP932, which is why AddComboHistory cuts again.
  box->lineEdit()->setMaxLength(kDialogTextLimit);
  box->setMinimumContentsLength(kDialogTextLimit);
  return box;
}

void FillComboFromHistory(QComboBox* box, const ComboHistory& history) {
  box->clear();
  for (const std::string& entry : history.entries) box->addItem(FromCp932(entry));
  // Comes last because adding the first item to an empty box makes it current and puts it in the
  // edit line.
  box->setEditText(FromCp932(history.text));
}

namespace {

// `text` cut to `limit` bytes at a character boundary.
std::string CutCellText(const std::string& text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    // A lead byte that ends the string has no partner and counts as one byte, so `end` cannot pass
    // the string's size.
    size_t width = vplatform::IsCp932LeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    // With a limit of 29, fourteen double-byte characters fill 28 bytes and a fifteenth would
    // reach 30, so the result has 28 bytes.
    if (end + width > limit) break;
    end += width;
  }
  return text.substr(0, end);
}

}  // namespace

void AddComboHistory(QComboBox* box, std::string* text) {
  std::string cells = CutCellText(vplatform::Utf8ToCp932(box->currentText().toStdString()),
                                  kDialogTextLimit);
  *text = cells;
  // Converted back from the cut bytes, so that the list shows and compares exactly what is stored.
  QString shown = FromCp932(cells);
  int same = box->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Removing the equal entry before trimming means that repeating an entry of a full list pushes
  // no other one out. The match is case-sensitive, so "abc" and "ABC" are separate entries.
  if (same >= 0) box->removeItem(same);
  while (box->count() >= kComboHistoryEntries) box->removeItem(kComboHistoryEntries - 1);
  box->insertItem(0, shown);
  box->setCurrentIndex(0);
  box->setEditText(shown);
}

void TakeComboIntoHistory(const QComboBox* box, const std::string& text, ComboHistory* history) {
  history->entries.clear();
  for (int i = 0; i < box->count(); ++i)
    history->entries.push_back(vplatform::Utf8ToCp932(box->itemText(i).toStdString()));
  // The current text comes from the caller, not from the box, so pass the same text that went to
  // the holder's operation.
  history->text = text;
}

QPushButton* MakeDialogButton(QDialog* dialog, int id, const QString& label) {
  auto* button = new QPushButton(label, dialog);
  button->setObjectName(QString::number(id));
  // Push buttons in a dialog are auto-default unless told otherwise, and a focused Cancel or Help
  // would then take Enter from OK.
  button->setAutoDefault(false);
  return button;
}

DialogButtons MakeDialogButtons(QDialog* dialog, std::function<int()> help_topic) {
  DialogButtons buttons{MakeDialogButton(dialog, kIdOk, QStringLiteral("OK")),
                        MakeDialogButton(dialog, kIdCancel, QStringLiteral("ｷｬﾝｾﾙ")),
                        MakeDialogButton(dialog, kIdHelp, QStringLiteral("ﾍﾙﾌﾟ(&H)"))};
  buttons.ok->setDefault(true);
  // accept and reject are virtual: a dialog's own OK handling runs.
  QObject::connect(buttons.ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // The topic function runs at each click, not here, so anything it captures must live as long as
  // the dialog.
  QObject::connect(buttons.help, &QPushButton::clicked, dialog, [topic = std::move(help_topic)] {
    OpenDialogHelp(topic());
  });
  return buttons;
}

// The row has no parent yet; the caller must add it to a layout, which then owns it.
QHBoxLayout* DialogButtonRow(const DialogButtons& buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(buttons.ok);
  row->addWidget(buttons.cancel);
  row->addWidget(buttons.help);
  return row;
}
