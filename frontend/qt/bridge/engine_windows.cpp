// The engine screen windows and the plain cell windows.
#include "frontend/qt/bridge/engine_windows.h"

#include <QMdiArea>
#include <cstring>
#include <QMdiSubWindow>

#include "engine/coroutine_facade.h"
#include "engine/host_services_facade.h"
#include "engine/gui_request.h"
#include "engine/messages_facade.h"
#include "engine/settings/shared_buffers_facade.h"
#include "engine/shell/window_command_facade.h"
#include "engine/window_records.h"
#include "engine/window_side.h"
#include "frontend/qt/cells/selection.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/windows/sub_window.h"
#include "frontend/qt/windows/backtrace_window.h"
#include "frontend/qt/windows/break_window.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/command_window.h"
#include "frontend/qt/windows/history_window.h"
#include "frontend/qt/windows/local_window.h"
#include "frontend/qt/windows/main_window.h"
#include "frontend/qt/windows/memo_window.h"
#include "frontend/qt/windows/memory_window.h"
#include "frontend/qt/windows/register_window.h"
#include "frontend/qt/windows/stack_window.h"
#include "frontend/qt/windows/watch_window.h"
#include "frontend/window_side/engine_session.h"
#include "iowin/window/io_window.h"

// Creates the child windows and routes the frame's menu commands to whichever of them is active. A
// command is first looked up by the window's dynamic type, which also yields its enabled state,
// and is run only after the same lookup has passed again. Find in an engine window does not search
// here: it queues keys for the engine, which a later heartbeat tick delivers. The refresh after a
// load and the close query work on the same child-window table.
TPlainCellWindow::TPlainCellWindow(QWidget* client, const QString& title,
                                   CellWindowServices& services, int window_kind)
    : TVNWindow(client, title, services) {
  kind = static_cast<int16_t>(window_kind);
  ApplyWindowSettings(0);
}

TVNWindow* CreateChildWindow(QWidget* client, WindowServices& services, int kind,
                             const QString& title) {
  TVNWindow* window;
  if (kind == window_kind::kCommand) {
    window = new TCMDWindow(client, title, services);
  } else if (kind == window_kind::kCode || kind == window_kind::kCode1) {
    window = new TCODEWindow(client, title, services, kind);
  } else if (kind == window_kind::kRegister) {
    window = new TRegWindow(client, title, services);
  } else if (kind == window_kind::kStack) {
    window = new TStackWindow(client, title, services);
  } else if (kind == window_kind::kBacktrace) {
    window = new TBtraceWindow(client, title, services);
  } else if (kind == window_kind::kBreak) {
    window = new TBreakWindow(client, title, services);
  } else if (kind == window_kind::kMemo) {
    window = new TMemoWindow(client, title, services);
  } else if (kind == window_kind::kHistory) {
    window = new THistoryWindow(client, title, services);
  } else if (kind == window_kind::kIo) {
    window = new TIOWindow(client, title, services);
  } else if (kind == window_kind::kMemory) {
    window = new TMemoryWindow(client, title, services);
  } else if (kind == window_kind::kWatch) {
    window = new TWatchWindow(client, title, services);
  } else if (kind == window_kind::kLocal) {
    window = new TLocalWindow(client, title, services);
  } else {
    // Any kind without a class above ends here, so the kind number is passed on for the window to
    // load its own settings.
    window = new TPlainCellWindow(client, title, services, kind);
  }
  window->show();
  return window;
}

void RefreshWindowsAfterLoad() {
  ResetCodeWindowLocks();
  RefreshListWindows();
  // The line request needs an engine that is waiting at its prompt; otherwise the step is skipped
  // and the windows are only repainted.
  if (EngineSession::WaitsForKey()) {
    // The pane keeps the PC row of the last stop until it is drawn at the new PC. The request
    // uses the exchange buffer; what the window side keeps there stays.
    char saved[kTextExchangeBufferSize];
    std::memcpy(saved, TextExchangeBuffer, sizeof saved);
    RunLineRequest("", LineRequestKind::kShowPc);
    std::memcpy(TextExchangeBuffer, saved, sizeof saved);
  }
  for (int kind : {window_kind::kCode, window_kind::kCode1})
    if (auto* code = dynamic_cast<TCODEWindow*>(ChildWindowTable[kind])) {
      // Runs after the engine has moved to the new PC and before the repaint, so the repaint uses
      // the new position. The code window that is not current keeps its own.
      if (code->is_current()) code->TakeScrollPosition();
      code->RepaintClientArea();
    }
}

bool ChildWindowsCanClose() {
  auto* memo = dynamic_cast<TMemoWindow*>(ChildWindowTable[window_kind::kMemo]);
  // A memo window that does not exist cannot hold up the exit.
  return !memo || memo->CanClose();
}

namespace {

// The engine windows' find and find next: while the target is stopped the engine types its own
// find keys (Ctrl+Q Ctrl+F, Ctrl+L), which ask for the text and search; the next heartbeat
// tick hands them over. Enabled while the target is stopped and the engine idle; find next
// only with a remembered text.
constexpr char kEngineFindKeys[] = "\x11\x06";
constexpr char kEngineFindNextKeys[] = "\x0c";

bool EngineFindEnabled(bool again) {
  // Both conditions are needed: a stopped target can still have an engine busy with a command.
  const bool free = (TargetRunState & kRunStateRunning) == 0 &&
                    !EngineSession::Busy();
  return free && (!again || !FindDialogText().empty());
}

void EngineFind(bool again) {
  // The target's state is tested again here because it may differ from what it was when the menu
  // item was enabled. The count of 1 goes with both key strings, the two-key one included.
  if (RequireTargetStopped()) SetPendingInput(again ? kEngineFindNextKeys : kEngineFindKeys, 1);
}

// The code window's own commands (its popup's).
bool IsCodeWindowCommand(int id) {
  return id == command_id::kWatch || id == command_id::kInspect ||
         id == command_id::kToggleView || id == command_id::kCodeLine ||
         id == command_id::kModules || (id >= 448 && id <= 453);
}

}  // namespace

// Finds the command by trying the window types in order, and the order matters. The memo comes
// first and answers for every id, so it never reaches page copy; page copy comes before the list
// windows, so they need not list it themselves. A null window fails every cast and has no command.
// The result and `enabled` are separate: a known command that is disabled returns true with
// `enabled` false.
bool ChildWindowHasCommand(QWidget* window, int id, bool* enabled) {
  using namespace command_id;
  bool on = false;
  bool has = true;
  if (auto* memo = dynamic_cast<TMemoWindow*>(window)) {
    // A memo still in its constructor (the window base may activate it there) has no editor.
    has = id == kFind || id == kFindNext;
    // The editor is tested before CommandEnabled is called, so a memo without one reports its find
    // commands as present but disabled.
    on = has && memo->editor() && memo->CommandEnabled(id);
  } else if (auto* cell = dynamic_cast<TVNWindow*>(window); cell && id == command_id::kPageCopy) {
    on = true;
  } else if (auto* list = dynamic_cast<TSubWindow*>(window)) {
    has = false;
    // The list window's own table decides which ids it has; its enabler is asked only for an id
    // found there.
    for (const ListCommand& command : list->commands()) has = has || command.id == id;
    on = has && list->CommandEnabled(id);
  } else if (auto* engine = dynamic_cast<TMainWindow*>(window);
             engine && (id == kFind || id == kFindNext)) {
    on = EngineFindEnabled(id == kFindNext);
  } else if (auto* command = dynamic_cast<TCMDWindow*>(window); command && id == kPaste) {
    on = command->CePaste();
  } else if (auto* code = dynamic_cast<TCODEWindow*>(window); code && IsCodeWindowCommand(id)) {
    on = code->MenuEnable(id).enabled;
  } else {
    has = false;
  }
  // Callers that only want to know whether the command exists may pass null.
  if (enabled) *enabled = on;
  return has;
}

void RunChildWindowCommand(QWidget* window, int id) {
  using namespace command_id;
  bool enabled = false;
  // The branches below lean on this check: they test the window type or the id, but not always
  // both, since a pair that does not belong together has already returned.
  if (!ChildWindowHasCommand(window, id, &enabled) || !enabled) return;
  if (auto* memo = dynamic_cast<TMemoWindow*>(window)) {
    memo->RunCommand(id);  // enabled: its editor exists
  } else if (id == command_id::kPageCopy) {
    // The static cast holds because page copy is reported as enabled through the TVNWindow test.
    CopyWholePage(static_cast<TVNWindow*>(window));
  } else if (auto* list = dynamic_cast<TSubWindow*>(window)) {
    list->RunCommand(id);
  } else if (id == kFind || id == kFindNext) {
    // Only an engine window gets here with a find id; the memo and the list windows were handled
    // above.
    EngineFind(id == kFindNext);
  } else if (auto* command = dynamic_cast<TCMDWindow*>(window)) {
    // No id test is needed: with page copy and find gone, paste is the only command left to the
    // Command window.
    command->CmPaste();
  } else if (auto* code = dynamic_cast<TCODEWindow*>(window)) {
    code->RunMenuCommand(id);
  }
}

namespace {

QWidget* ActiveChildWindow() {
  return ChildWindowClient ? ChildWindowClient->activeSubWindow() : nullptr;
}

}  // namespace

bool ActiveChildHasCommand(int id, bool* enabled) {
  QWidget* window = ActiveChildWindow();
  // With no active window this returns false and leaves `enabled` unwritten, so the caller must
  // set it beforehand or look at the result first.
  return window && ChildWindowHasCommand(window, id, enabled);
}

void RunActiveChildCommand(int id) {
  if (QWidget* window = ActiveChildWindow()) RunChildWindowCommand(window, id);
}
