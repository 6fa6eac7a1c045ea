// The Register window: the register sections the register engine lays out, with the decimal,
// memory, symbol and system-register options, and edits of the register under the cursor.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/line_sources.h"

// What the enabler of command 1100 runs while the coprocessor section is shown: the register
// engine's hook (a test counts its calls here).
extern void (*RegisterWindowExtraRefresh)();

// The Register window (kind 2).
class TRegWindow : public TSubWindow {
 public:
  // Bits of RegisterWindowOptions.
  static constexpr uint16_t kDecimal = 1u << 0;      // command 458
  static constexpr uint16_t kMemory = 1u << 1;       // 459
  static constexpr uint16_t kSymbols = 1u << 2;      // 460
  static constexpr uint16_t kSystem = 1u << 8;       // 489
  static constexpr uint16_t kCoprocessor = 1u << 9;  // 1100
  static constexpr uint16_t kExtra = 1u << 10;       // 492
  static constexpr uint16_t kBit11 = 1u << 11;       // 491
  static constexpr uint16_t kBit12 = 1u << 12;       // 515
  // The operations of EditRegisterAtLine.
  static constexpr int kChange = 0, kZero = 3, kIncrement = 4, kDecrement = 5;

  TRegWindow(QWidget* client, const QString& title, WindowServices& services);
  int GetLineText(int row, int line, char* buffer, size_t size) override;
  void Refresh(int recount) override;
  void SelectLine(QPoint point, int key = 0) override;
  void KeyF3() override { RunCommand(455); }
  void KeyF6() override { RunCommand(460); }
  void KeyF7() override { RunCommand(459); }
  void KeyF9() override { RunCommand(458); }
  // The text of the cursor line as last drawn.
  const char* cursor_text() const { return cursor_text_; }

 private:
  void Edit(int operation);
  void Toggle(uint16_t bit, bool recount, bool require_stopped = true);

  RegisterWindowLines lines_;
  char cursor_text_[kLineTextSize] = {};
};

