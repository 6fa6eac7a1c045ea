// The child windows the window program makes at its first paint: the engine screen windows (the
// Command window shows the engine's console pane, the current code window its code pane, and
// both hand the keys typed in them to the engine as key records) and, for every kind whose own
// window comes later, a plain cell window with its title, placement and colours.
#pragma once
#include <QString>
#include <cstdint>

#include "frontend/qt/cells/tvn_window.h"

// What a typed key becomes for the engine: a character, or a key code (cursor keys, F1 to F10),
// with the shift bits. `valid` is false for keys the engine has no form of (a modifier alone).
struct EngineKey {
  bool valid = false;
  uint8_t character = 0;
  uint16_t key_code = 0;
  uint16_t shift_bits = 0;
};
EngineKey TranslateKey(int qt_key, Qt::KeyboardModifiers modifiers);

// The Command window (kind 11) and the two code windows (12, 13).
class TEngineScreenWindow : public TVNWindow {
 public:
  TEngineScreenWindow(QWidget* client, const QString& title, int window_kind);

  int FormatLine(int row) override;
  // The search's lines: the code pane's or the console's (0, or 0xFFFF past the last).
  int GetLineText(int row, int line, char* buffer, size_t size) override;
  void HandleSize(int size_type, QSize client) override;
  void HandleKeyDown(int qt_key, Qt::KeyboardModifiers modifiers, bool repeat) override;
  // The engine's pane takes this window's grid size.
  void TellEngineSize();
  // The screen row shown in window row `row`, -1 for none.
  int ScreenRowOf(int row) const;
};

// A window whose own kind is built later: its cells stay blank.
class TPlainCellWindow : public TVNWindow {
 public:
  TPlainCellWindow(QWidget* client, const QString& title, int window_kind);
};

// The window of `kind` in the MDI client.
TVNWindow* CreateChildWindow(QWidget* client, int kind, const QString& title);
