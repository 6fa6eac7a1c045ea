// What a window side does with the engine coroutine: the hand-over record and its words, the
// key codes it sends, the coroutine's start, resume and end, the traps around engine code it
// runs itself, and the calls the engine hands to the window side's stack. The coroutine
// implements it; the window side includes it through engine/window_side.h.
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

// Characters the engine's key handling treats specially, those a window side sends (the rest:
// engine/coroutine.h).
inline constexpr uint8_t kCtrlC = 3;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kReturn = 13;
inline constexpr uint8_t kEsc = 27;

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

// Window side: continues the engine until it yields. Does nothing when no live engine exists.
void ResumeEngine();
// Runs `call(context)` on the window side's thread and returns when it has returned; the
// engine does not yield (nothing of the window side but the call runs, and a ResumeEngine
// inside it does nothing). Off the engine's stack it simply calls. For services that must run
// on the program's own thread while the engine is in the middle of its work.
void CallOnWindowStack(void (*call)(void*), void* context);

// --- The traps around engine code the window side runs ---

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

// Window side, after the user agreed to re-initialise.
void ReinitializeEnvironment();
