// The Break window: the user breakpoints under a fixed header row. Every change goes back to the
// engine as the breakpoint window command or a one-line request, so the engine's breakpoint
// table stays the only copy.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/line_sources.h"

// The Break window (kind 6): the header row, then a line per breakpoint.
class TBreakWindow : public TSubWindow {
 public:
  static constexpr int kMaxBreakpoints = 15;
  // Codes of BreakpointAction.
  static constexpr uint32_t kToggle = 0, kDelete = 0x4000, kDeleteAll = 0x8000,
                            kAdded = 0x2001;

  TBreakWindow(QWidget* client, const QString& title, WindowServices& services);
  int GetLineText(int row, int line, char* buffer, size_t size) override;
  void Refresh(int recount) override;
  // The refresh the engine asks for; `added` when a breakpoint was added.
  void RefreshAfterChange(bool added);
  void SelectLine(QPoint point, int key = 0) override;
  void KeyIns() override { RunCommand(461); }
  void KeyDel() override { RunCommand(463); }
  void KeyF3() override { RunCommand(464); }
  void KeyF4(bool) override { RunCommand(467); }
  void KeyF6() override { RunCommand(466); }
  void KeyF7() override;
  void KeyF9() override { RunCommand(462); }

  // The cursor line's breakpoint: its number (0 with only the header) and whether it is enabled.
  int CursorBreakpoint(bool* enabled);
  // The window side of the breakpoint window command.
  void BreakpointAction(uint32_t code);
  int breakpoints() const { return line_count > 0 ? static_cast<int>(line_count) - 1 : 0; }

 protected:
  void BeforeMenuShows() override;

 private:
  void AddBreakpoint();
  void Save();
  void Load();
  BreakpointWindowLines lines_;
};

// The hardware (access) break settings of the Break window's F7: the engine's hardware-break
// hook, asked with the Break window's key kind (a test counts the calls here).
extern int (*HardwareBreakDialogHook)(int kind, int index);

// The Break window's refresh that the engine asks for after a breakpoint change; `added` when a
// breakpoint was added (the window then shows the end of its list).
void RefreshBreakWindow(bool added);
