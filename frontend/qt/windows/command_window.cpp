// The Command window: paste as typing, the history keys and the focus hand-over.
#include "frontend/qt/windows/command_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/window_side/engine_session.h"

std::unique_ptr<std::string> PasteBlock;

void FreeTypedPasteBlock() {
  if (PasteBlock && PendingInput == nullptr) PasteBlock.reset();
}

std::string PasteText(const QString& clipboard, int* unconvertible) {
  QString text = clipboard;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
  std::string bytes;
  // Line by line, so that the carriage returns survive the conversion (it drops control
  // characters).
  const QStringList lines = text.split(QLatin1Char('\r'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    bytes += TextToCp932(lines[i], unconvertible);
    if (i + 1 < lines.size()) bytes += static_cast<char>(kReturn);
  }
  return bytes;
}

TCMDWindow::TCMDWindow(QWidget* client, const QString& title, WindowServices& services)
    : TMainWindow(client, title, services, window_kind::kCommand) {
  // The window's own popup, which the frame merges into its menu bar while the window is active.
  auto* menu = new QMenu(QStringLiteral("ｺﾏﾝﾄﾞ(&C)"), this);
  menu->setObjectName(QStringLiteral("childMenu"));
  struct Item {
    int id;
    const char* text;
  };
  static constexpr Item kItems[] = {
      {406, "ﾛｰﾄﾞ(&L).."}, {407, "再ﾛｰﾄﾞ(&R)"}, {0, nullptr},
      {409, "貼り付け(&P)\tShift+Ins"}, {0, nullptr},
      {484, "履歴(&H)..\tShift+F2"}, {485, "ｼﾝﾎﾞﾙ拡張(&S)..\tShift+F6"},
  };
  for (const Item& item : kItems) {
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    action->setProperty("commandId", item.id);
    connect(action, &QAction::triggered, this, [this, id = item.id] { RunMenuCommand(id); });
  }
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    for (QAction* action : menu->actions())
      if (action->property("commandId").toInt() == 409) action->setEnabled(CePaste());
  });
}

void TCMDWindow::RunMenuCommand(int id) {
  switch (id) {
    case 409: CmPaste(); break;
    case 484: CmHistory(); break;
    case 485: CmSymbolExtension(); break;
    default: RunApplicationCommand(id); break;  // the frame's load and reload
  }
}

void TCMDWindow::ProcessKey() {
  TMainWindow::ProcessKey();
  if (CodeCursorMode == 0 || CurrentCodeWindowKind < 0) return;
  QMdiSubWindow* code = ChildWindowTable[CurrentCodeWindowKind];
  QMdiArea* area = mdiArea();
  if (code && area && area->activeSubWindow() != code) ActivateChildWindow(CurrentCodeWindowKind);
}

void TCMDWindow::CmHistory() {
  KeyEventRecord.KeyCode = static_cast<uint16_t>(kKeyF1 + 1);  // F2
  KeyEventRecord.ShiftBits = kShiftBit;
  ProcessKey();
}

void TCMDWindow::CmSymbolExtension() {
  KeyEventRecord.KeyCode = static_cast<uint16_t>(kKeyF1 + 5);  // F6
  KeyEventRecord.ShiftBits = kShiftBit;
  ProcessKey();
}

bool TCMDWindow::CmPaste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return false;
  int unconvertible = 0;
  std::string text = PasteText(data->text(), &unconvertible);
  if (unconvertible > 0) Beep();
  // The new block takes over before the old one goes: PendingInput never points into freed
  // text, even when a paste comes while the last one is still being typed.
  auto block = std::make_unique<std::string>(std::move(text));
  PendingInput = block->empty() ? nullptr : block->c_str();
  PasteBlock = std::move(block);
  return true;
}

bool TCMDWindow::CePaste() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText() && !EngineSession::Busy();
}

std::optional<std::string> TCMDWindow::ShowHistoryDialog(ListDialogRequest& request) {
  std::optional<std::string> chosen = services().ChooseFromList(request);
  KeyEventRecord.ShiftBits = GetShiftState();
  return chosen;
}
