// Key input: pending text, replayed and real keys, the key maps, and the key polls.
#include "engine/key_input.h"

#include <cstring>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/key_replay.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "target/state/target_state.h"

// Key index:              -   PgDn PgUp Ins Del Up Left Right Down Home End
//                             F1 F2 F3 F4 F5 F6 F7 F8 F9 F10
const uint8_t PlainKeyMap[kKeyIndexCount] = {0,  17, 16, 1,  2,  18, 23, 24, 25, 29, 34,
                                             38, 13, 40, 41, 42, 11, 43, 44, 45, 46};
const uint8_t ShiftKeyMap[kKeyIndexCount] = {0,  68, 69, 70, 2, 3,  7,  6,  4,  30, 34,
                                             63, 64, 9,  8,  5, 67, 65, 66, 48, 47};
const uint8_t CtrlKeyMap[kKeyIndexCount] = {0,  0,  0,  71, 2,  35, 36, 37, 58, 30, 34,
                                            59, 21, 31, 32, 60, 11, 27, 26, 22, 33};
// ^@ ^A ^B ^C ^D ^E ^F ^G ^H ^I ^J ^K ^L ^M ^N ^O ^P ^Q ^R ^S ^T ^U ^V ^W ^X ^Y ^Z
const uint8_t ControlKeyMap[kControlKeyMapSize] = {0,  10, 21, 17, 24, 18, 19, 22, 0,
                                                   11, 12, 0,  20, 0,  0,  13, 14, 15,
                                                   16, 23, 0,  65, 26, 27, 25, 0,  28};
// Ctrl with '0' to '9'.
const uint8_t DigitKeyMap[10] = {50, 51, 52, 53, 39, 54, 55, 56, 57, 0};

KeyInputState KeyInput;

namespace {

// During a replay, every this many PeekKey calls answer a prompt with a carriage return.
constexpr int kReplayPromptCalls = 15;

// The record's own words, by the names this file uses.
auto& g_function_key_texts = KeyInput.function_key_texts;
bool& g_startup_macro_offered = KeyInput.startup_macro_offered;
bool& g_reading_pending = KeyInput.reading_pending;
bool& g_key_held = KeyInput.key_held;
EngineKeyEventType& g_held_key = KeyInput.held_key;
auto& g_type_ahead = KeyInput.type_ahead;
int& g_type_ahead_count = KeyInput.type_ahead_count;
uint8_t& g_discarded_key_code = KeyInput.discarded_key_code;
int& g_replay_peeks = KeyInput.replay_peeks;

bool EditorWaitsOutermost() { return LineEditActive == 1 && KeyWaitNesting == 1; }

bool TakeTypeAhead(EngineKeyEventType* key) {
  if (g_type_ahead_count == 0) return false;
  *key = g_type_ahead[0];
  --g_type_ahead_count;
  for (int i = 0; i < g_type_ahead_count; ++i) g_type_ahead[i] = g_type_ahead[i + 1];
  return true;
}

// Keeps `key` behind the others; when they fill the capacity only an ESC is kept, in place of
// the oldest key, and any other key is refused with a beep.
void KeepTypeAhead(const EngineKeyEventType& key) {
  if (g_type_ahead_count == kTypeAheadKeyCapacity) {
    if (key.character != kEsc) {
      RingBell();
      return;
    }
    EngineKeyEventType dropped;
    TakeTypeAhead(&dropped);
  }
  g_type_ahead[g_type_ahead_count++] = key;
}

void OfferStartupMacro() {
  if (g_startup_macro_offered || !WindowSide.ChildWindowsCreated()) return;
  g_startup_macro_offered = true;
  int32_t handle = OpenHostFile("init.mcr", 0);
  if (handle > 0) {
    CloseFile(handle);
    SetPendingInput("<init.mcr\r", 1);
  }
}

// The next character of PendingInput (line feeds skipped); 0 when the text has ended, which
// also clears PendingInput.
uint8_t NextPendingCharacter() {
  while (*PendingInput == '\n') ++PendingInput;
  uint8_t c = static_cast<uint8_t>(*PendingInput);
  if (c == 0) {
    PendingInput = nullptr;
    g_reading_pending = false;
    return 0;
  }
  ++PendingInput;
  while (*PendingInput == '\n') ++PendingInput;
  if (*PendingInput == '\0') {
    PendingInput = nullptr;
    g_reading_pending = false;
  }
  return c;
}

// Shift state of the status-bar hint, posted only when it changes.
void UpdateShiftHint(uint8_t shift) {
  bool ctrl = shift & kCtrlBit;
  bool with_shift = shift & kShiftBit;
  uint16_t mode = ctrl && with_shift ? 0x8000 : ctrl ? 10 : with_shift ? 20 : 0;
  if (mode == KeyInputMode) return;
  KeyInputMode = mode;
  PostInputModeStatus();
}

// Before a key's function runs: the ^Q prefix moves on and the escape letter is cleared.
void BeginKey() {
  if (QuotePrefix != 0) QuotePrefix = static_cast<uint16_t>((QuotePrefix + 1) % 4);
  EngineKeyEvent.escape_letter = 0;
}

uint8_t HandleSpecialKey() {
  uint8_t code = EngineKeyEvent.key_code;
  if (!EditorWaitsOutermost()) {
    g_discarded_key_code = code;
    EngineKeyEvent.key_code = 0;
    return 0;
  }
  int index = KeyIndex(code);
  bool ctrl = EngineKeyEvent.shift & kCtrlBit;
  bool shift = EngineKeyEvent.shift & kShiftBit;
  int slot;
  if (shift && !ctrl) {
    slot = ShiftKeyMap[index];
  } else if (shift && ctrl && index >= 11) {
    // Ctrl+Shift+F1..F10 types the text bound to the key, as if pasted.
    const char* text = FunctionKeyText(index - 11);
    if (text[0] != '\0') SetPendingInput(text, 1);
    return 0;
  } else if (ctrl) {
    slot = CtrlKeyMap[index];
  } else {
    slot = PlainKeyMap[index];
  }
  return Shell.RunKeyFunction(slot);
}

uint8_t HandleCharacter() {
  uint8_t c = EngineKeyEvent.character;
  if (c == kEsc && TargetRunState != kRunStateStopped && EngineKeyEvent.escape_letter == 0) {
    Hooks.SetStopRequest();
    return 0;
  }
  if (EditorWaitsOutermost() && (EngineKeyEvent.shift & kCtrlBit)) {
    int slot = 0;
    if (c >= 1 && c <= 26) slot = ControlKeySlot(c);
    if (c >= '0' && c <= '9') slot = DigitKeyMap[c - '0'];
    if (slot != 0) return Shell.RunKeyFunction(slot);
  }
  return c;
}

}  // namespace

int KeyIndex(uint16_t key_code) {
  if (key_code >= 0x36 && key_code <= 0x3F) return key_code - 0x36 + 1;
  if (key_code >= 0x62 && key_code <= 0x6B) return key_code - 0x62 + 11;
  if (key_code >= 0x82 && key_code <= 0x8B) return key_code - 0x82 + 11;
  if (key_code >= 0x92 && key_code <= 0x9B) return key_code - 0x92 + 11;
  if (key_code == 0xAE) return 9;
  return 0;
}

int ControlKeySlot(uint8_t c) {
  if (c >= kControlKeyMapSize) return 0;
  if (TrimoKeys) {
    if (c == kCtrlE) return 62;
    if (c == kCtrlX) return 61;
  }
  return ControlKeyMap[c];
}

const char* FunctionKeyText(int n) {
  if (n < 0 || n >= kFunctionKeyCount) return "";
  return g_function_key_texts[n];
}

void SetFunctionKeyText(int n, const char* text) {
  if (n < 0 || n >= kFunctionKeyCount) return;
  CopyText(g_function_key_texts[n], kFunctionKeyTextSize, text ? text : "");
}

void ClearFunctionKeyTexts() {
  for (auto& text : g_function_key_texts) text[0] = '\0';
}

void PostInputModeStatus() {
  if (KeyInputMode > 20) return;
  // The hint is posted without a yield; a request already waiting for the window side wins.
  if (GuiRequest != 0 && GuiRequest != kGuiInputModeHint) return;
  GuiRequest = kGuiInputModeHint;
  GuiRequestBlock[0] = KeyInputMode / 10;
}

void ResetKeyInput() { KeyInput = KeyInputState{}; }

uint8_t GetEngineKey() {
  OfferStartupMacro();
  if (PendingInput) {
    if (!g_reading_pending) {
      g_reading_pending = true;
      QuotePrefix = 0;
    }
    uint8_t c = NextPendingCharacter();
    if (c != 0) {
      if (c == kReturn && StepKeyReplay() && KeyEventRecord.KeyCode < 0x100) {
        // Stepping lets the window side paint after each pasted line; a key it handed over
        // meanwhile is kept for later instead of being overwritten by the pasted text.
        g_held_key = EngineKeyEvent;
        g_key_held = true;
      }
      EngineKeyEvent.shift = (c >= 1 && c <= 26) ? kCtrlBit : 0;
      EngineKeyEvent.key_code = 0;
      EngineKeyEvent.character = c;
      BeginKey();
      return HandleCharacter();
    }
  }
  if (g_key_held) {
    EngineKeyEvent = g_held_key;
    g_key_held = false;
  } else if (TakeTypeAhead(&EngineKeyEvent)) {
    // A key typed while a command ran, kept until now.
  } else if (!StepKeyReplay()) {
    if (LineEditActive) UpdateShiftHint(EngineKeyEvent.shift);
    return 0;
  }
  BeginKey();
  if (KeyEventRecord.KeyCode >= 0x100) {
    // A window command: served only while the editor waits; otherwise it stays in
    // KeyEventRecord until the command line's wait takes it.
    if (EditorWaitsOutermost()) {
      Shell.HandleWindowCommand();
      KeyEventRecord.KeyCode = 0;
    }
    return 0;
  }
  if (EngineKeyEvent.character == 0) return HandleSpecialKey();
  return HandleCharacter();
}

uint8_t ReadKey() {
  // The nesting also comes down when an abort leaves the wait.
  struct Nesting {
    Nesting() { ++KeyWaitNesting; }
    ~Nesting() {
      if (KeyWaitNesting) --KeyWaitNesting;
    }
  } nesting;
  ResetKeyPollClock();
  return GetEngineKey();
}

void InstallKeyInput() {
  // The hang check lets the window side run once; the key itself is not wanted.
  Hooks.PeekKey = [] { PeekKey(); };
}

uint8_t PeekKey() {
  if (KeyReplayRunning()) {
    TickKeyReplay();
    if (++g_replay_peeks >= kReplayPromptCalls) {
      g_replay_peeks = 0;
      return kReturn;
    }
    return 0;
  }
  EngineKeyEventType kept;
  if (TakeTypeAhead(&kept)) return kept.character;
  if (!KeyAvailable()) return 0;
  uint8_t c = EngineKeyEvent.character;
  EngineKeyEvent.character = 0;
  return c;
}

bool TakeEscapeTypedAhead() {
  for (int i = 0; i < g_type_ahead_count; ++i) {
    if (g_type_ahead[i].character != kEsc) continue;
    --g_type_ahead_count;
    for (int j = i; j < g_type_ahead_count; ++j) g_type_ahead[j] = g_type_ahead[j + 1];
    return true;
  }
  return false;
}

namespace {

void KeepTypedCharacter() {
  if (EngineKeyEvent.character == 0) return;
  KeepTypeAhead(EngineKeyEvent);
  EngineKeyEvent.character = 0;
}

}  // namespace

void KeepKeysWhileLinkWaits() {
  // A replay's keys go on once the wait is over: its ticks belong to the engine's own polls.
  if (KeyReplayRunning()) return;
  if (KeyAvailableWhileLinkWaits()) KeepTypedCharacter();
}

bool EscapeTypedAhead() {
  // A replay answers as PeekKey does (its carriage returns are for prompts, not for keeping).
  if (KeyReplayRunning()) return PeekKey() == kEsc;
  if (KeyAvailable()) KeepTypedCharacter();
  for (int i = 0; i < g_type_ahead_count; ++i)
    if (g_type_ahead[i].character == kEsc) return true;
  return false;
}

int CheckBreakKey() {
  uint8_t c = PeekKey();
  if (c == kCtrlC || c == kEsc) return 1;
  if (CommandPhase == kCommandPhaseBreakRequested) {
    CommandPhase = kCommandPhaseIdle;
    return 1;
  }
  return 0;
}



int ReadNavigationKey(uint8_t* character) {
  *character = 0;
  for (;;) {
    g_discarded_key_code = 0;
    uint8_t c = ReadKey();
    switch (c) {
      case 0: break;
      case kCtrlC: return 1;
      case kCtrlR: return 2;
      case kCtrlE: return 5;
      case kCtrlS: return 6;
      case kCtrlD: return 7;
      case kCtrlX: return 8;
      default: *character = c; return 0;
    }
    int index = KeyIndex(g_discarded_key_code);
    g_discarded_key_code = 0;
    if (index != 0) return index;
  }
}

