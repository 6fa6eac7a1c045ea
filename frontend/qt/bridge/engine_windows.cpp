// The engine screen windows and the plain cell windows.
#include "frontend/qt/bridge/engine_windows.h"

#include <algorithm>
#include <cstring>

#include "engine/coroutine.h"
#include "engine/screen.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/backtrace_window.h"
#include "frontend/qt/windows/break_window.h"
#include "frontend/qt/windows/register_window.h"
#include "frontend/qt/windows/stack_window.h"

EngineKey TranslateKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  EngineKey key;
  bool shift = modifiers & Qt::ShiftModifier;
  bool ctrl = modifiers & Qt::ControlModifier;
  bool alt = modifiers & Qt::AltModifier;
  key.shift_bits = static_cast<uint16_t>((shift ? kShiftBit : 0) | (alt ? kAltBit : 0) |
                                         (ctrl ? kCtrlBit : 0));
  struct Code {
    int qt;
    uint16_t engine;
  };
  static constexpr Code kCodes[] = {
      {Qt::Key_PageDown, kKeyPageDown}, {Qt::Key_PageUp, kKeyPageUp},
      {Qt::Key_Insert, kKeyInsert},     {Qt::Key_Delete, kKeyDelete},
      {Qt::Key_Up, kKeyUp},             {Qt::Key_Left, kKeyLeft},
      {Qt::Key_Right, kKeyRight},       {Qt::Key_Down, kKeyDown},
      {Qt::Key_Home, kKeyHome},         {Qt::Key_End, kKeyEnd},
  };
  for (const Code& code : kCodes) {
    if (code.qt == qt_key) {
      key.key_code = code.engine;
      key.valid = true;
      return key;
    }
  }
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F10) {
    key.key_code = static_cast<uint16_t>(kKeyF1 + (qt_key - Qt::Key_F1));
    key.valid = true;
    return key;
  }
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key.character = kReturn; break;
    case Qt::Key_Backspace: key.character = kBackspace; break;
    case Qt::Key_Tab: key.character = kTab; break;
    case Qt::Key_Escape: key.character = kEsc; break;
    default:
      if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) {
        key.character = ctrl ? static_cast<uint8_t>(qt_key - Qt::Key_A + 1)
                             : static_cast<uint8_t>(shift ? qt_key : qt_key - Qt::Key_A + 'a');
      } else if (qt_key >= 0x20 && qt_key <= 0x7E) {
        // The layout already gave the shifted symbol.
        key.character = static_cast<uint8_t>(qt_key);
      } else {
        return key;
      }
  }
  key.valid = true;
  return key;
}

TEngineScreenWindow::TEngineScreenWindow(QWidget* client, const QString& title, int window_kind)
    : TVNWindow(client, title) {
  kind = static_cast<int16_t>(window_kind);
  ApplyWindowSettings(0);
}

int TEngineScreenWindow::ScreenRowOf(int row) const {
  if (!ScreenBuffer || row < 0) return -1;
  if (kind == window_kind::kCommand) {
    if (row >= PaneHeights[1]) return -1;
    int screen_row = PaneHeights[0] + row;
    return screen_row < kScreenBufferRows ? screen_row : -1;
  }
  // Only the current code window shows the live pane.
  if (kind != CurrentCodeWindowKind) return -1;
  const ScreenRegion& pane = ScreenRegionTable[kRegionCode];
  int screen_row = pane.top + row;
  return screen_row < pane.bottom && screen_row < kScreenBufferRows ? screen_row : -1;
}

int TEngineScreenWindow::FormatLine(int row) {
  int screen_row = ScreenRowOf(row);
  if (screen_row < 0) return 0;
  int n = std::min<int>({columns, kScreenBufferColumns, kSharedLineSize});
  const ConsoleCell* cells = ScreenBuffer + screen_row * kScreenBufferColumns;
  for (int c = 0; c < n; ++c) {
    SharedLineBuffers.characters[c] = cells[c].character ? cells[c].character : ' ';
    // A cell the engine never wrote is a plain blank.
    SharedLineBuffers.attributes[c] = cells[c].attribute ? cells[c].attribute : kAttributePlain;
  }
  return n;
}

void TEngineScreenWindow::HandleSize(int size_type, QSize client) {
  TVNWindow::HandleSize(size_type, client);
  TellEngineSize();
}

void TEngineScreenWindow::TellEngineSize() {
  if (isMinimized()) return;
  QtWindowSide::Get().EngineWindowResized(kind, rows, columns);
}

void TEngineScreenWindow::HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) {
  TVNWindow::HandleKeyDown(qt_key, modifiers, repeat);
  if (shift_word == kKeyConsumed) return;
  EngineKey key = TranslateKey(qt_key, modifiers);
  if (!key.valid) return;
  QtWindowSide::Get().TypeKey(kind, key);
}

TPlainCellWindow::TPlainCellWindow(QWidget* client, const QString& title, int window_kind)
    : TVNWindow(client, title) {
  kind = static_cast<int16_t>(window_kind);
  ApplyWindowSettings(0);
}

TVNWindow* CreateChildWindow(QWidget* client, int kind, const QString& title) {
  TVNWindow* window;
  if (kind == window_kind::kCommand || kind == window_kind::kCode || kind == window_kind::kCode1) {
    window = new TEngineScreenWindow(client, title, kind);
  } else if (kind == window_kind::kRegister) {
    window = new TRegWindow(client, title);
  } else if (kind == window_kind::kStack) {
    window = new TStackWindow(client, title);
  } else if (kind == window_kind::kBacktrace) {
    window = new TBtraceWindow(client, title);
  } else if (kind == window_kind::kBreak) {
    window = new TBreakWindow(client, title);
  } else {
    window = new TPlainCellWindow(client, title, kind);
  }
  window->show();
  return window;
}
