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

#include "engine/coroutine_facade.h"

// The hand-over record (KeyEventRecord, EngineWaitState, PendingErrorId) with the wait states,
// the engine key codes and the shift bits: engine/coroutine_facade.h.

// Characters the engine's key handling treats specially (kCtrlC, kBackspace, kTab, kReturn and
// kEsc, which a window side sends: engine/coroutine_facade.h).
inline constexpr uint8_t kCtrlD = 4;
inline constexpr uint8_t kCtrlE = 5;
inline constexpr uint8_t kCtrlR = 18;
inline constexpr uint8_t kCtrlS = 19;
inline constexpr uint8_t kCtrlX = 24;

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

// RetmainAbort, thrown by AbortToRetmain: engine/coroutine_facade.h.

// --- Coroutine life (the frame's set-up and destruction) ---

// CreateEngineCoroutine, DestroyEngineCoroutine, EngineCoroutineAlive:
// engine/coroutine_facade.h.
// True when the calling code runs on the engine's own stack.
bool OnEngineStack();

// ResumeEngine (window side): engine/coroutine_facade.h.
// Engine side: gives control to the window side; returns at once when EngineActive is 0.
void YieldToGui();
// CallOnWindowStack, a call run on the window side's thread: engine/coroutine_facade.h.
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

// The window-side traps (SaveRetmainTrap, RestoreRetmainTrap, IsRetmainTrapSaved,
// RunUnderWindowTrap, RunUnderOwnTrap) and the EnterGuiStack/LeaveGuiStack brackets:
// engine/coroutine_facade.h.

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

// ReinitializeEnvironment (window side): engine/coroutine_facade.h.

// The engine's end: answers every resume with GuiRequest 100.
[[noreturn]] void EngineParkLoop();
