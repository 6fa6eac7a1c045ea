// The engine coroutine, its restart point and its key wait.
//
// The command engine is written as one long-running procedure that reads a key, runs a command
// and prints, as if it owned the machine. It runs as a coroutine beside the window side: control
// passes only at ResumeEngine (window side -> engine) and YieldToGui (engine -> window side), so
// the two sides never run at the same time and no shared word needs a lock.
//
// The coroutine is an engine thread with a strict hand-off through two semaphores: exactly one
// side runs at any moment. Sanitizers and debuggers then see ordinary threads, and the engine
// keeps a stack of its own (with a guard page below it).
//
// The restart point (RETMAIN): a failing command calls AbortToRetmain, which throws RetmainAbort;
// it is caught behind the innermost SetRetmainPoint (the command loop) or a window-side trap.
// Engine code never catches it itself.
#pragma once
#include <cstdint>

// The window side's hand-over record, in the order the two sides agree on.
struct KeyEventRecordType {
  uint16_t EngineWaitState;       // 1 key at the command line, 9 busy polling, 5 finished, else 0
  uint16_t LinkCheckState;        // 1: the heartbeat already stopped a hung target
  uint16_t CodeWindowColumns;     // text columns of the current code window
  uint16_t CommandWindowColumns;  // text columns of the Command window
  uint16_t Character;             // typed character (ESC 27, Enter 13)
  uint16_t KeyCode;               // EngineKeyCode, or a WindowCommandCode (bit 15)
  uint16_t ShiftBits;             // 1 Shift, 8 Alt, 16 Ctrl
  uint16_t PendingErrorId;        // string id the window side must show; 0 none
  uint16_t ThumbPosition;         // scroll-thumb position of a thumb window command
  uint16_t SenderKind;            // ChildWindowTable index of the sending window
};
extern KeyEventRecordType KeyEventRecord;
inline uint16_t& EngineWaitState = KeyEventRecord.EngineWaitState;
inline uint16_t& PendingErrorId = KeyEventRecord.PendingErrorId;

// EngineWaitState values: bit 0 the engine waits for a key, bit 3 it is busy inside a command.
inline constexpr uint16_t kEngineWaitNone = 0;
inline constexpr uint16_t kEngineWaitKey = 1;       // at the command line
inline constexpr uint16_t kEngineWaitBusy = 9;      // busy, polling
inline constexpr uint16_t kEngineWaitFinished = 5;  // the engine has ended
inline constexpr uint16_t kEngineWaitKeyBit = 1;
inline constexpr uint16_t kEngineWaitBusyBit = 8;

// Engine key codes (the key-code word of KeyEventRecord).
enum EngineKeyCode : uint16_t {
  kKeyPageDown = 0x36,
  kKeyPageUp = 0x37,
  kKeyInsert = 0x38,
  kKeyDelete = 0x39,
  kKeyUp = 0x3A,
  kKeyLeft = 0x3B,
  kKeyRight = 0x3C,
  kKeyDown = 0x3D,
  kKeyHome = 0x3E,
  kKeyEnd = 0x3F,
  kKeyF1 = 0x62,  // F1 to F10 are 0x62 to 0x6B
  kKeyF10 = 0x6B,
};
enum ShiftBit : uint16_t { kShiftBit = 1, kAltBit = 8, kCtrlBit = 16 };

// Characters the engine's key handling treats specially.
inline constexpr uint8_t kCtrlC = 3;
inline constexpr uint8_t kCtrlD = 4;
inline constexpr uint8_t kCtrlE = 5;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kReturn = 13;
inline constexpr uint8_t kCtrlR = 18;
inline constexpr uint8_t kCtrlS = 19;
inline constexpr uint8_t kCtrlX = 24;
inline constexpr uint8_t kEsc = 27;

// The engine's copy of the last key.
struct EngineKeyEventType {
  uint8_t shift;
  uint8_t key_code;
  uint8_t character;
  uint8_t escape_letter;  // set by key functions that stand for ESC + letter
};
extern EngineKeyEventType EngineKeyEvent;

extern uint32_t EngineActive;   // 1 while the engine side runs
extern uint32_t RetmainArmed;   // set before the first command; never cleared
extern uint32_t ForceGuiStack;  // EnterGuiStack/LeaveGuiStack act although EngineActive is 0

// Thrown by AbortToRetmain; caught only at restart points and window-side traps.
struct RetmainAbort {};

// --- Coroutine life (the frame's set-up and destruction) ---

// Creates the engine coroutine with `entry` as its start (normally EngineMain). Resets the
// restart-point state: a new coroutine is a new engine.
void CreateEngineCoroutine(void (*entry)());
// Ends a coroutine that is parked or waiting: its stack is unwound and the thread joined.
void DestroyEngineCoroutine();
// True between CreateEngineCoroutine and the engine's end (it returned or was halted).
bool EngineCoroutineAlive();
// True when the calling code runs on the engine's own stack.
bool OnEngineStack();

// Window side: continues the engine until it yields. Does nothing when no live engine exists.
void ResumeEngine();
// Engine side: gives control to the window side; returns at once when EngineActive is 0.
void YieldToGui();
// Runs `call(context)` on the window side's thread and returns when it has returned; the
// engine does not yield (nothing of the window side but the call runs, and a ResumeEngine
// inside it does nothing). Off the engine's stack it simply calls. For services that must run
// on the program's own thread while the engine is in the middle of its work.
void CallOnWindowStack(void (*call)(void*), void* context);
// True while the window side runs a call the engine handed it with CallOnWindowStack.
bool InWindowStackCall();

// --- Restart point ---

namespace retmain_detail {
void EnterEngineRestartPoint();
void LeaveEngineRestartPoint();
void RecoverAfterAbort();
}  // namespace retmain_detail

// Runs `body` with the restart point set at this call: AbortToRetmain inside `body` (at any
// depth) abandons the frames in between and runs `body` again from its start. Returns only when
// `body` returns.
template <typename Body>
void SetRetmainPoint(Body&& body) {
  retmain_detail::EnterEngineRestartPoint();
  for (;;) {
    try {
      body();
      break;
    } catch (const RetmainAbort&) {
      retmain_detail::RecoverAfterAbort();
    }
  }
  retmain_detail::LeaveEngineRestartPoint();
}

void ArmRetmainPoint();
// Leaves the current command for the restart point. Never returns.
[[noreturn]] void AbortToRetmain();

void SaveRetmainTrap();
void RestoreRetmainTrap();
bool IsRetmainTrapSaved();

// The window-side trap around engine code run by the window side: the work runs only when no
// error is pending, and an abort inside it comes back here (the error is then in
// PendingErrorId, since EngineActive is 0).
template <typename Work>
void RunUnderWindowTrap(Work&& work) {
  SaveRetmainTrap();
  try {
    if (PendingErrorId == 0) work();
  } catch (const RetmainAbort&) {
  }
  RestoreRetmainTrap();
}

// Runs `work` under a restart trap of its own, also inside another trap: an abort inside it (at
// any depth) ends only `work`. The trap that was held before, and PendingErrorId, are as they
// were afterwards. True when `work` finished.
template <typename Work>
bool RunUnderOwnTrap(Work&& work) {
  const bool trap_held = IsRetmainTrapSaved();
  const uint16_t pending = PendingErrorId;
  bool finished = true;
  SaveRetmainTrap();
  try {
    work();
  } catch (const RetmainAbort&) {
    finished = false;
  }
  if (!trap_held) RestoreRetmainTrap();
  PendingErrorId = pending;
  return finished;
}

// Bracket engine code that needed the window side's own stack on the original platform. On
// this host no service needs it; the brackets keep their bookkeeping so that a yield between
// them is caught.
void EnterGuiStack();
void LeaveGuiStack();

// --- Key wait ---

// The engine's wait: state 1 at the command line, 9 busy. Returns 1 when a key or a window
// command arrived.
uint16_t GetGuiEvent(uint16_t state);
// Throttled GetGuiEvent(kEngineWaitBusy): polls at most every 100 ms (300 ms after a key wait).
int16_t KeyAvailable();
void ResetKeyPollClock();
// KeyAvailable for a wait of the link in the middle of an exchange with the board: the window
// side gets its turn as during any busy command, also inside the EnterGuiStack brackets of the
// driver's calls (they run on the engine's own thread, so the bracket holds nothing of the window
// side's stack and is set aside for the yield). A request of the plug-in waits meanwhile for the
// next poll outside the exchange, and no yield happens while a GuiRequest waits to be carried out
// (the window side may read the target for it). 0 without a yield when the engine does not run
// as the coroutine (engine code the window side runs) or has not yet reached its first prompt
// (its start: the window side resumes it until the prompt).
int16_t KeyAvailableWhileLinkWaits();

// --- Target hang check ---
int16_t CheckTargetHang();
void ResetTimeoutClock();
void SetTimeoutInterval(uint32_t ms);

// Window side, after the user agreed to re-initialise.
void ReinitializeEnvironment();

// The engine's end: answers every resume with GuiRequest 100.
[[noreturn]] void EngineParkLoop();
