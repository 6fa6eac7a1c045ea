// The Local window: the variables of the function at the PC, from the innermost scope outward,
// each expandable like a watch, with their places ("[FP-0008] ") shown on F9.
#pragma once
#include <QString>
#include <cstdint>

#include "frontend/qt/windows/watch_window.h"

// The Local window (kind 4).
class TLocalWindow : public TValueListWindow {
 public:
  // Bit 0 of LocalWindowOptions: the place column.
  static constexpr uint16_t kShowPlace = 1u << 0;

  TLocalWindow(QWidget* client, const QString& title, WindowServices& services);
  // The engine gives back the view it kept for the function at the PC when that changed.
  void Refresh(int recount) override;
  void SelectLine(QPoint point, int key = 0) override;
  void KeyF9() override { RunCommand(476); }

 protected:
  void GetText(char* buffer, size_t size, uint32_t n) override;
  int ToggleItem(uint32_t n) override;

 private:
  void TogglePlaces();
  LocalWindowLines lines_;
};
