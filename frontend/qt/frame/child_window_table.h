// The child-window table and the window manager: every MDI child is one of fourteen kinds, and
// the menus, the keyboard, the engine's requests and the heartbeat bring windows forward, cycle
// through them, zoom them and break a running engine command off when the user turns to another
// window.
#pragma once
#include <QMdiSubWindow>
#include <array>
#include <cstdint>
#include <vector>

class QMdiArea;

namespace window_kind {
inline constexpr int kWatch = 0;
inline constexpr int kMemory = 1;
inline constexpr int kRegister = 2;
inline constexpr int kStack = 3;
inline constexpr int kLocal = 4;
inline constexpr int kBacktrace = 5;
inline constexpr int kBreak = 6;
inline constexpr int kMemo = 7;
inline constexpr int kHistory = 8;
inline constexpr int kInspect = 9;
inline constexpr int kIo = 10;
inline constexpr int kCommand = 11;
inline constexpr int kCode = 12;
inline constexpr int kCode1 = 13;
inline constexpr int kCount = 14;
}  // namespace window_kind

// The window of each kind, null until the first paint created it; entry 9 is the newest
// inspector. The windows belong to the MDI client.
extern std::array<QMdiSubWindow*, window_kind::kCount> ChildWindowTable;
extern QMdiArea* ChildWindowClient;  // the MDI client holding them
// The open inspectors, newest first.
extern std::vector<QMdiSubWindow*> InspectorList;
// The current one of the two code windows (kind 12 or 13), -1 before they exist.
extern int CurrentCodeWindowKind;

extern uint16_t ActiveWindowIndex;  // kind of the active child window
extern uint16_t ReturnWindowIndex;  // 0, or 1 + the kind that wants the focus back
extern uint16_t InspectorBusy;      // 1 while an inspector is being made
extern uint16_t HintCode;           // 0x4000 | hint index
inline constexpr uint16_t kHintCodeBit = 0x4000;
inline constexpr uint16_t kWindowKeyHint = 14;

// What the window manager needs of the rest of the window side; the Qt window side implements
// it and installs it once with InstallWindowManager.
class WindowManagerServices {
 public:
  // ProcessKey of the current code window: resumes the engine with KeyEventRecord until it
  // waits again, serving its requests.
  virtual void ProcessKey() = 0;
  // The timer message to the current code window: the next heartbeat tick comes at once.
  virtual void PostTick() = 0;
  // Sets a window's selection state to idle (its just-activated mark goes).
  virtual void SetSelectionIdle(QMdiSubWindow* window) = 0;
  // Re-applies a saved layout: 0 the running one, 1 to 3 the user layouts.
  virtual void ApplyLayout(int layout) = 0;
  // The smallest client height a child window may be given (its rows' minimum); none: 0.
  virtual int MinimumClientHeight(const QMdiSubWindow* window) = 0;

 protected:
  ~WindowManagerServices() = default;
};
// The services the window manager asks from now on; they must outlive the installation (until
// ResetWindowManager).
void InstallWindowManager(WindowManagerServices& services);
// The installed services. Asking before any were installed is a wiring fault: it says so on
// stderr and aborts rather than letting the key, the tick or the layout go nowhere.
WindowManagerServices& InstalledWindowManager();

// The kind of a window in the table, -1 when it is none of them.
int KindOfWindow(const QMdiSubWindow* window);

// Brings the window of `kind` forward: a minimised one is restored, the active one is minimised
// (its hot key hides it), any other is raised and activated; the now active window's selection
// state becomes idle.
void ActivateChildWindow(int kind);
// Steps from the active window to the next (direction 0) or previous (1) kind, skipping the
// inspector and minimised windows, at most fourteen steps, and raises the first found. Nothing
// while an inspector is active.
void CycleChildWindow(int direction);
// Maximises the active child, or restores it when it is maximised.
void ToggleChildZoom();
// Closes the first inspector of the list and with it every one opened after it (all of them),
// unless a return to a window is pending or an inspector is being made.
void CloseTopInspector();
// Closes the inspectors opened after `inspector`, and `inspector` itself with `itself`: they
// leave InspectorList and the table at once and are deleted once control is back in the event
// loop, never under the caller (which may be one of them, or be activating one).
void CloseInspectorsAfter(QMdiSubWindow* inspector, bool itself);
// Takes `inspector` out of InspectorList and the table (it is being destroyed).
void ForgetInspector(QMdiSubWindow* inspector);

// The shift bits of KeyEventRecord for the keys held now: 1 Shift, 8 Alt, 16 Ctrl.
uint16_t GetShiftState();
// Hands a run command (1 Step, 2 Trace, 3 Go, 4 Break, 5 Come, 6 Return, 7 Breakpoint) or a
// window command (bit 15) to the engine; the next heartbeat tick resumes it with the key.
void InjectCommandKey(uint16_t code);

// Breaks off an engine command that still runs (ESC through the current code window's
// ProcessKey) until the engine leaves its busy state, a pending error stops it, or 10 seconds
// have passed on the installed clock; always clears LinkCheckState.
void BreakWait();
inline constexpr uint32_t kBreakWaitLimitMs = 10000;

// The window hot keys. With exactly Ctrl+Alt held every key shows the window-key hint and the
// keys 0, 1, C, W, M, R, S, L, T, B, E, H and F1 to F10 activate a window; with Ctrl alone, Tab
// goes to the next window and 0 to 3 re-apply a saved layout.
struct HotKey {
  enum Action { kNone, kActivate, kCycle, kLayout };
  Action action = kNone;
  int argument = 0;       // the kind to activate, the layout number
  bool consumed = false;  // the window takes the key no further (shift word 0x18)
  bool hint = false;      // HintCode becomes the window-key hint
};
// `key` is the widget library's key value (Qt::Key).
HotKey ClassifyHotKey(int key, bool shift, bool ctrl, bool alt);
// Carries the hot key out; returns its consumed flag.
bool RunHotKey(const HotKey& hot_key);

// Back to the first state (tests): no windows, no services installed.
void ResetWindowManager();
