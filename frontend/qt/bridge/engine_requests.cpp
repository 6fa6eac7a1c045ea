// The engine screen windows' requests.
#include "frontend/qt/bridge/engine_requests.h"

#include <QMdiArea>

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/watch_window.h"

namespace {

// Carries out three engine requests on the child windows. Two of them only leave a word for the
// heartbeat's later ticks, ReturnWindowIndex for the focus and HintCode for the status bar, while
// the windows themselves are reached through the child-window table.
QMdiSubWindow* ActiveChild() {
  return ChildWindowClient ? ChildWindowClient->activeSubWindow() : nullptr;
}

}  // namespace

void RefreshWatchWindowAndReturn() {
  // Stored plus one so that 0 can mean no return is wanted; taken before the activation below, so
  // it names the window active on entry.
  ReturnWindowIndex = static_cast<uint16_t>(ActiveWindowIndex + 1);
  auto* watch = dynamic_cast<TVNWindow*>(ChildWindowTable[window_kind::kWatch]);
  if (dynamic_cast<TWatchWindow*>(watch)) RefreshWatchWindowAfterAdd();
  else if (watch) watch->Redraw();
  if (ReturnWindowIndex == window_kind::kWatch + 1) {
    ReturnWindowIndex = 0;
  } else if (watch) {
    ActivateChildWindow(window_kind::kWatch);
  }
}

void ShowInputModeHintOf(uint32_t mode) {
  // Mode 2, for example, gives hint index 13, which the heartbeat shows as string 713.
  if (ActiveWindowIndex > 10) HintCode = static_cast<uint16_t>((mode + 11) | kHintCodeBit);
}

void ShowPcInActiveCodeWindow() {
  QMdiSubWindow* active = ActiveChild();
  if (!active || (active != ChildWindowTable[window_kind::kCode] &&
                  active != ChildWindowTable[window_kind::kCode1]))
    return;
  if (TCODEWindow* current = CurrentCodeWindow()) current->CmShowPc();
}
