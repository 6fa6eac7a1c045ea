// The Stack window: 128 stack slots from the stack pointer, with symbols and addresses as
// options.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/line_sources.h"

// The Stack window (kind 3): 128 lines from the stack pointer.
class TStackWindow : public TSubWindow {
 public:
  static constexpr uint16_t kSymbols = 1u << 0;    // command 470
  static constexpr uint16_t kAddresses = 1u << 1;  // 471
  TStackWindow(QWidget* client, const QString& title, WindowServices& services);
  void KeyF6() override { RunCommand(470); }
  void KeyF7() override { RunCommand(471); }

 private:
  StackWindowLines lines_;
};

