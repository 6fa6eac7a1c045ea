// The child-window table and the window manager.
#include "frontend/qt/frame/child_window_table.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frontend/qt/frame/menu_commands.h"
#include "frontend/window_side/engine_session.h"
#include "platform/clock.h"

// Keeps the shared table of MDI child windows and works on it: bringing windows forward, cycling
// and closing them, passing commands to the engine and breaking it off. A hot key takes two steps:
// ClassifyHotKey only decides, RunHotKey acts. The inspector entry mirrors the front of
// InspectorList, so code that removes an inspector must update both. Ticks, key processing,
// selection state and layouts go through the installed services, which have to be in place before
// a path that needs them runs.
std::array<QMdiSubWindow*, window_kind::kCount> ChildWindowTable{};
QMdiArea* ChildWindowClient = nullptr;
std::vector<QMdiSubWindow*> InspectorList;
int CurrentCodeWindowKind = -1;
uint16_t ActiveWindowIndex = 0;
uint16_t ReturnWindowIndex = 0;
uint16_t InspectorBusy = 0;
uint16_t HintCode = 0;

namespace {

WindowManagerServices* g_window_manager = nullptr;

void SetIdle(QMdiSubWindow* window) {
  if (window) InstalledWindowManager().SetSelectionIdle(window);
}

void BringToTop(QMdiSubWindow* window) {
  // Without an MDI client the window is raised and focused directly.
  if (ChildWindowClient) {
    ChildWindowClient->setActiveSubWindow(window);
  } else {
    window->raise();
    window->setFocus();
  }
}

QMdiSubWindow* ActiveChild() {
  return ChildWindowClient ? ChildWindowClient->activeSubWindow() : nullptr;
}

}  // namespace

// The table holds just the newest inspector, so older ones are found only through InspectorList,
// and both give kInspect.
int KindOfWindow(const QMdiSubWindow* window) {
  if (!window) return -1;
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    if (ChildWindowTable[kind] == window) return kind;
  }
  for (QMdiSubWindow* inspector : InspectorList) {
    if (inspector == window) return window_kind::kInspect;
  }
  return -1;
}

void ActivateChildWindow(int kind) {
  if (kind < 0 || kind >= window_kind::kCount) return;
  QMdiSubWindow* window = ChildWindowTable[kind];
  if (!window) return;
  if (window->isMinimized()) {
    window->showNormal();
    BringToTop(window);
    // Restored from its icon the window keeps the focus on its own frame, where the keys reach
    // no window: its content takes them, as it does when the window is brought forward shown.
    if (QWidget* content = window->widget()) content->setFocus(Qt::ActiveWindowFocusReason);
  } else if (window == ActiveChild()) {
    window->showMinimized();
  } else {
    BringToTop(window);
  }
  // The active child is asked for again, because minimising or raising may have changed it; null
  // is ignored by SetIdle.
  SetIdle(ActiveChild());
}

void CycleChildWindow(int direction) {
  if (ActiveWindowIndex == window_kind::kInspect) return;
  int kind = ActiveWindowIndex;
  // The last of the fourteen steps comes back to the starting kind, so a lone visible window is
  // raised again.
  for (int step = 0; step < window_kind::kCount; ++step) {
    // Adding kCount - 1 steps back without going negative: from kind 0, (0 + 13) % 14 gives 13.
    kind = direction == 0 ? (kind + 1) % window_kind::kCount
                          : (kind + window_kind::kCount - 1) % window_kind::kCount;
    if (kind == window_kind::kInspect) continue;
    QMdiSubWindow* window = ChildWindowTable[kind];
    if (!window || window->isMinimized() || window->isHidden()) continue;
    BringToTop(window);
    SetIdle(window);
    return;
  }
}

void ToggleChildZoom() {
  QMdiSubWindow* window = ActiveChild();
  if (!window) return;
  if (window->isMaximized()) {
    window->showNormal();
  } else {
    window->showMaximized();
  }
}

void CloseTopInspector() {
  if (ReturnWindowIndex != 0 || InspectorBusy != 0 || InspectorList.empty()) return;
  // The list is newest first: its first inspector is the last entry.
  CloseInspectorsAfter(InspectorList.back(), true);
}

// With the list C, B, A (newest first) and B given, C is closed, and B too when `itself` is set.
// An inspector not in the list closes nothing.
void CloseInspectorsAfter(QMdiSubWindow* inspector, bool itself) {
  auto at = std::find(InspectorList.begin(), InspectorList.end(), inspector);
  if (at == InspectorList.end()) return;
  if (itself) ++at;
  // Copied before the erase, which invalidates the iterators. List and table are already up to
  // date when the hiding starts, so code run by a focus change no longer finds the closing
  // windows.
  const std::vector<QMdiSubWindow*> closing(InspectorList.begin(), at);
  InspectorList.erase(InspectorList.begin(), at);
  ChildWindowTable[window_kind::kInspect] = InspectorList.empty() ? nullptr : InspectorList.front();
  for (QMdiSubWindow* window : closing) {
    window->hide();
    window->deleteLater();
  }
}

// Only the bookkeeping changes here; the window itself is neither hidden nor deleted.
void ForgetInspector(QMdiSubWindow* inspector) {
  std::erase(InspectorList, inspector);
  if (ChildWindowTable[window_kind::kInspect] == inspector)
    ChildWindowTable[window_kind::kInspect] = InspectorList.empty() ? nullptr : InspectorList.front();
}

uint16_t GetShiftState() {
  // Queries the keys held at this moment, not the modifiers of the last event received.
  Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  return EngineSession::ShiftBits(modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier,
                                 modifiers & Qt::ControlModifier);
}

void InjectCommandKey(uint16_t code) {
  // A window command passes through whole, bit 15 included; a run command is translated to the
  // code of its function key.
  if (code & 0x8000) {
    EngineSession::GiveKeyCode(code, 0);
  } else if (code == kInjectBreak) {  // Break: ESC
    EngineSession::GiveBreakKey();
    EngineSession::RequestBreakOfBackgroundRun();
  } else {
    switch (code) {
      case kInjectStep: EngineSession::GiveKeyCode(0x6B, 0); break;   // F10
      case kInjectTrace: EngineSession::GiveKeyCode(0x69, 0); break;  // F8
      case kInjectGo: EngineSession::GiveKeyCode(0x66, 0); break;     // F5
      case kInjectCome: EngineSession::GiveKeyCode(0x68, 0); break;   // F7
      case kInjectReturn:                                             // Ctrl+F5
        EngineSession::GiveKeyCode(0x66, EngineSession::ShiftBits(false, false, true));
        break;
      case kInjectBreakpoint: EngineSession::GiveKeyCode(0x6A, 0); break;  // F9
      default: break;
    }
  }
  // The key has been handed over by now; the tick only makes the engine take it up sooner, and is
  // left out when there is no current code window.
  if (CurrentCodeWindowKind >= 0 && ChildWindowTable[CurrentCodeWindowKind])
    InstalledWindowManager().PostTick();
}

void BreakWait() {
  vplatform::Clock& clock = vplatform::CurrentClock();
  uint32_t start = clock.NowMs();
  // The conditions are read again on each turn, since ProcessKey runs the engine and can change
  // the busy state, the error or the window table.
  while (EngineSession::Busy() && CurrentCodeWindowKind >= 0 &&
         ChildWindowTable[CurrentCodeWindowKind] && EngineSession::PendingErrorId() == 0) {
    EngineSession::GiveBreakKey();
    InstalledWindowManager().ProcessKey();
    EngineSession::RequestBreakOfBackgroundRun();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFF00 to 0x100 it is
    // 0x200, or 512 ms.
    if (static_cast<uint32_t>(clock.NowMs() - start) > kBreakWaitLimitMs) break;
  }
  EngineSession::ClearLinkCheckState();
}

// Only the address is kept, and a second call replaces the first services.
void InstallWindowManager(WindowManagerServices& services) { g_window_manager = &services; }

WindowManagerServices& InstalledWindowManager() {
  if (!g_window_manager) {
    std::fputs("window manager: asked before its services were installed\n", stderr);
    std::abort();
  }
  return *g_window_manager;
}

HotKey ClassifyHotKey(int key, bool shift, bool ctrl, bool alt) {
  HotKey hot;
  // Hint and consumed are set before the lookup, so a key missing from the table still shows the
  // hint and goes no further, with the action left at kNone.
  if (ctrl && alt && !shift) {
    hot.hint = true;
    hot.consumed = true;
    struct Entry {
      int key;
      int kind;
    };
    static constexpr Entry kWindowKeys[] = {
        {Qt::Key_0, window_kind::kCode},      {Qt::Key_F1, window_kind::kCode},
        {Qt::Key_1, window_kind::kCode1},     {Qt::Key_C, window_kind::kCommand},
        {Qt::Key_F2, window_kind::kCommand},  {Qt::Key_W, window_kind::kWatch},
        {Qt::Key_F3, window_kind::kWatch},    {Qt::Key_M, window_kind::kMemory},
        {Qt::Key_F4, window_kind::kMemory},   {Qt::Key_R, window_kind::kRegister},
        {Qt::Key_F5, window_kind::kRegister}, {Qt::Key_S, window_kind::kStack},
        {Qt::Key_F6, window_kind::kStack},    {Qt::Key_L, window_kind::kLocal},
        {Qt::Key_F7, window_kind::kLocal},    {Qt::Key_T, window_kind::kBacktrace},
        {Qt::Key_F8, window_kind::kBacktrace}, {Qt::Key_B, window_kind::kBreak},
        {Qt::Key_F9, window_kind::kBreak},    {Qt::Key_E, window_kind::kMemo},
        {Qt::Key_F10, window_kind::kMemo},    {Qt::Key_H, window_kind::kHistory},
    };
    for (const Entry& entry : kWindowKeys) {
      if (entry.key == key) {
        hot.action = HotKey::kActivate;
        hot.argument = entry.kind;
      }
    }
    return hot;
  }
  if (ctrl && !alt) {
    if (key == Qt::Key_Tab) {
      hot.action = HotKey::kCycle;
      hot.consumed = true;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_3) {
      hot.action = HotKey::kLayout;
      // The digit is the layout number: Ctrl+2 gives 2.
      hot.argument = key - Qt::Key_0;
      hot.consumed = true;
    }
  }
  return hot;
}

bool RunHotKey(const HotKey& hot) {
  // Gives 0x4000 | 14 = 0x400E. The hint is set even when no action follows.
  if (hot.hint) HintCode = kHintCodeBit | kWindowKeyHint;
  switch (hot.action) {
    case HotKey::kActivate: ActivateChildWindow(hot.argument); break;
    case HotKey::kCycle: CycleChildWindow(0); break;
    case HotKey::kLayout:
      InstalledWindowManager().ApplyLayout(hot.argument);
      break;
    case HotKey::kNone: break;
  }
  return hot.consumed;
}

// Only pointers are dropped; the windows are not deleted.
void ResetWindowManager() {
  ChildWindowTable.fill(nullptr);
  ChildWindowClient = nullptr;
  InspectorList.clear();
  CurrentCodeWindowKind = -1;
  ActiveWindowIndex = ReturnWindowIndex = InspectorBusy = HintCode = 0;
  g_window_manager = nullptr;
}
