// The engine screen windows and the plain cell windows.
#include "frontend/qt/bridge/engine_windows.h"

#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/command_window.h"
#include "frontend/qt/windows/main_window.h"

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
    window = new TMainWindow(client, title, kind);
  } else {
    window = new TPlainCellWindow(client, title, kind);
  }
  window->show();
  return window;
}
