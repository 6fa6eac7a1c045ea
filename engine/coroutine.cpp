// The engine coroutine: an engine thread with a strict hand-off, the restart point and the
// engine's key wait.
#include "engine/coroutine.h"

#include <pthread.h>
#include <semaphore.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "target/state/target_state.h"

KeyEventRecordType KeyEventRecord = {};
EngineKeyEventType EngineKeyEvent = {};
uint32_t EngineActive = 0;
uint32_t RetmainArmed = 0;
uint32_t ForceGuiStack = 0;

namespace {

// The engine's stack: at least 128 KB; sanitizer builds need far more for the same frames.
// GCC says so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(VANTREL_ADDRESS_SANITIZER)
constexpr size_t kEngineStackBytes = 16u << 20;
#else
constexpr size_t kEngineStackBytes = 1u << 20;
#endif
constexpr size_t kEngineGuardBytes = 64u << 10;

// Unwinds the engine's stack when the coroutine is destroyed.
struct EngineTerminate {};
// Unwinds the engine's stack when it aborted with no restart point to continue at.
struct EngineHalt {};

struct Coroutine {
  void (*entry)() = nullptr;
  pthread_t thread{};
  bool started = false;
  bool finished = false;
  bool terminate = false;
  // A call the engine hands to the window side's thread (CallOnWindowStack), and whether the
  // window side is running it.
  void (*window_call)(void*) = nullptr;
  void* window_call_context = nullptr;
  bool in_window_call = false;
  sem_t to_engine;
  sem_t to_gui;
};

Coroutine* g_coroutine = nullptr;
thread_local bool t_on_engine_stack = false;

bool g_link_waits = false;       // KeyAvailableWhileLinkWaits polls
bool g_prompt_reached = false;   // the engine has waited for a key at its prompt
int g_engine_restart_depth = 0;  // restart points active on the engine's stack
bool g_backup_held = false;      // RetmainBackup's valid flag
int g_gui_stack_depth = 0;

// Key poll clock.
uint32_t g_last_poll = 0;
uint32_t g_poll_interval = 0;
int16_t g_cached_answer = 0;

// Target hang clock.
uint32_t g_hang_start = 0;
uint32_t g_hang_interval = 1000;

void Wait(sem_t* s) {
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

void* EngineThreadMain(void* arg) {
  auto* co = static_cast<Coroutine*>(arg);
  t_on_engine_stack = true;
  try {
    co->entry();
  } catch (const EngineTerminate&) {
  } catch (const EngineHalt&) {
  }
  co->finished = true;
  EngineActive = 0;
  sem_post(&co->to_gui);
  return nullptr;
}

}  // namespace

void CreateEngineCoroutine(void (*entry)()) {
  DestroyEngineCoroutine();
  g_coroutine = new Coroutine;
  g_coroutine->entry = entry;
  sem_init(&g_coroutine->to_engine, 0, 0);
  sem_init(&g_coroutine->to_gui, 0, 0);
  EngineActive = 0;
  RetmainArmed = 0;
  ForceGuiStack = 0;
  g_engine_restart_depth = 0;
  g_backup_held = false;
  g_gui_stack_depth = 0;
  g_last_poll = 0;
  g_poll_interval = 0;
  g_cached_answer = 0;
  g_hang_start = 0;
  g_hang_interval = 1000;
  g_prompt_reached = false;
  // A new engine has not waited yet: the last engine's "finished" must not make its start look
  // like an end before it reaches its first wait.
  KeyEventRecord.EngineWaitState = 0;
}

void DestroyEngineCoroutine() {
  Coroutine* co = g_coroutine;
  if (!co) return;
  if (co->started) {
    if (!co->finished) {
      co->terminate = true;
      EngineActive = 1;
      sem_post(&co->to_engine);
      Wait(&co->to_gui);
    }
    pthread_join(co->thread, nullptr);
  }
  sem_destroy(&co->to_engine);
  sem_destroy(&co->to_gui);
  delete co;
  g_coroutine = nullptr;
  EngineActive = 0;
}

bool EngineCoroutineAlive() { return g_coroutine && !g_coroutine->finished; }

bool OnEngineStack() { return t_on_engine_stack; }

void ResumeEngine() {
  Coroutine* co = g_coroutine;
  // The engine is not parked while the window side runs a call it handed over: it goes on
  // when that call returns, not when someone resumes it.
  if (!co || co->finished || t_on_engine_stack || co->in_window_call) return;
  EngineActive = 1;
  if (!co->started) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kEngineStackBytes);
    pthread_attr_setguardsize(&attr, kEngineGuardBytes);
    int rc = pthread_create(&co->thread, &attr, EngineThreadMain, co);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
      std::fprintf(stderr, "VANTREL: cannot start the engine\n");
      std::abort();
    }
    co->started = true;
  } else {
    sem_post(&co->to_engine);
  }
  Wait(&co->to_gui);
  while (co->window_call) {
    void (*call)(void*) = co->window_call;
    co->window_call = nullptr;
    co->in_window_call = true;
    call(co->window_call_context);
    co->in_window_call = false;
    sem_post(&co->to_engine);
    Wait(&co->to_gui);
  }
}

void CallOnWindowStack(void (*call)(void*), void* context) {
  Coroutine* co = g_coroutine;
  if (!co || !t_on_engine_stack) {
    call(context);
    return;
  }
  co->window_call = call;
  co->window_call_context = context;
  sem_post(&co->to_gui);
  Wait(&co->to_engine);
}

bool InWindowStackCall() { return g_coroutine && g_coroutine->in_window_call; }

void YieldToGui() {
  if (EngineActive == 0) return;
  Coroutine* co = g_coroutine;
  if (!co || !t_on_engine_stack) return;
  if (g_gui_stack_depth != 0) {
    std::fprintf(stderr, "VANTREL: yield while on the window side's stack\n");
    std::abort();
  }
  EngineActive = 0;
  sem_post(&co->to_gui);
  Wait(&co->to_engine);
  if (co->terminate) throw EngineTerminate{};
}

namespace retmain_detail {

void EnterEngineRestartPoint() { ++g_engine_restart_depth; }
void LeaveEngineRestartPoint() { --g_engine_restart_depth; }

// An abort that reached the engine's own restart point: the engine is the running side again,
// even if the abort came from engine code it ran with EngineActive cleared.
void RecoverAfterAbort() {
  if (t_on_engine_stack) {
    EngineActive = 1;
    ForceGuiStack = 0;
    g_gui_stack_depth = 0;
  }
}

}  // namespace retmain_detail

void ArmRetmainPoint() { RetmainArmed = 1; }

void AbortToRetmain() {
  if (EngineActive == 0) {
    if (!g_backup_held) ShowErrorBox(kErrorBoxText, "ABORT(RETMAIN1)");
    // Behave as if trapped: the nearest catcher (a trap, or the window side's own guard)
    // continues.
    throw RetmainAbort{};
  }
  if (TargetRunState != kRunStateStopSeen) {
    CodeCursorMode = 0;
    SelectConsoleRegion();
  }
  if (RetmainArmed == 0) ShowErrorBox(kErrorBoxText, "ABORT(RETMAIN0)");
  if (g_engine_restart_depth == 0) {
    // Nowhere to continue: the engine ends and is never resumed again.
    ExitRequest |= 1;
    throw EngineHalt{};
  }
  throw RetmainAbort{};
}

void SaveRetmainTrap() { g_backup_held = true; }
void RestoreRetmainTrap() { g_backup_held = false; }
bool IsRetmainTrapSaved() { return g_backup_held; }

void EnterGuiStack() {
  if (EngineActive || ForceGuiStack) ++g_gui_stack_depth;
}

void LeaveGuiStack() {
  if ((EngineActive || ForceGuiStack) && g_gui_stack_depth > 0) --g_gui_stack_depth;
}

uint16_t GetGuiEvent(uint16_t state) {
  KeyEventRecord.EngineWaitState = state;
  if (state == 1) {
    g_prompt_reached = true;
    KeyEventRecord.LinkCheckState = 0;
    Symbols.CloseSourceReaderFile();
    if (TraceSampleState == 2) {
      GuiRequest = kGuiTraceHistory;
      TraceSampleState = 0;
    } else if (RefreshAfterLineRequest != 0) {
      GuiRequest = kGuiRefreshDataWindows;
      RefreshAfterLineRequest = 0;
    }
  }
  YieldToGui();
  if (DeferredRequest != 0 && DeferredRequest != 0xFF && !g_link_waits)
    Hooks.RunDeferredRequest();
  KeyEventRecord.EngineWaitState = kEngineWaitNone;
  ErrorBoxMode = 0;
  if (KeyEventRecord.KeyCode < 0x100) {
    EngineKeyEvent.shift = static_cast<uint8_t>(KeyEventRecord.ShiftBits);
    EngineKeyEvent.key_code = static_cast<uint8_t>(KeyEventRecord.KeyCode);
    EngineKeyEvent.character = static_cast<uint8_t>(KeyEventRecord.Character);
    KeyEventRecord.Character = 0;
    KeyEventRecord.KeyCode = 0;
  } else {
    EngineKeyEvent.character = 0;
  }
  return (EngineKeyEvent.character != 0 || EngineKeyEvent.key_code != 0 ||
          KeyEventRecord.KeyCode >= 0x100)
             ? 1
             : 0;
}

int16_t KeyAvailable() {
  uint32_t now = TickCount();
  if (now - g_last_poll <= g_poll_interval) return g_cached_answer;
  g_last_poll = now;
  g_poll_interval = 100;
  g_cached_answer = static_cast<int16_t>(GetGuiEvent(kEngineWaitBusy));
  return g_cached_answer;
}

int16_t KeyAvailableWhileLinkWaits() {
  // Before its first prompt the engine is still starting (the window side's start resumes it
  // until the prompt; its windows and screen do not stand yet): the link's waits there give no
  // turn.
  if (!EngineActive || !t_on_engine_stack || !g_coroutine || !g_prompt_reached || g_link_waits ||
      GuiRequest != 0)
    return 0;
  // Restored also when the window side ends the engine in the yield (EngineTerminate).
  struct LinkWaitPoll {
    int depth = g_gui_stack_depth;
    LinkWaitPoll() {
      g_gui_stack_depth = 0;
      g_link_waits = true;
    }
    ~LinkWaitPoll() {
      g_link_waits = false;
      g_gui_stack_depth = depth;
    }
  } poll;
  return KeyAvailable();
}

void ResetKeyPollClock() {
  g_last_poll = TickCount();
  g_poll_interval = 300;
  g_cached_answer = 0;
}

int16_t CheckTargetHang() {
  uint32_t now = TickCount();
  if (g_hang_start == 0) {
    // The clock was not running: it starts now.
    g_hang_start = now;
    return 0;
  }
  uint32_t elapsed = now - g_hang_start;
  if (elapsed < g_hang_interval) return 0;
  if (elapsed > g_hang_interval + 2000) {
    g_hang_start = now;
    return 0;
  }
  g_hang_start = 0;
  if (EngineActive == 0) {
    PendingErrorId = kStringTargetHung;
    AbortToRetmain();
  }
  if (KeyEventRecord.LinkCheckState == 0) {
    Hooks.StopTarget();
    PendingErrorId = Hooks.TargetReportsStop() ? kStringRunFailed : kStringRunFailedCpuReset;
    KeyEventRecord.LinkCheckState = 1;
  }
  Hooks.PeekKey();
  if (KeyEventRecord.LinkCheckState == 1 && !Hooks.TargetReportsStop()) {
    Hooks.ResetTarget();
    PendingErrorId = 0;
  }
  int16_t result = static_cast<int16_t>(KeyEventRecord.LinkCheckState);
  KeyEventRecord.LinkCheckState = 0;
  return result;
}

void ResetTimeoutClock() { g_hang_start = 0; }

void SetTimeoutInterval(uint32_t ms) { g_hang_interval = ms; }

void ReinitializeEnvironment() {
  TargetRunState = kRunStateStopped;
  CommandError = 0;
  RunUnderWindowTrap([] {
    SetTimeoutInterval(1000);
    Hooks.InitTargetEnvironment(1);
  });
  SelectConsoleRegion();
}

void EngineParkLoop() {
  for (;;) {
    GuiRequest = kGuiEngineFinished;
    KeyEventRecord.EngineWaitState = kEngineWaitFinished;
    YieldToGui();
  }
}
