// The engine screen windows and the plain cell windows.
#include "frontend/qt/bridge/engine_windows.h"

#include "frontend/qt/frame/child_window_table.h"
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
#include "iowin/window/io_window.h"

TPlainCellWindow::TPlainCellWindow(QWidget* client, const QString& title, int window_kind)
    : TVNWindow(client, title) {
  kind = static_cast<int16_t>(window_kind);
  ApplyWindowSettings(0);
}

TVNWindow* CreateChildWindow(QWidget* client, int kind, const QString& title) {
  TVNWindow* window;
  if (kind == window_kind::kCommand) {
    window = new TCMDWindow(client, title);
  } else if (kind == window_kind::kCode || kind == window_kind::kCode1) {
    window = new TCODEWindow(client, title, kind);
  } else if (kind == window_kind::kRegister) {
    window = new TRegWindow(client, title);
  } else if (kind == window_kind::kStack) {
    window = new TStackWindow(client, title);
  } else if (kind == window_kind::kBacktrace) {
    window = new TBtraceWindow(client, title);
  } else if (kind == window_kind::kBreak) {
    window = new TBreakWindow(client, title);
  } else if (kind == window_kind::kMemo) {
    window = new TMemoWindow(client, title);
  } else if (kind == window_kind::kHistory) {
    window = new THistoryWindow(client, title);
  } else if (kind == window_kind::kIo) {
    window = new TIOWindow(client, title);
  } else if (kind == window_kind::kMemory) {
    window = new TMemoryWindow(client, title);
  } else if (kind == window_kind::kWatch) {
    window = new TWatchWindow(client, title);
  } else if (kind == window_kind::kLocal) {
    window = new TLocalWindow(client, title);
  } else {
    window = new TPlainCellWindow(client, title, kind);
  }
  window->show();
  return window;
}

bool ChildWindowsCanClose() {
  auto* memo = dynamic_cast<TMemoWindow*>(ChildWindowTable[window_kind::kMemo]);
  return !memo || memo->CanClose();
}
