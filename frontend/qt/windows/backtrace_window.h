// The Back-trace window: the call chain, recounted at each activation and refresh; a line jumps
// to its frame's code.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/line_sources.h"

// The Back-trace window (kind 5): the call chain; a line jumps to its frame's code.
class TBtraceWindow : public TSubWindow {
 public:
  TBtraceWindow(QWidget* client, const QString& title, WindowServices& services);
  void Refresh(int recount) override;
  void HandleActivate(bool activated) override;
  void HandleControlChar(int character) override;
  void SelectLine(QPoint point, int key = 0) override;
  void KeyF6() override { RunCommand(423); }
  void KeyF7() override { RunCommand(469); }
  void KeyF9() override { RunCommand(468); }

 private:
  void Recount();
  void Jump();
  BacktraceWindowLines lines_;
};

